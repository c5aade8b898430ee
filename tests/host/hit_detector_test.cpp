#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tools/hit_detector.h"

namespace {

using jsfx::host::Audio;

struct Burst {
    double at;         // seconds
    double amplitude;  // linear peak
};

// Decaying 1 kHz cosine bursts (they start at their peak) on both channels of 1 s at 48 kHz.
Audio bursts(const std::vector<Burst>& list) {
    Audio audio;
    audio.sample_rate = 48000;
    audio.channels.assign(2, std::vector<double>(48000, 0.0));
    for (const Burst& b : list) {
        const auto start = static_cast<size_t>(std::lround(b.at * 48000));
        for (size_t k = 0; k < 4800 && start + k < 48000; ++k) {
            const double t = static_cast<double>(k) / 48000.0;
            const double s = b.amplitude * std::exp(-t / 0.02) * std::cos(2 * std::numbers::pi * 1000 * t);
            audio.channels[0][start + k] += s;
            audio.channels[1][start + k] -= 0.5 * s;
        }
    }
    return audio;
}

TEST(HitDetector, FollowsTheEffectsDetectionRule) {
    struct Case {
        const char* what;
        std::vector<Burst> input;
        double input_gain_db;
        std::vector<int64_t> hits;  // frames
    };
    const Case cases[] = {
        {"silence", {}, 0.0, {}},
        {"separate hits", {{0.1, 0.5}, {0.4, 0.3}, {0.7, 0.8}}, 0.0, {4800, 19200, 33600}},
        {"below -60 dBFS", {{0.1, 0.0008}}, 0.0, {}},
        {"input gain lifts it over -60 dBFS", {{0.1, 0.0008}}, 6.0, {4800}},
        {"ghost note 40 dB under a hit", {{0.1, 0.5}, {0.3, 0.005}}, 0.0, {4800}},
        {"note 20 dB under a hit", {{0.1, 0.5}, {0.3, 0.05}}, 0.0, {4800, 14400}},
        {"second hit before re-arming", {{0.1, 0.3}, {0.103, 0.9}}, 0.0, {4800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ts::detect_hits(bursts(c.input), c.input_gain_db), c.hits);
    }
}

TEST(HitDetector, MonoInputAndEmptyInput) {
    Audio mono = bursts({{0.2, 0.5}});
    mono.channels.pop_back();
    EXPECT_EQ(ts::detect_hits(mono), std::vector<int64_t>{9600});
    EXPECT_TRUE(ts::detect_hits(Audio{}).empty());
}

}  // namespace
