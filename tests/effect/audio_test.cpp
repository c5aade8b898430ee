#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "audio_harness.h"

namespace {

using ts::test::add_burst;
using ts::test::AudioRig;
using ts::test::frames;
using ts::test::gain_at_db;
using ts::test::Settings;
using ts::test::Stereo;

// Kicks and snares: noise and sine bursts of several levels, different per channel.
Stereo drum_loop(double rate, double seconds, unsigned seed) {
    Stereo s(frames(rate, seconds));
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const double amps[] = {1.0, 0.3, 0.6, 0.1};
    for (int h = 0; h * 0.25 + 0.01 < seconds; ++h) {
        const size_t start = frames(rate, h * 0.25 + 0.01);
        const double amp = amps[h % 4];
        add_burst(s, rate, h * 0.25 + 0.01, amp, 60 + 40 * (h % 3), 200, 0.24);
        for (size_t i = 0; i < frames(rate, 0.05) && start + i < s.size(); ++i) {
            const double env = amp * 0.5 * std::exp(-static_cast<double>(i) / (rate * 0.01));
            s.left[start + i] += env * noise(gen);
            s.right[start + i] += env * noise(gen);
        }
    }
    return s;
}

TEST(EffectAudio, DefaultsDelayTheInputExactly) {
    const struct {
        double rate;
        size_t la;
    } cases[] = {{44100, 88}, {48000, 96}, {96000, 192}, {192000, 384}};
    for (const auto& c : cases) {
        AudioRig rig(c.rate);
        const Stereo in = drum_loop(c.rate, 0.7, 7);
        const Stereo out = rig.run(in);
        size_t mismatches = 0;
        for (size_t n = 0; n < in.size(); ++n) {
            const double l = n < c.la ? 0.0 : in.left[n - c.la];
            const double r = n < c.la ? 0.0 : in.right[n - c.la];
            if (out.left[n] != l || out.right[n] != r) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0u) << c.rate;
        EXPECT_EQ(rig.program->hit_w, 3) << "every hit of the loop is found: " << c.rate;
    }
}

TEST(EffectAudio, RateConstants) {
    const struct {
        double rate, la, hold, blk;
    } cases[] = {{44100, 88, 529, 44}, {48000, 96, 576, 48}, {192000, 384, 2304, 192}};
    for (const auto& c : cases) {
        AudioRig rig(c.rate);
        const auto& p = *rig.program;
        EXPECT_EQ(p.la, c.la) << c.rate;
        EXPECT_EQ(p.hold, c.hold) << c.rate;
        EXPECT_EQ(p.blk, c.blk) << c.rate;
        EXPECT_EQ(p.pdc_delay, c.la) << c.rate;
        EXPECT_EQ(p.pdc_bot_ch, 0);
        EXPECT_EQ(p.pdc_top_ch, 2);
        // A multiplier m with time constant T: m^(T fs) = 1/e.
        const struct {
            double multiplier, seconds;
        } decays[] = {{p.rel_f, 0.02},       {p.rel_s, 0.3},        {p.c_max, 1.5},
                      {1 - p.c_slow, 0.03},  {1 - p.c_att, 0.008},  {1 - p.g_fast, 0.0003},
                      {1 - p.g_slow, 0.004}, {1 - p.g_att, 0.0005}};
        for (const auto& d : decays)
            EXPECT_NEAR(std::pow(d.multiplier, d.seconds * c.rate), std::exp(-1.0), 1e-9)
                << c.rate << " " << d.seconds;
    }
}

TEST(EffectAudio, RatesThatAreNotPositiveRunWithoutDelayAndStayFinite) {
    for (double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN()}) {
        AudioRig rig(rate, {{1, 2}});  // Time mode divides by the tail length
        auto& p = *rig.program;
        EXPECT_EQ(p.la, 0) << rate;
        EXPECT_EQ(p.hold, 0) << rate;
        EXPECT_EQ(p.blk, 1) << rate;
        for (double c : {p.rel_f, p.rel_s, p.c_max}) EXPECT_EQ(c, 0) << rate;
        for (double c : {p.c_slow, p.c_att, p.g_fast, p.g_slow, p.g_att}) EXPECT_EQ(c, 1) << rate;
        Stereo in(200);
        in.left[50] = in.right[50] = 0.5;
        p.t0 = 0;  // a hit at the first frame: the tail line has length 0
        p.tt = 7;
        const Stereo out = rig.run(in);
        for (size_t n = 0; n < in.size(); ++n) ASSERT_TRUE(std::isfinite(out.left[n])) << n;
        EXPECT_NE(out.left[50], 0.0) << rate;  // no lookahead
        EXPECT_EQ(p.tt, 0) << rate;
    }
}

