// Circles, arcs and rounded rectangles. Without antialiasing the centre is rounded to a
// pixel and the outline is the classic midpoint circle: in each octant one pixel per step
// along the faster axis, so the outline is thin and 8-connected. With antialiasing the
// centre stays exact and each pixel's weight follows its distance from the ideal curve.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx/raster.h"
#include "gfx/raster_span.h"

namespace jsfx::raster {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;

bool finite(double v) {
    return std::isfinite(v);
}

double round_half_up(double v) {
    return std::floor(v + 0.5);
}

// Calls f(x, y, dx, dy) once for every outline pixel of the circle about the pixel centre
// (cx, cy) (whole numbers) with radius r, limited to the bitmap's rows and columns.
// Columns with |dx| <= |dy| take their row from the curve, rows with |dy| < |dx| their
// column: together the midpoint circle, each pixel once.
template <typename F> void visit_outline(const Bitmap& bmp, double cx, double cy, double r, F&& f) {
    const double r2 = r * r;
    auto inside = [&](double x, double y) {
        return x >= 0 && y >= 0 && x < bmp.width() && y < bmp.height();
    };
    const long long i0 = clamp_to(std::ceil(cx - r), 0, bmp.width());
    const long long i1 = clamp_to(std::floor(cx + r), -1, bmp.width() - 1);
    for (long long i = i0; i <= i1; ++i) {
        const double dx = static_cast<double>(i) - cx;
        const double y = round_half_up(std::sqrt(std::max(0.0, r2 - dx * dx)));
        if (std::fabs(dx) > y) continue;
        if (inside(static_cast<double>(i), cy - y)) f(i, static_cast<long long>(cy - y), dx, -y);
        if (y != 0 && inside(static_cast<double>(i), cy + y))
            f(i, static_cast<long long>(cy + y), dx, y);
    }
    const long long j0 = clamp_to(std::ceil(cy - r), 0, bmp.height());
    const long long j1 = clamp_to(std::floor(cy + r), -1, bmp.height() - 1);
    for (long long j = j0; j <= j1; ++j) {
        const double dy = static_cast<double>(j) - cy;
        const double x = round_half_up(std::sqrt(std::max(0.0, r2 - dy * dy)));
        if (std::fabs(dy) >= x) continue;
        if (inside(cx - x, static_cast<double>(j))) f(static_cast<long long>(cx - x), j, -x, dy);
        if (inside(cx + x, static_cast<double>(j))) f(static_cast<long long>(cx + x), j, x, dy);
    }
}

// Calls f(x, y, dx, dy) for every pixel whose centre lies at a distance in [inner, outer]
// from (cx, cy), row by row, each pixel once; inner < 0 means a full disc.
template <typename F>
void visit_ring(const Bitmap& bmp, double cx, double cy, double inner, double outer, F&& f) {
    const long long j0 = clamp_to(std::ceil(cy - outer), 0, bmp.height());
    const long long j1 = clamp_to(std::floor(cy + outer), -1, bmp.height() - 1);
    const long long last = bmp.width() - 1;
    for (long long j = j0; j <= j1; ++j) {
        const double dy = static_cast<double>(j) - cy;
        const double o2 = outer * outer - dy * dy;
        if (o2 < 0) continue;
        const double ho = std::sqrt(o2);
        const double i2 = inner >= 0 ? inner * inner - dy * dy : -1.0;
        const double hi = i2 > 0 ? std::sqrt(i2) : -1.0;
        auto run = [&](long long a, long long b) {
            for (long long i = std::max(a, 0LL); i <= std::min(b, last); ++i)
                f(i, j, static_cast<double>(i) - cx, dy);
        };
        const long long a = clamp_to(std::ceil(cx - ho), -1, last + 1);
        const long long b = clamp_to(std::floor(cx + ho), -1, last + 1);
        if (hi < 0) {
            run(a, b);
            continue;
        }
        const long long left_end = clamp_to(std::floor(cx - hi), -1, last + 1);
        run(a, left_end);
        run(std::max(clamp_to(std::ceil(cx + hi), -1, last + 1), left_end + 1), b);
    }
}

// Angle of an offset from the centre: 0 up, growing clockwise on screen, in [0, 2 pi).
double angle_of(double dx, double dy) {
    const double t = std::atan2(dx, -dy);
    return t < 0 ? t + kTurn : t;
}

// Whether an angle lies on the arc from start (in [0, 2 pi)) over span radians. The ends
// get a little slack so that angles given as floats (pi / 2 rounded) keep the pixels that
// lie exactly on them.
bool on_arc(double t, double start, double span) {
    constexpr double kSlack = 1e-5;
    double rel = t - start;
    if (rel < -kSlack) rel += kTurn;
    return rel <= span + kSlack;
}

} // namespace

