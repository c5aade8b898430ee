/*
 * Implements the gfx_hq_ built-ins by building a path into the context's reusable shape and adding
 * it to the coverage batch. Each one first passes through offer_drawing_call and returns early
 * when that refuses. gfx_hq_area instead reads its points from local memory first, so the point
 * list can take part in frame-cache recording and frame repeat. Most coordinates are shifted by
 * 0.5 before the path is built.
 */
#include "gfx/hq_primitives.h"

#include <algorithm>
#include <cmath>

#include "gfx/draw_record.h"
#include "gfx/frame_cache.h"
#include "gfx/frame_repeat.h"
#include "gfx/gfx_context.h"
#include "gfx/path.h"
#include "gfx/primitives.h"
#include "gfx/trace.h"
#include "runtime/index.h"
#include "runtime/memory.h"

namespace jsfx {

namespace {

constexpr double kFullTurn = 6.283185307179586;

// Builds the shape into the context's reusable path and adds it to the batch.
template <class Build>
void fill(Program& p, Build&& build) {
    GfxContext& ctx = *p.gfx_context;
    ctx.shape.clear();
    build(ctx.shape);
    // The target follows gfx_dest, or is scratch while a frame-cache recording is not live.
    ctx.fill_path(p, ctx.resolve_target(p), ctx.shape);
}

}  // namespace

void fill_area(Program& p, const std::vector<double>& xy, double baseline, double extend) {
    // An odd trailing value is dropped: 5 values make 2 points.
    std::vector<PathPoint> points(xy.size() / 2);
    for (size_t i = 0; i < points.size(); ++i) points[i] = {xy[2 * i], xy[2 * i + 1]};
    fill(p, [&](Path& path) { area_path(path, points, baseline, extend); });
}

double gfx_hq_line(Program& p, int argc, double* const* argv) {
    if (!offer_drawing_call(p, "gfx_hq_line", kCallHqLine, argc, argv)) return 0;
    double width = std::max(*argv[4], 0.0);
    // Negative widths count as 0; cap defaults to 1, the round cap in line_path.
    int cap = argc > 5 ? saturate_int(*argv[5]) : 1;
    fill(p, [&](Path& path) {
        line_path(path, *argv[0] + 0.5, *argv[1] + 0.5, *argv[2] + 0.5, *argv[3] + 0.5, width, cap);
    });
    return 0;
}

double gfx_hq_arc(Program& p, int argc, double* const* argv) {
    if (!offer_drawing_call(p, "gfx_hq_arc", kCallHqArc, argc, argv)) return 0;
    double x = *argv[0] + 0.5, y = *argv[1] + 0.5, r = *argv[2];
    double a1 = *argv[3], a2 = *argv[4];
    // half is half the stroke width; the band runs from radius r - half, kept at 0 or more, to r +
    // half.
    double half = std::max(*argv[5], 0.0) / 2;
    fill(p, [&](Path& path) { arc_band_path(path, x, y, std::max(r - half, 0.0), r + half, a1, a2); });
    // Caps need argument 7 above 0.5 and a span short of a full turn, since a full ring has no
    // ends. Angles run clockwise from straight up, as a point is (x + r sin a, y - r cos a).
    if (argc > 6 && *argv[6] > 0.5 && std::fabs(a2 - a1) < kFullTurn) {
        // Round caps join the band's batch, so they merge without a seam.
        fill(p, [&](Path& path) { disc_path(path, x + r * std::sin(a1), y - r * std::cos(a1), half); });
        fill(p, [&](Path& path) { disc_path(path, x + r * std::sin(a2), y - r * std::cos(a2), half); });
    }
    return 0;
}

double gfx_hq_rrect(Program& p, int argc, double* const* argv) {
    if (!offer_drawing_call(p, "gfx_hq_rrect", kCallHqRRect, argc, argv)) return 0;
    fill(p, [&](Path& path) { rrect_path(path, *argv[0], *argv[1], *argv[2], *argv[3], *argv[4]); });
    return 0;
}

double gfx_hq_disc(Program& p, int argc, double* const* argv) {
    if (!offer_drawing_call(p, "gfx_hq_disc", kCallHqDisc, argc, argv)) return 0;
    fill(p, [&](Path& path) { disc_path(path, *argv[0] + 0.5, *argv[1] + 0.5, *argv[2]); });
    return 0;
}

double gfx_hq_area(Program& p, int argc, double* const* argv) {
    if (!p.gfx_context) return 0;
    // Traces and records the call directly, then reads the points before cache_record_call and
    // repeat_call, which both compare the point list.
    trace_call(p, "gfx_hq_area", argc, argv);
    record_draw_call(p, "gfx_hq_area", argc, argv);
    double n = *argv[2];
    // Points past the end of local memory all read the sink cell, so more than
    // mem_size + 1 of them add nothing but an unbounded allocation.
    double limit = static_cast<double>(p.mem_size) + 1;
    // Example: n of 3.9 gives 3 points. n of 1 or less, or NaN, gives none, and one point draws
    // nothing.
    long count = n > 1 ? static_cast<long>(std::min(n, limit)) : 0;
    if (count <= 1) return 0;
    // The coordinates come from local memory; out-of-range cells read the sink.
    std::vector<double> xy;
    xy.reserve(static_cast<size_t>(count) * 2);
    for (long i = 0; i < count; ++i) {
        // argv[0] and argv[1] are the base indices of the x and y arrays; point i reads cell base
        // + i.
        xy.push_back(mem_at(p, static_cast<double>(i) + *argv[0]) + 0.5);
        xy.push_back(mem_at(p, static_cast<double>(i) + *argv[1]) + 0.5);
    }
    if (cache_record_call(p, kCallHqArea, argc, argv, nullptr, &xy)) return 0;
    if (repeat_call(p, kCallHqArea, argc, argv, nullptr, &xy)) return 0;
    fill_area(p, xy, *argv[3], argc > 4 ? *argv[4] : 0.0);
    return 0;
}

}  // namespace jsfx
