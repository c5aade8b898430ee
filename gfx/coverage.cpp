#include "gfx/coverage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "gfx/raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jsfx {

namespace {

// floor and ceil of a value known to lie in 0..INT_MAX, where truncation is floor (and
// cheaper than the library calls without SSE4.1).
inline int floor_nonnegative(double v) {
    return static_cast<int>(v);
}
inline int ceil_nonnegative(double v) {
    const int i = static_cast<int>(v);
    return i < v ? i + 1 : i;
}

// NaN-safe: a NaN position lands on 0 instead of reaching an index.
// Written as two selects, which compile to maxsd and minsd without branches.
inline double clamp_column(double v, double width) {
    const double low = v > 0.0 ? v : 0.0;
    return low < width ? low : width;
}

bool points_are_drawable(std::span<const PathPoint> points) {
    for (const PathPoint& p : points) {
        if (!(std::fabs(p.x) < kMaxPathCoordinate && std::fabs(p.y) < kMaxPathCoordinate)) {
            return false;
        }
    }
    return true;
}

// Copy blend, per channel p = c + (p - c)(256 - a) / 256 with the division truncating
// toward zero: the integer form whose rounding pictures depend on. With
// S = c a + p (256 - a) that is floor(S / 256) where p >= c and ceil(S / 256) where p < c,
// and S + 255 stays below 65536. One pixel goes two channels at a time in 16-bit fields
// (no field carries into the next).
inline raster::Pixel copy_pixel(raster::Pixel p, raster::Pixel c, int a) {
    const uint32_t ua = static_cast<uint32_t>(a), keep = 256u - ua;
    auto pair = [&](uint32_t pf, uint32_t cf) {
        const uint32_t below = ~((pf | 0x01000100u) - cf) & 0x01000100u; // bit 8: p < c
        return pf * keep + cf * ua + (below >> 8) * 255u;
    };
    const uint32_t rb = pair(p & 0x00ff00ffu, c & 0x00ff00ffu);
    const uint32_t ag = pair((p >> 8) & 0x00ff00ffu, (c >> 8) & 0x00ff00ffu);
    return ((rb >> 8) & 0x00ff00ffu) | (ag & 0xff00ff00u);
}

// Add blend, per channel p = min(255, p + c a / 256) (a sum above 255 sets bit 8).
inline raster::Pixel add_pixel(raster::Pixel p, raster::Pixel c, int a) {
    const uint32_t ua = static_cast<uint32_t>(a);
    auto pair = [&](uint32_t pf, uint32_t cf) {
        const uint32_t sum = pf + (((cf * ua) >> 8) & 0x00ff00ffu);
        return (sum | ((sum & 0x01000100u) >> 8) * 255u) & 0x00ff00ffu;
    };
    return pair(p & 0x00ff00ffu, c & 0x00ff00ffu) |
           (pair((p >> 8) & 0x00ff00ffu, (c >> 8) & 0x00ff00ffu) << 8);
}

// Copy blend of whole blocks of four pixels at one coverage byte a (1..255), the
// per-byte form of copy_pixel. With d = |p - c| and m = d (256 - a) / 256 truncated, the
// byte moves from p toward c by d - m, which is c + (p - c)(256 - a) / 256 truncated
// toward zero. SSE2 (baseline on x86-64) does sixteen bytes at once: the compiler does not
// find this form by itself.
inline void copy_blocks(uint8_t* bytes, const uint8_t* end, raster::Pixel colour, int a) {
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - a));
    const __m128i zero = _mm_setzero_si128();
    // Shapes mostly lie on flat backgrounds: a block equal to the one before gets the
    // same result without the arithmetic. The first block never matches.
    __m128i last_in = _mm_setzero_si128(), last_out = _mm_setzero_si128();
    if (bytes != end) {
        last_in = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)),
                                _mm_set1_epi8(-1));
    }
    for (; bytes != end; bytes += 16) {
        // Four blocks at a time while they all repeat the last one.
        while (end - bytes >= 64) {
            const auto* q = reinterpret_cast<const __m128i*>(bytes);
            const __m128i same =
                _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(q), last_in),
                                            _mm_cmpeq_epi8(_mm_loadu_si128(q + 1), last_in)),
                              _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(q + 2), last_in),
                                            _mm_cmpeq_epi8(_mm_loadu_si128(q + 3), last_in)));
            if (_mm_movemask_epi8(same) != 0xffff) {
                break;
            }
            auto* out = reinterpret_cast<__m128i*>(bytes);
            _mm_storeu_si128(out, last_out);
            _mm_storeu_si128(out + 1, last_out);
            _mm_storeu_si128(out + 2, last_out);
            _mm_storeu_si128(out + 3, last_out);
            bytes += 64;
        }
        if (bytes == end) {
            break;
        }
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(p, last_in)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), last_out);
            continue;
        }
        const __m128i up = _mm_subs_epu8(p, c), down = _mm_subs_epu8(c, p);
        const __m128i d = _mm_or_si128(up, down);
        // d in the high byte of a 16-bit lane: the high half of d 256 keep is d keep / 256.
        const __m128i m = _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, d), keep),
                                           _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, d), keep));
        const __m128i e = _mm_sub_epi8(d, m);
        const __m128i out =
            _mm_adds_epu8(_mm_subs_epu8(p, _mm_min_epu8(e, up)), _mm_min_epu8(e, down));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), out);
        last_in = p;
        last_out = out;
    }
