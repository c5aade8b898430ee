/*
 * Implements the classic drawing built-ins on top of a shared start. prologue runs
 * offer_drawing_call (trace, draw recorder, frame cache, frame repeat) and then resolves the
 * target bitmap. When high-quality drawing is on, a shape is built into the context's reusable
 * Path (ctx.shape) and handed to fill_path. Otherwise the pending coverage batch is flushed, the
 * target is touched and the raster library draws the shape. Coordinates are offset by 0.5 on the
 * Path side, because the Path works in continuous pixel units while raster coordinates name
 * pixels.
 */
#include "gfx/primitives.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>

#include "gfx/draw_record.h"
#include "gfx/frame_cache.h"
#include "gfx/frame_repeat.h"
#include "gfx/gfx_context.h"
#include "gfx/path.h"
#include "gfx/raster.h"
#include "gfx/trace.h"

namespace jsfx {

namespace {

// Integer pixel coordinates by floor or by truncation, safe for NaN and huge values.
int floor_int(double v) {
    // Flooring first makes -3.5 become -4. The negated test also catches NaN, which maps to 0;
    // 1e20 clamps to INT_MAX.
    double f = std::floor(v);
    if (!(f > -2147483648.0)) return std::isnan(f) ? 0 : -2147483647 - 1;
    if (f >= 2147483647.0) return 2147483647;
    return static_cast<int>(f);
}

// Rounds towards zero, unlike floor_int: -3.5 becomes -3.
int trunc_int(double v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0) return -2147483647 - 1;
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<int>(v);
}

bool switch_on(int argc, double* const* argv, int index, bool fallback) {
    // A missing optional argument takes the fallback. A present one counts as on only above 0.5,
    // so 0.5 itself and NaN are off.
    return argc > index ? *argv[index] > 0.5 : fallback;
}

// The shared start and the target. Null means "return now".
raster::Bitmap* prologue(Program& p, const char* name, int32_t kind, int argc,
                         double* const* argv) {
    // The hooks see the call even when no target resolves afterwards.
    if (!offer_drawing_call(p, name, kind, argc, argv)) return nullptr;
    return p.gfx_context->resolve_target(p);
}

// Everything drawn through the raster library starts like this.
void begin_raster_draw(Program& p, raster::Bitmap* target) {
    // Ending the pending coverage batch first keeps earlier high-quality shapes beneath what this
    // call draws.
    p.gfx_context->flush_coverage();
    p.gfx_context->touch_target(p, target);
}

void draw_line(Program& p, raster::Bitmap* target, double x1, double y1, double x2, double y2,
               bool antialias) {
    GfxContext& ctx = *p.gfx_context;
    int x1i = floor_int(x1), y1i = floor_int(y1), x2i = floor_int(x2), y2i = floor_int(y2);
    // Only diagonal lines take the coverage path. For example, (0, 0) to (10, 0.7) floors to the
    // same row on both ends and goes to raster::line.
    if (ctx.hq_enabled && antialias && x1i != x2i && y1i != y2i) {
        // Lines come by the thousand (the hit display): their polygon skips the Path.
        const auto corners = square_line_corners(x1 + 0.5, y1 + 0.5, x2 + 0.5, y2 + 0.5, 1.0);
        ctx.fill_polygon(p, target, corners);
        return;
    }
    ctx.flush_coverage();
    // A line wholly outside the target returns before touch_target, so it never marks the target.
    if (!raster::clip_line(&x1i, &y1i, &x2i, &y2i, 0, 0, target->width(), target->height()))
        return;
    ctx.touch_target(p, target);
    raster::line(*target, x1i, y1i, x2i, y2i, pen_colour(p), static_cast<float>(p.gfx_a),
                 blend_mode(p), antialias);
}

}  // namespace

bool offer_drawing_call(Program& p, const char* name, int32_t kind, int argc,
                        double* const* argv) {
    if (!p.gfx_context) return false;
    trace_call(p, name, argc, argv);
    record_draw_call(p, name, argc, argv);
    // Trace and the recorder see every call that has a context. The repeat hook is asked only when
    // the frame cache did not take the call, and drawing goes ahead only when neither did.
    return !cache_record_call(p, kind, argc, argv) && !repeat_call(p, kind, argc, argv);
}

