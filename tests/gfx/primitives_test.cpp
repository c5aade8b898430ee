/*
 * Drives the drawing functions through a GfxProgram on a 100x100 frame and checks pixels, covered
 * area and pen movement. Every call goes through call_varargs with a list of doubles. High-quality
 * shapes build up pending coverage, so the tests call context.flush_coverage() before reading
 * pixels, except where a test reads pending coverage on purpose. covered_area turns the red byte
 * of white copy-mode drawing over black into a pixel count, so area checks compare against
 * geometric formulas. A test builds its own GfxProgram, framed the same way, when it needs a fresh
 * frame or another clear value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/hq_primitives.h"
#include "gfx/primitives.h"
#include "gfx_test_program.h"

namespace {

using jsfx::raster::pixel_r;
using jsfx::test::call_varargs;
using jsfx::test::GfxProgram;

// Used only for expected areas and for the full-turn arc angle.
constexpr double kPi = 3.14159265358979323846;

// White drawn in copy mode over black: the red byte is the coverage.
double covered_area(const GfxProgram& p) {
    // Summing red bytes and dividing by 255 gives area in whole pixels: a pixel at 255 counts 1,
    // one at 128 counts about 0.5.
    double sum = 0;
    for (int y = 0; y < p.context.framebuffer.height(); ++y)
        for (int x = 0; x < p.context.framebuffer.width(); ++x) sum += pixel_r(p.pixel(x, y));
    return sum / 255.0;
}

// gfx_clear is set to 0 before frame() so the frame starts black, which covered_area and every
// zero-pixel expectation rely on.
class GfxPrimitives : public ::testing::Test {
protected:
    void SetUp() override {
        p.gfx_clear = 0;
        p.frame(100, 100);
    }
    GfxProgram p;
};

// 10.7 floors to 10 and 5.9 to 5, so columns 10 to 14 are lit and 8, 9, 15 to 17 stay dark; a
// width of 0.9 floors to 0 and draws nothing.
TEST_F(GfxPrimitives, RectUsesFloorOfPositionAndSize) {
    call_varargs(jsfx::gfx_rect, p, {10.7, 2, 5.9, 1});
    for (int x = 8; x < 18; ++x)
        EXPECT_EQ(pixel_r(p.pixel(x, 2)), x >= 10 && x <= 14 ? 255 : 0) << x;
    call_varargs(jsfx::gfx_rect, p, {30, 30, 0.9, 5});
    EXPECT_EQ(pixel_r(p.pixel(30, 30)), 0);
}

// A fifth argument of 0 draws only the frame: edges at columns 10 and 14 and rows 10 and 13, with
// the interior and column 15 left dark.
TEST_F(GfxPrimitives, RectOutlineEdges) {
    call_varargs(jsfx::gfx_rect, p, {10, 10, 5, 4, 0});
    EXPECT_EQ(pixel_r(p.pixel(10, 10)), 255);
    EXPECT_EQ(pixel_r(p.pixel(14, 13)), 255);
    EXPECT_EQ(pixel_r(p.pixel(15, 13)), 0);
    EXPECT_EQ(pixel_r(p.pixel(12, 12)), 0);
}

// A horizontal line lights all 11 pixels from x 0 to 10 at full strength and nothing above or
// below.
TEST_F(GfxPrimitives, StraightLinesStayCrispInHighQuality) {
    call_varargs(jsfx::gfx_line, p, {0, 5, 10, 5});
    for (int x = 0; x <= 10; ++x) EXPECT_EQ(pixel_r(p.pixel(x, 5)), 255);
    EXPECT_EQ(pixel_r(p.pixel(5, 4)), 0);
    EXPECT_EQ(pixel_r(p.pixel(5, 6)), 0);
    // A slanted line becomes a 1-pixel-wide antialiased path.
    call_varargs(jsfx::gfx_line, p, {0, 20, 10, 21});
    p.context.flush_coverage();
    bool partial = false;
    for (int x = 0; x < 12; ++x)
        for (int y = 19; y < 23; ++y) {
            int v = pixel_r(p.pixel(x, y));
            partial = partial || (v > 0 && v < 255);
        }
    EXPECT_TRUE(partial);
    // Subtracting 11 removes the crisp line; hypot(10, 1) is about 10.05, and two half-pixel
    // square caps add 1, so about 11.05 is expected.
    EXPECT_NEAR(covered_area(p) - 11, std::hypot(10, 1) + 1, 0.2);  // length plus square caps
}

// The first call aims at a missing image and must leave the pen at 1; the second, on the
// framebuffer, moves the pen even though nothing is visible.
TEST_F(GfxPrimitives, LineToMovesThePenOnlyWithATarget) {
    p.gfx_x = 1;
    p.gfx_y = 1;
    p.gfx_dest = 5;  // no image 5
    call_varargs(jsfx::gfx_lineto, p, {20, 20});
    EXPECT_EQ(p.gfx_x, 1);
    p.gfx_dest = -1;
    call_varargs(jsfx::gfx_lineto, p, {-50, -60});  // wholly outside, still moves
    EXPECT_EQ(p.gfx_x, -50);
    EXPECT_EQ(p.gfx_y, -60);
    p.gfx_x = 0;
    p.gfx_y = 50;
    call_varargs(jsfx::gfx_lineto, p, {9, 50});
    // Both end points of a lineto are drawn: x 0 and x 9.
    EXPECT_EQ(pixel_r(p.pixel(0, 50)), 255);
    EXPECT_EQ(pixel_r(p.pixel(9, 50)), 255);
}

// Expected areas: a filled circle of radius 10 covers a disc of radius 10.45, and the outline a
// one-pixel ring from 9.5 to 10.5. With 2 as its sixth argument the arc covers a ring from 9 to
// 11. A zero-length line of width 4 is a disc of radius 2 when round and a 4x4 square with square
// caps. The 10x4 rrect with radius 100 gives a 6x4 middle plus two half-discs of radius 2. The
// triangle has legs 20 and 30.
TEST_F(GfxPrimitives, HighQualityShapesCoverTheirExactArea) {
    struct Case {
        const char* name;
        void (*draw)(GfxProgram&);
        double area;
    } cases[] = {
        {"filled circle", [](GfxProgram& q) { call_varargs(jsfx::gfx_circle, q, {50, 50, 10, 1}); },
         kPi * 10.45 * 10.45},
        {"circle outline", [](GfxProgram& q) { call_varargs(jsfx::gfx_circle, q, {50, 50, 10}); },
         kPi * (10.5 * 10.5 - 9.5 * 9.5)},
        {"full-turn hq arc, no caps",
         [](GfxProgram& q) { call_varargs(jsfx::gfx_hq_arc, q, {50, 50, 10, 0, 2 * kPi, 2, 1}); },
         kPi * (11 * 11 - 9 * 9)},
        {"zero-length hq line, round", [](GfxProgram& q) { call_varargs(jsfx::gfx_hq_line, q, {50, 50, 50, 50, 4}); },
         kPi * 4},
        {"zero-length hq line, square",
         [](GfxProgram& q) { call_varargs(jsfx::gfx_hq_line, q, {50, 50, 50, 50, 4, 0}); }, 16},
        {"hq rrect with semicircular ends",
         [](GfxProgram& q) { call_varargs(jsfx::gfx_hq_rrect, q, {10, 10, 10, 4, 100}); },
         6 * 4 + kPi * 4},
        {"hq disc", [](GfxProgram& q) { call_varargs(jsfx::gfx_hq_disc, q, {40, 40, 7.3}); },
         kPi * 7.3 * 7.3},
        {"triangle", [](GfxProgram& q) { call_varargs(jsfx::gfx_triangle, q, {10, 10, 30, 10, 10, 40, 99}); },
         300},
    };
    for (const Case& c : cases) {
        // A fresh program per case keeps one shape's coverage from adding to the next.
        GfxProgram q;
        q.gfx_clear = 0;
        q.frame(100, 100);
        c.draw(q);
        q.context.flush_coverage();
        // The tolerance grows with the square root of the area: for 300 it is about 0.97, for 16
        // it is 0.3.
        EXPECT_NEAR(covered_area(q), c.area, 0.05 * std::sqrt(c.area) + 0.1) << c.name;
    }
}

// Two half-opacity discs drawn back to back share one coverage batch. The test expects the overlap
// at x 45 to match the single-disc pixel at x 35, so covered pixels are composited once.
TEST_F(GfxPrimitives, SameStyleShapesBatchWithoutDarkerOverlap) {
    p.gfx_a = 0.5;
    call_varargs(jsfx::gfx_hq_disc, p, {40, 50, 10});
    call_varargs(jsfx::gfx_hq_disc, p, {50, 50, 10});
    p.context.flush_coverage();
    int overlap = pixel_r(p.pixel(45, 50));
    int single = pixel_r(p.pixel(35, 50));
    EXPECT_EQ(overlap, single);

    GfxProgram q;
    q.gfx_clear = 0;
    q.frame(100, 100);
    q.gfx_a = 0.5;
    call_varargs(jsfx::gfx_hq_disc, q, {40, 50, 10});
    // The second program breaks the batch between the discs, so the second disc composites over
    // the first and the overlap must come out brighter.
    call_varargs(jsfx::gfx_rect, q, {0, 0, 0, 0});  // draws nothing but composites the batch
    call_varargs(jsfx::gfx_hq_disc, q, {50, 50, 10});
    q.context.flush_coverage();
    EXPECT_GT(pixel_r(q.pixel(45, 50)), pixel_r(q.pixel(35, 50)));
}

// The first frame is painted white; the second frame() with gfx_clear 0 must bring it back to
// zero. Six arguments are too few for gradrect: the framebuffer counts as touched, but both
// corners stay zero. Twelve arguments do draw, and the low byte of (2, 0) reaches 255.
TEST_F(GfxPrimitives, GradRectWithTooFewArgumentsOnlyClears) {
    GfxProgram q;
    q.gfx_clear = -1;
    q.frame(4, 4);
    call_varargs(jsfx::gfx_rect, q, {0, 0, 4, 4});  // white everywhere
    q.gfx_clear = 0;
    q.frame(4, 4);
    call_varargs(jsfx::gfx_gradrect, q, {0, 0, 2, 2, 1, 1});
    EXPECT_TRUE(q.context.framebuffer_touched);
    EXPECT_EQ(q.pixel(0, 0), 0u);
    EXPECT_EQ(q.pixel(3, 3), 0u);
    call_varargs(jsfx::gfx_gradrect, q, {0, 0, 4, 1, 0, 0, 1, 1, 0, 0, 0, 0});
    EXPECT_EQ(q.pixel(2, 0) & 0xFFu, 255u);
}

// The disc is not flushed, so getpixel must see pending coverage. A green of 0.5 is stored as byte
// 127 and read back as 127 / 255. A pen position outside the frame reads as zero.
TEST_F(GfxPrimitives, GetPixelReadsTheTargetAndPendingCoverage) {
    p.gfx_r = 1;
    p.gfx_g = 0.5;
    p.gfx_b = 0;
    call_varargs(jsfx::gfx_hq_disc, p, {20, 20, 5});
    double r = -1, g = -1, b = -1;
    p.gfx_x = 20;
    p.gfx_y = 20;
    jsfx::gfx_getpixel(p, &r, &g, &b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 127 / 255.0);
    EXPECT_EQ(b, 0);
    p.gfx_x = -1;
    jsfx::gfx_getpixel(p, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
}

// NaN and infinities in position or radius must produce no coverage at all.
TEST_F(GfxPrimitives, NonFiniteHighQualityShapesAreRefused) {
    const double nan = std::nan(""), inf = INFINITY;
    for (double v : {nan, inf, -inf}) {
        call_varargs(jsfx::gfx_hq_line, p, {v, 0, 5, 5, 2});
        call_varargs(jsfx::gfx_hq_disc, p, {5, v, 3});
        call_varargs(jsfx::gfx_hq_rrect, p, {v, 0, 5, 5, 1});
        call_varargs(jsfx::gfx_circle, p, {5, 5, v, 1});
    }
    p.context.flush_coverage();
    EXPECT_EQ(covered_area(p), 0);
}

// Run under the sanitizers: nothing may read or write outside a buffer.
TEST_F(GfxPrimitives, HostileGeometryDrawsSafely) {
    // 3e9 lies beyond the range of a 32-bit int, alongside the non-finite and huge values.
    const double nan = std::nan(""), inf = INFINITY;
    for (double v : {nan, inf, -inf, 1e300, -1e300, 3e9}) {
        call_varargs(jsfx::gfx_rect, p, {v, v, v, v});
        call_varargs(jsfx::gfx_line, p, {v, 0, 5, v});
        call_varargs(jsfx::gfx_circle, p, {v, 5, v, 1});
        call_varargs(jsfx::gfx_arc, p, {5, v, 10, v, 1});
        call_varargs(jsfx::gfx_roundrect, p, {v, 5, 10, v, v});
        call_varargs(jsfx::gfx_triangle, p, {v, 0, 5, v, 9, 9, v, 3});
        call_varargs(jsfx::gfx_hq_line, p, {v, 0, 5, 5, v});
        call_varargs(jsfx::gfx_hq_line, p, {0, 0, 5, 5, 2, v});  // cap
        call_varargs(jsfx::gfx_hq_arc, p, {5, 5, v, 0, v, 2, 1});
        call_varargs(jsfx::gfx_hq_disc, p, {5, 5, v});
        call_varargs(jsfx::gfx_hq_rrect, p, {v, 0, 5, 5, v});
        call_varargs(jsfx::gfx_gradrect, p, {0, 0, v, 5, 1, 1, 1, 1, v});
        call_varargs(jsfx::gfx_circle, p, {5, 5, -v, 0, 0});
    }
    // A point count of 1e12 must be refused or limited rather than allocated.
    call_varargs(jsfx::gfx_hq_area, p, {0, 100, 1e12, 50});  // far more points than memory
    // Many points: only the first 512 make the polygon.
    std::vector<double> pts;
    // 1030 values alternating 90 and 10 form 515 points; only the first 512 are used.
    for (int i = 0; i < 1030; ++i) pts.push_back(i % 2 ? 10 : 90);
    std::vector<double*> ptrs;
    for (double& v : pts) ptrs.push_back(&v);
    jsfx::gfx_triangle(p, static_cast<int>(ptrs.size()), ptrs.data());
    p.context.flush_coverage();
    // After the flush nothing may stay pending, and the frame keeps its 100-pixel width.
    EXPECT_FALSE(p.context.coverage.pending());
    EXPECT_EQ(p.context.framebuffer.width(), 100);
}

// The x coordinates 10, 20 and 30 sit at mem[0..2] and the y coordinates, all 10, at
// mem[100..102]. With 30 as the fourth argument the expected fill is 20 by 20.
TEST_F(GfxPrimitives, AreaFillReadsPointsFromMemory) {
    for (int i = 0; i < 3; ++i) {
        p.mem[i] = 10 + 10 * i;  // x
        p.mem[100 + i] = 10;     // y
    }
    call_varargs(jsfx::gfx_hq_area, p, {0, 100, 3, 30});
    p.context.flush_coverage();
    EXPECT_NEAR(covered_area(p), 20 * 20, 0.5);  // 20 wide, from y 10.5 to 30.5
}

}  // namespace
