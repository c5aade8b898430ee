#pragma once
// Everything that differs between platforms in the binary interface lives here:
// the calling convention, the byte order of interface IDs and the result codes.

#include <cstdint>

#if defined(_WIN32)
#define PLUGIN_API __stdcall
#else
#define PLUGIN_API
#endif

namespace vst {

// How the four 32-bit words of an interface ID are laid out in its 16 bytes.
enum class UidLayout {
    com,         // Windows GUID: first word and the two halves of the second little-endian
    big_endian,  // every word big-endian
};

#if defined(_WIN32)
inline constexpr UidLayout kPlatformUidLayout = UidLayout::com;
inline constexpr bool kComResultCodes = true;
#else
inline constexpr UidLayout kPlatformUidLayout = UidLayout::big_endian;
inline constexpr bool kComResultCodes = false;
#endif

}  // namespace vst