#else
    uint8_t c[16];
    for (int i = 0; i < 4; ++i) {
        std::memcpy(c + 4 * i, &colour, 4);
    }
    const auto keep = 256u - static_cast<unsigned>(a);
    for (; bytes != end; bytes += 16) {
        for (int j = 0; j < 16; ++j) {
            const unsigned p = bytes[j], d = p > c[j] ? p - c[j] : c[j] - p;
            const unsigned m = (d * keep) >> 8;
            bytes[j] = static_cast<uint8_t>(p > c[j] ? c[j] + m : c[j] - m);
        }
    }
#endif
}

// n pixels at one coverage byte a (1..256) in Mode 0 (copy) or 1 (add). Runs of four
// pixels or more go in blocks of four pixels; add byte by byte in 16-bit arithmetic, the
// colour's bytes repeating every four, which the compiler turns into vector code.
template <int Mode> void blend_run(raster::Pixel* out, int n, raster::Pixel colour, int a) {
    if (Mode == 0 && a >= 256) {
        raster::fill_pixels(out, n, colour);
        return;
    }
    // Single pixels up to a 16-byte boundary: no block then straddles a cache line.
    for (; n > 0 && reinterpret_cast<uintptr_t>(out) % 16 != 0; ++out, --n) {
        *out = Mode == 0 ? copy_pixel(*out, colour, a) : add_pixel(*out, colour, a);
    }
    const int blocked = n & ~3;
    if (blocked > 0) {
        auto* bytes = reinterpret_cast<uint8_t*>(out);
        auto* const bytes_end = bytes + 4 * blocked;
        if (Mode == 0) {
            copy_blocks(bytes, bytes_end, colour, a);
        } else {
            uint8_t c[16];
            uint16_t term[16];
            for (int i = 0; i < 4; ++i) {
                std::memcpy(c + 4 * i, &colour, 4);
            }
            for (int j = 0; j < 16; ++j) {
                term[j] = static_cast<uint16_t>((c[j] * a) >> 8);
            }
            for (; bytes != bytes_end; bytes += 16) {
                for (int j = 0; j < 16; ++j) {
                    bytes[j] = static_cast<uint8_t>(std::min(255, bytes[j] + term[j]));
                }
            }
        }
    }
    for (int i = blocked; i < n; ++i) {
        out[i] = Mode == 0 ? copy_pixel(out[i], colour, a) : add_pixel(out[i], colour, a);
    }
}

// First cell from x on that is not exactly 0, or end. Blocks whose bit in blocks is clear
// hold only zeros and are jumped over; inside the others the cells are read eight at a
// time by their bits (a -0.0 cell merely ends the gap early: adding it changes nothing).
inline int skip_zero_cells(const float* row, uint64_t blocks, int shift, int x, int end) {
    if (x >= end || row[x] != 0.0f) { // inside a shape's edge: nothing to skip
        return x;
    }
    while (x < end) {
        const int block = x >> shift;
        const int block_end = std::min((block + 1) << shift, end);
        if ((blocks >> block) & 1u) {
            for (; x + 8 <= block_end; x += 8) {
                uint64_t a, b, c, d;
                std::memcpy(&a, row + x, 8);
                std::memcpy(&b, row + x + 2, 8);
                std::memcpy(&c, row + x + 4, 8);
                std::memcpy(&d, row + x + 6, 8);
                if ((a | b | c | d) != 0) {
                    break;
                }
            }
            while (x < block_end && row[x] == 0.0f) {
                ++x;
            }
            if (x < block_end) {
                return x;
            }
        }
        x = block_end;
        if (x >= end) {
            break;
        }
        const uint64_t later = blocks >> (x >> shift);
        if (later == 0) {
            return end;
        }
        x = std::max(x, ((x >> shift) + std::countr_zero(later)) << shift);
    }
    return std::min(x, end);
}

