#include "gfx/blend.h"

#include <algorithm>

namespace jsfx::raster {

int opacity_weight(float alpha) {
    if (!(alpha > 0.0f)) return 0; // also NaN
    if (alpha >= 1.0f) return kFullWeight;
    return static_cast<int>(alpha * 256.0f + 0.5f);
}

namespace blend_detail {

namespace {

// Hue in 1536 steps per turn: six sextants of 256, each with one channel at the value v,
// one at the minimum m and one moving between them. The position f inside a sextant is
// rounded so that rebuilding an unchanged colour gives back its exact bytes.
constexpr int kHueTurn = 6 * 256;

int fraction(int num, int chroma) {
    return (num * 256 + chroma / 2) / chroma;
}

int hue_of(int r, int g, int b, int v, int m, int c) {
    if (r == v && b == m) return fraction(g - m, c);
    if (g == v && b == m) return 256 + fraction(v - r, c);
    if (g == v && r == m) return 512 + fraction(b - m, c);
    if (b == v && r == m) return 768 + fraction(v - g, c);
    if (b == v && g == m) return 1024 + fraction(r - m, c);
    return 1280 + fraction(v - b, c); // r == v, g == m
}

} // namespace

Pixel hsv_adjust(Pixel dest, Pixel src) {
    const int r = pixel_r(dest), g = pixel_g(dest), b = pixel_b(dest);
    const int v = std::max({r, g, b});
    const int m = std::min({r, g, b});
    const int c = v - m;
    int hue = c ? hue_of(r, g, b, v, m, c) : 0;
    hue = (hue + (pixel_r(src) - 128) * 6) % kHueTurn;
    if (hue < 0) hue += kHueTurn;

    const int c1 = std::min(v, (c * pixel_g(src) + 64) >> 7);
    const int v2 = std::min(255, (v * pixel_b(src) + 64) >> 7);
    const int c2 = v ? (c1 * v2 + v / 2) / v : 0;
    const int m2 = v2 - c2;

    const int f = hue & 255;
    const int rising = m2 + ((c2 * f + 128) >> 8);
    const int falling = m2 + ((c2 * (256 - f) + 128) >> 8);
    const int a = pixel_a(src);
    switch (hue >> 8) {
    case 0:
        return make_pixel(v2, rising, m2, a);
    case 1:
        return make_pixel(falling, v2, m2, a);
    case 2:
        return make_pixel(m2, v2, rising, a);
    case 3:
        return make_pixel(m2, falling, v2, a);
    case 4:
        return make_pixel(rising, m2, v2, a);
    default:
        return make_pixel(v2, m2, falling, a);
    }
}

} // namespace blend_detail

void blend_span(Pixel* dest, int n, Pixel src, int weight, int mode) {
    if (n <= 0 || weight <= 0) return;
    weight = std::min(weight, kFullWeight);
    // The mode is fixed along a span: pick it once so the loops stay branch-free.
    auto run = [&](auto constant_mode) {
        for (int i = 0; i < n; ++i)
            dest[i] = blend(dest[i], src, weight, constant_mode());
    };
    switch (mode & kBlendModeMask) {
    case kBlendAdd:
        return run([] { return kBlendAdd; });
    case kBlendDodge:
        return run([] { return kBlendDodge; });
    case kBlendMultiply:
        return run([] { return kBlendMultiply; });
    case kBlendOverlay:
        return run([] { return kBlendOverlay; });
    case kBlendHsvAdjust:
        return run([] { return kBlendHsvAdjust; });
    default:
        if (weight >= kFullWeight)
            fill_pixels(dest, n, src);
        else
            for (int i = 0; i < n; ++i)
                dest[i] = blend_detail::mix_pixel(dest[i], src, weight);
    }
}

} // namespace jsfx::raster
