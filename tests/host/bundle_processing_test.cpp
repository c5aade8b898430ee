#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bundle.h"

namespace {

using BundleProcessing = jsfx::test::BundleTest;

using jsfx::host::ParamChange;
using jsfx::host::ProcessingSetup;
using Planar = std::vector<std::vector<double>>;

constexpr vst::ParamID kOutputGain = 8;
constexpr vst::ParamID kBypass = 1000;
constexpr double kDenormalGuard = 1e-16;  // added to every input sample by the processor
constexpr double kLn10Over20 = 0.11512925464970229;

TEST_F(BundleProcessing, LatencyIsTheTwoMillisecondLookahead) {
    struct Case {
        double rate;
        vst::uint32 latency;
    };
    for (const Case c : {Case{48000, 96}, Case{44100, 88}, Case{96000, 192}}) {
        SCOPED_TRACE(c.rate);
        ProcessingSetup setup;
        setup.sample_rate = c.rate;
        auto plugin = jsfx::test::make_plugin(setup);
        ASSERT_TRUE(plugin);
        jsfx::test::render(*plugin, Planar(2, std::vector<double>(256, 0.0)), 256);
        EXPECT_EQ(plugin->latency(), c.latency);
        EXPECT_EQ(plugin->tail(), vst::kNoTail);
    }
}

// With every parameter at its default the effect only delays: output frame t is the
// value @sample received at t - 96 (the input plus the denormal guard), exactly.
TEST_F(BundleProcessing, DefaultSettingsDelayTheInputByTheLatency) {
    struct Case {
        vst::int32 sample_size;
        vst::int32 max_block;
        vst::int32 call_frames;  // longer calls are split by the host library
    };
    const Case cases[] = {
        {vst::kSample64, 512, 512},
        {vst::kSample64, 1024, 100},
        {vst::kSample64, 64, 1000},
        {vst::kSample32, 512, 333},
    };
    const size_t frames = 4096;
    const Planar input = jsfx::test::test_signal(frames);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sample size " << c.sample_size << ", max block "
                                        << c.max_block << ", calls of " << c.call_frames);
        ProcessingSetup setup;
        setup.max_block = c.max_block;
        setup.sample_size = c.sample_size;
        auto plugin = jsfx::test::make_plugin(setup);
        ASSERT_TRUE(plugin);
        if (c.sample_size == vst::kSample64) {
            const Planar output = jsfx::test::render(*plugin, input, c.call_frames);
            for (size_t ch = 0; ch < 2; ++ch) {
                for (size_t t = 0; t < frames; ++t) {
                    const double expected = t < 96 ? 0.0 : input[ch][t - 96] + kDenormalGuard;
                    ASSERT_EQ(output[ch][t], expected) << "channel " << ch << " frame " << t;
                }
            }
        } else {
            std::vector<std::vector<float>> in32(2, std::vector<float>(frames));
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t t = 0; t < frames; ++t)
                    in32[ch][t] = static_cast<float>(input[ch][t]);
            const auto output = jsfx::test::render(*plugin, in32, c.call_frames);
            for (size_t ch = 0; ch < 2; ++ch) {
                for (size_t t = 0; t < frames; ++t) {
                    const float expected =
                        t < 96 ? 0.0f : static_cast<float>(double{in32[ch][t - 96]} + kDenormalGuard);
                    ASSERT_EQ(output[ch][t], expected) << "channel " << ch << " frame " << t;
                }
            }
        }
    }
}