#if defined(__SSE2__)
// Four pixels from out on in Mode 0 (copy) or 1 (add), each at its own coverage byte
// (0..256; 0 leaves the pixel as it is), with the arithmetic of copy_blocks and add_pixel.
template <int Mode> inline void blend_four(raster::Pixel* out, raster::Pixel colour, __m128i a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    // Each pixel's factor in the four 16-bit lanes of its bytes.
    const __m128i f32 = Mode == 0 ? _mm_sub_epi32(_mm_set1_epi32(256), a) : a;
    const __m128i f16 = _mm_packs_epi32(f32, f32);
    const __m128i pairs = _mm_unpacklo_epi16(f16, f16);
    const __m128i f_lo = _mm_unpacklo_epi32(pairs, pairs), f_hi = _mm_unpackhi_epi32(pairs, pairs);
    __m128i result;
    if (Mode == 0) {
        const __m128i up = _mm_subs_epu8(p, c), down = _mm_subs_epu8(c, p);
        const __m128i d = _mm_or_si128(up, down);
        const __m128i m = _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, d), f_lo),
                                           _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, d), f_hi));
        const __m128i e = _mm_sub_epi8(d, m);
        result = _mm_adds_epu8(_mm_subs_epu8(p, _mm_min_epu8(e, up)), _mm_min_epu8(e, down));
    } else {
        const __m128i term =
            _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), f_lo), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), f_hi), 8));
        result = _mm_adds_epu8(p, term);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
}

// A row whose touched cells x .. end - 1 (fewer than kShortSpan) lie at least kShortSpan
// pixels before the right border, as nearly all rows of thin shapes do: four pixels at a
// time, each with the coverage of its running sum, without looking for runs. The sums
// are added in the same order as in the general pass; pixels from end on get byte 0.
constexpr int kShortSpan = 16;
template <int Mode>
inline void composite_short_row(float* row, raster::Pixel* out, int x, int end,
                                raster::Pixel colour, float scale) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 one = _mm_set1_ps(1.0f), scales = _mm_set1_ps(scale);
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    float sum = 0.0f;
    for (; x < end; x += 4) {
        float c[4];
        std::memcpy(c, row + x, sizeof c);
        std::memset(row + x, 0, sizeof c);
        const float s0 = sum + c[0], s1 = s0 + c[1], s2 = s1 + c[2];
        sum = s2 + c[3];
        const __m128 cover = _mm_and_ps(_mm_setr_ps(s0, s1, s2, sum), magnitude);
        // minps keeps its second operand unless the first is less: a NaN gives 1 too.
        const __m128 cov = _mm_mul_ps(_mm_min_ps(cover, one), scales);
        const __m128i a =
            _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(cov, _mm_set1_ps(256.0f)), _mm_set1_ps(0.5f)));
        const __m128i inside = _mm_cmplt_epi32(lane, _mm_set1_epi32(end - x));
        blend_four<Mode>(out + x, colour, _mm_and_si128(a, inside));
    }
}
#endif

// An untouched row: no cells from INT32_MAX to -1, no blocks.
constexpr int32_t kNoCell = std::numeric_limits<int32_t>::max();

void forget_row(CoverageAccumulator& acc, size_t r) {
    acc.row_min[r] = kNoCell;
    acc.row_max[r] = -1;
    acc.row_blocks[r] = 0;
}

void forget_rows(CoverageAccumulator& acc) {
    acc.row_lo = kNoCell;
    acc.row_hi = -1;
}

// One touched row by runs of equal coverage; zeroes the cells it reads.
template <int Mode>
void composite_row(CoverageAccumulator& acc, raster::Bitmap& bitmap, int y, raster::Pixel colour,
                   float scale, int mode) {
    const size_t r = static_cast<size_t>(y);
    float* row = acc.cells.data() + r * static_cast<size_t>(acc.stride);
    raster::Pixel* out = bitmap.row(y);
    const int end = std::min(acc.row_max[r] + 1, acc.width);
    float sum = 0.0f;
    for (int x = acc.row_min[r]; x < end;) {
        // Each non-zero cell is zeroed once read, so the row needs no clearing pass.
        sum += row[x];
        row[x] = 0.0f;
        // Cells that hold exactly 0 leave the sum, and so the coverage, unchanged:
        // the pixels up to the next non-zero cell form one run of equal coverage.
        const int next = skip_zero_cells(row, acc.row_blocks[r], acc.block_shift, x + 1, end);
        const float cover = std::fabs(sum);
        const float cov = (cover < 1.0f ? cover : 1.0f) * scale;
        const int a = static_cast<int>(cov * 256.0f + 0.5f);
        if (a > 0) {
            if (Mode < 0) {
                for (int k = x; k < next; ++k) {
                    raster::put_pixel(bitmap, k, y, colour, cov, mode);
                }
            } else if (next == x + 1) {
                out[x] = Mode == 0 ? (a >= 256 ? colour : copy_pixel(out[x], colour, a))
                                   : add_pixel(out[x], colour, a);
            } else {
                blend_run<Mode>(out + x, next - x, colour, a);
            }
        }
        x = next;
    }
    // Cells at and past the right border carry no pixels but still hold values.
    std::fill(row + std::max(end, acc.row_min[r]), row + acc.row_max[r] + 1, 0.0f);
}

