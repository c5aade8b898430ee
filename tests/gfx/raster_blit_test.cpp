/*
 * Checks scaled_blit and rotated_blit. The cases cover exact copies at identity scale, nearest and
 * bilinear enlargement, mirroring, source alpha and opacity, and rotation. A final case checks
 * that wild arguments never write outside the destination view or read outside the source view.
 * pattern() builds sources whose pixels all differ, so a sample taken from the wrong place shows
 * up as an inequality. Both calls take a destination rectangle in ints, a source rectangle in
 * floats, then opacity and mode flags. rotated_blit adds an angle, a flag and a centre offset.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

#include "gfx/raster.h"

namespace {

using namespace jsfx::raster;

// A picture where every pixel differs: red = x, green = y, opaque.
Bitmap pattern(int w, int h, bool bottom_up = false) {
    // The bottom_up flag only changes storage; at(x, y) still addresses logical rows, so the
    // copies are compared through at().
    Bitmap bmp(w, h, bottom_up);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.at(x, y) = make_pixel(10 + 20 * x, 10 + 20 * y, 99, 255);
    return bmp;
}

// At identity scale a bilinear sample must fall exactly on pixel centres, so both filters copy the
// same bytes, and pixels outside the 5x4 destination rectangle stay 0.
TEST(ScaledBlit, IdentityCopiesExactlyWithEitherFilter) {
    const Bitmap src = pattern(5, 4, true);
    for (int filter : {0, kBlitFilterBilinear}) {
        Bitmap dest(9, 8);
        scaled_blit(dest, src, 3, 2, 5, 4, 0, 0, 5, 4, 1.0f, kBlendCopy | filter);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool inside = x >= 3 && x < 8 && y >= 2 && y < 6;
                ASSERT_EQ(dest.at(x, y), inside ? src.at(x - 3, y - 2) : 0u)
                    << filter << " " << x << "," << y;
            }
        // A part of the source lands in the corner; the rest of the destination is clipped.
        Bitmap small(3, 3);
        // The destination rectangle starts at (-1, -2) and reads the source from (1, 0).
        // Destination (0, 0) is offset (1, 2) in the rectangle, so it takes source (2, 2).
        // Destination (2, 1) is offset (3, 3), giving source (4, 3). Destination (2, 2) is offset
        // (3, 4), past the 4 rows, so it stays 0.
        scaled_blit(small, src, -1, -2, 4, 4, 1, 0, 4, 4, 1.0f, kBlendCopy | filter);
        EXPECT_EQ(small.at(0, 0), src.at(2, 2)) << filter;
        EXPECT_EQ(small.at(2, 1), src.at(4, 3)) << filter;
        EXPECT_EQ(small.at(2, 2), 0u) << filter;
    }
}

TEST(ScaledBlit, DoubleSizeNearestAndBilinear) {
    const Bitmap src = pattern(3, 2);
    Bitmap nearest(6, 4);
    // Doubling with nearest sampling maps destination (x, y) to source (x / 2, y / 2).
    scaled_blit(nearest, src, 0, 0, 6, 4, 0, 0, 3, 2, 1.0f, kBlendCopy);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(nearest.at(x, y), src.at(x / 2, y / 2));

    // Black to white over two pixels, stretched to four: sample points at 0.25 and 0.75 of
    // the way between the pixel centres, edges held.
    Bitmap ramp(2, 1);
    ramp.at(0, 0) = make_pixel(0, 0, 0, 255);
    ramp.at(1, 0) = make_pixel(255, 255, 255, 255);
    Bitmap wide(4, 1);
    // Destination centres 0.5, 1.5, 2.5 and 3.5 map to source positions 0.25, 0.75, 1.25 and 1.75.
    // The first and last lie outside the source centres 0.5 and 1.5 and are held at the edge
    // values 0 and 255. The middle two are a quarter and three quarters of the way: 63.75 and
    // 191.25.
    scaled_blit(wide, ramp, 0, 0, 4, 1, 0, 0, 2, 1, 1.0f, kBlendCopy | kBlitFilterBilinear);
    const double expected[] = {0, 255 * 0.25, 255 * 0.75, 255};
    for (int x = 0; x < 4; ++x) {
        EXPECT_NEAR(pixel_r(wide.at(x, 0)), expected[x], 1.0) << x;
        EXPECT_EQ(pixel_a(wide.at(x, 0)), 255);
    }
}

// Only column 1 is the source rectangle. Stretching it to 4 pixels puts bilinear samples near its
// edges, and clamping to the rectangle must keep columns 0 and 2 out.
TEST(ScaledBlit, SourceRectangleDoesNotBleed) {
    // Bilinear sampling of the middle column must not pick up its neighbours.
    const Bitmap src = pattern(3, 1);
    Bitmap dest(4, 1);
    scaled_blit(dest, src, 0, 0, 4, 1, 1, 0, 1, 1, 1.0f, kBlendCopy | kBlitFilterBilinear);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(dest.at(x, 0), src.at(1, 0));
}

TEST(ScaledBlit, MirrorsWithNegativeSize) {
    const Bitmap src = pattern(3, 2);
    Bitmap dest(3, 2);
    // A destination x of 3 with width -3 flips the picture horizontally: destination x takes
    // source 2 - x.
    scaled_blit(dest, src, 3, 0, -3, 2, 0, 0, 3, 2, 1.0f, kBlendCopy);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dest.at(x, y), src.at(2 - x, y));
}

TEST(ScaledBlit, SourceAlphaAndOpacity) {
    Bitmap src(2, 1);
    src.at(0, 0) = make_pixel(200, 200, 200, 0);
    src.at(1, 0) = make_pixel(200, 200, 200, 128);
    const Pixel base = make_pixel(100, 100, 100, 255);
    Bitmap dest(2, 1);
    dest.clear(base);
    // With kBlitUseAlpha, alpha 128 blends 100 toward 200 by 128 / 255, giving 150; alpha 0 leaves
    // the base pixel untouched.
    scaled_blit(dest, src, 0, 0, 2, 1, 0, 0, 2, 1, 1.0f, kBlendCopy | kBlitUseAlpha);
    EXPECT_EQ(dest.at(0, 0), base); // transparent source pixel draws nothing
    EXPECT_EQ(pixel_r(dest.at(1, 0)), 150);
    dest.clear(base);
    scaled_blit(dest, src, 0, 0, 2, 1, 0, 0, 2, 1, 1.0f, kBlendCopy); // alpha ignored
    EXPECT_EQ(dest.at(0, 0), src.at(0, 0));
    dest.clear(base);
    // Add mode at half opacity: 100 + 200 * 0.5 = 200, with the source alpha not applied.
    scaled_blit(dest, src, 0, 0, 2, 1, 0, 0, 2, 1, 0.5f, kBlendAdd);
    EXPECT_EQ(pixel_r(dest.at(0, 0)), 200);
}

// With angle 0 rotated_blit must match scaled_blit byte for byte, whatever the centre offset (3,
// -2). The cases include a fractional, partly outside rectangle and add mode with alpha.
TEST(RotatedBlit, ZeroAngleEqualsScaled) {
    const Bitmap src = pattern(6, 5);
    struct Case {
        int dx, dy, dw, dh;
        float sx, sy, sw, sh;
        int mode;
    };
    const Case cases[] = {
        {1, 1, 6, 5, 0, 0, 6, 5, kBlendCopy},
        {-2, 3, 11, 7, 0.5f, 1.25f, 4.5f, 3.0f, kBlendCopy | kBlitFilterBilinear},
        {2, 0, 3, 9, 1, 0, 5, 5, kBlendAdd | kBlitUseAlpha},
    };
    for (const Case& c : cases) {
        Bitmap a(12, 10), b(12, 10);
        scaled_blit(a, src, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, 0.8f, c.mode);
        rotated_blit(b, src, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, 0.0f, true, 0.8f,
                     c.mode, 3.0f, -2.0f);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(a.at(x, y), b.at(x, y)) << c.dx << ": " << x << "," << y;
    }
}

TEST(RotatedBlit, QuarterTurnClockwise) {
    const Bitmap src = pattern(4, 4);
    Bitmap dest(4, 4);
    // A quarter turn gives dest(x, y) = src(y, 3 - x), so source (0, 0) lands at destination (3,
    // 0).
    rotated_blit(dest, src, 0, 0, 4, 4, 0, 0, 4, 4, static_cast<float>(std::numbers::pi / 2), true,
                 1.0f, kBlendCopy, 0, 0);
    // Clockwise on screen: the top left source pixel ends at the top right.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dest.at(x, y), src.at(y, 3 - x)) << x << "," << y;
    // Rotating about a shifted centre moves the picture.
    Bitmap shifted(8, 8);
    // With offset (2, 2) the half-turned picture is expected at 4 to 7 on both axes, with source
    // (0, 0) at (7, 7).
    rotated_blit(shifted, src, 0, 0, 4, 4, 0, 0, 4, 4, static_cast<float>(std::numbers::pi), true,
                 1.0f, kBlendCopy, 2, 2);
    EXPECT_EQ(shifted.at(7, 7), src.at(0, 0));
    EXPECT_EQ(shifted.at(4, 4), src.at(3, 3));
}

// Wild arguments: nothing outside the destination view changes, and nothing from outside
// the source view (marked with a guard colour) is read.
TEST(Blits, WildArgumentsStayInsideBothBitmaps) {
    // Both parents are filled with the guard colour and the views are carved out of their middles.
    // A guard pixel inside the destination view would show a read outside the source view, and one
    // changed outside it a write past the destination.
    const Pixel guard = make_pixel(1, 2, 3, 4);
    Bitmap src_parent(12, 12);
    src_parent.clear(guard);
    Bitmap src = Bitmap::view(src_parent, 4, 4, 4, 4);
    src.clear(make_pixel(200, 100, 50, 255));
    Bitmap parent(30, 30);
    parent.clear(guard);
    Bitmap dest = Bitmap::view(parent, 10, 10, 10, 10);
    dest.clear(0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The floats span NaN, both infinities, values near the float limits, fractions and exact
    // edges of the 4-pixel source.
    const float floats[] = {nan,  inf,  -inf, -3e38f, -1e9f, -5.5f, -0.5f,
                            0.0f, 0.7f, 3.9f, 4.0f,   1e9f,  3e38f};
    const int ints[] = {INT_MIN, -1000000, -3, 0, 2, 9, 10, 1000000, INT_MAX};
    const int mode = kBlendCopy | kBlitFilterBilinear;
    for (float f : floats) {
        for (int i : ints) {
            // Each int lands in turn in position and size slots, including INT_MIN and INT_MAX,
            // where x + w overflows a 32-bit int.
            scaled_blit(dest, src, i, 1, 7, i, f, 0, 4, 4, 1.0f, mode);
            scaled_blit(dest, src, 1, i, i, 5, 0, f, f, 4, 1.0f, kBlendCopy);
            rotated_blit(dest, src, i, 2, 8, 6, 0, 0, f, 4, 0.7f, true, 1.0f, mode, 0, f);
            rotated_blit(dest, src, 0, 0, i, 6, f, 1, 2, 3, 1.0f, false, 1.0f, kBlendCopy, 2, 2);
        }
        for (float g : floats) {
            scaled_blit(dest, src, 0, 0, 10, 10, f, g, g, f, 1.0f, mode | kBlitUseAlpha);
            rotated_blit(dest, src, 0, 0, 10, 10, f, 0, 4, g, g, false, 1.0f, mode, f, g);
            rotated_blit(dest, src, -5, -5, 20, 20, 0, 0, 4, 4, f, true, g, mode, g, f);
        }
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            if (inside)
                ASSERT_NE(parent.at(x, y), guard) << x << "," << y;
            else
                ASSERT_EQ(parent.at(x, y), guard) << x << "," << y;
        }
    // Every source pixel has the same colour, so any pixel copied from inside the source view
    // holds it exactly; the centre must end with that colour.
    EXPECT_EQ(dest.at(5, 5), make_pixel(200, 100, 50, 255));
}

} // namespace
