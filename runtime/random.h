// The random-number built-in: one 32-bit Mersenne Twister (MT19937) per process,
// shared by every program, seeded with kRandomSeed.
#pragma once

#include <cstdint>

#include "runtime/program.h"

namespace jsfx {

inline constexpr uint32_t kRandomSeed = 0x4141F00D;

// rand(x): the next generator output u as u / 4294967295 * max(1, floor(x)), so the
// result lies in [0, m] and can equal m. NaN gives NaN without drawing.
double rand(Program& p, double* x) noexcept;

// Test hook only: restarts the shared sequence from the given seed.
void reseed_random_for_tests(uint32_t seed = kRandomSeed) noexcept;

} // namespace jsfx
