/*
 * Builds polygon outlines into a Path for the coverage primitives: discs, rings, arc bands,
 * rounded rectangles and frames, stroked lines with caps, and areas under a polyline. arc_points
 * flattens curves into chords whose sag stays within kChordTolerance. Each shape opens its own
 * polygons with begin_polygon. Ring and frame holes are a second polygon whose outline runs the
 * other way. Angles run clockwise from straight up, since a point at angle a is (cx + r sin a, cy
 * - r cos a).
 */
#include "gfx/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jsfx {

namespace {

constexpr double kPi = std::numbers::pi;
// Greatest allowed gap between an arc and its chord.
constexpr double kChordTolerance = 0.02;
// Only a direct caller can ask for a span of many turns; the shapes here stay
// within one turn (at most about 6300 segments).
constexpr double kMaxArcSegments = 65536.0;

} // namespace

void Path::drop_last_point() {
    // Only removes a point of the last polygon; an empty last polygon is left alone.
    if (!ends_.empty() && ends_.back() > last_begin()) {
        points_.pop_back();
        ends_.back() = points_.size();
    }
}

void Path::reverse_last_polygon() {
    if (!ends_.empty()) {
        // Reverses only the points of the polygon opened last.
        std::reverse(points_.begin() + static_cast<std::ptrdiff_t>(last_begin()), points_.end());
    }
}

void arc_points(Path& path, double cx, double cy, double r, double a0, double a1) {
    double n = 1.0;
    // Radii at or below the tolerance use a single chord, its two endpoints.
    if (!(r <= kChordTolerance)) {
        // t is the cosine of half the step at which the sag r(1 - cos) equals the tolerance.
        const double t = std::max(1.0 - kChordTolerance / r, -1.0);
        // The 0.001 floor limits large radii to about 6300 segments per turn.
        const double step = std::max(0.001, 2.0 * std::acos(t));
        // Example: r of 10 gives t 0.998, step about 0.1265, and a full turn ceil(49.7) = 50
        // segments.
        const double segments = std::ceil(std::fabs(a1 - a0) / step);
        // A non-finite span has no sensible flattening; its points are not finite
        // either and the rasterizer refuses them.
        if (std::isfinite(segments)) {
            // At least 2 segments, so even a tiny span yields three points.
            n = std::clamp(segments, 2.0, kMaxArcSegments);
        }
    }
    const int count = static_cast<int>(n);
    // count + 1 points, both endpoints included.
    for (int i = 0; i <= count; ++i) {
        const double a = a0 + i * (a1 - a0) / n;
        path.add_point(cx + r * std::sin(a), cy - r * std::cos(a));
    }
}

void disc_path(Path& path, double cx, double cy, double r) {
    // A zero, negative or NaN radius adds nothing, not even an empty polygon.
    if (!(r > 0.0)) {
        return;
    }
    path.begin_polygon();
    arc_points(path, cx, cy, r, 0.0, 2.0 * kPi);
    // The last point, at 2π, repeats the first, so it is removed.
    path.drop_last_point();
}

void ring_path(Path& path, double cx, double cy, double inner, double outer) {
    disc_path(path, cx, cy, outer);
    if (inner > 0.0) {
        path.begin_polygon();
        // The inner circle runs from 2π back to 0, against the outer one.
        arc_points(path, cx, cy, inner, 2.0 * kPi, 0.0);
        path.drop_last_point();
    }
}

void arc_band_path(Path& path, double cx, double cy, double inner, double outer, double a0,
                   double a1) {
    // The order of the two angles does not matter.
    if (a0 > a1) {
        std::swap(a0, a1);
    }
    if (a1 - a0 >= 6.283185306179586) { // a full turn less 1e-9
        ring_path(path, cx, cy, inner, outer);
        return;
    }
    path.begin_polygon();
    arc_points(path, cx, cy, outer, a0, a1);
    if (inner > 0.0) {
        // The inner edge returns from a1 to a0, closing one outline; with no inner radius the band
        // becomes a pie slice through the centre.
        arc_points(path, cx, cy, inner, a1, a0);
    } else {
        path.add_point(cx, cy);
    }
}

void polygon_path(Path& path, std::span<const PathPoint> points) {
    path.begin_polygon();
    for (const PathPoint& p : points) {
        path.add_point(p.x, p.y);
    }
}

void rrect_polygon(Path& path, double x, double y, double w, double h, double r) {
    // The radius is limited to half the shorter side and kept at 0 or more. Example: w 40, h 10, r
    // 8 gives 5.
    const double rr = std::max(std::min(r, std::min(w, h) / 2.0), 0.0);
    path.begin_polygon();
    // A negligible radius gives a plain four-corner rectangle.
    if (rr <= 1e-9) {
        path.add_point(x, y);
        path.add_point(x + w, y);
        path.add_point(x + w, y + h);
        path.add_point(x, y + h);
        return;
    }
    // Corners go clockwise from top-right; each quarter arc ends where the straight edge to the
    // next begins, so edges need no points of their own.
    arc_points(path, x + w - rr, y + rr, rr, 0.0, kPi / 2.0);
    arc_points(path, x + w - rr, y + h - rr, rr, kPi / 2.0, kPi);
    arc_points(path, x + rr, y + h - rr, rr, kPi, 3.0 * kPi / 2.0);
    arc_points(path, x + rr, y + rr, rr, 3.0 * kPi / 2.0, 2.0 * kPi);
}