TEST(EffectAudio, LookaheadIsHeldWithinTheDelayLinesAtHighRates) {
    const double rate = 768000;
    AudioRig rig(rate);
    auto& p = *rig.program;
    EXPECT_EQ(p.la, 1024);
    EXPECT_EQ(p.pdc_delay, 1024);
    for (int i = 2048; i < 4096; ++i) p.mem[i] = 12345;  // between the lines and the rings
    const Stereo in = drum_loop(rate, 0.2, 3);
    const Stereo out = rig.run(in);
    for (int i = 2048; i < 4096; ++i) ASSERT_EQ(p.mem[i], 12345) << i;
    for (size_t n = 1024; n < in.size(); n += 97) {
        ASSERT_EQ(out.left[n], in.left[n - 1024]) << n;
        ASSERT_EQ(out.right[n], in.right[n - 1024]) << n;
    }
}

TEST(EffectAudio, BlockDerivesParametersFromSliders) {
    const struct {
        int slider;
        double value;
        double TransientSculpt_Program::*field;
        double expected;
    } cases[] = {
        {1, 1.6, &TransientSculpt_Program::mode, 2},
        {1, 0.49, &TransientSculpt_Program::mode, 0},
        {2, -40, &TransientSculpt_Program::punch, -0.4},
        {3, 2, &TransientSculpt_Program::kd, 0.5},
        {3, 0.1, &TransientSculpt_Program::kd, 4},  // below range acts as 0.25
        {4, -7, &TransientSculpt_Program::sus, -7},
        {5, 100, &TransientSculpt_Program::amt, 1},
        {6, 0.5, &TransientSculpt_Program::kr, 2},
        {7, 120, &TransientSculpt_Program::t60, 5760},
        {7, 2, &TransientSculpt_Program::t60, 720},  // below 15 ms acts as 15 ms
        {8, 0, &TransientSculpt_Program::og, 1},
        {8, 6, &TransientSculpt_Program::og, 1.9952623149688795},
        {10, -20, &TransientSculpt_Program::ig, 0.1},
    };
    for (const auto& c : cases) {
        AudioRig rig(48000, {{c.slider, c.value}});
        rig.program->section_block();
        EXPECT_NEAR(*rig.program.*c.field, c.expected, 1e-12)
            << "slider" << c.slider << " = " << c.value;
    }
}

// A slowly falling hit: the detector follows its envelope closely, so the gain the
// effect applies can be compared with the gain law at the envelope's drop.
struct ShapeCase {
    const char* what;
    Settings settings;
    double db_per_s;  // decay of the test hit
    double t;         // seconds after the onset
    double expected_db;
    double tolerance_db;
};

void check_shape(const ShapeCase& c) {
    const double rate = 48000, start = 0.05;
    Stereo in(frames(rate, 1.6));
    add_burst(in, rate, start, 0.9, 500, c.db_per_s, 1.5);
    AudioRig neutral_rig(rate), rig(rate, c.settings);
    const Stereo neutral = neutral_rig.run(in);
    const Stereo out = rig.run(in);
    EXPECT_EQ(rig.program->hit_w, 1) << c.what;
    EXPECT_NEAR(gain_at_db(out, neutral, rate, start + c.t), c.expected_db, c.tolerance_db)
        << c.what << " at " << c.t << " s";
}

