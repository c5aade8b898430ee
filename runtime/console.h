// Console output for scripts: printf writes to the process's standard output.
#pragma once

#include "runtime/program.h"

namespace jsfx {

// printf (format, ...): formats like sprintf and writes the bytes to standard output;
// writes nothing on a format error. Returns 0.
double printf(Program& p, int argc, double* const* argv);

}  // namespace jsfx
