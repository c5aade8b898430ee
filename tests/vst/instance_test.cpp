#include "vst/instance.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "runtime/gmem.h"
#include "test_programs.h"

namespace jsfx::test {
namespace {

class InstanceTest : public testing::Test {
protected:
    void SetUp() override {
        set_gmem_folder("");
        shell_settings() = ShellSettings{};
    }
    void TearDown() override { shell_settings() = ShellSettings{}; }

    std::unique_ptr<Instance> make(const ProgramInfo& info = shell_info()) {
        auto instance = std::make_unique<Instance>(create_shell_program(), &info);
        program_ = static_cast<ShellProgram*>(&instance->program());
        return instance;
    }
    ShellProgram& program() { return *program_; }

    // One chunk of `frames` frames of constant input on two channels.
    void run(Instance& instance, int32_t frames, double value = 0.0) {
        std::vector<double> in0(static_cast<size_t>(frames), value), in1 = in0, out0(in0.size()),
            out1(in0.size());
        const double* inputs[] = {in0.data(), in1.data()};
        double* outputs[] = {out0.data(), out1.data()};
        instance.process_chunk(inputs, 2, outputs, 2, frames, nullptr, nullptr);
    }

private:
    ShellProgram* program_ = nullptr;
};

TEST_F(InstanceTest, ConstructionSetsDefaultsAndTransportWithoutRunningSections) {
    auto instance = make();
    EXPECT_EQ(program().slider[0], 0.0);
    EXPECT_EQ(program().slider[1], 1.0);
    EXPECT_EQ(program().slider[2], 0.5);
    EXPECT_EQ(program().slider[3], 100.0);
    EXPECT_EQ(program().play_state, 1.0);
    EXPECT_EQ(program().tempo, 120.0);
    EXPECT_EQ(program().ts_num, 0.0);
    EXPECT_EQ(program().ts_denom, 4.0);
    EXPECT_NE(program().gmem, nullptr);
    EXPECT_EQ(program().gmem_name, "ShellTestV1");
    EXPECT_EQ(program().sections(), "");
    EXPECT_TRUE(instance->init_pending);
    EXPECT_FALSE(instance->sliders_dirty);
}

TEST_F(InstanceTest, FirstInitClearsLatencyFieldsAndRunsDespiteNoinit) {
    auto instance = make();
    program().ext_noinit = 1.0;  // left over; only @init itself may set it
    program().pdc_bot_ch = 3.0;
    program().pdc_top_ch = 4.0;
    program().pdc_midi = 1.0;
    program().pdc_delay = 9.0;
    shell_settings().noinit = 1.0;
    instance->setup(44100.0, 256);
    instance->init(false);
    EXPECT_EQ(program().sections(), "I");
    EXPECT_EQ(program().runs[0].srate, 44100.0);
    EXPECT_EQ(program().runs[0].samplesblock, 256.0);
    EXPECT_EQ(program().pdc_bot_ch, 0.0);
    EXPECT_EQ(program().pdc_top_ch, 0.0);
    EXPECT_EQ(program().pdc_midi, 0.0);
    EXPECT_EQ(program().pdc_delay, 0.0);
    EXPECT_FALSE(instance->init_pending);
    EXPECT_TRUE(instance->sliders_dirty);
}

TEST_F(InstanceTest, NoinitHoldsBackReinitUnlessForced) {
    shell_settings().noinit = 1.0;
    auto instance = make();
    instance->init(false);
    instance->sliders_dirty = false;

    instance->setup(96000.0, 64);
    instance->init(false);
    EXPECT_EQ(program().sections(), "I");
    EXPECT_EQ(program().srate, 96000.0);
    EXPECT_EQ(program().samplesblock, 64.0);
    EXPECT_FALSE(instance->init_pending);
    EXPECT_TRUE(instance->sliders_dirty);

    instance->init(true);
    EXPECT_EQ(program().sections(), "II");
}

TEST_F(InstanceTest, ReinitKeepsOrClearsVariablesAsTheEffectAsks) {
    for (const ProgramInfo* info : {&shell_info(), &shell_info_clearing()}) {
        auto instance = make(*info);
        instance->init(false);
        program().state_a = 5.0;
        instance->init(false);
        const bool keep = info->keep_vars_on_reinit;
        EXPECT_EQ(program().init_runs, keep ? 2.0 : 1.0) << keep;
        EXPECT_EQ(program().state_a, keep ? 5.0 : 0.0) << keep;
    }
}

TEST_F(InstanceTest, PlaybackStartRequestsInit) {
    struct Case {
        double noinit, play_state;
        bool playing, pending;
    };
    const Case cases[] = {
        {0, 0, true, true}, {0, 1, true, false}, {0, 5, true, false},
        {1, 0, true, false}, {0, 0, false, false}, {0, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.noinit << " " << c.play_state << " " << c.playing);
        auto instance = make();
        instance->init(false);
        program().ext_noinit = c.noinit;
        program().play_state = c.play_state;
        instance->set_transport(97.0, c.playing, 2.5, 6.0, 3.0, 8.0);
        EXPECT_EQ(instance->init_pending, c.pending);
        EXPECT_EQ(program().play_state, c.playing ? 1.0 : 0.0);
        EXPECT_EQ(program().tempo, 97.0);
        EXPECT_EQ(program().play_position, 2.5);
        EXPECT_EQ(program().beat_position, 6.0);
        EXPECT_EQ(program().ts_num, 3.0);
        EXPECT_EQ(program().ts_denom, 8.0);
    }
}

TEST_F(InstanceTest, SetSliderMarksOnlyRealChanges) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    auto instance = make();
    instance->set_slider(3, 0.5, true);  // the default: nothing happens
    EXPECT_FALSE(instance->sliders_dirty);
    instance->set_slider(3, 0.75, true);
    EXPECT_EQ(program().slider[2], 0.75);
    EXPECT_TRUE(instance->sliders_dirty);

