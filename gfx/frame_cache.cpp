#include "gfx/frame_cache.h"

#include <algorithm>
#include <cmath>

#include "gfx/frame_cache_internal.h"
#include "gfx/gfx_context.h"
#include "runtime/platform.h"

namespace jsfx {

CacheRect int_box(double a, double b, double c, double d, double margin) {
    // A NaN margin would poison every corner the same way a NaN corner does.
    if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d) || std::isnan(margin))
        return {-1073741824, -1073741824, 1073741824, 1073741824};
    auto to_int = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e9, 1e9)); };
    return {to_int(std::floor(std::min(a, c) - margin)),
            to_int(std::floor(std::min(b, d) - margin)),
            to_int(std::ceil(std::max(a, c) + margin) + 1),
            to_int(std::ceil(std::max(b, d) + margin) + 1)};
}

namespace cache {

int32_t trunc_int(double v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0) return -2147483647 - 1;
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<int32_t>(v);
}

DrawState save_state(const Program& p) {
    return {{p.gfx_r, p.gfx_g, p.gfx_b, p.gfx_a, p.gfx_a2, p.gfx_mode, p.gfx_dest, p.gfx_x, p.gfx_y,
             p.gfx_texth},
            p.gfx_context->current_font};
}

CallRecord make_call_record(const Program& p, int32_t kind, int argc, const double* const* argv,
                            const std::string* text, const std::vector<double>* points) {
    CallRecord call;
    call.kind = kind;
    if (argc > 0) call.args.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
        call.args.push_back(*argv[i]);
    if (text) call.text = *text;
    if (points) call.points = *points;
    const DrawState state = save_state(p);
    std::copy(state.values, state.values + kStateCount, call.state);
    call.font = state.font;
    return call;
}

void restore_state(Program& p, const double* v, int32_t font) {
    p.gfx_r = v[0];
    p.gfx_g = v[1];
    p.gfx_b = v[2];
    p.gfx_a = v[3];
    p.gfx_a2 = v[4];
    p.gfx_mode = v[5];
    p.gfx_dest = v[6];
    p.gfx_x = v[7];
    p.gfx_y = v[8];
    p.gfx_texth = v[9];
    p.gfx_context->current_font = font;
}

bool trace_enabled() {
    return platform::get_env("JSFX_GFX_CACHE_TRACE").has_value();
}

} // namespace cache
} // namespace jsfx
