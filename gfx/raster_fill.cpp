/*
 * Fills and outlines axis-aligned boxes. fill_area clips half-open bounds to the bitmap and blends
 * each remaining row with blend_span. fill_rect and draw_rect widen x + w to 64 bits, turn alpha
 * into a weight and pass on; frame_area builds its border from up to four fill_area calls.
 */
#include <algorithm>

#include "gfx/raster.h"
#include "gfx/raster_span.h"

namespace jsfx::raster {

void fill_area(Bitmap& bmp, long long x0, long long y0, long long x1, long long y1, Pixel colour,
               int weight, int mode) {
    x0 = std::max(x0, 0LL);
    y0 = std::max(y0, 0LL);
    x1 = std::min<long long>(x1, bmp.width());
    y1 = std::min<long long>(y1, bmp.height());
    if (weight <= 0 || x0 >= x1 || y0 >= y1) return;
    const int n = static_cast<int>(x1 - x0);
    for (long long y = y0; y < y1; ++y)
        blend_span(bmp.row(static_cast<int>(y)) + x0, n, colour, weight, mode);
}

void fill_rect(Bitmap& bmp, int x, int y, int w, int h, Pixel colour, float alpha, int mode) {
    fill_area(bmp, x, y, static_cast<long long>(x) + w, static_cast<long long>(y) + h, colour,
              opacity_weight(alpha), mode);
}

void frame_area(Bitmap& bmp, long long x0, long long y0, long long x1, long long y1, Pixel colour,
                int weight, int mode) {
    // Swapping lets a negative size draw toward lower coordinates: x = 10, w = -3 frames columns 7
    // to 10.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // Each pixel of the frame is blended once, also where edges meet or coincide.
    fill_area(bmp, x0, y0, x1 + 1, y0 + 1, colour, weight, mode);
    // With y0 == y1 the top row is the whole frame; otherwise the sides only take rows y0 + 1 to
    // y1 - 1.
    if (y1 == y0) return;
    fill_area(bmp, x0, y1, x1 + 1, y1 + 1, colour, weight, mode);
    fill_area(bmp, x0, y0 + 1, x0 + 1, y1, colour, weight, mode);
    if (x1 != x0) fill_area(bmp, x1, y0 + 1, x1 + 1, y1, colour, weight, mode);
}

void draw_rect(Bitmap& bmp, int x, int y, int w, int h, Pixel colour, float alpha, int mode) {
    frame_area(bmp, x, y, static_cast<long long>(x) + w, static_cast<long long>(y) + h, colour,
               opacity_weight(alpha), mode);
}

} // namespace jsfx::raster
