// The plug-in state chunk: magic "JSFXVST3", version, slider entries, the script's own
// serialized bytes and the bypass flag, little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vst/api/vst3.h"

namespace jsfx::vst3 {

struct StateChunk {
    std::vector<std::pair<int32_t, double>> sliders;  // (slider number, plain value)
    std::string script;
    bool bypass = false;
};

inline constexpr uint32_t kMaxChunkSliders = 4096;
inline constexpr uint32_t kMaxScriptStateBytes = 67108864;

// False on wrong magic, version 0, too many entries, too long a script state or a
// short read before the bypass field; the chunk is then left unspecified.
bool parse_state_chunk(vst::IBStream* stream, StateChunk& chunk);
// Write errors of the stream are not reported.
void write_state_chunk(vst::IBStream* stream, const StateChunk& chunk);

}  // namespace jsfx::vst3
