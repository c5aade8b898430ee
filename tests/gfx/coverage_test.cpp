/*
 * Checks CoverageAccumulator and CoverageBatch. CoverageAccumulator turns paths into signed area
 * cells, row by row, and composites them onto a Bitmap; CoverageBatch merges fills of the same
 * style before compositing. add_path(path, w, h) sets the layout and adds the edges. A pixel's
 * coverage is the running sum of its row's cells with magnitude capped at 1, and composite blends
 * that coverage scaled by min(1, alpha), then leaves the accumulator cleared and not pending. The
 * tests compare against exact rectangle areas, disc and ring area bounds, a bit-exact row-by-row
 * edge reference, and refusal and discard cases.
 */
#include "gfx/coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "gfx/coverage_batch.h"
#include "gfx/raster.h"

namespace jsfx {
namespace {

using raster::Bitmap;
using raster::Pixel;

constexpr double kPi = std::numbers::pi;

// Pixel coverage as the cells define it: the running sum along each row,
// magnitude limited to 1. Read before compositing, which clears.
std::vector<double> coverage_of(const CoverageAccumulator& acc) {
    // The output is width × height without the stride padding, so the extra cells at the end of
    // each row are never read.
    std::vector<double> out(static_cast<size_t>(acc.width) * acc.height, 0.0);
    for (int y = 0; y < acc.height; ++y) {
        double sum = 0.0;
        for (int x = 0; x < acc.width; ++x) {
            sum += acc.cells[static_cast<size_t>(y) * acc.stride + x];
            // fabs makes clockwise and counter-clockwise paths give the same positive coverage.
            out[static_cast<size_t>(y) * acc.width + x] = std::min(std::fabs(sum), 1.0);
        }
    }
    return out;
}

double total(const std::vector<double>& v) {
    double s = 0.0;
    for (const double c : v)
        s += c;
    return s;
}

struct Rect {
    double x0, y0, x1, y1;
};

// Reversing the four corners gives the same rectangle wound the other way.
Path rect_path(Rect r, bool clockwise = true) {
    std::vector<PathPoint> pts{{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    if (!clockwise) std::reverse(pts.begin(), pts.end());
    Path p;
    polygon_path(p, pts);
    return p;
}

// Returns the length of [a0, a1] inside [i, i + 1], or 0 if they do not overlap. For example
// overlap(2.25, 6.5, 2) = 3 − 2.25 = 0.75 and overlap(2.25, 6.5, 6) = 0.5.
double overlap(double a0, double a1, int i) {
    return std::max(0.0, std::min(a1, i + 1.0) - std::max(a0, static_cast<double>(i)));
}

// Exact area of pixel (x, y) inside the rectangle.
double rect_cover(Rect r, int x, int y) {
    return overlap(r.x0, r.x1, x) * overlap(r.y0, r.y1, y);
}

// Converts coverage to a weight from 0 to 256, rounding half up in float. 0.5 gives 128, and
// coverage below 1/512 gives 0, which marks a pixel that must stay unchanged.
int coverage_byte(double cov) {
    return static_cast<int>(static_cast<float>(cov) * 256.0f + 0.5f);
}

// The blends of the two fast modes, per byte.
Pixel expected_pixel(Pixel p, Pixel c, int a, int mode) {
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int pc = (p >> shift) & 255, cc = (c >> shift) & 255;
        // Mode 0 moves each byte from the colour toward the old byte by (256 − a)/256, so a = 256
        // yields the colour. Mode 1 adds colour × a/256 to the old byte, capped at 255.
        const int v =
            mode == 0 ? cc + (pc - cc) * (256 - a) / 256 : std::min(255, pc + cc * a / 256);
        out |= static_cast<Pixel>(v & 255) << shift;
    }
    return out;
}

Bitmap filled(int w, int h, Pixel p, bool bottom_up = false) {
    Bitmap b(w, h, bottom_up);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.at(x, y) = p;
    return b;
}

TEST(CoverageTest, DiscCoversItsArea) {
    struct Case {
        double cx, cy, r;
    };
    for (const Case c : {Case{16.3, 16.7, 10.0}, Case{8.5, 8.5, 2.5}, Case{20.0, 12.0, 0.75}}) {
        Path p;
        disc_path(p, c.cx, c.cy, c.r);
        CoverageAccumulator acc;
        acc.add_path(p, 40, 36);
        const std::vector<double> cov = coverage_of(acc);
        const double area = kPi * c.r * c.r;
        // The disc may fall short of πr² by up to its perimeter times 0.02, but never exceed it.
        EXPECT_LE(total(cov), area + 1e-4) << c.r;
        EXPECT_GE(total(cov), area - 2.0 * kPi * c.r * 0.02 - 1e-4) << c.r;
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Farthest and nearest points of the pixel square from the centre.
                const double fx = std::max(std::fabs(x - c.cx), std::fabs(x + 1 - c.cx));
                const double fy = std::max(std::fabs(y - c.cy), std::fabs(y + 1 - c.cy));
                const double nx = std::max({x - c.cx, c.cx - (x + 1), 0.0});
                const double ny = std::max({y - c.cy, c.cy - (y + 1), 0.0});
                const double v = cov[static_cast<size_t>(y) * 40 + x];
                // A pixel whose farthest corner lies within r − 0.02 must be full, and one whose
                // nearest point is at least r away must be empty. Pixels in between are not
                // checked.
                if (std::hypot(fx, fy) <= c.r - 0.02) {
                    EXPECT_NEAR(v, 1.0, 1e-5) << x << "," << y;
                }
                if (std::hypot(nx, ny) >= c.r) {
                    EXPECT_NEAR(v, 0.0, 1e-5) << x << "," << y;
                }
            }
        }
    }
}

TEST(CoverageTest, RectanglesAreExactPerPixelInEitherOrientation) {
    const Rect rects[] = {
        {2.25, 1.5, 6.5, 4.75},   // inside
        {-5.5, 1.0, 3.25, 3.0},   // partly left: the left part runs along column 0
        {7.75, -3.0, 14.0, 2.5},  // past the right and top
        {0.125, 6.5, 9.875, 9.0}, // past the bottom
        {12.0, 1.0, 20.0, 5.0},   // wholly right: nothing
    };
    for (const Rect r : rects) {
        for (const bool clockwise : {true, false}) {
            CoverageAccumulator acc;
            // Coverage must match the exact area of each pixel for both windings, including parts
            // clipped at the left, which land in column 0.
            acc.add_path(rect_path(r, clockwise), 10, 8);
            const std::vector<double> cov = coverage_of(acc);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 10; ++x)
                    EXPECT_NEAR(cov[static_cast<size_t>(y) * 10 + x], rect_cover(r, x, y), 1e-6)
                        << r.x0 << " " << clockwise << " at " << x << "," << y;
        }
    }
}

