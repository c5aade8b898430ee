// Blend modes: how a source colour combines with a destination pixel at a given opacity.
//
// The opacity of a drawing call is a float; inside the library it becomes an integer
// weight w in 0..256 (256 = fully opaque). Every mode computes a target value t per
// channel from destination d and source s (bytes 0..255), then moves d towards it:
//
//   copy      t = s
//   add       result = min(255, d + s * w / 256)       (add scales the source, not the mix)
//   dodge     t = s == 255 ? (d ? 255 : 0) : min(255, d * 255 / (255 - s))
//   multiply  t = round(d * s / 255)
//   overlay   t = d < 128 ? round(2 d s / 255) : 255 - round(2 (255 - d)(255 - s) / 255)
//   HSV adjust: the source is an adjustment of the destination's colour, see below.
//
// and result = (d * (256 - w) + t * w) / 256, truncated. All four channels (alpha too)
// follow the same rule; HSV adjust treats the source alpha byte like copy.
//
// HSV adjust reads the source as three adjustments: red shifts the hue by (red - 128) / 256
// of a turn, green scales the saturation by green / 128, blue scales the value by
// blue / 128 (both limited to full scale). Mid-grey 128, 128, 128 is the neutral source:
// it leaves the destination colour exactly as it was.
#pragma once

#include "gfx/bitmap.h"

namespace jsfx::raster {

constexpr int kBlendCopy = 0;
constexpr int kBlendAdd = 1;
constexpr int kBlendDodge = 2;
constexpr int kBlendMultiply = 3;
constexpr int kBlendOverlay = 4;
constexpr int kBlendHsvAdjust = 5;
constexpr int kBlendModeMask = 0xff;       // the blend mode part of a mode word
constexpr int kBlitFilterBilinear = 0x100; // blits: bilinear instead of nearest sampling
constexpr int kBlitUseAlpha = 0x10000;     // blits: source alpha multiplies the opacity

constexpr int kFullWeight = 256;

// Opacity to weight: NaN and values <= 0 give 0 (nothing drawn), values >= 1 give 256.
// Opacities beyond 1 do not extrapolate: a stronger-than-opaque draw is simply opaque.
int opacity_weight(float alpha);

// A weight further scaled by a source pixel's alpha byte (255 keeps it whole).
constexpr int weight_with_alpha(int weight, Pixel src) {
    const int a = pixel_a(src);
    return (weight * (a + (a >> 7))) >> 8;
}

namespace blend_detail {

constexpr int mix(int d, int t, int w) {
    return (d * (kFullWeight - w) + t * w) >> 8;
}
constexpr int add(int d, int s, int w) {
    const int r = d + ((s * w) >> 8);
    return r > 255 ? 255 : r;
}
constexpr int dodge(int d, int s) {
    if (s == 255) return d ? 255 : 0;
    const int r = d * 255 / (255 - s);
    return r > 255 ? 255 : r;
}
constexpr int multiply(int d, int s) {
    return (d * s + 127) / 255;
}
constexpr int overlay(int d, int s) {
    return d < 128 ? (2 * d * s + 127) / 255 : 255 - (2 * (255 - d) * (255 - s) + 127) / 255;
}

// Copy mixing of all four channels at once, two channels per multiply; the same result as
// mix() on each channel (no field can carry into the next).
constexpr Pixel mix_pixel(Pixel d, Pixel s, int w) {
    const auto uw = static_cast<uint32_t>(w), iw = static_cast<uint32_t>(kFullWeight - w);
    const uint32_t rb = (((d & 0xff00ffu) * iw + (s & 0xff00ffu) * uw) >> 8) & 0xff00ffu;
    const uint32_t ag = (((d >> 8) & 0xff00ffu) * iw + ((s >> 8) & 0xff00ffu) * uw) & 0xff00ff00u;
    return rb | ag;
}

template <typename Op> constexpr Pixel per_channel(Pixel d, Pixel s, Op op) {
    return make_pixel(op(pixel_r(d), pixel_r(s)), op(pixel_g(d), pixel_g(s)),
                      op(pixel_b(d), pixel_b(s)), op(pixel_a(d), pixel_a(s)));
}

// The adjusted colour of HSV adjust before mixing (alpha byte taken from src).
Pixel hsv_adjust(Pixel dest, Pixel src);

} // namespace blend_detail

// Blends src into dest with weight 0..256 by the blend mode in mode & kBlendModeMask;
// unknown modes copy. Other bits of mode are ignored here.
inline Pixel blend(Pixel dest, Pixel src, int weight, int mode) {
    using namespace blend_detail;
    const int w = weight;
    switch (mode & kBlendModeMask) {
    case kBlendAdd:
        return per_channel(dest, src, [w](int d, int s) { return add(d, s, w); });
    case kBlendDodge:
        return per_channel(dest, src, [w](int d, int s) { return mix(d, dodge(d, s), w); });
    case kBlendMultiply:
        return per_channel(dest, src, [w](int d, int s) { return mix(d, multiply(d, s), w); });
    case kBlendOverlay:
        return per_channel(dest, src, [w](int d, int s) { return mix(d, overlay(d, s), w); });
    case kBlendHsvAdjust:
        return mix_pixel(dest, hsv_adjust(dest, src), w);
    default:
        return w >= kFullWeight ? src : mix_pixel(dest, src, w);
    }
}

// Blends one colour into n consecutive pixels.
void blend_span(Pixel* dest, int n, Pixel src, int weight, int mode);

} // namespace jsfx::raster
