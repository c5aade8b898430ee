/*
 * Fills a clipped rectangle with a linear gradient: each channel, alpha included, starts at its
 * 0..1 value at (x, y) and changes by its own per-column and per-row step. Each pixel is built
 * from rounded channel bytes and blended with a weight taken from its own alpha, so pixels whose
 * alpha gives no coverage are skipped.
 */
#include <algorithm>

#include "gfx/raster.h"
#include "gfx/raster_span.h"

namespace jsfx::raster {

namespace {

// A 0..1 channel to a byte, rounded; NaN gives 0.
int channel_byte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 1.0) return 255;
    return static_cast<int>(v * 255.0 + 0.5);
}

} // namespace

void grad_rect(Bitmap& bmp, int x, int y, int w, int h, float r, float g, float b, float a,
               float drdx, float dgdx, float dbdx, float dadx, float drdy, float dgdy, float dbdy,
               float dady, int mode) {
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + w, bmp.width());
    const long long y1 = std::min<long long>(static_cast<long long>(y) + h, bmp.height());
    for (long long j = y0; j < y1; ++j) {
        // Offsets count from the unclipped top, so clipping doesn't shift the gradient: with y =
        // -5 the first drawn row, j = 0, uses row 5.
        const double row = static_cast<double>(j - y);
        const double rr = r + drdy * row, gg = g + dgdy * row, bb = b + dbdy * row;
        const double aa = a + dady * row;
        Pixel* p = bmp.row(static_cast<int>(j));
        for (long long i = x0; i < x1; ++i) {
            const double col = static_cast<double>(i - x);
            const double alpha = aa + dadx * col;
            const int weight = coverage_of(alpha); // the same weight as that opacity anywhere
            if (weight == 0) continue;
            const int alpha_byte = channel_byte(alpha);
            const Pixel src =
                make_pixel(channel_byte(rr + drdx * col), channel_byte(gg + dgdx * col),
                           channel_byte(bb + dbdx * col), alpha_byte);
            p[i] = blend(p[i], src, weight, mode);
        }
    }
}

} // namespace jsfx::raster