// The composite pass for Mode 0 (copy), 1 (add) or -1 (any other mode, pixel by pixel
// through raster::put_pixel); it also clears, see CoverageAccumulator::composite.
template <int Mode>
void composite_rows(CoverageAccumulator& acc, raster::Bitmap& bitmap, raster::Pixel colour,
                    float scale, int mode) {
    for (int y = acc.row_lo; y <= acc.row_hi; ++y) {
        const size_t r = static_cast<size_t>(y);
        if (acc.row_max[r] < 0) {
            continue;
        }
#if defined(__SSE2__)
        if (Mode >= 0 && acc.row_max[r] - acc.row_min[r] < kShortSpan &&
            acc.row_min[r] + kShortSpan <= acc.width) {
            composite_short_row<Mode>(acc.cells.data() + r * static_cast<size_t>(acc.stride),
                                      bitmap.row(y), acc.row_min[r],
                                      std::min(acc.row_max[r] + 1, acc.width), colour, scale);
        } else
#endif
        {
            composite_row<Mode>(acc, bitmap, y, colour, scale, mode);
        }
        forget_row(acc, r);
    }
    forget_rows(acc);
}

// Adds the polygon's doubled signed area to s, term by term, so that several polygons
// sum in one order.
void add_twice_area(std::span<const PathPoint> poly, double& s) {
    for (size_t i = 0; i < poly.size(); ++i) {
        const PathPoint& a = poly[i];
        const PathPoint& b = poly[i + 1 < poly.size() ? i + 1 : 0];
        s += a.x * b.y - b.x * a.y;
    }
}

} // namespace

void CoverageAccumulator::accumulate_polygon(std::span<const PathPoint> poly, float dir) {
    for (size_t i = 0; i < poly.size(); ++i) {
        const PathPoint& a = poly[i];
        const PathPoint& b = poly[i + 1 < poly.size() ? i + 1 : 0];
        accumulate_edge(a.x, a.y, b.x, b.y, dir);
    }
}

bool CoverageAccumulator::fit(int w, int h) {
    // The stride w + 3 must stay an int32.
    if (w <= 0 || h <= 0 || w > std::numeric_limits<int32_t>::max() - 3) {
        return false;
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
        // After clear() every row is untouched, so the row arrays, like the cells, only
        // grow: drawing that alternates between targets of two sizes refills nothing.
        if (row_max.size() < static_cast<size_t>(h)) {
            row_min.resize(static_cast<size_t>(h), kNoCell);
            row_max.resize(static_cast<size_t>(h), -1);
            row_blocks.resize(static_cast<size_t>(h), 0);
        }
        block_shift = 5;
        while (((stride - 1) >> block_shift) > 63) {
            ++block_shift;
        }
    }
    return true;
}

void CoverageAccumulator::add_polygon(std::span<const PathPoint> poly, int w, int h) {
    if (!fit(w, h) || !points_are_drawable(poly)) {
        return;
    }
    double s = 0.0;
    add_twice_area(poly, s);
    accumulate_polygon(poly, s / 2.0 < 0.0 ? -1.0f : 1.0f);
}

