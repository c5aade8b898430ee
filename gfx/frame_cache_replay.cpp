// Running a recorded call again, for real, through the built-in that made it.
#include <vector>

#include "gfx/frame_cache.h"
#include "gfx/frame_cache_internal.h"
#include "gfx/gfx_context.h"
#include "gfx/hq_primitives.h"
#include "gfx/images.h"
#include "gfx/primitives.h"
#include "gfx/text.h"

namespace jsfx::cache {

void replay(Program& p, const CallRecord& call) {
    GfxContext& ctx = *p.gfx_context;
    restore_state(p, call.state, call.font);

    // Fresh variables, padded with zeros so that a built-in reading a required
    // argument the call did not pass stays inside them.
    constexpr size_t kMinValues = 16;
    std::vector<double> values(call.args);
    if (values.size() < kMinValues) values.resize(kMinValues, 0.0);
    std::vector<double*> pointers(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        pointers[i] = &values[i];
    const int argc = static_cast<int>(call.args.size());
    double* const* argv = pointers.data();

    switch (call.kind) {
    case kCallRect:
        gfx_rect(p, argc, argv);
        break;
    case kCallLine:
        gfx_line(p, argc, argv);
        break;
    case kCallLineTo:
        gfx_lineto(p, argc, argv);
        break;
    case kCallCircle:
        gfx_circle(p, argc, argv);
        break;
    case kCallArc:
        gfx_arc(p, argc, argv);
        break;
    case kCallTriangle:
        gfx_triangle(p, argc, argv);
        break;
    case kCallRoundRect:
        gfx_roundrect(p, argc, argv);
        break;
    case kCallGradRect:
        gfx_gradrect(p, argc, argv);
        break;
    case kCallDrawStr:
        if (argc > 0) drawstr_text(p, call.text, argc, argv);
        break;
    case kCallDrawNumber:
        if (argc >= 2) gfx_drawnumber(p, argv[0], argv[1]);
        break;
    case kCallBlit:
        if (argc >= 3) gfx_blit(p, argc, argv);
        break;
    case kCallSetImgDim:
        if (argc >= 3) gfx_setimgdim(p, argv[0], argv[1], argv[2]);
        break;
    case kCallHqLine:
        gfx_hq_line(p, argc, argv);
        break;
    case kCallHqArc:
        gfx_hq_arc(p, argc, argv);
        break;
    case kCallHqRRect:
        gfx_hq_rrect(p, argc, argv);
        break;
    case kCallHqDisc:
        gfx_hq_disc(p, argc, argv);
        break;
    case kCallHqArea:
        fill_area(p, call.points, argc > 3 ? call.args[3] : 0.0, argc > 4 ? call.args[4] : 0.0);
        break;
    case kCallPixelRead:
        // The read itself was answered when recorded; only its flush matters, and
        // gfx_getpixel flushes only when it finds something to read.
        if (ctx.resolve_read_target(p)) ctx.flush_coverage();
        break;
    default:
        break;
    }
}

} // namespace jsfx::cache
