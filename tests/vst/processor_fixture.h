// A processor created and set up the way a host does it, over the shell test programs,
// with the audio buffers and parameter changes of its process calls.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "host/parameter_changes.h"
#include "host_doubles.h"
#include "runtime/gmem.h"
#include "runtime/platform.h"
#include "test_programs.h"
#include "vst/processor.h"

namespace jsfx::test {

// Adds the points to the queue of parameter id.
inline void add_points(host::ParameterChanges& changes, vst::ParamID id,
                       const ChangePoints& points) {
    vst::int32 index = 0;
    vst::IParamValueQueue* queue = changes.addParameterData(id, index);
    for (const auto& [offset, value] : points) queue->addPoint(offset, value, index);
}

// Audio buffers for one process call: channel counts per input and output bus.
template <class Sample>
class AudioBlock {
public:
    AudioBlock(vst::int32 frames, std::vector<int> inputs, std::vector<int> outputs) {
        make(inputs, frames, in, in_pointers, in_buses);
        make(outputs, frames, out, out_pointers, out_buses);
        data.processMode = vst::kRealtime;
        data.symbolicSampleSize = sizeof(Sample) == 8 ? vst::kSample64 : vst::kSample32;
        data.numSamples = frames;
        data.numInputs = static_cast<vst::int32>(in_buses.size());
        data.numOutputs = static_cast<vst::int32>(out_buses.size());
        data.inputs = in_buses.empty() ? nullptr : in_buses.data();
        data.outputs = out_buses.empty() ? nullptr : out_buses.data();
    }

    std::vector<std::vector<std::vector<Sample>>> in, out;  // [bus][channel][frame]
    vst::ProcessData data{};

private:
    using Pointers = std::vector<std::vector<Sample*>>;
    static void make(const std::vector<int>& channels, vst::int32 frames,
                     std::vector<std::vector<std::vector<Sample>>>& buffers, Pointers& pointers,
                     std::vector<vst::AudioBusBuffers>& buses) {
        buffers.resize(channels.size());
        pointers.resize(channels.size());
        for (size_t b = 0; b < channels.size(); ++b) {
            buffers[b].assign(static_cast<size_t>(channels[b]),
                              std::vector<Sample>(static_cast<size_t>(frames), Sample{0}));
            for (auto& channel : buffers[b]) pointers[b].push_back(channel.data());
            vst::AudioBusBuffers bus{};
            bus.numChannels = channels[b];
            if constexpr (sizeof(Sample) == 8)
                bus.channelBuffers64 = pointers[b].data();
            else
                bus.channelBuffers32 = pointers[b].data();
            buses.push_back(bus);
        }
    }

    Pointers in_pointers, out_pointers;
    std::vector<vst::AudioBusBuffers> in_buses, out_buses;
};

class ProcessorTest : public testing::Test {
public:
    void SetUp() override {
        // No gmem or preset files from tests.
        platform::set_env("JSFX_GMEM_DIR", "");
        platform::set_env("VELMAR_PRESETS_DIR", "");
        shell_settings() = ShellSettings{};
        current_shell_info() = &shell_info();
    }
    void TearDown() override {
        set_gmem_folder("");
        shell_settings() = ShellSettings{};
        current_shell_info() = &shell_info();
    }

    static vst::Ptr<vst3::Processor> make(const ProgramInfo& info = shell_info(), double rate = 48000.0,
                                         int32_t block = 1024, bool activate = true) {
        current_shell_info() = &info;
        auto processor = vst::Ptr<vst3::Processor>::adopt(new vst3::Processor);
        EXPECT_EQ(processor->initialize(nullptr), vst::kResultOk);
        vst::ProcessSetup setup{vst::kRealtime, vst::kSample32, block, rate};
        EXPECT_EQ(processor->setupProcessing(setup), vst::kResultOk);
        if (activate) processor->setActive(true);
        return processor;
    }

    static ShellProgram& program(vst3::Processor& processor) {
        return static_cast<ShellProgram&>(processor.shared()->instance.program());
    }
};

}  // namespace jsfx::test
