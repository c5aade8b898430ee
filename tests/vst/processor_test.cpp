#include "vst/processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/event_list.h"
#include "host/host_application.h"
#include "host/parameter_changes.h"
#include "host_doubles.h"
#include "processor_fixture.h"
#include "vst/plugin_descriptor.h"

namespace jsfx::test {
namespace {

using vst3::Processor;

constexpr double kGuard = 1e-16;

// Runs one 32-bit stereo block of constant input with the given changes.
void run_block(Processor& processor, int32_t frames, vst::IParameterChanges* changes = nullptr,
               float input = 0.0f) {
    AudioBlock<float> block(frames, {2}, {2});
    for (auto& channel : block.in[0]) std::fill(channel.begin(), channel.end(), input);
    block.data.inputParameterChanges = changes;
    EXPECT_EQ(processor.process(block.data), vst::kResultOk);
}

TEST_F(ProcessorTest, BlockSplitsAtChangeOffsetsAndLaterArrivalsWin) {
    auto processor = make();
    ShellProgram& p = program(*processor);
    run_block(*processor, 16);  // the @slider that follows @init
    p.clear_log();

    RepeatedQueueChanges changes;  // a later queue's point wins at the same offset
    changes.add(3, {{100, 0.4}});
    changes.add(3, {{0, 0.2}, {100, 0.6}});
    run_block(*processor, 512, &changes);
    ASSERT_EQ(p.sections(), "SBSB");
    EXPECT_EQ(p.runs[0].slider3, 0.2);
    EXPECT_EQ(p.runs[1].samplesblock, 100.0);
    EXPECT_EQ(p.runs[2].slider3, 0.6);
    EXPECT_EQ(p.runs[3].samplesblock, 412.0);
    EXPECT_EQ(p.frames_seen, 16.0 + 512.0);
}

TEST_F(ProcessorTest, LongBlocksRunInChunksOfTheMaximumBlock) {
    auto processor = make(shell_info(), 48000.0, 64);
    ShellProgram& p = program(*processor);
    p.clear_log();
    host::ParameterChanges changes;
    add_points(changes, 3, {{150, 0.9}});
    run_block(*processor, 200, &changes);
    ASSERT_EQ(p.sections(), "BBBSB");  // setup already ran @slider after @init
    EXPECT_EQ(p.runs[0].samplesblock, 64.0);
    EXPECT_EQ(p.runs[1].samplesblock, 64.0);
    EXPECT_EQ(p.runs[2].samplesblock, 22.0);
    EXPECT_EQ(p.runs[4].samplesblock, 50.0);
}

TEST_F(ProcessorTest, ChangesOutsideTheBlockAndUnknownIdsAreDropped) {
    auto processor = make();
    ShellProgram& p = program(*processor);
    run_block(*processor, 8);
    p.clear_log();
    host::ParameterChanges changes;
    add_points(changes, 3, {{-1, 0.1}, {64, 0.2}, {65, 0.3}});
    add_points(changes, 9, {{0, 0.7}});    // no such slider
    add_points(changes, 300, {{0, 0.7}});  // beyond the slider range
    run_block(*processor, 64, &changes);
    EXPECT_EQ(p.sections(), "B");
    EXPECT_EQ(p.slider[2], 0.5);
}

TEST_F(ProcessorTest, SliderValuesSnapAndTinyDifferencesAreIgnored) {
    struct Case {
        int32_t id;
        double normalized;
        double plain;
        bool runs_slider;
    };
    const Case cases[] = {
        {1, 0.74, 1.0, true},
        {1, 0.76, 2.0, true},
        {2, 0.5, 2.125, true},
        {3, 0.5 + 5e-10, 0.5, false},  // under max(range, 1) * 1e-9: not a change
        {3, 0.5 + 2e-9, 0.5 + 2e-9, true},
        {4, 0.5, 20.0 * std::sqrt(1000.0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " at " << c.normalized);
        auto processor = make();
        ShellProgram& p = program(*processor);
        run_block(*processor, 8);
        p.clear_log();
        host::ParameterChanges changes;
        add_points(changes, static_cast<vst::ParamID>(c.id), {{0, c.normalized}});
        run_block(*processor, 8, &changes);
        EXPECT_EQ(p.sections(), c.runs_slider ? "SB" : "B");
        EXPECT_DOUBLE_EQ(p.slider[c.id - 1], c.plain);
    }
}

TEST_F(ProcessorTest, ParameterFlushAppliesChangesWithoutRunningSections) {
    auto processor = make();
    ShellProgram& p = program(*processor);
    run_block(*processor, 8);
    p.clear_log();
    host::ParameterChanges changes;
    add_points(changes, 3, {{0, 0.25}, {700, 0.75}});  // any offset counts when nothing renders
    add_points(changes, vst3::kBypassParamId, {{3, 1.0}});
    AudioBlock<float> empty(0, {2}, {2});
    empty.data.inputParameterChanges = &changes;
    EXPECT_EQ(processor->process(empty.data), vst::kResultOk);
    EXPECT_EQ(p.sections(), "");
    EXPECT_EQ(p.slider[2], 0.75);
    EXPECT_TRUE(processor->bypass());
    run_block(*processor, 8);
    EXPECT_EQ(p.sections(), "SB");
}

TEST_F(ProcessorTest, EditStateChangesBecomeRequests) {
    auto processor = make();
    host::ParameterChanges changes;
    add_points(changes, vst3::kEditStateParamId, {{0, 3.0 / 65535.0}});
    run_block(*processor, 8, &changes);
    EXPECT_EQ(processor->shared()->requested_edit_state.load(), 3);
}

template <class Sample>
void check_bypass_crossfade() {
    shell_settings().latency = 10.0;
    shell_settings().sample_gain = 2.0;
    auto processor = ProcessorTest::make();
    const int32_t frames = 1024;
    auto input = [](int64_t t) { return std::sin(0.01 * static_cast<double>(t)) * 0.5; };
    auto dry = [&](int64_t t) { return t < 0 ? 0.0 : static_cast<double>(static_cast<Sample>(input(t))); };

    // Bypass on at frame 0 of the first block, off at frame 0 of the third.
    for (int b = 0; b < 4; ++b) {
        AudioBlock<Sample> block(frames, {2}, {2});
        for (int32_t t = 0; t < frames; ++t)
            for (auto& channel : block.in[0]) channel[static_cast<size_t>(t)] = static_cast<Sample>(input(b * frames + t));
        host::ParameterChanges changes;
        if (b == 0) add_points(changes, vst3::kBypassParamId, {{0, 1.0}});
        if (b == 2) add_points(changes, vst3::kBypassParamId, {{0, 0.0}});
        block.data.inputParameterChanges = &changes;
        ASSERT_EQ(processor->process(block.data), vst::kResultOk);
        for (int32_t t = 0; t < frames; ++t) {
            const int64_t g = b * frames + t;
            const double ramp = std::min((t + 1) / 480.0, 1.0);
            const double mix = b < 2 ? (b == 0 ? ramp : 1.0) : (b == 2 ? 1.0 - ramp : 0.0);
            const double wet = 2.0 * (dry(g) + kGuard);
            const double expected = mix * dry(g - 10) + (1.0 - mix) * wet;
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR(block.out[0][static_cast<size_t>(c)][static_cast<size_t>(t)], expected, 1e-6)
                    << "block " << b << " frame " << t;
        }
    }
}

TEST_F(ProcessorTest, BypassCrossfadesToTheInputDelayedByTheLatency) {
    check_bypass_crossfade<float>();
    check_bypass_crossfade<double>();
}

TEST_F(ProcessorTest, BypassedOutputStaysAlignedAcrossTheDryRingWrap) {
    // At 100 Hz with 48-frame blocks the dry ring holds 256 frames and the fade takes one.
    shell_settings().latency = 10.0;
    shell_settings().sample_gain = 0.0;
    auto processor = make(shell_info(), 100.0, 48);
    host::ParameterChanges bypass_on;
    add_points(bypass_on, vst3::kBypassParamId, {{0, 1.0}});
    for (int b = 0; b < 30; ++b) {
        AudioBlock<float> block(45, {2}, {2});
        for (int32_t t = 0; t < 45; ++t)
            for (size_t c = 0; c < 2; ++c)
                block.in[0][c][static_cast<size_t>(t)] = static_cast<float>(b * 45 + t + 1) * (c ? -1.0f : 1.0f);
        if (b == 0) block.data.inputParameterChanges = &bypass_on;
        processor->process(block.data);
        for (int32_t t = 0; t < 45; ++t) {
            const int64_t source = b * 45 + t - 10;
            const float expected = source < 0 ? 0.0f : static_cast<float>(source + 1);
            ASSERT_EQ(block.out[0][0][static_cast<size_t>(t)], expected) << b << " " << t;
            ASSERT_EQ(block.out[0][1][static_cast<size_t>(t)], -expected) << b << " " << t;
        }
    }
}

TEST_F(ProcessorTest, ActivationSnapsTheCrossfade) {
    shell_settings().sample_gain = 0.0;
    auto processor = make();
    host::ParameterChanges changes;
    add_points(changes, vst3::kBypassParamId, {{0, 1.0}});
    run_block(*processor, 4, &changes, 0.5f);
    processor->setActive(false);
    processor->setActive(true);
    AudioBlock<float> block(4, {2}, {2});
    for (auto& channel : block.in[0]) std::fill(channel.begin(), channel.end(), 0.25f);
    processor->process(block.data);
    EXPECT_EQ(block.out[0][0], std::vector<float>(4, 0.25f));  // fully dry at once
}

TEST_F(ProcessorTest, SetupRerunsInitByTheRules) {
    struct Case {
        double noinit, rate;
        int32_t block;
        const char* sections;
    };
    const Case cases[] = {
        // @slider follows every re-initialisation, also a held-back @init, so what it
        // derives (the latency) is current before audio starts.
        {0, 48000, 1024, ""},    {0, 48000, 2048, "IS"}, {1, 48000, 2048, "S"},
        {0, 96000, 1024, "IS"},  {1, 96000, 1024, "IS"}, {0, 48000, 0, "IS"},  // block 0 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.noinit << " " << c.rate << " " << c.block);
        shell_settings().noinit = c.noinit;
        auto processor = make();
        ShellProgram& p = program(*processor);
        p.clear_log();
        vst::ProcessSetup setup{vst::kRealtime, vst::kSample64, c.block, c.rate};
        EXPECT_EQ(processor->setupProcessing(setup), vst::kResultOk);
        EXPECT_EQ(p.sections(), c.sections);
        EXPECT_EQ(p.srate, c.rate);
        EXPECT_EQ(p.samplesblock, std::max(c.block, 1));
        EXPECT_FALSE(processor->shared()->rate_change_active.load());
    }
}

TEST_F(ProcessorTest, SetupRefusesWhatItCannotProcess) {
    auto processor = make();
    ShellProgram& p = program(*processor);
    p.clear_log();
    const vst::ProcessSetup setups[] = {
        {vst::kRealtime, 7, 512, 44100.0},
        {vst::kRealtime, vst::kSample32, 512, 0.0},
        {vst::kRealtime, vst::kSample32, 512, -44100.0},
        {vst::kRealtime, vst::kSample32, 512, std::nan("")},
        {vst::kRealtime, vst::kSample32, 512, 1e300},
    };
    for (vst::ProcessSetup setup : setups) EXPECT_NE(processor->setupProcessing(setup), vst::kResultOk);
    EXPECT_EQ(p.sections(), "");
    EXPECT_EQ(p.srate, 48000.0);
    EXPECT_EQ(processor->canProcessSampleSize(vst::kSample64), vst::kResultTrue);
    EXPECT_EQ(processor->canProcessSampleSize(2), vst::kResultFalse);
}

TEST_F(ProcessorTest, TransportFromTheProcessContext) {
    struct Case {
        double noinit;
        vst::uint32 state;
        bool reinit;
        double tempo, position, beats, numerator, denominator;
    };
    using C = vst::ProcessContext;
    const Case cases[] = {
        {0, C::kPlaying | C::kTempoValid | C::kTimeSigValid | C::kProjectTimeMusicValid, true, 90,
         2.0, 7.5, 6, 8},
        {1, C::kPlaying, false, 120, 2.0, 0, 4, 4},
        {0, 0, false, 120, 2.0, 0, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        shell_settings().noinit = c.noinit;
        auto processor = make();
        ShellProgram& p = program(*processor);
        vst::ProcessContext context{};
        context.sampleRate = 44100.0;
        AudioBlock<float> block(8, {2}, {2});
        block.data.processContext = &context;
        processor->process(block.data);  // stopped
        p.clear_log();
        context.state = c.state;
        context.tempo = 90.0;
        context.projectTimeSamples = 88200;
        context.projectTimeMusic = 7.5;
        context.timeSigNumerator = 6;
        context.timeSigDenominator = 8;
        processor->process(block.data);
        EXPECT_EQ(p.sections(), c.reinit ? "ISB" : "B");
        EXPECT_EQ(p.tempo, c.tempo);
        EXPECT_EQ(p.play_position, c.position);
        EXPECT_EQ(p.beat_position, c.beats);
        EXPECT_EQ(p.ts_num, c.numerator);
        EXPECT_EQ(p.ts_denom, c.denominator);
    }
}

TEST_F(ProcessorTest, BusArrangements) {
    using namespace vst::SpeakerArr;
    struct Case {
        std::vector<vst::SpeakerArrangement> in, out;
        vst::tresult result;
    };
    const Case cases[] = {
        {{kStereo}, {kStereo}, vst::kResultTrue},
        {{kMono}, {kMono}, vst::kResultTrue},
        {{kMono}, {kStereo}, vst::kResultTrue},
        {{kStereo}, {kMono}, vst::kResultFalse},
        {{kStereo}, {kStereo, kStereo}, vst::kResultFalse},
        {{kStereo}, {}, vst::kResultFalse},
        {{vst::kSpeakerL | vst::kSpeakerR | vst::kSpeakerC}, {kStereo}, vst::kResultFalse},
        {{kStereo, kStereo}, {kStereo}, vst::kResultFalse},  // more inputs than buses
    };
    for (const Case& c : cases) {
        auto processor = make();
        auto in = c.in, out = c.out;
        EXPECT_EQ(processor->setBusArrangements(in.data(), static_cast<vst::int32>(in.size()), out.data(),
                                                static_cast<vst::int32>(out.size())),
                  c.result)
            << in.size() << " " << out.size();
        if (c.result == vst::kResultTrue) {
            vst::SpeakerArrangement arrangement = 0;
            EXPECT_EQ(processor->getBusArrangement(vst::kOutput, 0, arrangement), vst::kResultTrue);
            EXPECT_EQ(arrangement, out[0]);
            vst::BusInfo info{};
            processor->getBusInfo(vst::kAudio, vst::kInput, 0, info);
            EXPECT_EQ(info.channelCount, vst::SpeakerArr::getChannelCount(in[0]));
        }
    }
}

TEST_F(ProcessorTest, ChannelMappingForMonoAndWiderBuses) {
    shell_settings().sample_gain = 2.0;
    shell_settings().nodenorm = 1.0;
    struct Case {
        int in_channels, out_channels;
        double spl1;            // what the program's second input reads
        std::vector<float> out;  // first frame of each output channel
    };
    const Case cases[] = {
        {1, 1, 0.25, {0.5f}},               // a mono input feeds both; mono output gets spl0
        {2, 3, 0.75, {0.5f, 1.5f, 0.0f}},   // beyond the program's outputs: cleared
        {0, 2, 0.0, {0.0f, 0.0f}},          // a bus without channels is silence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in_channels << " in, " << c.out_channels << " out");
        auto processor = make();
        ShellProgram& p = program(*processor);
        AudioBlock<float> block(4, {c.in_channels}, {c.out_channels});
        const float values[] = {0.25f, 0.75f};
        for (size_t ch = 0; ch < block.in[0].size(); ++ch)
            std::fill(block.in[0][ch].begin(), block.in[0][ch].end(), values[ch]);
        for (auto& channel : block.out[0]) std::fill(channel.begin(), channel.end(), 9.0f);
        processor->process(block.data);
        EXPECT_EQ(p.last_spl1, c.spl1);
        for (size_t ch = 0; ch < c.out.size(); ++ch) EXPECT_EQ(block.out[0][ch][3], c.out[ch]) << ch;
    }
}

TEST_F(ProcessorTest, LatencyAndTailReports) {
    struct Case {
        double latency, tail;
        vst::uint32 latency_samples, tail_samples;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {2.5, -1, 3, vst::kInfiniteTail},
        {-4, 0.4, 0, 0},
        {10, 1e12, 10, 4294967294u},
        {1.49, 1.5, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latency << " " << c.tail);
        shell_settings().latency = c.latency;
        shell_settings().tail = c.tail;
        auto processor = make();
        EXPECT_EQ(processor->getLatencySamples(), c.latency_samples);
        EXPECT_EQ(processor->getTailSamples(), c.tail_samples);
        EXPECT_FALSE(processor->shared()->latency_changed.load());
    }
    auto bare = vst::Ptr<Processor>::adopt(new Processor);
    EXPECT_EQ(bare->getLatencySamples(), 0u);
    EXPECT_EQ(bare->getTailSamples(), 0u);
}

// Hosts read the latency after initialize and setup, before any audio: a latency the
// script derives in @slider must be known by then.
TEST_F(ProcessorTest, LatencyFromSliderSectionIsKnownBeforeAudio) {
    shell_settings().slider_latency = 96.0;
    auto processor = make();
    EXPECT_EQ(processor->getLatencySamples(), 96u);
    shell_settings().slider_latency = 88.0;
    vst::ProcessSetup setup{vst::kRealtime, vst::kSample32, 512, 44100.0};
    ASSERT_EQ(processor->setupProcessing(setup), vst::kResultOk);
    EXPECT_EQ(processor->getLatencySamples(), 88u);
    EXPECT_FALSE(processor->shared()->latency_changed.load());
}

TEST_F(ProcessorTest, LatencyChangeFromTheScriptIsFlagged) {
    auto processor = make();
    ShellProgram& p = program(*processor);
    run_block(*processor, 8);
    EXPECT_FALSE(processor->shared()->latency_changed.load());
    p.pdc_delay = 64.0;
    p.ext_tail_size = 300.0;
    run_block(*processor, 8);
    EXPECT_TRUE(processor->shared()->latency_changed.load());
    EXPECT_EQ(processor->getLatencySamples(), 64u);
    EXPECT_EQ(processor->getTailSamples(), 300u);
}

TEST_F(ProcessorTest, FlushesDenormalsWhileProcessingOnly) {
    shell_settings().sample_gain = 1e-300;
    auto processor = make();
    AudioBlock<double> block(4, {2}, {2});
    for (auto& channel : block.in[0]) std::fill(channel.begin(), channel.end(), 1e-10);
    processor->process(block.data);
    EXPECT_EQ(block.out[0][0][0], 0.0);  // (1e-10 + 1e-16) * 1e-300 is denormal
    volatile double a = 1e-10, b = 1e-300;
    EXPECT_GT(a * b, 0.0);  // the caller's floating-point state is back
}

TEST_F(ProcessorTest, BusyLockGivesSilenceUnlessTheHolderAsksToWait) {
    auto processor = make();
    ShellProgram& p = program(*processor);
    vst3::Shared& shared = *processor->shared();
    run_block(*processor, 8);

    for (bool announced : {false, true}) {
        SCOPED_TRACE(announced);
        std::atomic<bool> locked{false}, release{false};
        std::thread holder([&] {
            if (announced)
                shared.lock_announced();
            else
                shared.instance_lock.lock();
            locked = true;
            // An announced holder lets go on its own; the audio thread must wait for it.
            if (announced)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            else
                while (!release) std::this_thread::yield();
            if (announced)
                shared.unlock_announced();
            else
                shared.instance_lock.unlock();
        });
        while (!locked) std::this_thread::yield();

        AudioBlock<float> block(8, {2}, {2});
        for (auto& channel : block.in[0]) std::fill(channel.begin(), channel.end(), 0.5f);
        for (auto& channel : block.out[0]) std::fill(channel.begin(), channel.end(), 9.0f);
        host::ParameterChanges changes;
        add_points(changes, 3, {{0, announced ? 0.875 : 0.125}});
        block.data.inputParameterChanges = &changes;
        processor->process(block.data);
        release = true;
        holder.join();
        if (announced) {
            EXPECT_EQ(block.out[0][0][7], 0.5f);
            EXPECT_EQ(p.slider[2], 0.875);
        } else {
            EXPECT_EQ(block.out[0], (std::vector<std::vector<float>>(2, std::vector<float>(8, 0.0f))));
            EXPECT_EQ(p.slider[2], 0.5);  // the block's changes are gone
        }
    }
}

TEST_F(ProcessorTest, DeclaresBusesFromTheChannelCounts) {
    struct Case {
        int32_t in_channels;
        bool midi;
        std::vector<std::u16string> inputs;
    };
    const Case cases[] = {
        {2, false, {u"Stereo In"}},
        {2, true, {u"Stereo In"}},
        {4, false, {u"Stereo In", u"Sidechain"}},
        {9, false, {u"Stereo In", u"Input 3-4", u"Input 5-6", u"Input 7-8", u"Input 9-10"}},
        {64, false, {u"Stereo In", u"Input 3-4", u"Input 5-6", u"Input 7-8", u"Input 9-10",
                     u"Input 11-12", u"Input 13-14", u"Input 15-16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in_channels);
        static std::vector<ProgramInfo> infos;
        infos.reserve(16);
        infos.push_back(make_shell_info(c.in_channels, 2, true, c.midi));
        auto processor = make(infos.back());
        ASSERT_EQ(processor->getBusCount(vst::kAudio, vst::kInput), static_cast<vst::int32>(c.inputs.size()));
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            vst::BusInfo info{};
            ASSERT_EQ(processor->getBusInfo(vst::kAudio, vst::kInput, static_cast<vst::int32>(i), info),
                      vst::kResultTrue);
            EXPECT_EQ(std::u16string(info.name), c.inputs[i]);
            EXPECT_EQ(info.channelCount, 2);
            EXPECT_EQ(info.busType, i == 0 ? vst::kMain : vst::kAux);
            EXPECT_EQ(info.flags, i == 0 ? vst::BusInfo::kDefaultActive : 0u);
        }
        EXPECT_EQ(processor->getBusCount(vst::kAudio, vst::kOutput), 1);
        vst::BusInfo out{};
        processor->getBusInfo(vst::kAudio, vst::kOutput, 0, out);
        EXPECT_EQ(std::u16string(out.name), u"Stereo Out");
        EXPECT_EQ(processor->getBusCount(vst::kEvent, vst::kInput), c.midi ? 1 : 0);
        EXPECT_EQ(processor->getBusCount(vst::kEvent, vst::kOutput), c.midi ? 1 : 0);
        if (c.midi) {
            vst::BusInfo midi{};
            processor->getBusInfo(vst::kEvent, vst::kOutput, 0, midi);
            EXPECT_EQ(std::u16string(midi.name), u"MIDI Out");
            EXPECT_EQ(midi.channelCount, 16);
        }
        vst::BusInfo none{};
        EXPECT_EQ(processor->getBusInfo(vst::kAudio, vst::kOutput, 1, none), vst::kInvalidArgument);
    }
}

vst::Event note_event(vst::uint16 type, int32_t offset) {
    vst::Event e{};
    e.type = type;
    e.sampleOffset = offset;
    return e;
}

TEST_F(ProcessorTest, MidiInputConversion) {
    struct Case {
        vst::Event event;
        bool kept;
        MidiEvent midi;
    };
    auto note_on = [](int16_t channel, int16_t pitch, float velocity) {
        vst::Event e = note_event(vst::Event::kNoteOnEvent, 5);
        e.noteOn = {channel, pitch, 0.0f, velocity, 0, -1};
        return e;
    };
    auto note_off = note_event(vst::Event::kNoteOffEvent, 5);
    note_off.noteOff = {17, 64, 0.5f, -1, 0.0f};
    auto pressure = note_event(vst::Event::kPolyPressureEvent, 5);
    pressure.polyPressure = {3, 70, 2.0f, -1};
    auto cc = [](vst::uint8 control, vst::int8 value, vst::int8 value2) {
        vst::Event e = note_event(vst::Event::kLegacyMIDICCOutEvent, 5);
        e.midiCCOut = {control, 2, value, value2};
        return e;
    };
    auto data = note_event(vst::Event::kDataEvent, 5);
    const Case cases[] = {
        {note_on(1, 60, 1.0f), true, {5, 0x91, 60, 127, 0}},
        {note_on(0, 60, 0.5f), true, {5, 0x90, 60, 64, 0}},  // 63.5 rounds away from zero
        {note_on(0, 60, -1.0f), true, {5, 0x90, 60, 0, 0}},
        {note_off, true, {5, 0x81, 64, 64, 0}},                // channel masked to 4 bits
        {pressure, true, {5, 0xA3, 70, 127, 0}},
        {cc(7, 100, 0), true, {5, 0xB2, 7, 100, 0}},
        {cc(128, 33, 0), true, {5, 0xD2, 33, 0, 0}},
        {cc(129, 1, 64), true, {5, 0xE2, 1, 64, 0}},
        {cc(130, 12, 0), true, {5, 0xC2, 12, 0, 0}},
        {cc(131, 60, 90), true, {5, 0xA2, 60, 90, 0}},
        {cc(132, 1, 1), false, {}},
        {data, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event.type << " " << int{c.midi.status});
        auto processor = make(shell_info_midi());
        ShellProgram& p = program(*processor);
        host::EventList events;
        vst::Event event = c.event;
        events.addEvent(event);
        AudioBlock<float> block(16, {2}, {2});
        block.data.inputEvents = &events;
        processor->process(block.data);
        ASSERT_EQ(p.midi_received.size(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        const MidiEvent& m = p.midi_received[0];
        EXPECT_EQ(m.frame_offset, c.midi.frame_offset);
        EXPECT_EQ(m.status, c.midi.status);
        EXPECT_EQ(m.data1, c.midi.data1);
        EXPECT_EQ(m.data2, c.midi.data2);
    }
}

TEST_F(ProcessorTest, MidiReachesTheChunkItFallsIn) {
    auto processor = make(shell_info_midi(), 48000.0, 8);
    ShellProgram& p = program(*processor);
    host::EventList events;
    vst::Event e = note_event(vst::Event::kNoteOnEvent, 13);
    e.noteOn = {0, 60, 0.0f, 1.0f, 0, -1};
    events.addEvent(e);
    AudioBlock<float> block(16, {2}, {2});
    block.data.inputEvents = &events;
    processor->process(block.data);
    ASSERT_EQ(p.midi_received.size(), 1u);  // once, in the second chunk
    EXPECT_EQ(p.midi_received[0].frame_offset, 5);
}

TEST_F(ProcessorTest, MidiOutputConversion) {
    struct Case {
        MidiEvent midi;
        bool kept;
        vst::uint16 type;
        int a, b, c;  // type-specific fields, see below
        float velocity;
    };
    const Case cases[] = {
        // note events: a = channel, b = pitch; c unused
        {{2, 0x93, 61, 127, 0}, true, vst::Event::kNoteOnEvent, 3, 61, 0, 1.0f},
        {{2, 0x93, 61, 0, 0}, true, vst::Event::kNoteOffEvent, 3, 61, 0, 0.0f},
        {{2, 0x84, 62, 64, 0}, true, vst::Event::kNoteOffEvent, 4, 62, 0, 64.0f / 127.0f},
        // controller events: a = control number, b = value, c = value2
        {{2, 0xB5, 7, 99, 0}, true, vst::Event::kLegacyMIDICCOutEvent, 7, 99, 0, 0},
        {{2, 0xA5, 60, 40, 0}, true, vst::Event::kLegacyMIDICCOutEvent, 131, 60, 40, 0},
        {{2, 0xC5, 9, 0, 0}, true, vst::Event::kLegacyMIDICCOutEvent, 130, 9, 0, 0},
        {{2, 0xD5, 50, 0, 0}, true, vst::Event::kLegacyMIDICCOutEvent, 128, 50, 0, 0},
        {{2, 0xE5, 0, 64, 0}, true, vst::Event::kLegacyMIDICCOutEvent, 129, 0, 64, 0},
        {{2, 0xF8, 0, 0, 0}, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.midi.status});
        shell_settings().midi_to_send = {c.midi};
        auto processor = make(shell_info_midi(), 48000.0, 8);
        host::EventList out;
        AudioBlock<float> block(16, {2}, {2});
        block.data.outputEvents = &out;
        processor->process(block.data);
        ASSERT_EQ(out.events().size(), c.kept ? 2u : 0u);  // one per chunk of 8
        if (!c.kept) continue;
        const vst::Event& e = out.events()[1];
        EXPECT_EQ(e.busIndex, 0);
        EXPECT_EQ(e.sampleOffset, 10);
        ASSERT_EQ(e.type, c.type);
        if (c.type == vst::Event::kNoteOnEvent) {
            EXPECT_EQ(e.noteOn.channel, c.a);
            EXPECT_EQ(e.noteOn.pitch, c.b);
            EXPECT_FLOAT_EQ(e.noteOn.velocity, c.velocity);
            EXPECT_EQ(e.noteOn.noteId, -1);
        } else if (c.type == vst::Event::kNoteOffEvent) {
            EXPECT_EQ(e.noteOff.channel, c.a);
            EXPECT_EQ(e.noteOff.pitch, c.b);
            EXPECT_FLOAT_EQ(e.noteOff.velocity, c.velocity);
            EXPECT_EQ(e.noteOff.noteId, -1);
        } else {
            EXPECT_EQ(e.midiCCOut.controlNumber, c.a);
            EXPECT_EQ(e.midiCCOut.channel, 5);
            EXPECT_EQ(e.midiCCOut.value, c.b);
            EXPECT_EQ(e.midiCCOut.value2, c.c);
        }
    }
}

TEST_F(ProcessorTest, ConnectionSendsTheInstanceNumber) {
    host::HostApplication application;
    vst::IHostApplication* context = &application;
    RecordingPeer peer;
    auto first = vst::Ptr<Processor>::adopt(new Processor);
    auto second = vst::Ptr<Processor>::adopt(new Processor);
    ASSERT_EQ(first->initialize(context), vst::kResultOk);
    ASSERT_EQ(second->initialize(context), vst::kResultOk);
    EXPECT_EQ(first->connect(&peer), vst::kResultOk);
    EXPECT_EQ(second->connect(&peer), vst::kResultOk);
    ASSERT_EQ(peer.received.size(), 2u);
    EXPECT_EQ(peer.received[0].first, "jsfx.shared");
    EXPECT_EQ(peer.received[0].second, first->shared()->instance_id);
    EXPECT_EQ(peer.received[1].second, first->shared()->instance_id + 1);
    EXPECT_EQ(vst3::find_shared(first->shared()->instance_id), first->shared());

    // Without a host that makes messages the connection still stands.
    auto lone = make();
    RecordingPeer quiet;
    EXPECT_EQ(lone->connect(&quiet), vst::kResultOk);
    EXPECT_TRUE(quiet.received.empty());
    EXPECT_EQ(lone->connect(&quiet), vst::kResultFalse);  // already connected
    EXPECT_EQ(lone->disconnect(&quiet), vst::kResultOk);

    const int64_t id = first->shared()->instance_id;
    first->disconnect(&peer);
    first = nullptr;
    EXPECT_EQ(vst3::find_shared(id), nullptr);  // the destructor unregistered it
}

TEST_F(ProcessorTest, ReportsTheControllerClass) {
    auto processor = vst::Ptr<Processor>::adopt(new Processor);
    vst::TUID cid{};
    EXPECT_EQ(processor->getControllerClassId(cid), vst::kResultTrue);
    EXPECT_TRUE(vst::uid_equal(cid, vst3::plugin_descriptor().controller_cid));
    EXPECT_EQ(processor->shared(), nullptr);  // no program before initialize
}

TEST_F(ProcessorTest, InitializeCreatesTheGmemFolderAndSetsFlags) {
    const std::string base = testing::TempDir() + "jsfx-processor-gmem";
    const std::string folder = base + "/sub";
    {
        platform::set_env("JSFX_GMEM_DIR", folder.c_str());
        platform::set_env("JSFX_GFX_EXACT", "1");
        auto exact = make();
        platform::set_env("JSFX_GFX_EXACT", nullptr);
        platform::set_env("JSFX_GMEM_DIR", "");
        set_gmem_folder("");
        auto normal = make();
        EXPECT_TRUE(platform::is_real_directory(folder));
        EXPECT_EQ(program(*exact).gfx_hq, 0.0);
        EXPECT_EQ(program(*normal).gfx_hq, 1.0);
        EXPECT_EQ(program(*normal).gfx_context, &normal->shared()->graphics);
        EXPECT_EQ(program(*normal).sections(), "IS");
        EXPECT_EQ(program(*normal).srate, 48000.0);
        EXPECT_EQ(program(*normal).samplesblock, 1024.0);
    }
    std::filesystem::remove_all(base);
}

TEST_F(ProcessorTest, ProcessBeforeSetupOrWithNothingToDoIsHarmless) {
    auto bare = vst::Ptr<Processor>::adopt(new Processor);
    AudioBlock<float> block(8, {2}, {2});
    EXPECT_EQ(bare->process(block.data), vst::kResultOk);

    auto processor = vst::Ptr<Processor>::adopt(new Processor);
    ASSERT_EQ(processor->initialize(nullptr), vst::kResultOk);
    for (auto& channel : block.in[0]) std::fill(channel.begin(), channel.end(), 0.5f);
    EXPECT_EQ(processor->process(block.data), vst::kResultOk);  // defaults of initialize
    EXPECT_FLOAT_EQ(block.out[0][1][7], 0.5f);
    block.data.numSamples = -5;
    EXPECT_EQ(processor->process(block.data), vst::kResultOk);
}

}  // namespace
}  // namespace jsfx::test