TEST(CoverageTest, OverlappingPathsOfEitherOrientationAddUp) {
    const Rect a{1.5, 1.25, 6.75, 5.5}, b{4.25, 3.5, 9.0, 7.75};
    CoverageAccumulator acc;
    acc.add_path(rect_path(a, true), 10, 8);
    // The rectangles are wound opposite ways, yet their overlap adds up to at most 1 instead of
    // cancelling.
    acc.add_path(rect_path(b, false), 10, 8);
    const std::vector<double> cov = coverage_of(acc);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_NEAR(cov[static_cast<size_t>(y) * 10 + x],
                        std::min(1.0, rect_cover(a, x, y) + rect_cover(b, x, y)), 1e-6)
                << x << "," << y;
}

TEST(CoverageTest, SlantedEdgesClippedAtTheLeftKeepTheirArea) {
    // Half of this triangle lies left of the bitmap; inside remains the triangle
    // (0, 4), (4, 8), (0, 8) of area 8, each pixel covered by the part below y = x + 4.
    for (const bool reversed : {false, true}) {
        std::vector<PathPoint> pts{{-4, 0}, {4, 8}, {-4, 8}};
        if (reversed) std::reverse(pts.begin(), pts.end());
        Path p;
        polygon_path(p, pts);
        CoverageAccumulator acc;
        acc.add_path(p, 8, 8);
        const std::vector<double> cov = coverage_of(acc);
        // 8 is the area of the triangle left inside, a half of 4 × 4.
        EXPECT_NEAR(total(cov), 8.0, 1e-5);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Pixels with y − x ≥ 5 lie wholly below y = x + 4. Those with y − x = 4 are cut
                // along their diagonal, e.g. pixel (0, 4) from corner (0, 4) to (1, 5), giving
                // 0.5.
                const double expected = y - x >= 5 ? 1.0 : (y - x == 4 ? 0.5 : 0.0);
                EXPECT_NEAR(cov[static_cast<size_t>(y) * 8 + x], expected, 1e-6) << x << "," << y;
            }
        }
    }
}

