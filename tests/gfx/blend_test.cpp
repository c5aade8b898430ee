/*
 * Checks blend() mode by mode on single pixels, opacity_weight's mapping of float opacity to
 * 0..256, weight_with_alpha, and put_pixel's clipping and opacity handling on a small Bitmap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gfx/raster.h"

namespace {

using namespace jsfx::raster;

// One single-pixel case, where blend(dest, src, weight, mode) must return expected. A weight of
// 256 is full strength and 0 is none.
struct BlendCase {
    const char* what;
    Pixel dest, src;
    int weight, mode;
    Pixel expected;
};

// Expected values worked out by hand from the formulas in blend.h.
TEST(Blend, ModesOnSinglePixels) {
    // In "copy half" each channel moves by (src - dest) * 128 / 256, so red becomes 10 + 95 = 105
    // and alpha becomes 40 + 107 = 147 after truncation. Add clamps 200 + 100 to 255, and multiply
    // keeps the dest alpha. In the hsv cases a source channel of 128 is neutral: a first channel
    // of 0 turns red into cyan, a second of 0 gives a grey at the largest channel (200), and a
    // third of 64 halves every channel.
    const BlendCase cases[] = {
        {"copy opaque", make_pixel(10, 20, 30, 40), make_pixel(200, 100, 50, 255), 256, kBlendCopy,
         make_pixel(200, 100, 50, 255)},
        {"copy half", make_pixel(10, 20, 30, 40), make_pixel(200, 100, 50, 255), 128, kBlendCopy,
         make_pixel(105, 60, 40, 147)},
        {"add saturates", make_pixel(100, 200, 0, 255), make_pixel(100, 100, 7, 255), 256,
         kBlendAdd, make_pixel(200, 255, 7, 255)},
        {"add half", make_pixel(100, 200, 0, 10), make_pixel(100, 100, 7, 255), 128, kBlendAdd,
         make_pixel(150, 250, 3, 137)},
        {"dodge", make_pixel(50, 0, 200, 255), make_pixel(128, 255, 255, 0), 256, kBlendDodge,
         make_pixel(100, 0, 255, 255)},
        {"multiply", make_pixel(255, 128, 0, 200), make_pixel(128, 128, 255, 255), 256,
         kBlendMultiply, make_pixel(128, 64, 0, 200)},
        {"multiply half", make_pixel(200, 100, 0, 0), make_pixel(0, 0, 0, 0), 128, kBlendMultiply,
         make_pixel(100, 50, 0, 0)},
        {"overlay", make_pixel(64, 200, 128, 0), make_pixel(128, 50, 255, 255), 256, kBlendOverlay,
         make_pixel(64, 167, 255, 0)},
        {"hsv neutral", make_pixel(200, 100, 50, 77), make_pixel(128, 128, 128, 255), 256,
         kBlendHsvAdjust, make_pixel(200, 100, 50, 255)},
        {"hsv half turn", make_pixel(255, 0, 0, 255), make_pixel(0, 128, 128, 255), 256,
         kBlendHsvAdjust, make_pixel(0, 255, 255, 255)},
        {"hsv no saturation", make_pixel(200, 100, 50, 255), make_pixel(128, 0, 128, 255), 256,
         kBlendHsvAdjust, make_pixel(200, 200, 200, 255)},
        {"hsv half value", make_pixel(200, 100, 50, 255), make_pixel(128, 128, 64, 255), 256,
         kBlendHsvAdjust, make_pixel(100, 50, 25, 255)},
        {"unknown mode copies", make_pixel(1, 2, 3, 4), make_pixel(9, 8, 7, 6), 256, 77,
         make_pixel(9, 8, 7, 6)},
        {"weight 0 keeps dest", make_pixel(1, 2, 3, 4), make_pixel(9, 8, 7, 6), 0, kBlendOverlay,
         make_pixel(1, 2, 3, 4)},
    };
    for (const BlendCase& c : cases)
        EXPECT_EQ(blend(c.dest, c.src, c.weight, c.mode), c.expected) << c.what;
}

// Sweeps a grid of opaque colours (steps 15, 17 and 3) to show that a neutral source returns each
// colour exactly, with no off-by-one from rounding.
TEST(Blend, HsvNeutralKeepsEveryColour) {
    const Pixel neutral = make_pixel(128, 128, 128, 255);
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 3) {
                const Pixel d = make_pixel(r, g, b, 255);
                ASSERT_EQ(blend(d, neutral, 256, kBlendHsvAdjust), d) << r << " " << g << " " << b;
            }
}

TEST(Blend, OpacityWeight) {
    // NaN and negative values give 0. Anything at or above 1, infinity included, clamps to 256,
    // and 0.5 maps to 128.
    EXPECT_EQ(opacity_weight(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(opacity_weight(-0.5f), 0);
    EXPECT_EQ(opacity_weight(0.5f), 128);
    EXPECT_EQ(opacity_weight(1.0f), 256);
    EXPECT_EQ(opacity_weight(7.0f), 256);
    EXPECT_EQ(opacity_weight(std::numeric_limits<float>::infinity()), 256);
    // Alpha 255 leaves the weight whole. Alpha 128 scales it as 200 * 128 / 256 = 100.
    EXPECT_EQ(weight_with_alpha(256, make_pixel(0, 0, 0, 255)), 256);
    EXPECT_EQ(weight_with_alpha(256, make_pixel(0, 0, 0, 0)), 0);
    EXPECT_EQ(weight_with_alpha(200, make_pixel(0, 0, 0, 128)), 100);
}

TEST(Blend, PutPixelClipsAndHonoursOpacity) {
    Bitmap bmp(3, 2);
    const Pixel red = make_pixel(255, 0, 0, 255);
    // Each combination here has x or y outside the 3x2 bitmap, including ±(1 << 30), so nothing
    // may be written. (0, 2) below lies just past the last row.
    for (int x : {-1, 3, 1 << 30, -(1 << 30)})
        for (int y : {-1, 0, 2})
            put_pixel(bmp, x, y, red, 1.0f, kBlendCopy);
    put_pixel(bmp, 0, 2, red, 1.0f, kBlendCopy);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bmp.at(x, y), 0u);

    // NaN and negative opacity draw nothing. An opacity of 5.0 clamps to full and copies red
    // exactly.
    put_pixel(bmp, 2, 1, red, std::nanf(""), kBlendCopy);
    put_pixel(bmp, 2, 1, red, -3.0f, kBlendCopy);
    EXPECT_EQ(bmp.at(2, 1), 0u);
    put_pixel(bmp, 2, 1, red, 5.0f, kBlendCopy);
    EXPECT_EQ(bmp.at(2, 1), red);
    put_pixel(bmp, 0, 0, red, 0.5f, kBlendCopy);
    // Half opacity over a zero pixel gives 255 * 128 / 256 = 127.5, truncated to 127, in red and
    // alpha alike.
    EXPECT_EQ(bmp.at(0, 0), make_pixel(127, 0, 0, 127));
}

} // namespace