// A change at offset k takes effect at frame k of the block, also when the host library
// has to split a call longer than the maximum block.
TEST_F(BundleProcessing, AutomationIsSampleAccurate) {
    const double plus6 = 6.0 / 48.0 + 0.5;  // Output Gain +6 dB
    struct Case {
        const char* what;
        vst::int32 max_block;
        vst::int32 frames;
        std::vector<ParamChange> changes;
        std::vector<std::pair<vst::int32, double>> gain_db_from;  // frame, gain
    };
    const Case cases[] = {
        {"at the first frame", 1024, 512, {{kOutputGain, 0, plus6}}, {{0, 6.0}}},
        {"in the middle", 1024, 512, {{kOutputGain, 300, plus6}}, {{0, 0.0}, {300, 6.0}}},
        {"at the last frame", 1024, 512, {{kOutputGain, 511, plus6}}, {{0, 0.0}, {511, 6.0}}},
        {"there and back", 1024, 512, {{kOutputGain, 100, plus6}, {kOutputGain, 400, 0.5}},
         {{0, 0.0}, {100, 6.0}, {400, 0.0}}},
        {"same offset, later one wins", 1024, 512,
         {{kOutputGain, 200, 0.0}, {kOutputGain, 200, plus6}}, {{0, 0.0}, {200, 6.0}}},
        {"in the second part of a split call", 512, 1500, {{kOutputGain, 1200, plus6}},
         {{0, 0.0}, {1200, 6.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessingSetup setup;
        setup.max_block = c.max_block;
        auto plugin = jsfx::test::make_plugin(setup);
        ASSERT_TRUE(plugin);
        // A first block fills the lookahead so every output frame carries signal.
        const Planar input = jsfx::test::test_signal(256 + static_cast<size_t>(c.frames));
        Planar head(2), tail(2), out(2, std::vector<double>(static_cast<size_t>(c.frames)));
        for (size_t ch = 0; ch < 2; ++ch) {
            head[ch].assign(input[ch].begin(), input[ch].begin() + 256);
            tail[ch].assign(input[ch].begin() + 256, input[ch].end());
        }
        jsfx::test::render(*plugin, head, 256);
        const double* in[] = {tail[0].data(), tail[1].data()};
        double* outs[] = {out[0].data(), out[1].data()};
        ASSERT_TRUE(plugin->process(in, outs, c.frames, c.changes));
        for (size_t t = 0; t < static_cast<size_t>(c.frames); ++t) {
            double gain_db = 0.0;
            for (auto [from, db] : c.gain_db_from)
                if (static_cast<size_t>(from) <= t) gain_db = db;
            const double og = gain_db == 0.0 ? 1.0 : std::exp(gain_db * kLn10Over20);
            for (size_t ch = 0; ch < 2; ++ch) {
                const double expected = (input[ch][256 + t - 96] + kDenormalGuard) * og;
                ASSERT_DOUBLE_EQ(out[ch][t], expected) << "channel " << ch << " frame " << t;
            }
        }
        // The controller follows the automation's last value.
        EXPECT_DOUBLE_EQ(plugin->parameter(kOutputGain), c.changes.back().value);
    }
}

// Edits the controller sends to the host, and values the host sets itself, reach the
// processor at the start of the next block.
TEST_F(BundleProcessing, HostSideEditsReachTheNextBlock) {
    const double plus6 = 6.0 / 48.0 + 0.5;
    for (bool through_handler : {true, false}) {
        SCOPED_TRACE(through_handler ? "performEdit" : "set_parameter");
        auto plugin = jsfx::test::make_plugin();
        ASSERT_TRUE(plugin);
        const Planar input = jsfx::test::test_signal(1024);
        Planar out(2, std::vector<double>(512));
        const double* in[] = {input[0].data(), input[1].data()};
        double* outs[] = {out[0].data(), out[1].data()};
        ASSERT_TRUE(plugin->process(in, outs, 512));
        if (through_handler) {
            ASSERT_EQ(plugin->handler().performEdit(kOutputGain, plus6), vst::kResultOk);
        } else {
            ASSERT_EQ(plugin->set_parameter(kOutputGain, plus6), vst::kResultOk);
            EXPECT_DOUBLE_EQ(plugin->parameter(kOutputGain), plus6);
        }
        const double* in2[] = {input[0].data() + 512, input[1].data() + 512};
        ASSERT_TRUE(plugin->process(in2, outs, 512));
        const double og = std::exp(6.0 * kLn10Over20);
        for (size_t t = 0; t < 512; ++t)
            ASSERT_DOUBLE_EQ(out[0][t], (input[0][512 + t - 96] + kDenormalGuard) * og) << "frame " << t;
        // Handed over once: after a change back to 0 dB the edit does not return.
        const std::vector<ParamChange> back = {{kOutputGain, 0, 0.5}};
        ASSERT_TRUE(plugin->process(in2, outs, 512, back));
        ASSERT_TRUE(plugin->process(in2, outs, 512));
        EXPECT_EQ(out[0][200], input[0][512 + 200 - 96] + kDenormalGuard);
    }
}

// Bypass fades over 10 ms to the dry input delayed by the latency, and back.
TEST_F(BundleProcessing, BypassCrossfadesToTheDelayedDryInput) {
    auto plugin = jsfx::test::make_plugin();
    ASSERT_TRUE(plugin);
    const size_t frames = 512 * 5;
    const Planar input = jsfx::test::test_signal(frames);
    Planar output(2, std::vector<double>(frames));
    const double minus12 = 0.25;  // Output Gain -12 dB makes wet and dry differ
    const double og = std::exp(-12.0 * kLn10Over20);
    const std::vector<std::vector<ParamChange>> changes = {
        {{kOutputGain, 0, minus12}}, {{kBypass, 0, 1.0}}, {}, {{kBypass, 0, 0.0}}, {}};
    for (size_t b = 0; b < 5; ++b) {
        const double* in[] = {input[0].data() + 512 * b, input[1].data() + 512 * b};
        double* out[] = {output[0].data() + 512 * b, output[1].data() + 512 * b};
        ASSERT_TRUE(plugin->process(in, out, 512, changes[b]));
    }
    EXPECT_EQ(plugin->parameter(kBypass), 0.0);
    // The mix weight moves by 1/480 per frame before the frame is mixed.
    double mix = 0.0;
    for (size_t t = 512; t < frames; ++t) {
        const bool bypassed = t < 512 * 3;
        mix = bypassed ? std::min(mix + 1.0 / 480.0, 1.0) : std::max(mix - 1.0 / 480.0, 0.0);
        for (size_t ch = 0; ch < 2; ++ch) {
            const double dry = input[ch][t - 96];
            const double wet = (dry + kDenormalGuard) * og;
            ASSERT_NEAR(output[ch][t], mix * dry + (1 - mix) * wet, 1e-12)
                << "channel " << ch << " frame " << t;
            if (t >= 512 + 481 && t < 512 * 3) {
                ASSERT_EQ(output[ch][t], dry);
            }
            if (t >= 512 * 3 + 481) {
                ASSERT_EQ(output[ch][t], wet);
            }
        }
    }
}

// Playback starting (a process context that turns to playing) re-runs the effect's
// initialisation, which empties the lookahead: the next 96 frames are silent.
TEST_F(BundleProcessing, ProcessContextReachesTheEffect) {
    auto plugin = jsfx::test::make_plugin();
    ASSERT_TRUE(plugin);
    const Planar input = jsfx::test::test_signal(1024);
    vst::ProcessContext context{};
    context.sampleRate = 48000;
    context.tempo = 120;
    context.state = vst::ProcessContext::kTempoValid;
    Planar out(2, std::vector<double>(512));
    for (int block = 0; block < 2; ++block) {
        if (block == 1) context.state |= vst::ProcessContext::kPlaying;
        const double* in[] = {input[0].data() + 512 * block, input[1].data() + 512 * block};
        double* outs[] = {out[0].data(), out[1].data()};
        ASSERT_TRUE(plugin->process(in, outs, 512, {}, &context));
    }
    for (size_t t = 0; t < 512; ++t) {
        const double expected = t < 96 ? 0.0 : input[0][512 + t - 96] + kDenormalGuard;
        ASSERT_EQ(out[0][t], expected) << "frame " << t;
    }
}

}  // namespace
