// Scaled and rotated blits. Every destination pixel centre is mapped back into the source
// (continuous coordinates, pixel i spanning [i, i + 1)) and sampled there; a pixel whose
// point falls outside the source bitmap is left alone. Sampling never leaves the pixels of
// the source rectangle (clamped at its edges), so neighbours outside it do not bleed in.
#include <algorithm>
#include <cmath>

#include "gfx/raster.h"
#include "gfx/raster_span.h"

namespace jsfx::raster {

namespace {

bool finite(double v) {
    return std::isfinite(v);
}

// One axis of a blit: destination pixels [d0, d1) show source coordinates from s0 with
// step per destination pixel; a negative destination size mirrors.
struct Axis {
    long long d0 = 0, d1 = 0;
    double s0 = 0, step = 0;
    long long lo = 0, hi = -1; // usable source pixels (inclusive)

    Axis(int d, int size, double s, double ssize, int source_extent) {
        d0 = d;
        d1 = static_cast<long long>(d) + size;
        s0 = s;
        if (d1 < d0) {
            std::swap(d0, d1);
            s0 = s + ssize;
            ssize = -ssize;
        }
        if (d1 == d0) return;
        step = ssize / static_cast<double>(d1 - d0);
        const double a = std::min(s0, s0 + ssize), b = std::max(s0, s0 + ssize);
        lo = clamp_to(std::floor(a), 0, source_extent - 1);
        hi = std::max(lo, clamp_to(std::ceil(b) - 1, 0, source_extent - 1));
    }
    bool empty() const { return d1 == d0; }
    // Source coordinate of a (possibly rotated back) destination position.
    double map(double d) const { return s0 + (d - static_cast<double>(d0)) * step; }
};

struct Sampler {
    const Bitmap& src;
    long long xlo, xhi, ylo, yhi;
    bool bilinear;

    // Two source rows and the weight between them (nearest sampling uses only the first).
    struct Rows {
        const Pixel* a;
        const Pixel* b;
        int wy;
    };

    static Pixel lerp(Pixel a, Pixel b,
                      int w) { // w 0..256 towards b, rounded, two channels at once
        const auto uw = static_cast<uint32_t>(w), iw = static_cast<uint32_t>(256 - w);
        const uint32_t rb =
            (((a & 0xff00ffu) * iw + (b & 0xff00ffu) * uw + 0x800080u) >> 8) & 0xff00ffu;
        const uint32_t ag =
            (((a >> 8) & 0xff00ffu) * iw + ((b >> 8) & 0xff00ffu) * uw + 0x800080u) & 0xff00ff00u;
        return rb | ag;
    }

    bool rows(double v, Rows& out) const {
        if (!(v >= 0 && v < src.height())) return false;
        if (!bilinear) {
            out.a = out.b =
                src.row(static_cast<int>(std::clamp(static_cast<long long>(v), ylo, yhi)));
            out.wy = 0;
            return true;
        }
        // v - 0.5 is at least -0.5 here, so truncating v + 0.5 floors it (without a libm call).
        const double shifted = v + 0.5;
        const auto y1 = static_cast<long long>(shifted);
        out.a = src.row(static_cast<int>(std::clamp(y1 - 1, ylo, yhi)));
        out.b = src.row(static_cast<int>(std::clamp(y1, ylo, yhi)));
        out.wy = static_cast<int>((shifted - static_cast<double>(y1)) * 256.0 + 0.5);
        return true;
    }

    bool sample(const Rows& r, double u, Pixel& out) const {
        if (!(u >= 0 && u < src.width())) return false;
        if (!bilinear) {
            out = r.a[std::clamp(static_cast<long long>(u), xlo, xhi)];
            return true;
        }
        const double shifted = u + 0.5;
        const auto x1 = static_cast<long long>(shifted);
        const long long xa = std::clamp(x1 - 1, xlo, xhi), xb = std::clamp(x1, xlo, xhi);
        const int wx = static_cast<int>((shifted - static_cast<double>(x1)) * 256.0 + 0.5);
        out = lerp(lerp(r.a[xa], r.a[xb], wx), lerp(r.b[xa], r.b[xb], wx), r.wy);
        return true;
    }

