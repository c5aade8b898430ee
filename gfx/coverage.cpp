#include "gfx/coverage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "gfx/raster.h"

namespace jsfx {

namespace {

// NaN-safe: a NaN position lands on 0 instead of reaching an index.
inline double clamp_column(double v, double width) {
    return v > 0.0 ? (v < width ? v : width) : 0.0;
}

bool path_is_drawable(const Path& path) {
    for (const PathPoint& p : path.points()) {
        if (!(std::fabs(p.x) < kMaxPathCoordinate && std::fabs(p.y) < kMaxPathCoordinate)) {
            return false;
        }
    }
    return true;
}

// Copy blend of every byte: p + (c - p) a / 256, written as the integer form
// whose rounding pictures depend on.
inline raster::Pixel blend_copy(raster::Pixel p, raster::Pixel c, int a) {
    const int keep = 256 - a;
    raster::Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int pc = static_cast<int>((p >> shift) & 255);
        const int cc = static_cast<int>((c >> shift) & 255);
        out |= static_cast<raster::Pixel>((cc + (pc - cc) * keep / 256) & 255) << shift;
    }
    return out;
}

inline raster::Pixel blend_add(raster::Pixel p, raster::Pixel c, int a) {
    raster::Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int pc = static_cast<int>((p >> shift) & 255);
        const int cc = static_cast<int>((c >> shift) & 255);
        out |= static_cast<raster::Pixel>(std::min(255, pc + cc * a / 256)) << shift;
    }
    return out;
}

} // namespace

void CoverageAccumulator::add_path(const Path& path, int w, int h) {
    // The stride w + 3 must stay an int32.
    if (w <= 0 || h <= 0 || w > std::numeric_limits<int32_t>::max() - 3) {
        return;
    }
    if (w != width || h != height) {
        clear();
        width = w;
        height = h;
        stride = w + 3;
        const size_t needed = static_cast<size_t>(h) * static_cast<size_t>(stride);
        if (cells.size() < needed) {
            cells.resize(needed, 0.0f);
        }
        row_min.assign(static_cast<size_t>(h), 0);
        row_max.assign(static_cast<size_t>(h), -1);
    }
    if (!path_is_drawable(path)) {
        return;
    }

    double s = 0.0;
    for (size_t k = 0; k < path.polygon_count(); ++k) {
        const auto poly = path.polygon(k);
        for (size_t i = 0; i < poly.size(); ++i) {
            const PathPoint& a = poly[i];
            const PathPoint& b = poly[i + 1 < poly.size() ? i + 1 : 0];
            s += a.x * b.y - b.x * a.y;
        }
    }
    const float dir = s / 2.0 < 0.0 ? -1.0f : 1.0f;

    for (size_t k = 0; k < path.polygon_count(); ++k) {
        const auto poly = path.polygon(k);
        for (size_t i = 0; i < poly.size(); ++i) {
            const PathPoint& a = poly[i];
            const PathPoint& b = poly[i + 1 < poly.size() ? i + 1 : 0];
            accumulate_edge(a.x, a.y, b.x, b.y, dir);
        }
    }
}

void CoverageAccumulator::accumulate_edge(double x0, double y0, double x1, double y1, float dir) {
    const double w = width;
    if (x0 >= 0.0 && x0 <= w && x1 >= 0.0 && x1 <= w) {
        accumulate_line(x0, y0, x1, y1, dir);
        return;
    }
    double t[4] = {0.0, 0.0, 0.0, 0.0};
    int count = 1;
    if (x0 != x1) {
        double ta = (0.0 - x0) / (x1 - x0);
        double tb = (w - x0) / (x1 - x0);
        if (ta > tb) {
            std::swap(ta, tb);
        }
        for (const double tc : {ta, tb}) {
            if (tc > 0.0 && tc < 1.0) {
                t[count++] = tc;
            }
        }
    }
    t[count++] = 1.0;
    for (int i = 0; i + 1 < count; ++i) {
        const double ta = t[i];
        const double tb = t[i + 1];
        accumulate_line(clamp_column(x0 + ta * (x1 - x0), w), y0 + ta * (y1 - y0),
                        clamp_column(x0 + tb * (x1 - x0), w), y0 + tb * (y1 - y0), dir);
    }
}