TEST(CoverageTest, RingLeavesItsHoleEmpty) {
    Path p;
    ring_path(p, 16.5, 16.5, 5.0, 9.0);
    CoverageAccumulator acc;
    acc.add_path(p, 33, 33);
    const std::vector<double> cov = coverage_of(acc);
    const double area = kPi * (81.0 - 25.0);
    // A shrunken hole adds area, so the upper slack uses the inner radius 5. A shrunken outer
    // circle removes area, so the lower slack uses the outer radius 9.
    EXPECT_LE(total(cov), area + 2.0 * kPi * 5.0 * 0.02 + 1e-4);
    EXPECT_GE(total(cov), area - 2.0 * kPi * 9.0 * 0.02 - 1e-4);
    // These pixels have their farthest corner at most √(2.5² + 2.5²) ≈ 3.54 from the centre,
    // inside the hole of radius 5.
    for (int y = 14; y <= 18; ++y)
        for (int x = 14; x <= 18; ++x)
            EXPECT_NEAR(cov[static_cast<size_t>(y) * 33 + x], 0.0, 1e-6);
    EXPECT_NEAR(cov[16 * 33 + 23], 1.0, 1e-6); // 6.5 .. 7.5 from the centre
}

TEST(CoverageTest, CompositeFastModesBlendExactCoverage) {
    const Rect r{1.25, 0.5, 5.75, 3.25};
    const Pixel colour = 0xC0F08010, background = 0x40207090;
    for (const int mode : {0, 1}) {
        for (const float alpha : {1.0f, 0.5f, 3.0f}) {
            for (const bool bottom_up : {false, true}) {
                Bitmap bmp = filled(8, 5, background, bottom_up);
                CoverageAccumulator acc;
                acc.add_path(rect_path(r), 8, 5);
                acc.composite(&bmp, colour, alpha, mode);
                EXPECT_FALSE(acc.pending());
                // Alpha 3 must give the same picture as alpha 1, since the scale is capped at 1.
                const double scale = std::min(1.0f, alpha);
                for (int y = 0; y < 5; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        const int a = coverage_byte(rect_cover(r, x, y) * scale);
                        const Pixel want =
                            a > 0 ? expected_pixel(background, colour, a, mode) : background;
                        EXPECT_EQ(bmp.at(x, y), want)
                            << "mode " << mode << " alpha " << alpha << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(CoverageTest, CompositeOtherModesPutEachPixelWithItsCoverage) {
    const Rect r{0.5, 0.25, 4.5, 2.75};
    const Pixel colour = 0xFF80C040, background = 0xFF6060A0;
    for (const int mode : {2, 3, 4}) {
        Bitmap got = filled(6, 4, background);
        Bitmap want = filled(6, 4, background);
        CoverageAccumulator acc;
        acc.add_path(rect_path(r), 6, 4);
        // Modes 2 to 4 must match put_pixel called per pixel with float coverage times alpha,
        // skipping pixels whose weight is 0.
        acc.composite(&got, colour, 0.5f, mode);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const float cov = static_cast<float>(rect_cover(r, x, y)) * 0.5f;
                if (coverage_byte(cov) > 0) raster::put_pixel(want, x, y, colour, cov, mode);
            }
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(got.at(x, y), want.at(x, y)) << mode;
    }
}

TEST(CoverageTest, BottomUpBitmapGetsTheSamePicture) {
    for (const int mode : {0, 1, 3}) {
        Bitmap top = filled(24, 20, 0xFF404040);
        Bitmap bottom = filled(24, 20, 0xFF404040, true);
        for (Bitmap* b : {&top, &bottom}) {
            Path p;
            disc_path(p, 9.2, 6.7, 5.5);
            line_path(p, 2.0, 18.0, 21.0, 3.0, 2.5, 1);
            CoverageAccumulator acc;
            acc.add_path(p, 24, 20);
            acc.composite(b, 0xFFE0A020, 0.8f, mode);
        }
        int changed = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                // at(x, y) must address the same logical pixel whether rows are stored top-down or
                // bottom-up.
                EXPECT_EQ(top.at(x, y), bottom.at(x, y)) << mode << " at " << x << "," << y;
                changed += top.at(x, y) != 0xFF404040;
            }
        // Requiring more than 80 changed pixels rules out a match where nothing was drawn.
        EXPECT_GT(changed, 80) << mode;
        // The raw storage of the bottom-up bitmap at row 6 must differ from the logical pixel
        // there, so its rows really are reversed.
        EXPECT_NE(top.at(9, 6), bottom.bits()[6 * bottom.row_span() + 9]) << "stored upside down";
    }
}

TEST(CoverageTest, CompositeDiscardsWithoutDrawing) {
    Bitmap bmp = filled(10, 10, 0x11223344);
    Bitmap other = filled(11, 10, 0x11223344);
    struct Case {
        Bitmap* target;
        float alpha;
    };
    // The cases are no target, a target 11 wide against a 10-wide layout, and alpha of zero,
    // negative or NaN. Each must still empty the accumulator without drawing.
    for (const Case c : {Case{nullptr, 1.0f}, Case{&other, 1.0f}, Case{&bmp, 0.0f},
                         Case{&bmp, -1.0f}, Case{&bmp, std::numeric_limits<float>::quiet_NaN()}}) {
        CoverageAccumulator acc;
        acc.add_path(rect_path({1, 1, 9, 9}), 10, 10);
        ASSERT_TRUE(acc.pending());
        acc.composite(c.target, 0xFFFFFFFF, c.alpha, 0);
        EXPECT_FALSE(acc.pending());
        // Each bitmap is checked over its own width, so the 11-wide one is covered as well.
        for (const Bitmap* b : {&bmp, &other})
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < b->width(); ++x)
                    ASSERT_EQ(b->at(x, y), 0x11223344u);
    }
}

TEST(CoverageTest, ClearZeroesEveryCell) {
    CoverageAccumulator acc;
    Path p;
    // Shapes past every border leave touched cells spread over the whole buffer.
    disc_path(p, 12.5, 9.0, 30.0); // past every border
    line_path(p, -40.0, 3.0, 70.0, 15.0, 3.0, 2);
    acc.add_path(p, 30, 20);
    acc.add_path(rect_path({-3, -3, 4, 40}), 30, 20);
    Bitmap bmp(30, 20);
    acc.composite(&bmp, 0xFFFFFFFF, 1.0f, 0);
    // A second layout, wider and shorter, discarded instead of drawn.
    acc.add_path(p, 45, 12);
    acc.clear();
    EXPECT_FALSE(acc.pending());
    for (size_t i = 0; i < acc.cells.size(); ++i)
        ASSERT_EQ(acc.cells[i], 0.0f) << i;
    for (const int32_t m : acc.row_max)
        EXPECT_EQ(m, -1);
    // The stride is the width plus 3, so 45 gives 48.
    EXPECT_EQ(acc.stride, 48);
    // 12 × 48 = 576 cells would fit, but the 20 × 33 = 660 cells of the first layout are kept.
    EXPECT_GE(acc.cells.size(), size_t{20} * 33) << "never shrinks";
}

// The cells an edge adds, row by row with each row's own height, as the rasterizer
// defines them; also each row's first and last touched cell.
struct EdgeCells {
    std::vector<float> cells;
    std::vector<int> row_min, row_max;
};

void add_edge_reference(EdgeCells& ref, int w, int h, double x0, double y0, double x1, double y1,
                        float d) {
    // Rows are w + 3 cells wide. Since clamp limits x to w, the narrow case can write index w + 1.
    const size_t stride = static_cast<size_t>(w) + 3;
    // Horizontal edges add nothing, and the negated comparison also rejects NaN heights.
    if (!(std::fabs(y0 - y1) > 1e-12)) return;
    // Edges are turned to run downward. d is negated so that the sign still follows the original
    // direction.
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        d = -d;
    }
    // Edges entirely above 0 or at or below h add nothing, and a NaN endpoint also fails these
    // tests.
    if (!(y1 > 0.0) || !(y0 < h)) return;
    // Parts left of 0 are moved to column 0, so the row sum still counts their area. NaN maps to 0
    // because v > 0.0 is false, and x past w is limited to w.
    auto clamp = [w](double v) { return v > 0.0 ? std::min(v, static_cast<double>(w)) : 0.0; };
    const double dxdy = (x1 - x0) / (y1 - y0);
    const double top = std::max(y0, 0.0);
    // For an edge starting above the bitmap, x starts where the edge crosses y = 0.
    double x = y0 >= 0.0 ? x0 : x0 - dxdy * y0;
    for (int y = static_cast<int>(std::floor(top)); y < std::ceil(std::min(y1, 1.0 * h)); ++y) {
        // dy is the part of the edge's height inside row y. The first listed edge, from y 2.25 to
        // 2.75, gets 0.5 in row 2.
        const double dy = std::min(y + 1.0, y1) - std::max(static_cast<double>(y), top);
        const double xnext = x + dxdy * dy;
        const float dd = static_cast<float>(dy) * d;
        const double xa = clamp(std::min(x, xnext)), xb = clamp(std::max(x, xnext));
        const int x0i = static_cast<int>(std::floor(xa)), x1i = static_cast<int>(std::ceil(xb));
        float* row = ref.cells.data() + static_cast<size_t>(y) * stride;
        // If the row's x span fits in one cell, dd is split by the midpoint's fraction. The first
        // listed edge spans 3.3 to 3.6, so xm = 0.45: row[3] gets 0.55·dd and row[4] gets 0.45·dd.
        if (x1i <= x0i + 1) {
            const float xm = static_cast<float>((xa + xb) / 2.0 - x0i);
            row[x0i] += dd - dd * xm;
            row[x0i + 1] += dd * xm;
        } else {
            const float s = 1.0f / static_cast<float>(xb - xa);
            const float x0f = static_cast<float>(xa - x0i);
            const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
            const float x1f = static_cast<float>(xb - x1i + 1);
            const float am = 0.5f * s * x1f * x1f;
            row[x0i] += dd * a0;
            // When x1i is x0i + 2, the single middle cell takes whatever the two ends leave.
            if (x1i == x0i + 2) {
                row[x0i + 1] += dd * (1.0f - a0 - am);
            } else {
                const float a1 = s * (1.5f - x0f);
                row[x0i + 1] += dd * (a1 - a0);
                for (int k = x0i + 2; k <= x1i - 2; ++k)
                    row[k] += dd * s;
                // a2 is the running share up to cell x1i − 2, so cell x1i − 1 takes the rest.
                const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                row[x1i - 1] += dd * (1.0f - a2 - am);
            }
            row[x1i] += dd * am;
        }
        // hi is at least x0i + 1 because the narrow case writes there.
        const int hi = std::max(x1i, x0i + 1);
        // row_max below zero marks an untouched row, so the first edge sets row_min instead of
        // taking the min with a stale value.
        ref.row_min[y] = ref.row_max[y] < 0 ? x0i : std::min(ref.row_min[y], x0i);
        ref.row_max[y] = std::max(ref.row_max[y], hi);
        x = xnext;
    }
}

// Edges of every kind, one after another into one buffer, must give these cells bit for
// bit (pictures depend on the order and form of every float operation) and these spans.
TEST(CoverageTest, EdgesAddExactlyTheCellsOfTheRowByRowFormula) {
    constexpr int kW = 40, kH = 24;
    struct Edge {
        double x0, y0, x1, y1;
    };
    std::vector<Edge> edges = {
        {3.3, 2.25, 3.6, 2.75},    // inside one row
        {5.0, 1.0, 5.0, 9.0},      // vertical on a cell border, whole rows
        {7.25, 0.4, 9.75, 11.6},   // steep: one or two cells a row
        {2.5, 4.1, 30.5, 6.9},     // shallow: many cells a row
        {10.2, 12.5, 12.9, 13.5},  // two and three cells a row
        {20.0, -7.3, 26.0, 30.2},  // past the top and the bottom
        {0.0, 3.0, 0.0, 20.0},     // the left border
        {40.0, 3.0, 40.0, 20.0},   // the right border
        {39.9, 15.5, 40.0, 23.99}, // reaching the right border
        {14.7, 23.5, 14.2, 30.0},  // leaving through the bottom in its first row
        {11.0, -4.0, 11.5, 0.5},   // entering at the top in its last row
    };
    uint32_t state = 99;
    // A small LCG adds 400 random edges, with y reaching 3 beyond the top and bottom.
    auto next = [&state](double lo, double hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * (state >> 8) / 16777216.0;
    };
    for (int i = 0; i < 400; ++i)
        edges.push_back({next(0, kW), next(-3, kH + 3), next(0, kW), next(-3, kH + 3)});

    CoverageAccumulator acc;
    // An empty path sets the 40 × 24 layout without adding cells, so accumulate_line can be driven
    // directly.
    acc.add_path(Path{}, kW, kH);
    EdgeCells ref{std::vector<float>(static_cast<size_t>(kH) * (kW + 3), 0.0f),
                  std::vector<int>(kH, 0), std::vector<int>(kH, -1)};
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        // Every third edge subtracts, mixing cancelling contributions into the same cells.
        const float d = i % 3 == 0 ? -1.0f : 1.0f;
        acc.accumulate_line(e.x0, e.y0, e.x1, e.y1, d);
        add_edge_reference(ref, kW, kH, e.x0, e.y0, e.x1, e.y1, d);
        // The first edges one at a time, so that a wrong cell names its edge.
        if (i >= 12 && i + 1 < edges.size()) continue;
        for (size_t c = 0; c < ref.cells.size(); ++c)
            ASSERT_EQ(std::bit_cast<uint32_t>(acc.cells[c]), std::bit_cast<uint32_t>(ref.cells[c]))
                << "after edge " << i << " at cell " << c % (kW + 3) << "," << c / (kW + 3);
        for (int y = 0; y < kH; ++y) {
            ASSERT_EQ(acc.row_max[y], ref.row_max[y]) << "after edge " << i << " row " << y;
            // row_min is only meaningful for touched rows.
            if (ref.row_max[y] >= 0) {
                ASSERT_EQ(acc.row_min[y], ref.row_min[y]) << "after edge " << i << " row " << y;
            }
        }
    }
}