void fill_circle(Bitmap& bmp, float cx, float cy, float r, Pixel colour, float alpha, int mode,
                 bool antialias) {
    const int weight = opacity_weight(alpha);
    if (weight == 0 || !finite(cx) || !finite(cy) || !finite(r) || r < 0) return;
    const double rr = r;
    const long long last = bmp.width() - 1;
    if (antialias) {
        // Full weight within r of the centre, fading to nothing at r + 1: the edge (half
        // weight) lies at r + 0.5, where the non-antialiased disc ends too.
        const double full = rr, edge = rr + 1.0;
        const long long j0 = clamp_to(std::ceil(cy - edge), 0, bmp.height());
        const long long j1 = clamp_to(std::floor(cy + edge), -1, bmp.height() - 1);
        for (long long j = j0; j <= j1; ++j) {
            const double dy = static_cast<double>(j) - cy;
            const double o2 = edge * edge - dy * dy;
            if (o2 <= 0) continue;
            const double f2 = full > 0 ? full * full - dy * dy : -1.0;
            const double hf = f2 > 0 ? std::sqrt(f2) : -1.0; // full-weight half span
            const double ho = std::sqrt(o2);
            const long long a = clamp_to(std::ceil(cx - ho), -1, last + 1);
            const long long b = clamp_to(std::floor(cx + ho), -1, last + 1);
            long long fa = b + 1, fb = b; // full-weight columns [fa, fb]
            if (hf >= 0) {
                fa = std::max(a, clamp_to(std::ceil(cx - hf), -1, last + 1));
                fb = std::min(b, clamp_to(std::floor(cx + hf), -1, last + 1));
            }
            auto shade = [&](long long from, long long to) {
                for (long long i = std::max(from, 0LL); i <= std::min(to, last); ++i) {
                    const double dx = static_cast<double>(i) - cx;
                    const double d = std::sqrt(dx * dx + dy * dy);
                    plot(bmp, i, j, colour, weight, coverage_of(rr + 1.0 - d), mode);
                }
            };
            if (fa > fb) {
                shade(a, b);
                continue;
            }
            shade(a, fa - 1);
            fill_area(bmp, fa, j, fb + 1, j + 1, colour, weight, mode);
            shade(fb + 1, b);
        }
        return;
    }
    // Pixel centres with dx^2 + dy^2 <= r^2 + r: the disc the midpoint outline of radius r
    // encloses, outline included.
    const double x = round_half_up(cx), y = round_half_up(cy), limit = rr * rr + rr;
    const double reach = std::sqrt(limit);
    const long long j0 = clamp_to(std::ceil(y - reach), 0, bmp.height());
    const long long j1 = clamp_to(std::floor(y + reach), -1, bmp.height() - 1);
    for (long long j = j0; j <= j1; ++j) {
        const double dy = static_cast<double>(j) - y;
        const double half = std::floor(std::sqrt(std::max(0.0, limit - dy * dy)));
        fill_area(bmp, clamp_to(x - half, -1, last + 1), j, clamp_to(x + half + 1, -1, last + 1),
                  j + 1, colour, weight, mode);
    }
}

void circle(Bitmap& bmp, float cx, float cy, float r, Pixel colour, float alpha, int mode,
            bool antialias) {
    arc(bmp, cx, cy, r, 0.0f, static_cast<float>(kTurn), colour, alpha, mode, antialias);
}

void arc(Bitmap& bmp, float cx, float cy, float r, float a1, float a2, Pixel colour, float alpha,
         int mode, bool antialias) {
    const int weight = opacity_weight(alpha);
    if (weight == 0 || !finite(cx) || !finite(cy) || !finite(r) || r < 0 || !finite(a1) ||
        !finite(a2))
        return;
    double lo = std::min(a1, a2), span = std::fabs(static_cast<double>(a2) - a1);
    const bool full = span >= kTurn - 1e-6;
    lo = std::fmod(lo, kTurn);
    if (lo < 0) lo += kTurn;
    if (antialias) {
        const double rr = r;
        visit_ring(bmp, cx, cy, rr > 1 ? rr - 1 : -1.0, rr + 1,
                   [&](long long x, long long y, double dx, double dy) {
                       if (!full && !on_arc(angle_of(dx, dy), lo, span)) return;
                       const double d = std::sqrt(dx * dx + dy * dy);
                       plot(bmp, x, y, colour, weight, coverage_of(1.0 - std::fabs(d - rr)), mode);
                   });
        return;
    }
    visit_outline(bmp, round_half_up(cx), round_half_up(cy), r,
                  [&](long long x, long long y, double dx, double dy) {
                      if (full || on_arc(angle_of(dx, dy), lo, span))
                          plot(bmp, x, y, colour, weight, 256, mode);
                  });
}