void rrect_path(Path& path, double x, double y, double w, double h, double r) {
    // An empty or negative size adds nothing.
    if (w <= 0.0 || h <= 0.0) {
        return;
    }
    rrect_polygon(path, x, y, w, h, r);
}

void rrect_frame_path(Path& path, double x, double y, double w, double h, double r, double t) {
    const double half = t / 2.0;
    // The outer edge grows by half the thickness on each side, its radius by half too. Example: w
    // 100, t 4 gives outer width 104.
    rrect_path(path, x - half, y - half, w + t, h + t, r + half);
    // The hole exists only while the rectangle is wider and taller than the thickness; otherwise
    // the outer shape is solid.
    if (w > t && h > t) {
        rrect_polygon(path, x + half, y + half, w - t, h - t, std::max(r - half, 0.0));
        // Reversed so the inner outline runs against the outer one and forms the hole.
        path.reverse_last_polygon();
    }
}

std::array<PathPoint, 4> square_line_corners(double x1, double y1, double x2, double y2,
                                             double width) {
    const double half = width / 2.0;
    const double length = std::hypot(x2 - x1, y2 - y1);
    // A zero-length line gives a square of side width around the start.
    if (length < 1e-9) {
        return {{{x1 - half, y1 - half},
                 {x1 + half, y1 - half},
                 {x1 + half, y1 + half},
                 {x1 - half, y1 + half}}};
    }
    const double ux = (x2 - x1) / length;
    const double uy = (y2 - y1) / length;
    // Square caps extend both ends by half the width along the line.
    x1 -= ux * half;
    y1 -= uy * half;
    x2 += ux * half;
    y2 += uy * half;
    // (-uy, ux) is the unit normal; the corners lie half the width along it on either side.
    return {{{x1 - uy * half, y1 + ux * half},
             {x2 - uy * half, y2 + ux * half},
             {x2 + uy * half, y2 - ux * half},
             {x1 + uy * half, y1 - ux * half}}};
}

void line_path(Path& path, double x1, double y1, double x2, double y2, double width, int cap) {
    // cap 2 is square, cap 1 round, any other value a butt end.
    if (cap == 2) {
        path.begin_polygon();
        for (const PathPoint& p : square_line_corners(x1, y1, x2, y2, width)) {
            path.add_point(p.x, p.y);
        }
        return;
    }
    const double half = width / 2.0;
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (length < 1e-9) {
        if (cap == 1) {
            disc_path(path, x1, y1, half);
        } else {
            path.begin_polygon();
            path.add_point(x1 - half, y1 - half);
            path.add_point(x1 + half, y1 - half);
            path.add_point(x1 + half, y1 + half);
            path.add_point(x1 - half, y1 + half);
        }
        return;
    }
    const double ux = (x2 - x1) / length;
    const double uy = (y2 - y1) / length;
    path.begin_polygon();
    if (cap == 1) {
        // theta is the line's direction in arc_points' angle convention, so each arc spans the
        // half circle beyond its end.
        const double theta = std::atan2(ux, -uy);
        arc_points(path, x2, y2, half, theta - kPi / 2.0, theta + kPi / 2.0);
        // The two arcs together make the whole outline; the straight sides are the gaps between
        // their ends.
        arc_points(path, x1, y1, half, theta + kPi / 2.0, theta + 3.0 * kPi / 2.0);
        return;
    }
    path.add_point(x1 - uy * half, y1 + ux * half);
    path.add_point(x2 - uy * half, y2 + ux * half);
    path.add_point(x2 + uy * half, y2 - ux * half);
    path.add_point(x1 + uy * half, y1 - ux * half);
}

void area_path(Path& path, std::span<const PathPoint> points, double baseline, double extend) {
    if (points.size() < 2) {
        return;
    }
    const PathPoint first = points.front();
    const PathPoint last = points.back();
    path.begin_polygon();
    // The outline goes from the first point shifted left by extend, along the points, out right by
    // extend, then to the baseline and back.
    path.add_point(first.x - extend, first.y);
    for (const PathPoint& p : points) {
        path.add_point(p.x, p.y);
    }
    path.add_point(last.x + extend, last.y);
    // The baseline gets the same 0.5 shift that gfx_hq_area gives the points.
    path.add_point(last.x + extend, baseline + 0.5);
    path.add_point(first.x - extend, baseline + 0.5);
}

} // namespace jsfx
