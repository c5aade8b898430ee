// Serialization primitives: file_avail, file_var and file_mem on handle 0 read or
// append the @serialize byte stream; on handles > 0 they read the script's open
// audio files. The stream is one 4-byte little-endian single-precision item per value,
// with no header, tags or counts.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/program.h"

namespace jsfx {

// Double to single precision, rounding to nearest; values beyond the single range
// become infinities (written out so no out-of-range conversion ever happens).
inline float to_single(double x) {
    constexpr double kOverflow = 0x1.ffffffp127; // halfway between FLT_MAX and 2^128
    if (x >= kOverflow) return std::numeric_limits<float>::infinity();
    if (x <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

// Handle 0 (or NaN): the stream; > 0: open file h; < 0: returns 0.
double file_avail(Program& p, double* h);
double file_var(Program& p, double* h, double* var);
double file_mem(Program& p, double* h, double* offset, double* count);

// Runs @serialize writing into a fresh byte string and returns it.
std::string serialize_program(Program& p);
// Runs @serialize reading a copy of bytes. Running @slider afterwards is the caller's
// business (the instance marks its sliders dirty).
void deserialize_program(Program& p, std::string_view bytes);

} // namespace jsfx