void CoverageAccumulator::accumulate_line(double x0, double y0, double x1, double y1, float d) {
    if (!(std::fabs(y0 - y1) > 1e-12)) { // horizontal edges add nothing (nor NaN ones)
        return;
    }
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        d = -d;
    }
    if (!(y1 > 0.0) || !(y0 < height)) {
        return;
    }
    const double w = width;
    const double dxdy = (x1 - x0) / (y1 - y0);
    const double top = std::max(y0, 0.0);
    double x = y0 >= 0.0 ? x0 : x0 - dxdy * y0;
    const int first_row = static_cast<int>(std::floor(top));
    const int end_row = static_cast<int>(std::min(std::ceil(y1), static_cast<double>(height)));

    for (int y = first_row; y < end_row; ++y) {
        const double dy = std::min(y + 1.0, y1) - std::max(static_cast<double>(y), top);
        const double xnext = x + dxdy * dy;
        const float dd = static_cast<float>(dy) * d;
        const double xa = clamp_column(std::min(x, xnext), w);
        const double xb = clamp_column(std::max(x, xnext), w);
        const int x0i = static_cast<int>(std::floor(xa));
        const int x1i = static_cast<int>(std::ceil(xb));
        float* row = cells.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);

        if (x1i <= x0i + 1) {
            const float xm = static_cast<float>((xa + xb) / 2.0 - x0i);
            row[x0i] += dd - dd * xm;
            row[x0i + 1] += dd * xm;
        } else {
            const float s = 1.0f / static_cast<float>(xb - xa);
            const float x0f = static_cast<float>(xa - x0i);
            const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
            const float x1f = static_cast<float>(xb - x1i + 1);
            const float am = 0.5f * s * x1f * x1f;
            row[x0i] += dd * a0;
            if (x1i == x0i + 2) {
                row[x0i + 1] += dd * (1.0f - a0 - am);
            } else {
                const float a1 = s * (1.5f - x0f);
                row[x0i + 1] += dd * (a1 - a0);
                for (int k = x0i + 2; k <= x1i - 2; ++k) {
                    row[k] += dd * s;
                }
                const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                row[x1i - 1] += dd * (1.0f - a2 - am);
            }
            row[x1i] += dd * am;
        }

        const int hi = std::max(x1i, x0i + 1);
        const size_t r = static_cast<size_t>(y);
        if (row_max[r] < 0) {
            row_min[r] = x0i;
            row_max[r] = hi;
        } else {
            row_min[r] = std::min(row_min[r], x0i);
            row_max[r] = std::max(row_max[r], hi);
        }
        if (row_hi < row_lo) {
            row_lo = y;
            row_hi = y;
        } else {
            row_lo = std::min(row_lo, y);
            row_hi = std::max(row_hi, y);
        }
        x = xnext;
    }
}

void CoverageAccumulator::composite(raster::Bitmap* bitmap, raster::Pixel colour, float alpha,
                                    int mode) {
    if (!pending()) {
        return;
    }
    // A NaN alpha counts as not positive: it has no opacity to draw with.
    if (bitmap == nullptr || bitmap->width() != width || bitmap->height() != height ||
        !(alpha > 0.0f)) {
        clear();
        return;
    }
    const float scale = std::min(1.0f, alpha);
    const bool fast = mode == 0 || mode == 1;

    for (int y = row_lo; y <= row_hi; ++y) {
        const size_t r = static_cast<size_t>(y);
        if (row_max[r] < 0) {
            continue;
        }
        const float* row = cells.data() + r * static_cast<size_t>(stride);
        raster::Pixel* out = bitmap->row(y);
        const int end = std::min(row_max[r] + 1, width);
        float acc = 0.0f;
        for (int x = row_min[r]; x < end; ++x) {
            acc += row[x];
            const float cover = std::fabs(acc);
            const float cov = (cover < 1.0f ? cover : 1.0f) * scale;
            const int a = static_cast<int>(cov * 256.0f + 0.5f);
            if (a <= 0) {
                continue;
            }
            if (mode == 0) {
                if (a >= 256) {
                    out[x] = colour;
                    while (x + 1 < end && row[x + 1] == 0.0f) { // solid run
                        out[++x] = colour;
                    }
                } else {
                    out[x] = blend_copy(out[x], colour, a);
                }
            } else if (fast) {
                out[x] = blend_add(out[x], colour, a);
            } else {
                raster::put_pixel(*bitmap, x, y, colour, cov, mode);
            }
        }
    }
    clear();
}

void CoverageAccumulator::clear() {
    for (int y = row_lo; y <= row_hi; ++y) {
        const size_t r = static_cast<size_t>(y);
        if (row_max[r] >= 0) {
            float* row = cells.data() + r * static_cast<size_t>(stride);
            std::fill(row + row_min[r], row + row_max[r] + 1, 0.0f);
            row_max[r] = -1;
        }
    }
    row_lo = 0;
    row_hi = -1;
}

} // namespace jsfx
