// Composite blends runs of equal coverage at once; it must give exactly the picture of the
// per-pixel rule, also for wide batches with long gaps and long solid or translucent runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/coverage.h"
#include "gfx/raster.h"

namespace jsfx {
namespace {

using raster::Bitmap;
using raster::Pixel;

class Lcg {
  public:
    uint32_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 32);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() / 4294967296.0); }

  private:
    uint64_t state_ = 12345;
};

// The composite rule pixel by pixel, straight from the cells.
void reference_composite(const CoverageAccumulator& acc, Bitmap& bmp, Pixel colour, float alpha,
                         int mode) {
    const float scale = std::min(1.0f, alpha);
    for (int y = 0; y < acc.height; ++y) {
        if (acc.row_max[y] < 0) continue;
        float sum = 0.0f;
        const int end = std::min(acc.row_max[y] + 1, acc.width);
        for (int x = acc.row_min[y]; x < end; ++x) {
            sum += acc.cells[static_cast<size_t>(y) * acc.stride + x];
            const float cov = std::min(std::fabs(sum), 1.0f) * scale;
            const int a = static_cast<int>(cov * 256.0f + 0.5f);
            if (a <= 0) continue;
            if (mode > 1) {
                raster::put_pixel(bmp, x, y, colour, cov, mode);
                continue;
            }
            Pixel out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int p = (bmp.at(x, y) >> shift) & 255, c = (colour >> shift) & 255;
                const int a1 = std::min(a, 256);
                const int v =
                    mode == 0 ? c + (p - c) * (256 - a1) / 256 : std::min(255, p + c * a1 / 256);
                out |= static_cast<Pixel>(v & 255) << shift;
            }
            bmp.at(x, y) = out;
        }
    }
}

// Both widths: rows of up to 64 and of more than 64 blocks of skipped cells.
class CoverageRunsTest : public testing::TestWithParam<int> {};

TEST_P(CoverageRunsTest, CompositeMatchesThePerPixelRule) {
    const int kW = GetParam(), kH = 64;
    Lcg rng;
    Path path;
    // Discs, rounded rectangles (long interior runs), thin lines and shapes past the
    // borders, far apart so that rows hold long empty gaps.
    for (int i = 0; i < 40 * (kW / 300); ++i) {
        disc_path(path, rng.uniform(-10, kW + 10), rng.uniform(-5, kH + 5), rng.uniform(0.3, 12));
        rrect_path(path, rng.uniform(-20, kW), rng.uniform(-5, kH), rng.uniform(1, 90),
                   rng.uniform(1, 20), rng.uniform(0, 6));
        line_path(path, rng.uniform(0, kW), rng.uniform(0, kH), rng.uniform(0, kW),
                  rng.uniform(0, kH), rng.uniform(0.5, 2.0), i % 3);
    }
    // Noise on even rows; flat colour with odd pixels on odd rows (blocks repeat there).
    Bitmap background(kW, kH);
    for (int y = 0; y < kH; ++y) {
        const Pixel flat = rng.next();
        for (int x = 0; x < kW; ++x)
            background.at(x, y) = y % 2 == 0 || rng.next() % 23 == 0 ? rng.next() : flat;
    }

    for (const Pixel colour : {0xFF00FF80u, 0x80E0A020u, 0x00000000u, 0xFFFFFFFFu}) {
        for (const float alpha : {1.0f, 0.7f, 0.25f, 2.0f}) {
            for (const int mode : {0, 1, 3}) {
                CoverageAccumulator acc;
                acc.add_path(path, kW, kH);
                Bitmap want(kW, kH), got(kW, kH);
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        want.at(x, y) = got.at(x, y) = background.at(x, y);
                reference_composite(acc, want, colour, alpha, mode);
                acc.composite(&got, colour, alpha, mode);
                // Compositing leaves the buffer clean for the next batch.
                EXPECT_FALSE(acc.pending());
                EXPECT_TRUE(std::all_of(acc.cells.begin(), acc.cells.end(),
                                        [](float c) { return c == 0.0f; }));
                EXPECT_TRUE(std::all_of(acc.row_max.begin(), acc.row_max.end(),
                                        [](int32_t m) { return m == -1; }));
                int wrong = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        if (got.at(x, y) != want.at(x, y) && ++wrong <= 3)
                            ADD_FAILURE()
                                << std::hex << "colour " << colour << std::dec << " alpha " << alpha
                                << " mode " << mode << " at " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, CoverageRunsTest, testing::Values(301, 2301));

} // namespace
} // namespace jsfx
