/*
 * Checks the shape rasterisers: filled and outlined circles, arcs, rounded rectangles, triangles,
 * convex polygons and gradient rectangles. The last test also runs the rect, line, char and pixel
 * calls under wild coordinates and checks that no primitive writes outside a bitmap view. Area
 * checks add up the red channel with covered_area. Picture checks compare exact pixel sets.
 * connected() flood-fills the lit pixels to show that an outline has no gaps. Bitmaps shared
 * between steps of a test are cleared before they are reused.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "gfx/raster.h"
#include "picture.h"

namespace {

using namespace jsfx::raster;

const Pixel kInk = make_pixel(255, 255, 255, 255);
constexpr double kPi = std::numbers::pi;

using jsfx::test::picture;

// Sum of the red channel over the bitmap in pixels (255 = one whole pixel).
double covered_area(const Bitmap& bmp) {
    // A red byte of 255 adds one whole pixel and partial antialiased coverage adds a fraction.
    double sum = 0;
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x)
            sum += pixel_r(bmp.at(x, y)) / 255.0;
    return sum;
}

TEST(FillCircle, AreaMatchesTheDiscOfRadiusRPlusHalf) {
    for (float r : {4.0f, 9.3f, 20.0f}) {
        for (bool aa : {false, true}) {
            Bitmap bmp(64, 64);
            fill_circle(bmp, 31.3f, 30.6f, r, kInk, 1.0f, kBlendCopy, aa);
            // For r = 4 the exact area is pi * 4.5 * 4.5, about 63.6. The tolerance is 0.64 with
            // antialiasing and 4.5 * 1.5 = 6.75 without.
            const double exact = kPi * (r + 0.5) * (r + 0.5);
            // Whole pixels miss the curve by up to a pixel row around the rim.
            const double tolerance = aa ? exact * 0.01 : (r + 0.5) * 1.5;
            EXPECT_NEAR(covered_area(bmp), exact, tolerance) << r << " " << aa;
        }
    }
}

TEST(FillCircle, ClipsAndIgnoresBadGeometry) {
    Bitmap bmp(10, 10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, infinite or negative radii and non-finite centres must draw nothing, in either mode and
    // for both filled and outlined circles.
    for (float radius : {nan, inf, -1.0f})
        for (bool aa : {false, true}) {
            fill_circle(bmp, 5, 5, radius, kInk, 1.0f, kBlendCopy, aa);
            circle(bmp, 5, 5, radius, kInk, 1.0f, kBlendCopy, aa);
        }
    for (float centre : {nan, inf, -inf})
        for (bool aa : {false, true}) {
            fill_circle(bmp, centre, 5, 3, kInk, 1.0f, kBlendCopy, aa);
            circle(bmp, 5, centre, 3, kInk, 1.0f, kBlendCopy, aa);
        }
    EXPECT_EQ(covered_area(bmp), 0.0);
    // A huge disc covers everything, a huge circle far away nothing.
    fill_circle(bmp, 5, 5, 3e38f, kInk, 1.0f, kBlendCopy, false);
    EXPECT_EQ(covered_area(bmp), 100.0);
    bmp.clear(0);
    circle(bmp, -1e30f, 5, 1e20f, kInk, 1.0f, kBlendCopy, false);
    EXPECT_EQ(covered_area(bmp), 0.0);
}

// 8-connected: every outline pixel reachable from any other through neighbours.
bool connected(const Bitmap& bmp) {
    // Pixels are indexed as y * width + x. seen marks the pixels already pushed so each is visited
    // once.
    std::vector<int> stack;
    std::vector<bool> seen(static_cast<size_t>(bmp.width() * bmp.height()));
    int total = 0, first = -1;
    for (int i = 0; i < bmp.width() * bmp.height(); ++i)
        if (bmp.at(i % bmp.width(), i / bmp.width())) ++total, first = first < 0 ? i : first;
    // An empty bitmap counts as not connected, so a circle that draws nothing fails.
    if (first < 0) return false;
    stack.push_back(first);
    seen[first] = true;
    int reached = 0;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        ++reached;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = i % bmp.width() + dx, y = i / bmp.width() + dy;
                // Neighbours outside the bitmap, unlit or already seen are skipped; the 3x3 loop
                // also meets the pixel itself, which is already seen.
                if (!bmp.contains(x, y) || !bmp.at(x, y) || seen[y * bmp.width() + x]) continue;
                seen[y * bmp.width() + x] = true;
                stack.push_back(y * bmp.width() + x);
            }
    }
    // The outline is connected only if the fill from the first pixel reached every lit pixel.
    return reached == total;
}

TEST(Circle, OutlineIsConnectedAndLiesOnTheRadius) {
    // Radius 7.5 checks rounding: lround gives 8, so the compass points are expected 8 pixels out.
    for (float r : {1.0f, 5.0f, 7.5f, 13.0f}) {
        Bitmap bmp(40, 40);
        circle(bmp, 19.8f, 20.2f, r, kInk, 1.0f, kBlendCopy, false); // centre rounds to 20, 20
        EXPECT_TRUE(connected(bmp)) << r;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (bmp.at(x, y)) {
                    // Every lit pixel must lie within 0.75 of the radius from the rounded centre
                    // (20, 20).
                    EXPECT_NEAR(std::hypot(x - 20, y - 20), r, 0.75) << r;
                }
        // Symmetric about the centre: the four compass points are on it.
        const int ri = static_cast<int>(std::lround(r));
        for (auto [x, y] : {std::pair{20 + ri, 20}, {20 - ri, 20}, {20, 20 + ri}, {20, 20 - ri}})
            EXPECT_EQ(bmp.at(x, y), kInk) << r;
    }
    // Antialiased: the weight along the ring integrates to about its length.
    Bitmap bmp(40, 40);
    circle(bmp, 20.3f, 19.6f, 12, kInk, 1.0f, kBlendCopy, true);
    // The ring's total weight should approach its circumference, 2 * pi * 12, about 75.4, within 3
    // percent, about 2.3.
    EXPECT_NEAR(covered_area(bmp), 2 * kPi * 12, 2 * kPi * 12 * 0.03);
}

TEST(Arc, DrawsOnlyBetweenItsAngles) {
    // Angles: 0 up, clockwise. A quarter from 0 to pi/2 is the upper right quarter.
    for (bool aa : {false, true}) {
        Bitmap bmp(30, 30);
        // With angle 0 pointing up and angles running clockwise, 0 to pi / 2 keeps every lit pixel
        // at x >= 15 and y <= 15, and both ends (15, 5) and (25, 15) lit.
        arc(bmp, 15, 15, 10, 0.0f, static_cast<float>(kPi / 2), kInk, 1.0f, kBlendCopy, aa);
        int pixels = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                if (bmp.at(x, y)) {
                    ++pixels;
                    EXPECT_GE(x, 15) << aa;
                    EXPECT_LE(y, 15) << aa;
                }
        EXPECT_GT(pixels, 10);
        EXPECT_NE(bmp.at(15, 5), 0u);  // top
        EXPECT_NE(bmp.at(25, 15), 0u); // right
    }
    // The same arc given with reversed angles, shifted by whole turns.
    Bitmap a(30, 30), b(30, 30);
    arc(a, 15, 15, 10, 0.3f, 1.2f, kInk, 1.0f, kBlendCopy, false);
    // Angles given in reverse order, and shifted by two whole turns, must give the same pixels as
    // 0.3 to 1.2.
    arc(b, 15, 15, 10, static_cast<float>(1.2 - 4 * kPi), static_cast<float>(0.3 - 4 * kPi), kInk,
        1.0f, kBlendCopy, false);
    EXPECT_EQ(picture(a), picture(b));
    // A span of a full turn or more is the whole circle.
    Bitmap c(30, 30), d(30, 30);
    // A span from 1 to 9 is more than 2 * pi, so the arc must equal the full circle.
    arc(c, 15, 15, 10, 1.0f, 9.0f, kInk, 1.0f, kBlendCopy, false);
    circle(d, 15, 15, 10, kInk, 1.0f, kBlendCopy, false);
    EXPECT_EQ(picture(c), picture(d));
}

TEST(RoundRect, OutlineWithRoundedCorners) {
    Bitmap bmp(12, 9);
    // Radius 0 must give exactly the draw_rect frame, edges at x + w and y + h included.
    round_rect(bmp, 1, 1, 9, 6, 0, kInk, 1.0f, kBlendCopy, false);
    Bitmap frame(12, 9);
    draw_rect(frame, 1, 1, 9, 6, kInk, 1.0f, kBlendCopy);
    EXPECT_EQ(picture(bmp), picture(frame));

    bmp.clear(0);
    // Radius 2 removes the corner pixels. Half opacity in add mode makes any double blend show as
    // a value other than 127.
    round_rect(bmp, 1, 1, 9, 6, 2, kInk, 0.5f, kBlendAdd, false);
    EXPECT_EQ(picture(bmp), "............\n"
                            "..########..\n"
                            ".#........#.\n"
                            ".#........#.\n"
                            ".#........#.\n"
                            ".#........#.\n"
                            ".#........#.\n"
                            "..########..\n"
                            "............\n");
    for (int y = 0; y < 9; ++y) // each pixel blended once
        for (int x = 0; x < 12; ++x)
            EXPECT_TRUE(bmp.at(x, y) == 0 || pixel_r(bmp.at(x, y)) == 127) << x << "," << y;

    // Antialiased: crisp straight edges on whole pixels, nothing far outside.
    Bitmap aa(16, 12);
    // With antialiasing the straight edges at x 2 and 13 and y 2 and 9 stay fully lit, the middle
    // stays empty and the corner pixel (2, 2) is cut away.
    round_rect(aa, 2, 2, 11, 7, 3, kInk, 1.0f, kBlendCopy, true);
    EXPECT_EQ(aa.at(7, 2), kInk);
    EXPECT_EQ(aa.at(7, 9), kInk);
    EXPECT_EQ(aa.at(2, 5), kInk);
    EXPECT_EQ(aa.at(13, 5), kInk);
    EXPECT_EQ(aa.at(7, 5), 0u);
    EXPECT_EQ(aa.at(2, 2), 0u); // the corner is cut
}

TEST(FillTriangle, FillsPixelCentresInsideOrOnTheEdges) {
    Bitmap bmp(7, 6);
    // A pixel (x, y) is filled when that point lies inside or on an edge. Here the edge is x + y =
    // 4, so row 0 gets 5 pixels and row 4 one.
    fill_triangle(bmp, 0, 0, 4, 0, 0, 4, kInk, 1.0f, kBlendCopy);
    EXPECT_EQ(picture(bmp), "#####..\n"
                            "####...\n"
                            "###....\n"
                            "##.....\n"
                            "#......\n"
                            ".......\n");
    bmp.clear(0);
    fill_triangle(bmp, 6, 1, 1, 5, 6, 5, kInk, 1.0f, kBlendCopy); // any vertex order
    EXPECT_EQ(picture(bmp), ".......\n"
                            "......#\n"
                            ".....##\n"
                            "....###\n"
                            "...####\n"
                            ".######\n");
    // Huge coordinates take the same exact path: the whole bitmap is inside.
    bmp.clear(0);
    fill_triangle(bmp, -1000000000, -1000000000, 1000000000, -1000000000, 0, 1000000000, kInk, 1.0f,
                  kBlendCopy);
    // The triangle covers the whole 7x6 bitmap, 42 pixels.
    EXPECT_EQ(covered_area(bmp), 42.0);
    bmp.clear(0);
    // The long edge runs along x + y = -1, just past the bitmap's corner.
    fill_triangle(bmp, INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MAX, kInk, 1.0f,
                  kBlendCopy);
    EXPECT_EQ(covered_area(bmp), 0.0);
    // Moving the third vertex by 4 moves the edge to x = 1 + 1e-9 at row 0.
    fill_triangle(bmp, INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MIN + 4, INT_MAX, kInk, 1.0f,
                  kBlendCopy);
    EXPECT_EQ(bmp.at(1, 0), kInk);
    EXPECT_EQ(bmp.at(2, 0), 0u);
}

TEST(FillConvexPolygon, FillsThroughThePointsInOrder) {
    Bitmap bmp(8, 6);
    const int xs[] = {1, 5, 6, 4, 1};
    const int ys[] = {1, 1, 3, 5, 4};
    // The points are joined in the given order and the shape is filled, including the bottom point
    // (4, 5).
    fill_convex_polygon(bmp, xs, ys, 5, kInk, 1.0f, kBlendCopy);
    EXPECT_EQ(picture(bmp), "........\n"
                            ".#####..\n"
                            ".#####..\n"
                            ".######.\n"
                            ".#####..\n"
                            "....#...\n");
    bmp.clear(0);
    // A count of 0 or a null x array draws nothing, while a count of 1 draws just that point.
    fill_convex_polygon(bmp, xs, ys, 0, kInk, 1.0f, kBlendCopy);
    fill_convex_polygon(bmp, nullptr, ys, 5, kInk, 1.0f, kBlendCopy);
    EXPECT_EQ(covered_area(bmp), 0.0);
    fill_convex_polygon(bmp, xs, ys, 1, kInk, 1.0f, kBlendCopy); // a single point
    EXPECT_EQ(covered_area(bmp), 1.0);
    EXPECT_EQ(bmp.at(1, 1), kInk);
}

TEST(GradRect, ColourIsStartPlusSlopesTimesColumnAndRow) {
    Bitmap bmp(7, 6);
    bmp.clear(make_pixel(9, 9, 9, 9));
    // The arguments are the rectangle, then the start colour r, g, b, a, then the change per
    // column, then the change per row. Here red rises 0.25 a column, green falls 0.5 a row and
    // blue rises 0.1 a row. At row 2 green is 1 - 1 = 0 and blue 0.2 + 0.2 = 0.4, byte 102.
    grad_rect(bmp, 1, 1, 4, 3, 0.0f, 1.0f, 0.2f, 1.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.1f,
              0.0f, kBlendCopy);
    // Corners: columns 0 and 3, rows 0 and 2 of the rectangle.
    EXPECT_EQ(bmp.at(1, 1), make_pixel(0, 255, 51, 255));
    EXPECT_EQ(bmp.at(4, 1), make_pixel(191, 255, 51, 255)); // 0.75 * 255 = 191.25
    EXPECT_EQ(bmp.at(1, 3), make_pixel(0, 0, 102, 255));
    EXPECT_EQ(bmp.at(4, 3), make_pixel(191, 0, 102, 255));
    EXPECT_EQ(bmp.at(2, 2), make_pixel(64, 128, 77, 255)); // 63.75, 127.5, 76.5 rounded
    EXPECT_EQ(bmp.at(0, 1), make_pixel(9, 9, 9, 9));
    EXPECT_EQ(bmp.at(5, 2), make_pixel(9, 9, 9, 9));
    EXPECT_EQ(bmp.at(2, 4), make_pixel(9, 9, 9, 9));

    // Channels clamp to 0..1; the alpha channel is also the opacity.
    bmp.clear(make_pixel(100, 100, 100, 100));
    // The rectangle starts at x -2 with width 4, so only columns 0 and 1 are drawn and column 2
    // keeps its old value.
    grad_rect(bmp, -2, 0, 4, 1, 2.0f, -1.0f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, kBlendCopy);
    EXPECT_EQ(bmp.at(0, 0), make_pixel(177, 50, 114, 114)); // halfway from 100 to 255, 0, 128, 128
    EXPECT_EQ(bmp.at(2, 0), make_pixel(100, 100, 100, 100));
    // A NaN red start comes out as 0, and with alpha 1 the pixel is opaque black.
    grad_rect(bmp, 0, 0, 7, 6, NAN, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, kBlendCopy);
    EXPECT_EQ(bmp.at(3, 3), make_pixel(0, 0, 0, 255));
}

// Every primitive, given wild coordinates, draws into a view whose surroundings in the
// parent bitmap must stay untouched.
TEST(Primitives, NeverWriteOutsideTheBitmap) {
    // The guard colour fills the parent; any guard pixel that changes outside the 20x20 view at
    // (10, 10) shows a write outside the view.
    Bitmap parent(40, 40);
    const Pixel guard = make_pixel(1, 2, 3, 4);
    parent.clear(guard);
    Bitmap bmp = Bitmap::view(parent, 10, 10, 20, 20);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The floats mix exact edges of the view (0, 20), fractions, far-away values, values near the
    // float limit, NaN and infinities.
    const float floats[] = {-1e30f, -70000.5f, -20.5f, -1.0f, 0.0f, 0.4f, 5.5f, 19.6f,
                            20.0f,  33.3f,     1e9f,   3e38f, nan,  inf,  -inf};
    const int ints[] = {INT_MIN, -100000, -21, -1, 0, 3, 19, 20, 21, 99999, INT_MAX};
    for (float a : floats)
        for (float b : floats) {
            fill_circle(bmp, a, 10, b, kInk, 1.0f, kBlendAdd, true);
            fill_circle(bmp, 10, a, b, kInk, 1.0f, kBlendAdd, false);
            circle(bmp, a, b, 15, kInk, 1.0f, kBlendAdd, true);
            circle(bmp, b, 10, a, kInk, 1.0f, kBlendAdd, false);
            arc(bmp, 10, 10, a, b, 2.0f, kInk, 1.0f, kBlendAdd, true);
            arc(bmp, a, 12, 8, 0.5f, b, kInk, 1.0f, kBlendAdd, false);
            round_rect(bmp, a, b, 30, 25, 6, kInk, 1.0f, kBlendAdd, true);
            round_rect(bmp, 2, 3, a, b, 4, kInk, 1.0f, kBlendAdd, false);
            // A corner radius of 1 << 30 is far larger than any rectangle here.
            round_rect(bmp, a, 3, b, 5, 1 << 30, kInk, 1.0f, kBlendAdd, true);
        }
    for (int a : ints)
        for (int b : ints) {
            // Pairing each int with every other puts INT_MIN and INT_MAX in position and size
            // slots, where x + w overflows a 32-bit int.
            fill_rect(bmp, a, b, b, a, kInk, 1.0f, kBlendAdd);
            draw_rect(bmp, a, b, 25, a, kInk, 1.0f, kBlendAdd);
            line(bmp, a, b, 10, 25, kInk, 1.0f, kBlendAdd, true);
            line(bmp, b, 3, a, b, kInk, 1.0f, kBlendAdd, false);
            fill_triangle(bmp, a, b, b, a, 30, -5, kInk, 1.0f, kBlendAdd);
            grad_rect(bmp, a, b, b, 50, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, kBlendAdd);
            draw_char(bmp, a, b % 25, 'W', kInk, 1.0f, kBlendAdd);
            put_pixel(bmp, a, b, kInk, 1.0f, kBlendAdd);
        }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Only pixels outside the view are checked; inside, anything may have been drawn.
            if (x >= 10 && x < 30 && y >= 10 && y < 30) continue;
            ASSERT_EQ(parent.at(x, y), guard) << x << "," << y;
        }
    // The view's centre must have been drawn at least once.
    EXPECT_NE(bmp.at(10, 10), guard);
}

} // namespace