double gfx_rect(Program& p, int argc, double* const* argv) {
    raster::Bitmap* target = prologue(p, "gfx_rect", kCallRect, argc, argv);
    if (!target) return 0;
    // Rectangles never take the high-quality branch, so even an empty one ends a batch.
    p.gfx_context->flush_coverage();
    int x = floor_int(*argv[0]), y = floor_int(*argv[1]);
    int w = floor_int(*argv[2]), h = floor_int(*argv[3]);
    // The sizes are floored before this test, so w = 0.9 becomes 0 and draws nothing.
    if (w <= 0 || h <= 0) return 0;
    raster::Pixel colour = pen_colour(p);
    float alpha = static_cast<float>(p.gfx_a);
    int mode = blend_mode(p);
    // The fifth argument (filled) defaults to on. An unfilled rectangle passes w - 1 and h - 1
    // because draw_rect takes its far corner as an offset.
    if (!switch_on(argc, argv, 4, true)) {
        p.gfx_context->touch_target(p, target);
        raster::draw_rect(*target, x, y, w - 1, h - 1, colour, alpha, mode);
        return 0;
    }
    // An opaque copy replaces every pixel it covers, so the frame's clear (usually
    // followed by a full-window background rectangle) can leave them out.
    if (mode == raster::kBlendCopy && raster::opacity_weight(alpha) == raster::kFullWeight) {
        // The far edges are summed in long long and capped at INT_MAX, so x = 2e9 with w = 2e9
        // cannot wrap around to a negative value.
        const long long x1 = static_cast<long long>(x) + w, y1 = static_cast<long long>(y) + h;
        p.gfx_context->touch_target_covering(p, target, x, y,
                                             static_cast<int>(std::min<long long>(x1, INT_MAX)),
                                             static_cast<int>(std::min<long long>(y1, INT_MAX)));
    } else {
        p.gfx_context->touch_target(p, target);
    }
    raster::fill_rect(*target, x, y, w, h, colour, alpha, mode);
    return 0;
}

double gfx_line(Program& p, int argc, double* const* argv) {
    raster::Bitmap* target = prologue(p, "gfx_line", kCallLine, argc, argv);
    if (!target) return 0;
    draw_line(p, target, *argv[0], *argv[1], *argv[2], *argv[3], switch_on(argc, argv, 4, true));
    return 0;
}

double* gfx_lineto(Program& p, int argc, double* const* argv) {
    // Unlike offer_drawing_call, this traces before checking for a context. Every exit returns
    // argv[0].
    trace_call(p, "gfx_lineto", argc, argv);
    if (!p.gfx_context) return argv[0];
    record_draw_call(p, "gfx_lineto", argc, argv);
    if (cache_record_call(p, kCallLineTo, argc, argv)) return argv[0];
    if (repeat_call(p, kCallLineTo, argc, argv)) return argv[0];
    raster::Bitmap* target = p.gfx_context->resolve_target(p);
    if (!target) return argv[0];
    double x = *argv[0], y = *argv[1];
    // From the new point to the old one, as the pen has always drawn.
    draw_line(p, target, x, y, p.gfx_x, p.gfx_y, switch_on(argc, argv, 2, true));
    p.gfx_x = x;
    p.gfx_y = y;
    return argv[0];
}

double gfx_circle(Program& p, int argc, double* const* argv) {
    raster::Bitmap* target = prologue(p, "gfx_circle", kCallCircle, argc, argv);
    if (!target) return 0;
    GfxContext& ctx = *p.gfx_context;
    double x = *argv[0], y = *argv[1], r = *argv[2];
    // Filled defaults to off and antialias to on.
    bool filled = switch_on(argc, argv, 3, false);
    bool antialias = switch_on(argc, argv, 4, true);
    if (ctx.hq_enabled && antialias) {
        ctx.shape.clear();
        if (filled)
            disc_path(ctx.shape, x + 0.5, y + 0.5, r + 0.45);
        else
            ring_path(ctx.shape, x + 0.5, y + 0.5, r - 0.5, r + 0.5);
        ctx.fill_path(p, target, ctx.shape);
        return 0;
    }
    begin_raster_draw(p, target);
    auto fx = static_cast<float>(x), fy = static_cast<float>(y), fr = static_cast<float>(r);
    if (filled)
        raster::fill_circle(*target, fx, fy, fr, pen_colour(p), static_cast<float>(p.gfx_a),
                            blend_mode(p), antialias);
    else
        raster::circle(*target, fx, fy, fr, pen_colour(p), static_cast<float>(p.gfx_a),
                       blend_mode(p), antialias);
    return 0;
}

double gfx_arc(Program& p, int argc, double* const* argv) {
    raster::Bitmap* target = prologue(p, "gfx_arc", kCallArc, argc, argv);
    if (!target) return 0;
    GfxContext& ctx = *p.gfx_context;
    double x = *argv[0], y = *argv[1], r = *argv[2], a1 = *argv[3], a2 = *argv[4];
    bool antialias = switch_on(argc, argv, 5, true);
    if (ctx.hq_enabled && antialias) {
        ctx.shape.clear();
        // A one-pixel band around radius r between the two angles, measured up-and-clockwise as in
        // path.h.
        arc_band_path(ctx.shape, x + 0.5, y + 0.5, r - 0.5, r + 0.5, a1, a2);
        ctx.fill_path(p, target, ctx.shape);
        return 0;
    }
    begin_raster_draw(p, target);
    raster::arc(*target, static_cast<float>(x), static_cast<float>(y), static_cast<float>(r),
                static_cast<float>(a1), static_cast<float>(a2), pen_colour(p),
                static_cast<float>(p.gfx_a), blend_mode(p), antialias);
    return 0;
}

