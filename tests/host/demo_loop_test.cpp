#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/demo_loop.h"
#include "tools/hit_detector.h"

namespace {

TEST(DemoLoop, EightSecondsOfStereoPeakingAtMinusSixDecibels) {
    const jsfx::host::Audio a = ts::demo_loop();
    EXPECT_EQ(a.sample_rate, 48000);
    ASSERT_EQ(a.channels.size(), 2u);
    EXPECT_EQ(a.frames(), 8u * 48000u);
    EXPECT_NE(a.channels[0], a.channels[1]);  // panned voices
    double peak = 0.0;
    for (const auto& channel : a.channels)
        for (double s : channel)
            peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, std::pow(10.0, -6.0 / 20.0), 1e-12);  // headroom for added transients
    // Seeded, not random: a second rendering is identical.
    EXPECT_EQ(ts::demo_loop().channels, a.channels);
}

TEST(DemoLoop, PatternPlaysEveryDrumInTime) {
    const auto pattern = ts::demo_pattern();
    std::set<ts::Drum> drums;
    for (size_t k = 0; k < pattern.size(); ++k) {
        drums.insert(pattern[k].drum);
        EXPECT_GE(pattern[k].time, 0.0);
        EXPECT_LT(pattern[k].time, ts::kDemoSeconds);
        if (k > 0) {
            EXPECT_LE(pattern[k - 1].time, pattern[k].time);
        }
    }
    EXPECT_EQ(drums.size(), 7u);
}

TEST(DemoLoop, EveryKickSnareAndTomIsAHitWhereThePatternPutsIt) {
    const auto hits = ts::detect_hits(ts::demo_loop());
    for (const ts::DemoHit& h : ts::demo_pattern()) {
        if (h.drum == ts::Drum::ClosedHat || h.drum == ts::Drum::OpenHat) continue;
        const auto start = static_cast<int64_t>(std::llround(h.time * 48000));
        const bool found = std::any_of(hits.begin(), hits.end(), [&](int64_t f) {
            return f >= start && f < start + 96;  // within 2 ms
        });
        EXPECT_TRUE(found) << "no hit at " << h.time << " s";
    }
}

}  // namespace
