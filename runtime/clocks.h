// Clock built-ins: wall-clock seconds and a high-resolution monotonic clock.
#pragma once

#include "runtime/program.h"

namespace jsfx {

// Whole seconds since 1970-01-01 00:00 UTC.
double time(Program& p) noexcept;
// Seconds from the program's time source (monotonic, arbitrary origin).
double time_precise(Program& p) noexcept;

} // namespace jsfx
