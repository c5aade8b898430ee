#pragma once
// Speaker bits and the channel arrangements built from them.

#include <bit>

#include "vst/api/types.h"

namespace vst {

inline constexpr Speaker kSpeakerL = Speaker{1} << 0;
inline constexpr Speaker kSpeakerR = Speaker{1} << 1;
inline constexpr Speaker kSpeakerC = Speaker{1} << 2;
inline constexpr Speaker kSpeakerLfe = Speaker{1} << 3;
inline constexpr Speaker kSpeakerLs = Speaker{1} << 4;
inline constexpr Speaker kSpeakerRs = Speaker{1} << 5;
inline constexpr Speaker kSpeakerM = Speaker{1} << 19;

namespace SpeakerArr {

inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = kSpeakerM;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

// One channel per speaker bit.
constexpr int32 getChannelCount(SpeakerArrangement arr) {
    return static_cast<int32>(std::popcount(arr));
}

}  // namespace SpeakerArr

}  // namespace vst
