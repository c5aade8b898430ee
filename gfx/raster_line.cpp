#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "gfx/raster.h"
#include "gfx/raster_span.h"

namespace jsfx::raster {

// Liang-Barsky on the closed box [xlo, xhi - 1] x [ylo, yhi - 1], in doubles so that no
// product overflows. Both new end points come from the original segment (rounded to the
// nearest pixel), so clipping never bends the line.
bool clip_line(int* x1, int* y1, int* x2, int* y2, int xlo, int ylo, int xhi, int yhi) {
    if (xhi <= xlo || yhi <= ylo) return false;
    // Most lines lie inside: both ends stay as they are.
    if (*x1 >= xlo && *x1 < xhi && *x2 >= xlo && *x2 < xhi && *y1 >= ylo && *y1 < yhi &&
        *y2 >= ylo && *y2 < yhi)
        return true;
    const double left = xlo, top = ylo, right = xhi - 1.0, bottom = yhi - 1.0;
    const double ax = *x1, ay = *y1, dx = static_cast<double>(*x2) - ax,
                 dy = static_cast<double>(*y2) - ay;
    double t0 = 0.0, t1 = 1.0;
    // Keeps the part of the segment where p * t <= q.
    auto keep = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!keep(-dx, ax - left) || !keep(dx, right - ax) || !keep(-dy, ay - top) ||
        !keep(dy, bottom - ay))
        return false;
    auto at = [](double a, double d, double t, double lo, double hi) {
        return static_cast<int>(std::clamp(std::floor(a + d * t + 0.5), lo, hi));
    };
    const int nx1 = at(ax, dx, t0, left, right), ny1 = at(ay, dy, t0, top, bottom);
    const int nx2 = at(ax, dx, t1, left, right), ny2 = at(ay, dy, t1, top, bottom);
    *x1 = nx1, *y1 = ny1, *x2 = nx2, *y2 = ny2;
    return true;
}

// Steps along the major axis over the part of the segment that the clip left, and takes the
// minor coordinate from the original end points, so a clipped line keeps its exact slope.
// Without antialiasing the pixel nearest the exact line is set (Bresenham's choice); with it
// the two nearest share the weight by distance (Wu's line).
void line(Bitmap& bmp, int x1, int y1, int x2, int y2, Pixel colour, float alpha, int mode,
          bool antialias) {
    const int weight = opacity_weight(alpha);
    int cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
    if (weight == 0 || !clip_line(&cx1, &cy1, &cx2, &cy2, 0, 0, bmp.width(), bmp.height())) return;

    const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const long long a1 = x_major ? x1 : y1, a2 = x_major ? x2 : y2; // major axis
    const long long b1 = x_major ? y1 : x1;                         // minor axis
    const long long da = x_major ? dx : dy, db = x_major ? dy : dx;
    const long long extent = x_major ? bmp.width() : bmp.height();
    const long long ca1 = x_major ? cx1 : cy1, ca2 = x_major ? cx2 : cy2;

    const long long lo = std::max({std::min(ca1, ca2) - 1, std::min(a1, a2), 0LL});
    const long long hi = std::min({std::max(ca1, ca2) + 1, std::max(a1, a2), extent - 1});
    if (db == 0 && !antialias) {
        // A horizontal or vertical line (the bulk of a frame): the minor coordinate is b1
        // at every step, so the pixels are one run along a row or down a column.
        const long long minor_extent = x_major ? bmp.height() : bmp.width();
        if (b1 < 0 || b1 >= minor_extent || lo > hi || weight <= 0) return;
        const int b = static_cast<int>(b1);
        Pixel* p = x_major ? &bmp.at(static_cast<int>(lo), b) : &bmp.at(b, static_cast<int>(lo));
        const ptrdiff_t step = x_major || bmp.height() < 2 ? 1 : bmp.row(1) - bmp.row(0);
        if (x_major) {
            blend_span(p, static_cast<int>(hi - lo + 1), colour, weight, mode);
            return;
        }
        // Copy, the usual mode, without the per-pixel mode switch.
        if ((mode & kBlendModeMask) == kBlendCopy || (mode & kBlendModeMask) > kBlendHsvAdjust) {
            if (weight >= kFullWeight) {
                for (long long a = lo; a <= hi; ++a, p += step) *p = colour;
            } else {
                for (long long a = lo; a <= hi; ++a, p += step)
                    *p = blend_detail::mix_pixel(*p, colour, weight);
            }
            return;
        }
        for (long long a = lo; a <= hi; ++a, p += step) *p = blend(*p, colour, weight, mode);
        return;
    }
    for (long long a = lo; a <= hi; ++a) {
        const double b = da == 0 ? static_cast<double>(b1)
                                 : static_cast<double>(b1) +
                                       static_cast<double>(db) *
                                           (static_cast<double>(a - a1) / static_cast<double>(da));
        if (!antialias) {
            const long long bi = static_cast<long long>(std::floor(b + 0.5));
            if (x_major)
                plot(bmp, a, bi, colour, weight, 256, mode);
            else
                plot(bmp, bi, a, colour, weight, 256, mode);
            continue;
        }
        const double fb = std::floor(b);
        const long long bi = static_cast<long long>(fb);
        const int lower = coverage_of(b - fb);
        if (x_major) {
            plot(bmp, a, bi, colour, weight, 256 - lower, mode);
            plot(bmp, a, bi + 1, colour, weight, lower, mode);
        } else {
            plot(bmp, bi, a, colour, weight, 256 - lower, mode);
            plot(bmp, bi + 1, a, colour, weight, lower, mode);
        }
    }
}

} // namespace jsfx::raster