void CoverageAccumulator::add_path(const Path& path, int w, int h) {
    if (!fit(w, h) || !points_are_drawable(path.points())) {
        return;
    }
    double s = 0.0;
    for (size_t k = 0; k < path.polygon_count(); ++k) {
        add_twice_area(path.polygon(k), s);
    }
    const float dir = s / 2.0 < 0.0 ? -1.0f : 1.0f;
    for (size_t k = 0; k < path.polygon_count(); ++k) {
        accumulate_polygon(path.polygon(k), dir);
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

namespace {

// The buffer as accumulate_line writes it, held in locals: the stores into the int row
// arrays could otherwise alias the accumulator's own int fields and force reloads.
struct RowWriter {
    float* cells;
    size_t stride;
    int32_t* row_min;
    int32_t* row_max;
    uint64_t* row_blocks;
    int block_shift;
    double width;

    // One row of an edge: x is where the edge enters the row and dy (0..1] how far it
    // runs down in it; returns where it leaves. dy and dd = float(dy) * d come from the
    // caller so that middle rows, where dy is exactly 1, skip computing them.
    [[gnu::always_inline]] double row(int y, double x, double dxdy, double dy, float dd) const {
        const double xnext = x + dxdy * dy;
        const double xa = clamp_column(std::min(x, xnext), width);
        const double xb = clamp_column(std::max(x, xnext), width);
        const int x0i = floor_nonnegative(xa);
        const double x0d = x0i;
        const size_t r = static_cast<size_t>(y);
        float* cell = cells + r * stride + static_cast<size_t>(x0i);
        int hi = x0i + 1;
        // xb <= x0i + 1 is ceil(xb) <= x0i + 1: the edge stays within one cell.
        if (xb <= x0d + 1.0) {
            const float xm = static_cast<float>((xa + xb) / 2.0 - x0d);
            cell[0] += dd - dd * xm;
            cell[1] += dd * xm;
        } else {
            const int x1i = ceil_nonnegative(xb);
            const int n = x1i - x0i;
            const float s = 1.0f / static_cast<float>(xb - xa);
            const float x0f = static_cast<float>(xa - x0i);
            const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
            const float x1f = static_cast<float>(xb - x1i + 1);
            const float am = 0.5f * s * x1f * x1f;
            cell[0] += dd * a0;
            if (n == 2) {
                cell[1] += dd * (1.0f - a0 - am);
            } else {
                const float a1 = s * (1.5f - x0f);
                cell[1] += dd * (a1 - a0);
                for (int k = 2; k <= n - 2; ++k) {
                    cell[k] += dd * s;
                }
                const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                cell[n - 1] += dd * (1.0f - a2 - am);
            }
            cell[n] += dd * am;
            hi = x1i;
        }

        const int b0 = x0i >> block_shift, b1 = hi >> block_shift;
        row_blocks[r] |= (~uint64_t{0} >> (63 - (b1 - b0))) << b0;
        // An untouched row has row_min INT32_MAX and row_max -1.
        row_min[r] = std::min(row_min[r], x0i);
        row_max[r] = std::max(row_max[r], hi);
        return xnext;
    }
};

} // namespace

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
    const double dxdy = (x1 - x0) / (y1 - y0);
    const double top = std::max(y0, 0.0);
    double x = y0 >= 0.0 ? x0 : x0 - dxdy * y0;
    const int first_row = floor_nonnegative(top);
    const int end_row = ceil_nonnegative(std::min(y1, static_cast<double>(height)));
    if (first_row >= end_row) {
        return;
    }
    // Nothing pending leaves row_lo at INT32_MAX and row_hi at -1.
    row_lo = std::min(row_lo, first_row);
    row_hi = std::max(row_hi, end_row - 1);

    const RowWriter out{cells.data(),
                        static_cast<size_t>(stride),
                        row_min.data(),
                        row_max.data(),
                        row_blocks.data(),
                        block_shift,
                        static_cast<double>(width)};
    // Rows strictly between the first and the last lie wholly inside the edge's span,
    // so there min(y + 1, y1) - max(y, top) is exactly 1: the same sums, fewer steps.
    double dy = std::min(first_row + 1.0, y1) - top;
    x = out.row(first_row, x, dxdy, dy, static_cast<float>(dy) * d);
    if (first_row + 1 < end_row) {
        for (int y = first_row + 1; y < end_row - 1; ++y) {
            x = out.row(y, x, dxdy, 1.0, d);
        }
        const int y = end_row - 1;
        dy = std::min(y + 1.0, y1) - static_cast<double>(y);
        out.row(y, x, dxdy, dy, static_cast<float>(dy) * d);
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
    if (mode == 0) {
        composite_rows<0>(*this, *bitmap, colour, scale, mode);
    } else if (mode == 1) {
        composite_rows<1>(*this, *bitmap, colour, scale, mode);
    } else {
        composite_rows<-1>(*this, *bitmap, colour, scale, mode);
    }
}

void CoverageAccumulator::clear() {
    for (int y = row_lo; y <= row_hi; ++y) {
        const size_t r = static_cast<size_t>(y);
        if (row_max[r] >= 0) {
            float* row = cells.data() + r * static_cast<size_t>(stride);
            std::fill(row + row_min[r], row + row_max[r] + 1, 0.0f);
            forget_row(*this, r);
        }
    }
    forget_rows(*this);
}

} // namespace jsfx
