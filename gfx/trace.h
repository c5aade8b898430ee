// The drawing call trace switched on by JSFX_GFX_TRACE: one line per call on stderr.
#pragma once

#include "runtime/program.h"

namespace jsfx {

bool gfx_trace_enabled();
// name(arg1, arg2, ...) rgba=... mode=... dest=... x=... y=...
void trace_call(const Program& p, const char* name, int argc, const double* const* argv);

}  // namespace jsfx