double gfx_roundrect(Program& p, int argc, double* const* argv) {
    raster::Bitmap* target = prologue(p, "gfx_roundrect", kCallRoundRect, argc, argv);
    if (!target) return 0;
    GfxContext& ctx = *p.gfx_context;
    double x = *argv[0], y = *argv[1], w = *argv[2], h = *argv[3];
    // The radius is truncated, so 3.9 becomes 3.
    int radius = trunc_int(*argv[4]);
    bool antialias = switch_on(argc, argv, 5, true);
    // Written as a negated test, this also rejects NaN sizes.
    if (!(w > 0) || !(h > 0)) return 0;
    if (ctx.hq_enabled && antialias) {
        ctx.shape.clear();
        // A frame of thickness 1 centred on the rectangle's outline.
        rrect_frame_path(ctx.shape, x + 0.5, y + 0.5, w, h, radius, 1.0);
        ctx.fill_path(p, target, ctx.shape);
        return 0;
    }
    begin_raster_draw(p, target);
    raster::round_rect(*target, static_cast<float>(x), static_cast<float>(y),
                       static_cast<float>(w), static_cast<float>(h), radius, pen_colour(p),
                       static_cast<float>(p.gfx_a), blend_mode(p), antialias);
    return 0;
}

double gfx_triangle(Program& p, int argc, double* const* argv) {
    raster::Bitmap* target = prologue(p, "gfx_triangle", kCallTriangle, argc, argv);
    // Fewer than six arguments (three points) draw nothing.
    if (!target || argc < 6) return 0;
    GfxContext& ctx = *p.gfx_context;
    constexpr int kMaxPoints = 512;
    // A trailing odd argument is ignored, so argc = 7 gives 3 points. At most 512 points are used.
    int n = std::min(argc / 2, kMaxPoints);
    // This branch reads no antialias switch; with high quality on, every polygon goes through the
    // Path.
    if (ctx.hq_enabled) {
        PathPoint points[kMaxPoints];
        for (int i = 0; i < n; ++i) points[i] = {*argv[2 * i] + 0.5, *argv[2 * i + 1] + 0.5};
        ctx.shape.clear();
        polygon_path(ctx.shape, std::span<const PathPoint>(points, static_cast<size_t>(n)));
        ctx.fill_path(p, target, ctx.shape);
        return 0;
    }
    begin_raster_draw(p, target);
    raster::Pixel colour = pen_colour(p);
    float alpha = static_cast<float>(p.gfx_a);
    int mode = blend_mode(p);
    // Exactly three points use fill_triangle; any other count goes to fill_convex_polygon.
    if (n == 3) {
        raster::fill_triangle(*target, trunc_int(*argv[0]), trunc_int(*argv[1]),
                              trunc_int(*argv[2]), trunc_int(*argv[3]), trunc_int(*argv[4]),
                              trunc_int(*argv[5]), colour, alpha, mode);
        return 0;
    }
    int xs[kMaxPoints], ys[kMaxPoints];
    for (int i = 0; i < n; ++i) {
        xs[i] = trunc_int(*argv[2 * i]);
        ys[i] = trunc_int(*argv[2 * i + 1]);
    }
    raster::fill_convex_polygon(*target, xs, ys, n, colour, alpha, mode);
    return 0;
}

double gfx_gradrect(Program& p, int argc, double* const* argv) {
    raster::Bitmap* target = prologue(p, "gfx_gradrect", kCallGradRect, argc, argv);
    if (!target) return 0;
    int x = floor_int(*argv[0]), y = floor_int(*argv[1]);
    int w = floor_int(*argv[2]), h = floor_int(*argv[3]);
    if (w <= 0 || h <= 0) return 0;
    begin_raster_draw(p, target);
    // begin_raster_draw has already run here, so a call with too few arguments still ends the
    // batch and touches the target without drawing.
    if (argc < 8) return 0;
    float v[16] = {};
    // Missing arguments stay 0. With argc = 8 only the start colour (v[4] to v[7]) is set, so the
    // fill is flat.
    for (int i = 4; i < 16 && i < argc; ++i) v[i] = static_cast<float>(*argv[i]);
    raster::grad_rect(*target, x, y, w, h, v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                      v[13], v[14], v[15], blend_mode(p));
    return 0;
}

double* gfx_getpixel(Program& p, double* r, double* g, double* b) {
    GfxContext* ctx = p.gfx_context;
    if (!ctx) return r;
    repeat_go_live(p);
    // A read answered by the frame cache returns before any bitmap is resolved.
    if (cache_pixel_read(p, *r, *g, *b)) return r;
    raster::Bitmap* source = ctx->resolve_read_target(p);
    if (!source) return r;
    // Pending coverage must reach the pixels before they are read.
    ctx->flush_coverage();
    // The pen position is truncated. Outside the bitmap get_pixel gives 0, so the channels read as
    // 0.
    raster::Pixel px = raster::get_pixel(*source, trunc_int(p.gfx_x), trunc_int(p.gfx_y));
    *r = raster::pixel_r(px) / 255.0;
    *g = raster::pixel_g(px) / 255.0;
    *b = raster::pixel_b(px) / 255.0;
    // The value just read is stored with the frame cache.
    cache_append_read(p, *r, *g, *b);
    return r;
}

}  // namespace jsfx
