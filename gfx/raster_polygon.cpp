// Filled triangles and convex polygons. A pixel is filled when its centre lies inside the
// polygon or on its boundary; vertices name pixel centres. Spans are found row by row from
// exact edge intersections, so no pixel is blended twice and nothing outside is touched.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "gfx/raster.h"
#include "gfx/raster_span.h"

namespace jsfx::raster {

namespace {

long long floor_div(long long a, long long b) {
    if (b < 0) a = -a, b = -b;
    const long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

long long ceil_div(long long a, long long b) {
    return -floor_div(-a, b);
}

constexpr long long kExactLimit = 1LL << 31;

// Leftmost and rightmost pixel columns at row y of the edge from a to b (which spans y).
void edge_columns(long long xa, long long ya, long long xb, long long yb, long long y,
                  long long& first, long long& last) {
    const long long dx = xb - xa, dy = yb - ya, t = y - ya;
    if (std::llabs(dx) < kExactLimit && std::llabs(t) < kExactLimit) {
        first = xa + ceil_div(t * dx, dy);
        last = xa + floor_div(t * dx, dy);
    } else {
        const double x =
            static_cast<double>(xa) +
            static_cast<double>(dx) * (static_cast<double>(t) / static_cast<double>(dy));
        first = static_cast<long long>(std::ceil(x));
        last = static_cast<long long>(std::floor(x));
    }
}

} // namespace

void fill_convex_polygon(Bitmap& bmp, const int* xs, const int* ys, int n, Pixel colour,
                         float alpha, int mode) {
    const int weight = opacity_weight(alpha);
    if (weight == 0 || n <= 0 || !xs || !ys) return;
    long long ymin = LLONG_MAX, ymax = LLONG_MIN;
    for (int k = 0; k < n; ++k) {
        ymin = std::min<long long>(ymin, ys[k]);
        ymax = std::max<long long>(ymax, ys[k]);
    }
    const long long y0 = std::max(ymin, 0LL), y1 = std::min<long long>(ymax, bmp.height() - 1);
    for (long long y = y0; y <= y1; ++y) {
        long long lo = LLONG_MAX, hi = LLONG_MIN;
        for (int k = 0; k < n; ++k) {
            const long long xa = xs[k], ya = ys[k];
            const long long xb = xs[(k + 1) % n], yb = ys[(k + 1) % n];
            if (ya == y) {
                lo = std::min(lo, xa);
                hi = std::max(hi, xa);
            }
            if ((ya < y && y < yb) || (yb < y && y < ya)) {
                long long first, last;
                edge_columns(xa, ya, xb, yb, y, first, last);
                lo = std::min(lo, first);
                hi = std::max(hi, last);
            }
        }
        if (lo <= hi) fill_area(bmp, lo, y, hi + 1, y + 1, colour, weight, mode);
    }
}

void fill_triangle(Bitmap& bmp, int x1, int y1, int x2, int y2, int x3, int y3, Pixel colour,
                   float alpha, int mode) {
    const int xs[] = {x1, x2, x3};
    const int ys[] = {y1, y2, y3};
    fill_convex_polygon(bmp, xs, ys, 3, colour, alpha, mode);
}

} // namespace jsfx::raster
