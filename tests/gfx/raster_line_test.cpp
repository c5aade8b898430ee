#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "gfx/raster.h"

namespace {

using namespace jsfx::raster;

const Pixel kInk = make_pixel(255, 255, 255, 255);

TEST(ClipLine, MovesEndPointsOntoTheBox) {
    struct Case {
        int x1, y1, x2, y2;
        bool inside;
        int ex1, ey1, ex2, ey2; // expected when inside
    };
    // Box [0, 10) x [0, 10); expected points worked out on the exact segment.
    const Case cases[] = {
        {1, 1, 5, 3, true, 1, 1, 5, 3},
        {-5, 0, -1, 9, false, 0, 0, 0, 0},
        {3, 12, 9, 30, false, 0, 0, 0, 0},
        {-5, 4, 20, 4, true, 0, 4, 9, 4},
        {3, 50, 3, -5, true, 3, 9, 3, 0},
        {-5, -5, 15, 15, true, 0, 0, 9, 9},
        {-10, 0, 10, 10, true, 0, 5, 8, 9}, // enters the left side, leaves the bottom
        {-1, 1, 1, -1, true, 0, 0, 0, 0},   // touches one corner
        {-2, 1, 1, -2, false, 0, 0, 0, 0},  // passes the corner outside
        {5, 5, 5, 5, true, 5, 5, 5, 5},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, true, 0, 0, 9, 9},
        {INT_MIN, 4, INT_MAX, 4, true, 0, 4, 9, 4},
    };
    for (const Case& c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        const bool inside = clip_line(&x1, &y1, &x2, &y2, 0, 0, 10, 10);
        EXPECT_EQ(inside, c.inside) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        if (!inside) { // a segment wholly outside keeps its points
            EXPECT_EQ(x1, c.x1);
            EXPECT_EQ(y2, c.y2);
        }
        if (!inside || !c.inside) continue;
        EXPECT_EQ(x1, c.ex1);
        EXPECT_EQ(y1, c.ey1);
        EXPECT_EQ(x2, c.ex2);
        EXPECT_EQ(y2, c.ey2);
    }
    int x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    EXPECT_FALSE(clip_line(&x1, &y1, &x2, &y2, 0, 0, 0, 10)); // empty box
}

// Pixels of a non-antialiased line: one per step along the major axis, each the nearest
// to the exact line, both end points included.
TEST(Line, SetsTheNearestPixelPerStepIncludingEndPoints) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{2, 3, 9, 5},  {9, 5, 2, 3}, {4, 1, 6, 10},
                          {0, 0, 11, 0}, {7, 7, 7, 7}, {1, 10, 10, 1}};
    for (const Case& c : cases) {
        Bitmap bmp(12, 12);
        line(bmp, c.x1, c.y1, c.x2, c.y2, kInk, 1.0f, kBlendCopy, false);
        EXPECT_EQ(bmp.at(c.x1, c.y1), kInk);
        EXPECT_EQ(bmp.at(c.x2, c.y2), kInk);
        const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
        const bool x_major = std::abs(dx) >= std::abs(dy);
        int count = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                if (!bmp.at(x, y)) continue;
                ++count;
                // Distance along the minor axis from the exact line at this major position.
                const double minor = x_major ? (dx ? c.y1 + dy * double(x - c.x1) / dx : c.y1) - y
                                             : c.x1 + dx * double(y - c.y1) / dy - x;
                EXPECT_LE(std::fabs(minor), 0.5) << x << "," << y;
            }
        EXPECT_EQ(count, std::max(std::abs(dx), std::abs(dy)) + 1);
    }
}

TEST(Line, AntialiasedKeepsEndPointsAndSplitsWeight) {
    Bitmap bmp(12, 8);
    line(bmp, 1, 1, 9, 5, kInk, 1.0f, kBlendCopy, true);
    EXPECT_EQ(bmp.at(1, 1), kInk);
    EXPECT_EQ(bmp.at(9, 5), kInk);
    // Column 2 meets the line at y = 1.5: two pixels of about half weight.
    EXPECT_NEAR(pixel_r(bmp.at(2, 1)), 128, 1);
    EXPECT_NEAR(pixel_r(bmp.at(2, 2)), 128, 1);
    // Column 3 meets it at y = 2 exactly.
    EXPECT_EQ(bmp.at(3, 2), kInk);
    EXPECT_EQ(bmp.at(3, 1), 0u);
    EXPECT_EQ(bmp.at(3, 3), 0u);
}

TEST(Line, ClippedLinesFollowTheOriginalSegment) {
    // The visible part of a long line must be the same pixels as drawing it unclipped.
    Bitmap big(40, 40), small(10, 10);
    for (bool aa : {false, true}) {
        big.clear(0);
        small.clear(0);
        line(big, 3, 31, 37, 2, kInk, 1.0f, kBlendCopy, aa);
        Bitmap view = Bitmap::view(big, 15, 12, 10, 10);
        line(small, 3 - 15, 31 - 12, 37 - 15, 2 - 12, kInk, 1.0f, kBlendCopy, aa);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(small.at(x, y), view.at(x, y)) << aa << " " << x << "," << y;
    }
    Bitmap bmp(10, 10);
    line(bmp, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kInk, 1.0f, kBlendCopy, false);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bmp.at(i, i), kInk);
    line(bmp, -30, -1, -1, -30, kInk, 1.0f, kBlendCopy, true); // wholly outside
    EXPECT_EQ(bmp.at(0, 0), kInk);
    EXPECT_EQ(bmp.at(1, 0), 0u);
}

} // namespace