TEST(EffectAudio, ReleaseModesShapeTheTail) {
    const ShapeCase cases[] = {
        // Scale: beyond the first 12 dB the slope in dB is multiplied by 1 / scale.
        {"scale 0.5, 20 dB down", {{6, 0.5}}, 30, 20.0 / 30, -8, 1},
        {"scale 0.5, inside the body zone", {{6, 0.5}}, 30, 6.0 / 30, 0, 0.5},
        {"scale 0.25, 20 dB down", {{6, 0.25}}, 30, 20.0 / 30, -24, 1.5},
        {"scale 2, 20 dB down", {{6, 2}}, 30, 20.0 / 30, 4, 1},
        {"scale 4, boost limit", {{6, 4}}, 60, 60.0 / 60, 24, 1},
        // Time: the output follows a line from 0 dB at the hit to -60 dB at t60.
        {"time 300 ms at 150 ms", {{1, 2}, {7, 300}}, 30, 0.15, -30 + 4.5, 1.5},
        {"time 300 ms at 250 ms", {{1, 2}, {7, 300}}, 30, 0.25, -50 + 7.5, 1.5},
        {"time 3 s lifts a faster tail", {{1, 2}, {7, 3000}}, 30, 0.5, -10 + 15, 1},
        // Sustain: twice the amount times the fast envelope's drop under the slow one
        // (the slow one holds 12 ms, then falls 8.686 dB per 300 ms).
        {"sustain +50 %", {{1, 0}, {5, 50}}, 100, 0.2, 20 - (0.2 - 0.012) * 28.95, 1.5},
        {"sustain -50 %", {{1, 0}, {5, -50}}, 100, 0.2, -(20 - (0.2 - 0.012) * 28.95), 1.5},
    };
    for (const auto& c : cases) check_shape(c);
}

TEST(EffectAudio, DecayAndSustainReshapeTheBody) {
    const ShapeCase cases[] = {
        {"decay x2, 6 dB down", {{3, 2}}, 30, 6.0 / 30, 3, 0.6},
        {"decay x2, past the zone", {{3, 2}}, 30, 20.0 / 30, 6, 0.6},
        {"decay x0.5, 6 dB down", {{3, 0.5}}, 30, 6.0 / 30, -6, 0.8},
        {"sustain +12, half way", {{4, 12}}, 30, 6.0 / 30, 6, 1},
        {"sustain +12, in the tail", {{4, 12}}, 30, 20.0 / 30, 12, 0.5},
        {"sustain -6, quarter way", {{4, -6}}, 30, 3.0 / 30, -(3 - 0.5) * 0.0625 * 6, 0.5},
    };
    for (const auto& c : cases) check_shape(c);
}

TEST(EffectAudio, AttackChangesTheOnsetNotTheTail) {
    const double rate = 48000, start = 0.05;
    Stereo in(frames(rate, 0.6));
    add_burst(in, rate, start, 0.9, 500, 30, 0.5);
    AudioRig neutral_rig(rate);
    const Stereo neutral = neutral_rig.run(in);
    // At the sample 4 ms into the hit (a crest of the 500 Hz tone) the attack follower
    // has risen to 1 - exp(-0.5) of the peak.
    const double follower_db = -20 * std::log10(1 - std::exp(-0.5));
    const size_t crest = frames(rate, start + 0.004);
    for (double attack : {100.0, 50.0, -50.0, -100.0}) {
        AudioRig rig(rate, {{2, attack}});
        const Stereo out = rig.run(in);
        const double onset_db = 20 * std::log10(out.left[crest] / neutral.left[crest]);
        EXPECT_NEAR(onset_db, attack / 100 * follower_db, 1.5) << attack;
        EXPECT_NEAR(gain_at_db(out, neutral, rate, start + 0.3), 0, 0.1) << attack;
    }
}

struct Hit {
    double at, amp;
};

TEST(EffectAudio, HitDetectionRules) {
    const struct {
        const char* what;
        std::vector<Hit> hits;
        std::vector<double> detected;  // onsets that count as hits
    } cases[] = {
        {"below -60 dBFS", {{0.05, 0.0009}}, {}},
        {"just above -60 dBFS", {{0.05, 0.002}}, {0.05}},
        {"ghost 32 dB under a loud hit", {{0.05, 1}, {0.35, 0.025}}, {0.05}},
        {"quieter note within 30 dB", {{0.05, 1}, {0.35, 0.04}}, {0.05, 0.35}},
        {"second hit 3 ms later, not re-armed", {{0.05, 0.1}, {0.053, 1}}, {0.05}},
        {"second hit 100 ms later", {{0.05, 0.1}, {0.15, 1}}, {0.05, 0.15}},
    };
    const double rate = 48000;
    for (const auto& c : cases) {
        Stereo in(frames(rate, 0.5));
        for (const auto& h : c.hits) add_burst(in, rate, h.at, h.amp, 200, 20, 0.01);
        AudioRig rig(rate);
        rig.run(in);
        const auto& p = *rig.program;
        ASSERT_EQ(p.hit_w, static_cast<double>(c.detected.size())) << c.what;
        for (size_t k = 0; k < c.detected.size(); ++k) {
            // The display block in which the hit starts in the delayed output.
            const double block = std::floor((static_cast<double>(frames(rate, c.detected[k])) +
                                             96) / 48);
            EXPECT_EQ(p.mem[36864 + k], block) << c.what << " hit " << k;
        }
    }
}

