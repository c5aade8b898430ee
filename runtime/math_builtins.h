// Math built-ins beyond the C library's functions, which translated code calls directly.
#pragma once

#include "runtime/program.h"

namespace jsfx {

// The classic fast inverse square root: single-precision bit trick, then one Newton
// step in double precision. Relative error below 0.2 % for positive normal x.
double invsqrt(Program& p, double* x) noexcept;

} // namespace jsfx