    bool sample(double u, double v, Pixel& out) const {
        Rows r;
        return rows(v, r) && sample(r, u, out);
    }
};

void put(Pixel& d, Pixel s, int weight, int mode) {
    const int w = (mode & kBlitUseAlpha) ? weight_with_alpha(weight, s) : weight;
    if (w > 0) d = blend(d, s, w, mode);
}

} // namespace

void scaled_blit(Bitmap& dest, const Bitmap& src, int dx, int dy, int dw, int dh, float sx,
                 float sy, float sw, float sh, float alpha, int mode) {
    const int weight = opacity_weight(alpha);
    if (weight == 0 || src.width() <= 0 || src.height() <= 0 || !finite(sx) || !finite(sy) ||
        !finite(sw) || !finite(sh))
        return;
    const Axis ax(dx, dw, sx, sw, src.width()), ay(dy, dh, sy, sh, src.height());
    if (ax.empty() || ay.empty()) return;
    const Sampler sampler{src, ax.lo, ax.hi, ay.lo, ay.hi, (mode & kBlitFilterBilinear) != 0};
    const long long i0 = std::max(ax.d0, 0LL), i1 = std::min<long long>(ax.d1, dest.width());
    const long long j0 = std::max(ay.d0, 0LL), j1 = std::min<long long>(ay.d1, dest.height());
    for (long long j = j0; j < j1; ++j) {
        Sampler::Rows rows;
        if (!sampler.rows(ay.map(static_cast<double>(j) + 0.5), rows)) continue;
        Pixel* row = dest.row(static_cast<int>(j));
        for (long long i = i0; i < i1; ++i) {
            Pixel s;
            if (sampler.sample(rows, ax.map(static_cast<double>(i) + 0.5), s))
                put(row[i], s, weight, mode);
        }
    }
}

void rotated_blit(Bitmap& dest, const Bitmap& src, int dx, int dy, int dw, int dh, float sx,
                  float sy, float sw, float sh, float angle, bool clip_to_source, float alpha,
                  int mode, float rot_x_offset, float rot_y_offset) {
    const int weight = opacity_weight(alpha);
    if (weight == 0 || src.width() <= 0 || src.height() <= 0 || !finite(sx) || !finite(sy) ||
        !finite(sw) || !finite(sh) || !finite(angle) || !finite(rot_x_offset) ||
        !finite(rot_y_offset))
        return;
    const Axis ax(dx, dw, sx, sw, src.width()), ay(dy, dh, sy, sh, src.height());
    if (ax.empty() || ay.empty()) return;
    const Sampler sampler{src,
                          clip_to_source ? ax.lo : 0,
                          clip_to_source ? ax.hi : src.width() - 1,
                          clip_to_source ? ay.lo : 0,
                          clip_to_source ? ay.hi : src.height() - 1,
                          (mode & kBlitFilterBilinear) != 0};
    const double left = static_cast<double>(ax.d0), right = static_cast<double>(ax.d1);
    const double top = static_cast<double>(ay.d0), bottom = static_cast<double>(ay.d1);
    const double cx = (left + right) / 2 + rot_x_offset, cy = (top + bottom) / 2 + rot_y_offset;
    const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));

    // Destination pixels to visit: the rotated rectangle's bounding box, or everything when
    // the source may show beyond its rectangle.
    long long i0 = 0, i1 = dest.width(), j0 = 0, j1 = dest.height();
    if (clip_to_source) {
        double minx = INFINITY, maxx = -INFINITY, miny = INFINITY, maxy = -INFINITY;
        for (double px : {left, right})
            for (double py : {top, bottom}) {
                const double rx = (px - cx) * c - (py - cy) * s + cx;
                const double ry = (px - cx) * s + (py - cy) * c + cy;
                minx = std::min(minx, rx), maxx = std::max(maxx, rx);
                miny = std::min(miny, ry), maxy = std::max(maxy, ry);
            }
        i0 = clamp_to(std::floor(minx), 0, dest.width());
        i1 = clamp_to(std::ceil(maxx) + 1, 0, dest.width());
        j0 = clamp_to(std::floor(miny), 0, dest.height());
        j1 = clamp_to(std::ceil(maxy) + 1, 0, dest.height());
    }
    for (long long j = j0; j < j1; ++j) {
        Pixel* row = dest.row(static_cast<int>(j));
        const double py = static_cast<double>(j) + 0.5 - cy;
        for (long long i = i0; i < i1; ++i) {
            // Rotate the pixel centre back to where it sat before the rotation.
            const double px = static_cast<double>(i) + 0.5 - cx;
            const double qx = px * c + py * s + cx;
            const double qy = -px * s + py * c + cy;
            if (clip_to_source && !(qx >= left && qx < right && qy >= top && qy < bottom)) continue;
            Pixel p;
            if (sampler.sample(ax.map(qx), ay.map(qy), p)) put(row[i], p, weight, mode);
        }
    }
}

} // namespace jsfx::raster
