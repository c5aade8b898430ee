// Helpers shared by the raster primitives (not part of the public interface).
#pragma once

#include <cmath>

#include "gfx/raster.h"

namespace jsfx::raster {

// Blends colour into the pixels [x0, x1) x [y0, y1), clipped; 64-bit bounds so that callers
// can pass x + w without overflow.
void fill_area(Bitmap& bmp, long long x0, long long y0, long long x1, long long y1, Pixel colour,
               int weight, int mode);

// One-pixel frame with corners (x0, y0) and (x1, y1), each pixel blended once.
void frame_area(Bitmap& bmp, long long x0, long long y0, long long x1, long long y1, Pixel colour,
                int weight, int mode);

// Blends colour at (x, y) with weight * coverage / 256, coverage 0..256; clipped.
inline void plot(Bitmap& bmp, long long x, long long y, Pixel colour, int weight, int coverage,
                 int mode) {
    if (x < 0 || y < 0 || x >= bmp.width() || y >= bmp.height()) return;
    const int w = (weight * coverage) >> 8;
    if (w <= 0) return;
    Pixel& p = bmp.at(static_cast<int>(x), static_cast<int>(y));
    p = blend(p, colour, w, mode);
}

// Coverage 0..256 from a fraction 0..1 (clamped; NaN gives 0).
inline int coverage_of(double f) {
    if (!(f > 0.0)) return 0;
    if (f >= 1.0) return 256;
    return static_cast<int>(f * 256.0 + 0.5);
}

// A double limited to [lo, hi] (NaN gives lo) and converted, for loop bounds.
inline long long clamp_to(double v, long long lo, long long hi) {
    if (!(v > static_cast<double>(lo))) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    return static_cast<long long>(v);
}

// A float coordinate made safe for 64-bit integer arithmetic: limited to +-2^40, NaN is 0.
inline double safe_coord(double v) {
    constexpr double kLimit = 1099511627776.0;
    if (!(v == v)) return 0.0;
    return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v);
}

} // namespace jsfx::raster