TEST(EffectAudio, BoostsFadeOutNearSilence) {
    // A hit, then a steady level far below it: Release Scale 2 asks for the full
    // 24 dB boost, which the guard scales by (level + 110) / 20 below 3e-5.
    const struct {
        double level;
        Settings settings;
        double expected_db;
    } cases[] = {
        {1e-4, {{6, 2}}, 24},
        {1e-5, {{6, 2}}, 12},
        {1e-6, {{6, 2}}, 0},
        {1e-6, {{6, 0.5}}, -90},  // cuts are left alone
    };
    const double rate = 48000;
    for (const auto& c : cases) {
        Stereo in(frames(rate, 0.5));
        for (size_t n = 480; n < in.size(); ++n) in.left[n] = in.right[n] = n < 528 ? 1 : c.level;
        AudioRig rig(rate, c.settings);
        const Stereo out = rig.run(in);
        const size_t n = frames(rate, 0.45);
        EXPECT_NEAR(20 * std::log10(out.left[n] / c.level), c.expected_db, 0.05) << c.level;
    }
}

TEST(EffectAudio, TimeModeLeavesAudioAloneBeforeTheFirstHit) {
    const double rate = 48000;
    Stereo in(frames(rate, 0.3));
    add_burst(in, rate, 0.01, 0.0008, 300, 0, 0.25);  // never reaches -60 dBFS
    AudioRig rig(rate, {{1, 2}, {7, 15}});
    const Stereo out = rig.run(in);
    EXPECT_EQ(rig.program->hit_w, 0);
    for (size_t n = 96; n < in.size(); ++n) ASSERT_EQ(out.left[n], in.left[n - 96]) << n;
}

TEST(EffectAudio, NonFiniteAndVanishingInputBecomesSilence) {
    const double rate = 48000;
    Stereo in = drum_loop(rate, 0.3, 11);
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e-310};
    for (size_t k = 0; k < 4; ++k) in.left[500 + 700 * k] = in.right[900 + 700 * k] = bad[k];
    // Finite extremes on both channels at once, whose sum overflows.
    in.left[4000] = in.right[4000] = std::numeric_limits<double>::max();
    in.left[4100] = 1e308;
    in.right[4100] = -std::numeric_limits<double>::max();

    AudioRig plain(rate);
    const Stereo out = plain.run(in);
    for (size_t n = 96; n < in.size(); ++n) {
        const double l = in.left[n - 96], r = in.right[n - 96];
        ASSERT_EQ(out.left[n], std::isfinite(l) && std::fabs(l) > 1e-300 ? l : 0.0) << n;
        ASSERT_EQ(out.right[n], std::isfinite(r) && std::fabs(r) > 1e-300 ? r : 0.0) << n;
    }

    // With every gain stage active the state stays usable.
    AudioRig shaped(rate, {{1, 0}, {2, 60}, {3, 2}, {4, 6}, {5, 50}, {8, 3}, {10, -3}});
    const Stereo shaped_out = shaped.run(in);
    for (size_t n = 0; n < in.size(); ++n) ASSERT_TRUE(std::isfinite(shaped_out.left[n])) << n;
    shaped.program->enumerate_variables(
        [](const char* name, double* value, void*) {
            EXPECT_TRUE(std::isfinite(*value)) << name;
        },
        nullptr);
    EXPECT_GT(shaped.program->hit_w, 1);
}

