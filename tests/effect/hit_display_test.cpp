#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "audio_harness.h"
#include "editor_fixture.h"

namespace {

using ts::test::EditorTest;

// Drawing area at 100 %: wx 74, ww 402, wy 76, wh 220; centre line at row 186; levels
// reach sqrt(level / ref / 1.6) of the half height of 108 pixels.
constexpr int kWx = 74, kWw = 402, kY0 = 186;
constexpr double kAmp = 108;
constexpr uint32_t kScreen = 0x18191D, kGrid = 0x24252A; // Graphite tk_scr, tk_grid

class HitDisplay : public EditorTest {
  protected:
    // A hit recorded at `start`: its input is `peak` over the first 12 blocks, then
    // `tail` up to `end`, its output the same times `gain`; a level already in the rings
    // is kept where it is higher.
    void add_hit(double start, double peak, double tail, double end, double gain = 1) {
        auto& p = *program;
        auto widen = [&p](double top, double bottom, int i, double level) {
            double& high = p.mem[static_cast<int>(top) + i];
            double& low = p.mem[static_cast<int>(bottom) + i];
            high = std::max(high, level);
            low = std::min(low, -level);
        };
        for (double b = start; b < end; ++b) {
            const double level = b < start + 12 ? peak : tail;
            const auto i = static_cast<int>(std::fmod(b, 8000));
            widen(p.wi_mx, p.wi_mn, i, level);
            widen(p.wo_mx, p.wo_mn, i, level * gain);
        }
        p.mem[static_cast<int>(p.hit_b) + static_cast<int>(std::fmod(p.hit_w, 64))] = start;
        p.hit_w += 1;
    }

    // Row of a level drawn against ref, above the centre line.
    static int row_of(double level, double ref) {
        return static_cast<int>(
            std::floor(kY0 - std::sqrt(std::min(level / ref, 1.6) / 1.6) * kAmp));
    }

    // Whether anything but the background lies within two rows of `row` in column px.
    bool ink_near(int px, int row) const {
        for (int y = row - 2; y <= row + 2; ++y)
            if (pixel(kWx + px, y) != kScreen) return true;
        return false;
    }

    int red_at(int px, int row) const { return static_cast<int>(pixel(kWx + px, row) >> 16); }
};

TEST_F(HitDisplay, WithoutHitsOnlyBackgroundAndCentreLine) {
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_DOUBLE_EQ(program->span_ms, 1000);
    for (int y = 76; y < 76 + 220; ++y)
        for (int x = kWx; x < kWx + kWw; ++x)
            ASSERT_EQ(pixel(x, y), y == kY0 ? kGrid : kScreen) << x << "," << y;
}

// Equal hits every 250 blocks: the span becomes 1.1 times the median gap, each earlier
// hit is drawn up to where the next one starts, and only the eight newest are drawn.
TEST_F(HitDisplay, EqualHitsSetTheSpanAndCutEachOther) {
    for (int k = 0; k < 10; ++k)
        add_hit(250.0 * k, 0.5, 0.1, 250.0 * k + 250);
    program->bc = 250 * 9 + 100; // the newest is 100 blocks old
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_NEAR(program->span_ms, 275, 1e-6);
    EXPECT_EQ(program->nl, 8);

    // Earlier hits end at floor(250 / 275 x 402) = 365; the newest reaches column 146.
    const int tail = row_of(0.1, 0.5);
    EXPECT_TRUE(ink_near(360, tail));
    EXPECT_FALSE(ink_near(370, tail));
    save_png("hits_equal");
}

// Ghost notes 20 dB below a loud hit: not used for the span, drawn, and they do not cut
// the loud hit short; a note 34 dB below is not drawn.
TEST_F(HitDisplay, GhostNotesDoNotCutALoudHit) {
    add_hit(100, 0.5, 0.01, 1000);
    for (double start : {300, 500, 700})
        add_hit(start, 0.05, 0.01, start + 12);
    add_hit(850, 0.01, 0.01, 862);
    program->bc = 1000;
    frame();
    EXPECT_DOUBLE_EQ(program->span_ms, 1000);
    EXPECT_EQ(program->nl, 4);

    // The loud hit's tail runs to floor(900 / 1000 x 402) = 361, the ghosts end by 120.
    const int tail = row_of(0.01, 0.5);
    EXPECT_TRUE(ink_near(300, tail));
    EXPECT_FALSE(ink_near(362, tail));
    EXPECT_FALSE(ink_near(130, row_of(0.05, 0.5)));
}

// An earlier hit fades from alpha 0.45 to nothing over 1.5 s after the next one began.
// On a flat stretch two chained one-pixel segments share each end pixel, so the pixel
// takes the colour twice: 1 - (1 - alpha)^2.
TEST_F(HitDisplay, EarlierHitsFade) {
    add_hit(0, 0.5, 0.3, 400);
    add_hit(400, 0.5, 0.05, 2000);
    const int row = row_of(0.3, 0.5);
    struct Case {
        double bc;
        double alpha;
    };
    for (const Case& c : {Case{401, 0.45}, Case{1151, 0.225}, Case{1901, 0}}) {
        program->bc = c.bc;
        frame();
        const double twice = 1 - (1 - c.alpha) * (1 - c.alpha);
        const double expected = 0x18 + twice * (0xF7 - 0x18);
        EXPECT_NEAR(red_at(200, row), expected, 2) << c.bc;
    }
}

// A hit within 12 dB of the loudest is drawn against its own peak, which reaches
// sqrt(1 / 1.6) of the half height; output above 1.6 times that stays at the full height.
TEST_F(HitDisplay, LevelsAreDrawnAgainstTheirOwnPeak) {
    add_hit(0, 1.0, 0, 12);
    add_hit(500, 0.5, 0.5, 800, 2.2);
    program->bc = 800;
    frame();
    const int input_top = row_of(0.5, 0.5); // 100: grey input from here down
    EXPECT_EQ(input_top, 100);
    // Gold at 0.45 over the background above the input, over the grey input below.
    EXPECT_NEAR(red_at(100, input_top - 1), 0x18 + 0.45 * (0xF7 - 0x18), 2);
    EXPECT_NEAR(red_at(100, input_top + 1), 0x5A + 0.45 * (0xF7 - 0x5A), 2);
    // The output outline at the full half height, nothing above it.
    EXPECT_EQ(pixel(kWx + 100, kY0 - 108), 0xF7C956u);
    EXPECT_EQ(pixel(kWx + 100, kY0 - 109), kScreen);
}

// A drum pattern at 120 BPM (kick, snare, off-beat hats) through the effect's audio path with a
// harder attack and a shorter tail, drawn frame by frame as the audio arrives.
class DrumHits : public HitDisplay {
  protected:
    static constexpr double kRate = 48000;

