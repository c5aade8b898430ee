/*
 * Checks Bitmap storage and how drawing behaves on it. draw_scene paints one fixed picture that
 * uses every primitive, and expect_same_picture compares two bitmaps pixel by pixel, so the same
 * scene can be drawn into top-down, bottom-up and view bitmaps and the results compared. Other
 * tests cover resize and clear, clear_outside with clipped or degenerate rectangles, and how a
 * view is clipped to its parent, including coordinates near the int limit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/raster.h"

namespace {

using namespace jsfx::raster;

// A scene touching every kind of primitive; drawn into bitmaps of any storage order.
void draw_scene(Bitmap& bmp) {
    const Pixel red = make_pixel(255, 0, 0, 255), blue = make_pixel(0, 0, 255, 200);
    fill_rect(bmp, 2, 1, 9, 4, red, 1.0f, kBlendCopy);
    draw_rect(bmp, 0, 0, 15, 11, blue, 0.5f, kBlendCopy);
    line(bmp, 1, 10, 14, 3, blue, 1.0f, kBlendAdd, true);
    fill_circle(bmp, 8, 7, 3.5f, red, 0.75f, kBlendCopy, true);
    arc(bmp, 5, 5, 4, 0.5f, 3.0f, blue, 1.0f, kBlendCopy, false);
    fill_triangle(bmp, 0, 11, 6, 6, 12, 11, make_pixel(0, 255, 0, 255), 0.5f, kBlendCopy);
    grad_rect(bmp, 10, 0, 5, 12, 0, 0.5f, 1, 1, 0.2f, 0, -0.1f, 0, 0, 0.05f, 0, -0.05f, kBlendCopy);
    draw_char(bmp, 4, 2, 'R', make_pixel(255, 255, 255, 255), 1.0f, kBlendCopy);
}

// A size mismatch stops the test before at() can be read out of range, and the first differing
// pixel is reported with its coordinates.
void expect_same_picture(const Bitmap& a, const Bitmap& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
}

TEST(Bitmap, ResizeReportsChangeAndClears) {
    Bitmap bmp(3, 2);
    EXPECT_EQ(bmp.row_span(), 3);
    bmp.clear(make_pixel(1, 2, 3, 4));
    // The same size reports false and keeps the contents. A real change reports true and zeroes
    // the bitmap, and a negative width collapses to zero.
    EXPECT_FALSE(bmp.resize(3, 2));
    EXPECT_EQ(bmp.at(2, 1), make_pixel(1, 2, 3, 4));
    EXPECT_TRUE(bmp.resize(4, 5));
    EXPECT_EQ(bmp.at(3, 4), 0u);
    EXPECT_TRUE(bmp.resize(-3, 7));
    EXPECT_EQ(bmp.width(), 0);
    bmp.clear(make_pixel(9, 9, 9, 9)); // nothing to clear, no crash
}

// Every pixel outside the kept rectangle (clipped) gets the colour, in every storage
// order and in a view (rows that are not contiguous).
TEST(Bitmap, ClearOutsideKeepsOnlyTheRectangle) {
    struct Keep {
        int x0, y0, x1, y1;
    };
    // {-4,-1,20,3} overhangs three edges and is clipped. {5,5,5,9} has zero width, and {8,8,2,2}
    // has its right and bottom before its left and top, so both of these keep nothing and the
    // whole bitmap takes the colour.
    const Keep cases[] = {
        {3, 2, 9, 5}, {-4, -1, 20, 3}, {0, 4, 15, 12}, {5, 5, 5, 9}, {8, 8, 2, 2}};
    const Pixel old = make_pixel(1, 2, 3, 4), colour = make_pixel(200, 100, 50, 0);
    for (const Keep& k : cases) {
        // Layout 0 is top-down, 1 is bottom-up, and 2 is a 15x12 view at (2, 1) inside a 19x14
        // parent, whose rows are not adjacent in memory.
        for (int layout = 0; layout < 3; ++layout) {
            Bitmap own(15, 12, layout == 1), parent(19, 14);
            Bitmap bmp = layout == 2 ? Bitmap::view(parent, 2, 1, 15, 12) : std::move(own);
            bmp.clear(old);
            bmp.clear_outside(colour, k.x0, k.y0, k.x1, k.y1);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 15; ++x) {
                    const bool kept = x >= k.x0 && x < k.x1 && y >= k.y0 && y < k.y1;
                    ASSERT_EQ(bmp.at(x, y), kept ? old : colour)
                        << "case " << k.x0 << "," << k.y0 << " layout " << layout << " at " << x
                        << "," << y;
                }
        }
    }
}

TEST(Bitmap, BottomUpStorageKeepsThePicture) {
    Bitmap top(15, 12), bottom(15, 12, true);
    draw_scene(top);
    draw_scene(bottom);
    expect_same_picture(top, bottom);
    // The first stored row of a bottom-up bitmap is the last picture row.
    EXPECT_EQ(bottom.bits()[3], bottom.at(3, 11));
}

TEST(Bitmap, ViewsDrawLikeAStandaloneBitmap) {
    Bitmap alone(15, 12);
    draw_scene(alone);
    for (bool bottom_up : {false, true}) {
        Bitmap parent(25, 20, bottom_up);
        const Pixel guard = make_pixel(1, 2, 3, 4);
        parent.clear(guard);
        Bitmap view = Bitmap::view(parent, 6, 5, 15, 12);
        EXPECT_TRUE(view.is_view());
        EXPECT_EQ(view.bottom_up(), bottom_up);
        view.clear(0);
        draw_scene(view);
        expect_same_picture(alone, view);
        // Outside the 15x12 window at (6, 5) the guard colour must survive, so neither clear nor
        // any primitive writes past the view. Inside the window, the parent holds the standalone
        // picture shifted by (6, 5).
        for (int y = 0; y < parent.height(); ++y)
            for (int x = 0; x < parent.width(); ++x) {
                const bool inside = x >= 6 && x < 21 && y >= 5 && y < 17;
                ASSERT_EQ(parent.at(x, y), inside ? alone.at(x - 6, y - 5) : guard)
                    << x << "," << y;
            }
        EXPECT_FALSE(view.resize(3, 3)); // a view cannot change size
    }
}

TEST(Bitmap, ViewIsLimitedToItsParent) {
    for (bool bottom_up : {false, true}) {
        Bitmap parent(10, 8, bottom_up);
        parent.at(0, 0) = 7;
        parent.at(9, 7) = 9;
        // The rectangle (-3, -2) with size 5 is clipped to columns 0..1 and rows 0..2, giving a
        // 2x3 view whose origin is parent (0, 0).
        Bitmap a = Bitmap::view(parent, -3, -2, 5, 5);
        EXPECT_EQ(a.width(), 2);
        EXPECT_EQ(a.height(), 3);
        EXPECT_EQ(a.at(0, 0), 7u);
        // A size of 1 << 30 is cut to what remains of the parent: 10 - 8 = 2 wide and 8 - 6 = 2
        // high, so (1, 1) is parent (9, 7).
        Bitmap b = Bitmap::view(parent, 8, 6, 1 << 30, 1 << 30);
        EXPECT_EQ(b.width(), 2);
        EXPECT_EQ(b.height(), 2);
        EXPECT_EQ(b.at(1, 1), 9u);
        // Here x + width passes INT_MAX, and the view must come out empty instead of wrapping
        // around.
        Bitmap c = Bitmap::view(parent, 2147483000, 3, 2000, 2);
        EXPECT_EQ(c.width(), 0);
        Bitmap d = Bitmap::view(parent, 3, 3, -4, 2);
        EXPECT_EQ(d.width(), 0);
        fill_rect(d, 0, 0, 5, 5, 1, 1.0f, kBlendCopy); // an empty view draws nothing
        // A view of a view.
        Bitmap e = Bitmap::view(b, 1, 1, 4, 4);
        // The view is clipped to b, not to the parent: from b's (1, 1) one column remains, and its
        // first pixel is parent (9, 7).
        EXPECT_EQ(e.width(), 1);
        EXPECT_EQ(e.at(0, 0), 9u);
    }
}

} // namespace