TEST(CoverageTest, NonFiniteAndHugeCoordinatesStayInBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Refused whole: nothing pending, not even from the finite edges.
    for (const double bad : {nan, inf, -inf, 1e300, -1e200}) {
        for (int corner = 0; corner < 3; ++corner) {
            std::vector<PathPoint> pts{{2, 2}, {12, 3}, {5, 11}};
            (corner % 2 ? pts[corner].y : pts[corner].x) = bad;
            Path p;
            polygon_path(p, pts);
            CoverageAccumulator acc;
            acc.add_path(p, 16, 16);
            EXPECT_FALSE(acc.pending()) << bad;
        }
    }
    // Huge but finite: a rectangle far beyond every border covers every pixel.
    CoverageAccumulator acc;
    // Corners as far out as 1e149 and -3e140 are still accepted, and every pixel is fully covered.
    acc.add_path(rect_path({-1e12, -3e140, 1e149, 1e12}), 16, 16);
    const std::vector<double> cov = coverage_of(acc);
    for (const double c : cov)
        ASSERT_NEAR(c, 1.0, 1e-6);
    acc.clear();

    // The edge operations themselves never index outside the buffer.
    const double values[] = {nan, inf, -inf, -1e308, 1e308, -0.5, 7.25, 17.0};
    acc.add_path(rect_path({1, 1, 2, 2}), 16, 16);
    for (const double a : values)
        for (const double b : values) {
            acc.accumulate_edge(a, -1.0, b, 20.0, 1.0f);
            acc.accumulate_edge(3.0, a, 8.0, b, -1.0f);
            acc.accumulate_line(a, b, b, a, 1.0f);
        }
    for (const float c : acc.cells)
        ASSERT_TRUE(std::isfinite(c));
    Bitmap bmp(16, 16);
    acc.composite(&bmp, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_FALSE(acc.pending());
}

TEST(CoverageBatchTest, SameStyleShapesMergeAndOthersFlushFirst) {
    const Pixel white = 0xFFFFFFFF;
    Path a, b;
    disc_path(a, 8.5, 10.5, 6.0);
    disc_path(b, 15.5, 10.5, 6.0); // overlaps a around x = 12

    // One batch: the overlap is as bright as either disc alone.
    Bitmap merged = filled(24, 21, 0xFF000000);
    CoverageBatch batch;
    int touches = 0;
    const auto touch = [&](Bitmap* t) {
        EXPECT_EQ(t, &merged);
        ++touches;
    };
    // Both fills share target, colour, alpha and mode, so they accumulate in one buffer. touch
    // runs once per fill, and nothing is drawn before flush.
    batch.fill(&merged, white, 0.5f, 0, a, touch);
    batch.fill(&merged, white, 0.5f, 0, b, touch);
    EXPECT_EQ(merged.at(12, 10), 0xFF000000u) << "nothing drawn before the flush";
    batch.flush();
    EXPECT_EQ(touches, 2);
    EXPECT_EQ(merged.at(12, 10), merged.at(8, 10));
    EXPECT_EQ(merged.at(12, 10), merged.at(16, 10));
    // The overlap equals a single disc: white over black at a = 128 gives 255 + (0 − 255)·128/256
    // = 255 − 127 = 128, with division truncating toward zero.
    EXPECT_EQ(merged.at(12, 10) & 0xFF, 128u);

    // A flush in between: the overlap is blended twice.
    Bitmap separate = filled(24, 21, 0xFF000000);
    batch.fill(&separate, white, 0.5f, 0, a, [](Bitmap*) {});
    batch.flush();
    batch.fill(&separate, white, 0.5f, 0, b, [](Bitmap*) {});
    batch.flush();
    // Flushing between the shapes blends the overlap twice, so it ends up brighter than the merged
    // one.
    EXPECT_GT(separate.at(12, 10) & 0xFF, merged.at(12, 10) & 0xFF);

    // A change of colour composites the first shape before the target is touched.
    Bitmap two = filled(24, 21, 0xFF000000);
    batch.fill(&two, white, 1.0f, 0, a, [](Bitmap*) {});
    // The new colour composites the pending white disc before this fill's touch runs, so inside
    // the callback white is already drawn and nothing is pending. The red disc waits for flush.
    batch.fill(&two, 0xFF0000FF, 1.0f, 0, b, [&](Bitmap*) {
        EXPECT_FALSE(batch.pending());
        EXPECT_EQ(two.at(8, 10), white);
    });
    EXPECT_EQ(two.at(17, 10), 0xFF000000u);
    batch.flush();
    EXPECT_EQ(two.at(17, 10), 0xFF0000FFu);

    // Empty paths and missing targets are not drawn and touch nothing.
    batch.fill(nullptr, white, 1.0f, 0, a, [](Bitmap*) { ADD_FAILURE(); });
    batch.fill(&two, white, 1.0f, 0, Path{}, [](Bitmap*) { ADD_FAILURE(); });

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN never compares equal, so same_style reports a mismatch even against an identical NaN
    // alpha.
    batch.pending_alpha = nan;
    EXPECT_FALSE(
        batch.same_style(batch.pending_target, batch.pending_colour, nan, batch.pending_mode));
}

} // namespace
} // namespace jsfx