void round_rect(Bitmap& bmp, float x, float y, float w, float h, int radius, Pixel colour,
                float alpha, int mode, bool antialias) {
    const int weight = opacity_weight(alpha);
    if (weight == 0 || !finite(x) || !finite(y) || !finite(w) || !finite(h)) return;
    double left = safe_coord(x), top = safe_coord(y);
    double right = safe_coord(static_cast<double>(x) + w),
           bottom = safe_coord(static_cast<double>(y) + h);
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);

    if (antialias) {
        const double rad =
            std::clamp<double>(radius, 0.0, std::min(right - left, bottom - top) / 2);
        const double mx = (left + right) / 2, my = (top + bottom) / 2;
        const double qx0 = (right - left) / 2 - rad, qy0 = (bottom - top) / 2 - rad;
        auto shade = [&](long long i, long long j) {
            // Signed distance from the rounded outline; one pixel of weight either side.
            const double qx = std::fabs(static_cast<double>(i) - mx) - qx0;
            const double qy = std::fabs(static_cast<double>(j) - my) - qy0;
            const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
            const double sd = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - rad;
            plot(bmp, i, j, colour, weight, coverage_of(1.0 - std::fabs(sd)), mode);
        };
        const long long last = bmp.width() - 1;
        const long long a = clamp_to(std::ceil(left - 1), -1, last + 1);
        const long long b = clamp_to(std::floor(right + 1), -1, last + 1);
        const long long j0 = clamp_to(std::ceil(top - 1), 0, bmp.height());
        const long long j1 = clamp_to(std::floor(bottom + 1), -1, bmp.height() - 1);
        auto run = [&](long long from, long long to, long long j) {
            for (long long i = std::max(from, 0LL); i <= std::min(to, last); ++i)
                shade(i, j);
        };
        for (long long j = j0; j <= j1; ++j) {
            if (std::fabs(static_cast<double>(j) - my) >= qy0 - 1) {
                run(a, b, j); // rows that meet the top or bottom edge or a corner
            } else {
                const long long left_end = clamp_to(std::floor(left + 1), -1, last + 1);
                run(a, left_end, j);
                run(std::max(clamp_to(std::ceil(right - 1), -1, last + 1), left_end + 1), b, j);
            }
        }
        return;
    }

    const long long x0 = static_cast<long long>(round_half_up(left));
    const long long y0 = static_cast<long long>(round_half_up(top));
    const long long x1 = static_cast<long long>(round_half_up(right));
    const long long y1 = static_cast<long long>(round_half_up(bottom));
    const long long rad = std::clamp<long long>(radius, 0, std::min(x1 - x0, y1 - y0) / 2);
    if (rad == 0) {
        frame_area(bmp, x0, y0, x1, y1, colour, weight, mode);
        return;
    }
    fill_area(bmp, x0 + rad, y0, x1 - rad + 1, y0 + 1, colour, weight, mode);
    fill_area(bmp, x0 + rad, y1, x1 - rad + 1, y1 + 1, colour, weight, mode);
    fill_area(bmp, x0, y0 + rad, x0 + 1, y1 - rad + 1, colour, weight, mode);
    fill_area(bmp, x1, y0 + rad, x1 + 1, y1 - rad + 1, colour, weight, mode);
    // Corner quarters: only pixels strictly inside each quadrant; the axes belong to the edges.
    struct Corner {
        long long cx, cy;
        int sx, sy;
    };
    const Corner corners[] = {{x0 + rad, y0 + rad, -1, -1},
                              {x1 - rad, y0 + rad, 1, -1},
                              {x0 + rad, y1 - rad, -1, 1},
                              {x1 - rad, y1 - rad, 1, 1}};
    for (const Corner& c : corners)
        visit_outline(bmp, static_cast<double>(c.cx), static_cast<double>(c.cy),
                      static_cast<double>(rad),
                      [&](long long px, long long py, double dx, double dy) {
                          if (dx * c.sx > 0 && dy * c.sy > 0)
                              plot(bmp, px, py, colour, weight, 256, mode);
                      });
}

} // namespace jsfx::raster