    ts::test::Stereo drums(double seconds) const {
        ts::test::Stereo s(ts::test::frames(kRate, seconds));
        std::mt19937 noise_source(7);
        std::uniform_real_distribution<double> noise(-1, 1);
        auto add = [&](double start, double amp, double length, auto voice) {
            const size_t first = ts::test::frames(kRate, start);
            for (size_t i = 0; i < ts::test::frames(kRate, length) && first + i < s.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                const double x = amp * voice(t);
                s.left[first + i] += x;
                s.right[first + i] += x;
            }
        };
        auto kick = [](double t) {
            const double phase = 2 * ts::test::kPi * (50 * t + 0.6 * (1 - std::exp(-t * 40)));
            return std::exp(-t * 9) * std::sin(phase);
        };
        auto snare = [&](double t) {
            return std::exp(-t * 18) *
                   (0.55 * noise(noise_source) + 0.45 * std::sin(2 * ts::test::kPi * 185 * t));
        };
        auto hat = [&](double t) { return std::exp(-t * 60) * noise(noise_source); };
        for (int step = 0; step * 0.25 < seconds; ++step) {
            const double t = step * 0.25;
            if (step % 4 == 0) add(t, 0.9, 0.6, kick);
            if (step % 4 == 2) add(t, 0.7, 0.4, snare);
            if (step % 2 == 1) add(t, 0.2, 0.1, hat); // ghosty off-beat hats
        }
        return s;
    }

    void play(double seconds) {
        auto& p = *program;
        ts::test::set_sliders(p, {1, 45, 0.7, -4, 0, 0.6, 300, -2, 0, 0});
        p.samplesblock = 64;
        p.section_init();
        p.section_slider();
        const ts::test::Stereo in = drums(seconds);
        const size_t per_frame = ts::test::frames(kRate, 1.0 / 60);
        for (size_t n = 0; n < in.size(); ++n) {
            if (n % 64 == 0) p.section_block();
            p.spl[0] = in.left[n];
            p.spl[1] = in.right[n];
            p.section_sample();
            if (n % per_frame == per_frame - 1) frame();
        }
    }
};

TEST_F(DrumHits, ARealPatternFillsTheDisplay) {
    play(3.1);
    EXPECT_GE(program->hit_w, 7);
    EXPECT_GE(program->nl, 4);
    // Kick and snare alternate every 500 ms; the quieter hats stay out of the span.
    EXPECT_NEAR(program->span_ms, 550, 1);
    save_png("hits_drums_100");
}

TEST_F(DrumHits, PixelScaleTwo) {
    pixel_scale = 2;
    play(3.1);
    EXPECT_GE(program->nl, 4);
    save_png("hits_drums_200");
}

} // namespace