TEST(EffectAudio, SliderChangesActFromTheNextBlock) {
    // A rig that switches one slider after some silence must then match, frame for
    // frame, a rig that had the new value all along (silence leaves both in one state).
    const struct {
        Settings common;
        int slider;
        double before, after;
    } cases[] = {
        {{{7, 300}}, 1, 1, 2},  // Scale to Time
        {{{5, 50}}, 1, 2, 0},   // Time to Sustain
        {{{6, 2}}, 1, 0, 1},    // Sustain to Scale (a boost: silence guards it to 0 dB)
        {{}, 2, 0, 60},         // Attack on
        {{{2, 60}}, 2, 60, 0},  // Attack off
        {{}, 10, 0, -12},       // input gain
        {{}, 8, 0, 6},          // output gain
        {{{8, 6}}, 8, 6, 0},    // output gain back to 0 dB
    };
    const double rate = 48000;
    const size_t silence = 64 * 20;
    Stereo loop = drum_loop(rate, 0.5, 8);
    // The first hit right at the switch: a change that came a block late shows.
    loop.left.erase(loop.left.begin(), loop.left.begin() + frames(rate, 0.01));
    loop.right.erase(loop.right.begin(), loop.right.begin() + frames(rate, 0.01));
    Stereo in(silence + loop.size());
    std::copy(loop.left.begin(), loop.left.end(), in.left.begin() + silence);
    std::copy(loop.right.begin(), loop.right.end(), in.right.begin() + silence);
    const Stereo first(silence);
    const Stereo& rest = loop;
    for (const auto& c : cases) {
        Settings from = c.common, to = c.common;
        from.push_back({c.slider, c.before});
        to.push_back({c.slider, c.after});
        AudioRig switched(rate, from), steady(rate, to);
        const Stereo want = steady.run(in);
        const Stereo head = switched.run(first);
        switched.program->slider[c.slider - 1] = c.after;
        const Stereo tail = switched.run(rest);
        for (size_t n = 0; n < silence; ++n) ASSERT_EQ(head.left[n], want.left[n]) << n;
        size_t mismatches = 0;
        for (size_t n = 0; n < rest.size(); ++n)
            if (tail.left[n] != want.left[silence + n] || tail.right[n] != want.right[silence + n])
                ++mismatches;
        EXPECT_EQ(mismatches, 0u) << "slider" << c.slider << " " << c.before << " -> " << c.after;
        EXPECT_GT(switched.program->hit_w, 0);
    }
}

TEST(EffectAudio, CaptureRingsHoldBlockExtremes) {
    const double rate = 48000;
    const size_t blocks = 8050;  // past the end of the 8000-block rings
    Stereo in = drum_loop(rate, static_cast<double>(blocks) / 1000, 5);
    AudioRig rig(rate, {{4, 6}, {8, 6}});  // gain and output gain act
    const Stereo out = rig.run(in);
    const auto& p = *rig.program;
    EXPECT_EQ(p.bc, static_cast<double>(blocks));
    const double og = std::pow(10.0, 6.0 / 20);
    // Slots 0..49 hold the newest blocks 8000..8049.
    for (size_t b : {size_t{60}, size_t{500}, size_t{7999}, size_t{8000}, size_t{8049}}) {
        double imx = -1e9, imn = 1e9, omx = -1e9, omn = 1e9;
        for (size_t n = b * 48; n < b * 48 + 48; ++n) {
            const double xm = n < 96 ? 0 : (in.left[n - 96] + in.right[n - 96]) * 0.5;
            const double ym = (out.left[n] + out.right[n]) * 0.5 / og;
            imx = std::max(imx, xm);
            imn = std::min(imn, xm);
            omx = std::max(omx, ym);
            omn = std::min(omn, ym);
        }
        const size_t slot = b % 8000;
        EXPECT_EQ(p.mem[4096 + slot], imx) << b;
        EXPECT_EQ(p.mem[12288 + slot], imn) << b;
        EXPECT_NEAR(p.mem[20480 + slot], omx, 1e-12) << b;
        EXPECT_NEAR(p.mem[28672 + slot], omn, 1e-12) << b;
    }
}

TEST(EffectAudio, ReinitRestartsDetectorCountersAndDelay) {
    const double rate = 48000;
    AudioRig rig(rate, {{1, 2}});
    rig.run(drum_loop(rate, 0.3, 9));
    auto& p = *rig.program;
    ASSERT_GT(p.hit_w, 0);
    p.section_init();
    EXPECT_EQ(p.hit_w, 0);
    EXPECT_EQ(p.bc, 0);
    EXPECT_EQ(p.t0, -1);
    EXPECT_EQ(p.armed, 1);
    EXPECT_EQ(p.dpos, 0);
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(p.mem[i], 0) << i;
}

}  // namespace