    instance->sliders_dirty = false;
    instance->set_slider(3, kNaN, true);
    EXPECT_TRUE(std::isnan(program().slider[2]));
    EXPECT_TRUE(instance->sliders_dirty);
    instance->sliders_dirty = false;
    instance->set_slider(3, kNaN, true);  // NaN never equals, so it is written again
    EXPECT_TRUE(instance->sliders_dirty);

    instance->sliders_dirty = false;
    instance->set_slider(0, 1.0, true);
    instance->set_slider(257, 1.0, true);
    EXPECT_FALSE(instance->sliders_dirty);

    instance->sliders_dirty = true;
    instance->set_slider(2, 3.0, false);  // unmarked writes keep a pending @slider
    EXPECT_EQ(program().slider[1], 3.0);
    EXPECT_TRUE(instance->sliders_dirty);

    instance->reset_sliders();
    EXPECT_EQ(program().slider[1], 1.0);
    EXPECT_EQ(program().slider[2], 0.5);
}

TEST_F(InstanceTest, ChunkRunsPendingSectionsInOrder) {
    auto instance = make();
    instance->setup(48000.0, 1024);
    run(*instance, 100);
    run(*instance, 60);
    instance->set_slider(1, 2.0, true);
    run(*instance, 10);
    EXPECT_EQ(program().sections(), "ISBBSB");
    EXPECT_EQ(program().runs[0].samplesblock, 1024.0);  // @init sees the setup's block
    EXPECT_EQ(program().runs[1].samplesblock, 100.0);
    EXPECT_EQ(program().runs[3].samplesblock, 60.0);
    EXPECT_EQ(program().runs[4].slider1, 2.0);
    EXPECT_EQ(program().frames_seen, 170.0);
    EXPECT_EQ(program().num_ch, 2.0);
}

TEST_F(InstanceTest, DenormalGuardOnInputsAndMissingChannels) {
    for (double nodenorm : {0.0, 1.0}) {
        SCOPED_TRACE(nodenorm);
        shell_settings().nodenorm = nodenorm;
        auto instance = make();
        const double guard = nodenorm > 0.5 ? 0.0 : 1e-16;
        run(*instance, 4, 0.0);
        EXPECT_EQ(program().last_spl0, guard);

        // Only one channel provided: spl1 reads the guard, not what it held before.
        program().spl[1] = 0.25;
        std::vector<double> in0(4, 0.5), out0(4), out1(4);
        const double* inputs[] = {in0.data()};
        double* outputs[] = {out0.data(), out1.data()};
        instance->process_chunk(inputs, 1, outputs, 2, 4, nullptr, nullptr);
        EXPECT_EQ(program().last_spl0, 0.5 + guard);
        EXPECT_EQ(program().last_spl1, guard);
        EXPECT_EQ(program().num_ch, 1.0);
        EXPECT_EQ(out0[3], 0.5 + guard);
    }
}

TEST_F(InstanceTest, ExtraOutputsPassInputsThroughOrAreCleared) {
    auto instance = make();
    std::array<std::vector<double>, 3> in{std::vector<double>(3, 1.0), std::vector<double>(3, 2.0),
                                          std::vector<double>(3, 3.0)};
    std::array<std::vector<double>, 4> out;
    for (auto& o : out) o.assign(3, 9.0);
    const double* inputs[] = {in[0].data(), in[1].data(), in[2].data()};
    double* outputs[] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    shell_settings().sample_gain = 2.0;
    shell_settings().nodenorm = 1.0;
    instance->process_chunk(inputs, 3, outputs, 4, 3, nullptr, nullptr);
    EXPECT_EQ(out[0], std::vector<double>(3, 2.0));
    EXPECT_EQ(out[1], std::vector<double>(3, 4.0));
    EXPECT_EQ(out[2], std::vector<double>(3, 3.0));  // beyond the program: the input
    EXPECT_EQ(out[3], std::vector<double>(3, 0.0));  // no input to pass: silence
}

TEST_F(InstanceTest, MidiGoesInAndComesOut) {
    shell_settings().midi_to_send = {{2, 0x90, 60, 100, 0}, {3, 0x80, 60, 0, 0}};
    auto instance = make(shell_info_midi());
    std::vector<MidiEvent> midi_in = {{1, 0xB0, 7, 99, 0}};
    std::vector<MidiEvent> midi_out = {{0, 0xF8, 0, 0, 0}};
    std::vector<double> in(8, 0.0), out(8);
    const double* inputs[] = {in.data()};
    double* outputs[] = {out.data()};
    instance->process_chunk(inputs, 1, outputs, 1, 8, &midi_in, &midi_out);
    ASSERT_EQ(program().midi_received.size(), 1u);
    EXPECT_EQ(program().midi_received[0].data2, 99);
    ASSERT_EQ(midi_out.size(), 2u);  // replaced, not appended
    EXPECT_EQ(midi_out[0].status, 0x90);
    EXPECT_EQ(midi_out[1].frame_offset, 3);

    // Without a list the program sees no events from an earlier chunk.
    program().clear_log();
    instance->process_chunk(inputs, 1, outputs, 1, 8, nullptr, nullptr);
    EXPECT_TRUE(program().midi_received.empty());
}

TEST_F(InstanceTest, SerializeRoundTripMarksSliders) {
    auto instance = make();
    program().state_a = 1.5;
    program().state_b = -2.0;
    std::string bytes = instance->serialize();
    EXPECT_EQ(bytes.size(), 8u);
    EXPECT_EQ(program().ser_stream, nullptr);
    program().state_a = program().state_b = 0.0;
    instance->sliders_dirty = false;
    instance->deserialize(bytes);
    EXPECT_EQ(program().state_a, 1.5);
    EXPECT_EQ(program().state_b, -2.0);
    EXPECT_TRUE(instance->sliders_dirty);
}

}  // namespace
}  // namespace jsfx::test
