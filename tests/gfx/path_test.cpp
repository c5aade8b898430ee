/*
 * Tests the path builders for discs, rings, arc bands, capped lines, rounded rectangles and
 * frames, and areas under polylines. Results are checked through the polygons' shoelace area and
 * the distance of their vertices from circles or segments. The flattening tolerance of 0.02
 * appears in the bounds as a chord's maximum depth, and as perimeter x 0.02 for area loss. A final
 * test feeds non-finite and huge values and bounds the point count.
 */
#include "gfx/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace jsfx {
namespace {

constexpr double kPi = std::numbers::pi;

// Shoelace area; positive for clockwise polygons on screen (y down).
double signed_area(std::span<const PathPoint> poly) {
    // For the square (0,0), (1,0), (1,1), (0,1), the terms sum to 2, giving area 1. That vertex
    // order turns clockwise when y points down.
    double s = 0.0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const PathPoint& a = poly[i];
        const PathPoint& b = poly[(i + 1) % poly.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2.0;
}

double distance_to_segment(PathPoint p, PathPoint a, PathPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // t is the projection of p onto the segment, clamped so that the nearest point lies between a
    // and b.
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

TEST(PathTest, DiscFlatteningStaysWithinChordTolerance) {
    // Every vertex must lie on the circle. Each chord's sagitta r - sqrt(r² - (chord/2)²) must be
    // at most 0.02, so the area sits between πr² less perimeter x 0.02 and πr².
    for (const double r : {0.5, 3.0, 10.0, 150.0}) {
        Path p;
        disc_path(p, 4.0, -2.0, r);
        ASSERT_EQ(p.polygon_count(), 1u);
        const auto poly = p.polygon(0);
        ASSERT_GE(poly.size(), 3u);
        for (size_t i = 0; i < poly.size(); ++i) {
            const PathPoint a = poly[i], b = poly[(i + 1) % poly.size()];
            EXPECT_NEAR(std::hypot(a.x - 4.0, a.y + 2.0), r, 1e-9);
            // Distance from the chord's midpoint to the circle.
            const double half_chord = std::hypot(b.x - a.x, b.y - a.y) / 2.0;
            EXPECT_LE(r - std::sqrt(r * r - half_chord * half_chord), 0.02 + 1e-9) << r;
        }
        const double area = signed_area(poly);
        EXPECT_GT(area, 0.0) << "clockwise on screen";
        EXPECT_LE(area, kPi * r * r);
        EXPECT_GE(area, kPi * r * r - 2.0 * kPi * r * 0.02);
    }
}

// Radius 0 adds nothing, and radius 0.02, no more than the tolerance, becomes a single point. At
// 0.03 there are three vertices, starting straight up at (1, 1 - 0.03).
TEST(PathTest, TinyDiscsDegenerate) {
    Path none;
    disc_path(none, 1.0, 1.0, 0.0);
    EXPECT_TRUE(none.empty());

    Path point;
    disc_path(point, 1.0, 1.0, 0.02);
    ASSERT_EQ(point.polygon_count(), 1u);
    EXPECT_EQ(point.polygon(0).size(), 1u);

    Path triangle;
    disc_path(triangle, 1.0, 1.0, 0.03);
    ASSERT_EQ(triangle.polygon_count(), 1u);
    ASSERT_EQ(triangle.polygon(0).size(), 3u);
    EXPECT_NEAR(triangle.polygon(0)[0].x, 1.0, 1e-12); // first point straight up
    EXPECT_NEAR(triangle.polygon(0)[0].y, 0.97, 1e-12);
}

TEST(PathTest, RingHasReversedInnerContour) {
    // The annulus area is π(81 - 25), and the bound allows 0.02 loss along both perimeters, 2π(9 +
    // 5).
    Path p;
    ring_path(p, 0.0, 0.0, 5.0, 9.0);
    ASSERT_EQ(p.polygon_count(), 2u);
    const double outer = signed_area(p.polygon(0));
    const double inner = signed_area(p.polygon(1));
    EXPECT_GT(outer, 0.0);
    EXPECT_LT(inner, 0.0);
    EXPECT_NEAR(outer + inner, kPi * (81.0 - 25.0), 2.0 * kPi * 14.0 * 0.02);
}

TEST(PathTest, FullTurnArcBandIsARing) {
    Path ring;
    ring_path(ring, 10.5, 10.5, 9.0, 11.0);
    // A full turn in either direction, or a span longer than one turn, must give exactly the ring.
    // Angle 0 points up, and the quarter slice of radius 4 has area 16π / 4 = 4π.
    for (const auto& [a0, a1] :
         std::vector<std::pair<double, double>>{{0.0, 2.0 * kPi}, {2.0 * kPi, 0.0}, {-1.0, 9.0}}) {
        Path band;
        arc_band_path(band, 10.5, 10.5, 9.0, 11.0, a0, a1);
        EXPECT_EQ(band, ring) << a0 << " " << a1;
    }
    // A quarter band without an inner radius is a pie slice closed at the centre.
    Path pie;
    arc_band_path(pie, 0.0, 0.0, 0.0, 4.0, kPi / 2.0, 0.0);
    ASSERT_EQ(pie.polygon_count(), 1u);
    const auto poly = pie.polygon(0);
    EXPECT_EQ(poly.back(), (PathPoint{0.0, 0.0}));
    EXPECT_NEAR(poly.front().x, 0.0, 1e-12); // starts at angle 0: straight up
    EXPECT_NEAR(poly.front().y, -4.0, 1e-12);
    EXPECT_NEAR(signed_area(poly), kPi * 4.0, 2.0 * 4.0 * 0.02 * kPi / 2.0);
}

TEST(PathTest, LineCaps) {
    // Zero length, width 4: a disc of radius 2 or a 4 x 4 square.
    Path round, disc;
    // A zero-length round-capped line must equal the disc exactly. Butt and square caps both give
    // the 4 x 4 square, listed clockwise from its top-left corner.
    line_path(round, 3.0, 5.0, 3.0, 5.0, 4.0, 1);
    disc_path(disc, 3.0, 5.0, 2.0);
    EXPECT_EQ(round, disc);
    for (const int cap : {0, 2}) {
        Path square;
        line_path(square, 3.0, 5.0, 3.0, 5.0, 4.0, cap);
        ASSERT_EQ(square.polygon_count(), 1u);
        const std::vector<PathPoint> expected{{1, 3}, {5, 3}, {5, 7}, {1, 7}};
        EXPECT_EQ(std::vector<PathPoint>(square.polygon(0).begin(), square.polygon(0).end()),
                  expected);
    }

    // A horizontal segment of width 2: butt ends at the points, square ends a
    // half width beyond them, round ends on the circles about them.
    struct Case {
        int cap;
        double area;
    };
    // With length 10 and width 2, butt caps give 10 x 2 = 20, square caps 12 x 2 = 24 and round
    // caps 20 + π. Every vertex is 1 from the segment, except the square caps' corners at x = -1
    // and 11, which are sqrt(2) away.
    for (const Case c : {Case{0, 20.0}, Case{2, 24.0}, Case{1, 20.0 + kPi}}) {
        Path p;
        line_path(p, 0.0, 0.0, 10.0, 0.0, 2.0, c.cap);
        ASSERT_EQ(p.polygon_count(), 1u);
        const auto poly = p.polygon(0);
        EXPECT_NEAR(std::fabs(signed_area(poly)), c.area, c.cap == 1 ? 2.0 * kPi * 0.02 : 1e-12);
        for (const PathPoint& q : poly) {
            const double d = distance_to_segment(q, {0, 0}, {10, 0});
            EXPECT_NEAR(d, c.cap == 2 ? (q.x < 0.5 || q.x > 9.5 ? std::sqrt(2.0) : 1.0) : 1.0,
                        1e-12)
                << c.cap;
        }
    }
}

TEST(PathTest, RoundedRectangles) {
    // Radius limited to half the shorter side: semicircular ends of radius 2.
    Path stadium;
    // Radius 100 is clamped to 2, so every vertex is 2 from the segment (2,2)-(8,2), and the area
    // is 6 x 4 + π x 2².
    rrect_path(stadium, 0.0, 0.0, 10.0, 4.0, 100.0);
    ASSERT_EQ(stadium.polygon_count(), 1u);
    for (const PathPoint& q : stadium.polygon(0)) {
        EXPECT_NEAR(distance_to_segment(q, {2, 2}, {8, 2}), 2.0, 1e-12);
    }
    EXPECT_NEAR(signed_area(stadium.polygon(0)), 24.0 + 4.0 * kPi, 2.0 * kPi * 2.0 * 0.02);

    Path sharp;
    rrect_path(sharp, 1.0, 2.0, 3.0, 4.0, 0.0);
    ASSERT_EQ(sharp.polygon_count(), 1u);
    EXPECT_DOUBLE_EQ(signed_area(sharp.polygon(0)), 12.0);

    Path nothing;
    // A zero width or a negative height adds no polygon.
    rrect_path(nothing, 0.0, 0.0, 0.0, 4.0, 1.0);
    rrect_path(nothing, 0.0, 0.0, 4.0, -1.0, 1.0);
    EXPECT_TRUE(nothing.empty());

    // A frame of thickness 1 centred on a sharp 10 x 6 outline: outer 11 x 7 with
    // corners of radius 0.5, inner 9 x 5 sharp and reversed.
    Path frame;
    rrect_frame_path(frame, 0.0, 0.0, 10.0, 6.0, 0.0, 1.0);
    ASSERT_EQ(frame.polygon_count(), 2u);
    // The outer outline is 11 x 7 = 77, less four corner pieces of 0.25 - π x 0.25 / 4 each, which
    // together make 0.25 x (4 - π). The hole is 9 x 5 = 45, reversed.
    EXPECT_NEAR(signed_area(frame.polygon(0)), 77.0 - 0.25 * (4.0 - kPi), 2.0 * kPi * 0.5 * 0.02);
    EXPECT_DOUBLE_EQ(signed_area(frame.polygon(1)), -45.0);
    // Too thin for a hole.
    Path solid;
    // With width 1 and thickness 1, the inner width is 0, so only the outer polygon is made.
    rrect_frame_path(solid, 0.0, 0.0, 1.0, 6.0, 0.0, 1.0);
    EXPECT_EQ(solid.polygon_count(), 1u);
}

TEST(PathTest, AreaUnderPolyline) {
    const std::vector<PathPoint> pts{{0.5, 2.5}, {4.5, 0.5}, {8.5, 2.5}};
    Path p;
    // The polyline is widened to x from -0.5 to 9.5. That gives a 10 x 3 rectangle down to y = 5.5
    // plus the triangle of base 8 and height 2 above it: 30 + 8 = 38. A single point makes no
    // shape.
    area_path(p, pts, 5.0, 1.0);
    ASSERT_EQ(p.polygon_count(), 1u);
    // Between the polyline, widened by 1 at each end, and y = 5.5.
    EXPECT_DOUBLE_EQ(std::fabs(signed_area(p.polygon(0))), 10.0 * 3.0 + 8.0 * 2.0 / 2.0);

    Path none;
    area_path(none, std::span(pts).first(1), 5.0, 0.0);
    EXPECT_TRUE(none.empty());
}

TEST(PathTest, NonFiniteArgumentsKeepShapesSmall) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Every builder appends to the same path, so the bound covers all of them together for NaN,
    // both infinities and 1e300.
    for (const double v : {nan, inf, -inf, 1e300}) {
        Path p;
        disc_path(p, v, 0.0, 5.0);
        disc_path(p, 0.0, 0.0, v);
        arc_band_path(p, 0.0, 0.0, 2.0, 4.0, 0.0, v);
        arc_band_path(p, 0.0, 0.0, v, 4.0, v, 1.0);
        rrect_frame_path(p, 0.0, 0.0, 10.0, v, 3.0, 1.0);
        rrect_path(p, 0.0, 0.0, 10.0, 8.0, v);
        line_path(p, 0.0, v, 5.0, 5.0, 2.0, 1);
        line_path(p, 0.0, 0.0, 5.0, 5.0, v, 1);
        arc_points(p, 0.0, 0.0, 3.0, -v, v);
        EXPECT_LT(p.points().size(), 200000u) << v;
    }
}

} // namespace
} // namespace jsfx
