#include "gfx/trace.h"

#include <cstdio>

#include "gfx/gfx_context.h"
#include "runtime/platform.h"

namespace jsfx {

bool gfx_trace_enabled() {
    // Function-local static: looked up once, safely, whichever thread comes first.
    static const bool enabled = platform::get_env("JSFX_GFX_TRACE").has_value();
    return enabled;
}

void trace_call(const Program& p, const char* name, int argc, const double* const* argv) {
    if (!gfx_trace_enabled() || (p.gfx_context && p.gfx_context->replaying)) return;
    std::fprintf(stderr, "%s(", name);
    for (int i = 0; i < argc; ++i) std::fprintf(stderr, "%s%.17g", i ? ", " : "", *argv[i]);
    std::fprintf(stderr, ") rgba=%g,%g,%g,%g mode=%g dest=%g x=%g y=%g\n", p.gfx_r, p.gfx_g,
                 p.gfx_b, p.gfx_a, p.gfx_mode, p.gfx_dest, p.gfx_x, p.gfx_y);
}

}  // namespace jsfx
