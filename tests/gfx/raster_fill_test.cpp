/*
 * Checks fill_rect, draw_rect and get_pixel on small bitmaps against text pictures from picture().
 * Cases cover clipping, zero and negative sizes, ints near their limits where x + w overflows,
 * where frame edges fall, blending each frame pixel once, and reads outside the bitmap.
 */
#include <gtest/gtest.h>

#include <string>

#include "gfx/raster.h"
#include "picture.h"

namespace {

using namespace jsfx::raster;

const Pixel kInk = make_pixel(255, 255, 255, 255);

using jsfx::test::picture;

TEST(FillRect, FillsAndClips) {
    struct Case {
        int x, y, w, h;
        const char* expected;
    };
    // The cases include clipping to 2x2, and zero and negative widths that fill nothing. The last
    // three have x + w past the int range or ending at or before column 0, and must draw nothing.
    const Case cases[] = {
        {1, 1, 3, 2, "......\n.###..\n.###..\n......\n"},
        {-2, -1, 4, 3, "##....\n##....\n......\n......\n"},
        {4, 2, 100, 100, "......\n......\n....##\n....##\n"},
        {2, 1, 0, 3, "......\n......\n......\n......\n"},
        {2, 1, -2, 3, "......\n......\n......\n......\n"},
        {2147483600, 0, 2147483600, 4, "......\n......\n......\n......\n"},
        {-2147483647, 3, 2147483647, 1, "......\n......\n......\n......\n"},
        {-2147483647, 3, 2147483647 - 1, 1, "......\n......\n......\n......\n"},
    };
    for (const Case& c : cases) {
        Bitmap bmp(6, 4);
        fill_rect(bmp, c.x, c.y, c.w, c.h, kInk, 1.0f, kBlendCopy);
        EXPECT_EQ(picture(bmp), c.expected) << c.x << " " << c.y << " " << c.w << " " << c.h;
    }
}

TEST(DrawRect, FrameEdgesLieAtXPlusWAndYPlusH) {
    struct Case {
        int x, y, w, h;
        const char* expected;
    };
    // A frame's right and bottom edges lie at x + w and y + h, so width 3 covers 4 columns.
    // Negative sizes are normalised: (4, 3, -3, -2) draws the same frame as (1, 1, 3, 2).
    const Case cases[] = {
        {1, 1, 3, 2, "......\n.####.\n.#..#.\n.####.\n......\n"},
        {0, 0, 0, 0, "#.....\n......\n......\n......\n......\n"},   // a single pixel
        {1, 2, 3, 0, "......\n......\n.####.\n......\n......\n"},   // flat: one row
        {2, 1, 0, 2, "......\n..#...\n..#...\n..#...\n......\n"},   // thin: one column
        {-1, -1, 3, 3, "..#...\n..#...\n###...\n......\n......\n"}, // clipped
        {4, 3, -3, -2, "......\n.####.\n.#..#.\n.####.\n......\n"}, // corners given reversed
    };
    for (const Case& c : cases) {
        Bitmap bmp(6, 5);
        draw_rect(bmp, c.x, c.y, c.w, c.h, kInk, 1.0f, kBlendCopy);
        EXPECT_EQ(picture(bmp), c.expected) << c.x << " " << c.y << " " << c.w << " " << c.h;
    }
}

TEST(DrawRect, BlendsEachFramePixelOnce) {
    // With half opacity a pixel blended twice (at a corner or where edges coincide) would
    // come out brighter than the rest.
    for (int w : {0, 1, 4}) {
        Bitmap bmp(7, 7);
        // Half opacity in add mode gives 255 * 0.5 = 127.5, stored as 127. A second blend would
        // give a larger value. Width 0 is one column, and width 1 puts the edges side by side.
        draw_rect(bmp, 1, 1, w, 3, kInk, 0.5f, kBlendAdd);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const Pixel p = bmp.at(x, y);
                EXPECT_TRUE(p == 0 || p == make_pixel(127, 127, 127, 127))
                    << w << ": " << x << "," << y;
            }
    }
}

TEST(GetPixel, ReadsInsideAndGivesZeroOutside) {
    // A bottom-up bitmap is read through logical coordinates. Any x or y outside, including the
    // int limits and an empty Bitmap, reads as 0.
    Bitmap bmp(3, 2, true);
    bmp.clear(make_pixel(10, 20, 30, 40));
    bmp.at(2, 0) = make_pixel(1, 2, 3, 4);
    EXPECT_EQ(get_pixel(bmp, 2, 0), make_pixel(1, 2, 3, 4));
    EXPECT_EQ(get_pixel(bmp, 0, 1), make_pixel(10, 20, 30, 40));
    for (int x : {-1, 3, -2147483647 - 1, 2147483647})
        EXPECT_EQ(get_pixel(bmp, x, 0), 0u);
    for (int y : {-1, 2})
        EXPECT_EQ(get_pixel(bmp, 0, y), 0u);
    EXPECT_EQ(get_pixel(Bitmap(), 0, 0), 0u);
}

} // namespace
