// Calls a careless host makes: processing out of order or with damaged buffers, streams
// that fail or lie, component calls out of order, the two halves released either way
// round. Each gets a defined result and leaves the instance usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "host/host_application.h"
#include "host/memory_stream.h"
#include "host_doubles.h"
#include "processor_fixture.h"
#include "vst/controller.h"

namespace jsfx::test {
namespace {

using vst3::Controller;
using vst3::Processor;

constexpr vst::int32 kMaxBlock = 64;

// Outputs that exist hold finite numbers: nothing uninitialised or undefined got there.
bool outputs_finite(const AudioBlock<float>& block) {
    for (const auto& bus : block.out)
        for (const auto& channel : bus)
            for (float s : channel)
                if (!std::isfinite(s)) return false;
    return true;
}

TEST_F(ProcessorTest, DamagedProcessCallsAreHarmless) {
    struct Case {
        const char* name;
        vst::int32 frames;
        std::function<void(Processor&)> before;     // host calls ahead of the block
        std::function<void(vst::ProcessData&)> damage;  // what the host got wrong in it
        bool renders;                               // the program sees the frames
    };
    auto no_channel_arrays = [](vst::ProcessData& d) {
        d.inputs[0].channelBuffers32 = nullptr;
        d.outputs[0].channelBuffers32 = nullptr;
    };
    auto null_channels = [](vst::ProcessData& d) {
        d.inputs[0].channelBuffers32[1] = nullptr;
        d.outputs[0].channelBuffers32[0] = nullptr;
    };
    const Case cases[] = {
        {"after setActive(false)", 100, [](Processor& p) { p.setActive(false); }, nullptr, true},
        {"after terminate", 100, [](Processor& p) { p.terminate(); }, nullptr, true},
        {"more frames than the maximum block", 1000, nullptr, nullptr, true},
        {"no channel arrays", 100, nullptr, no_channel_arrays, true},
        {"null channel buffers", 100, nullptr, null_channels, true},
        {"no input buses", 100, nullptr, [](vst::ProcessData& d) { d.numInputs = 0; }, true},
        {"input count without buses", 100, nullptr, [](vst::ProcessData& d) { d.inputs = nullptr; }, true},
        {"buses without channels", 100, nullptr,
         [](vst::ProcessData& d) { d.inputs[0].numChannels = d.outputs[0].numChannels = 0; }, true},
        {"no output buses", 100, nullptr, [](vst::ProcessData& d) { d.numOutputs = 0; }, false},
        {"output count without buses", 100, nullptr, [](vst::ProcessData& d) { d.outputs = nullptr; }, false},
        {"no buses at all", 100, nullptr,
         [](vst::ProcessData& d) {
             d.numInputs = d.numOutputs = 0;
             d.inputs = d.outputs = nullptr;
         },
         false},
        {"negative frame count", -100, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto processor = make(shell_info(), 48000.0, kMaxBlock);
        if (c.before) c.before(*processor);
        AudioBlock<float> block(std::max(c.frames, 0), {2}, {2});
        block.data.numSamples = c.frames;
        for (auto& channel : block.in[0]) std::fill(channel.begin(), channel.end(), 0.5f);
        if (c.damage) c.damage(block.data);
        const double seen = program(*processor).frames_seen;
        EXPECT_EQ(processor->process(block.data), vst::kResultOk);
        EXPECT_EQ(program(*processor).frames_seen - seen, static_cast<double>(c.renders ? c.frames : 0));
        EXPECT_TRUE(outputs_finite(block));

        // The instance goes on working with a well-formed block.
        AudioBlock<float> good(8, {2}, {2});
        for (auto& channel : good.in[0]) std::fill(channel.begin(), channel.end(), 0.25f);
        EXPECT_EQ(processor->process(good.data), vst::kResultOk);
        EXPECT_FLOAT_EQ(good.out[0][1][7], 0.25f);
    }
}

TEST_F(ProcessorTest, RefusedArrangementLeavesTheBusesAsTheyWere) {
    auto processor = make();
    vst::SpeakerArrangement surround = vst::kSpeakerL | vst::kSpeakerR | vst::kSpeakerC;
    vst::SpeakerArrangement stereo = vst::SpeakerArr::kStereo;
    EXPECT_EQ(processor->setBusArrangements(&surround, 1, &stereo, 1), vst::kResultFalse);
    vst::SpeakerArrangement arrangement = 0;
    EXPECT_EQ(processor->getBusArrangement(vst::kInput, 0, arrangement), vst::kResultTrue);
    EXPECT_EQ(arrangement, vst::SpeakerArr::kStereo);
    AudioBlock<float> block(8, {2}, {2});
    block.in[0][1].assign(8, 0.5f);
    EXPECT_EQ(processor->process(block.data), vst::kResultOk);
    EXPECT_FLOAT_EQ(block.out[0][1][7], 0.5f);
}

// A stream with its own idea of success: fails everything, or reports other byte counts
// than it moved, or holds no more than `capacity` bytes.
class UnreliableStream : public host::MemoryStream {
public:
    enum class Kind { Fails, ClaimsMore, ClaimsNothing, Full };
    UnreliableStream(Kind kind, std::string bytes = {}, size_t capacity = 0)
        : MemoryStream(std::move(bytes)), kind_(kind), capacity_(capacity) {}

    vst::tresult PLUGIN_API read(void* buffer, vst::int32 count, vst::int32* done) override {
        if (kind_ == Kind::Fails) return vst::kResultFalse;
        const vst::tresult result = MemoryStream::read(buffer, count, done);
        if (done && kind_ == Kind::ClaimsMore) *done = count + 100;
        if (done && kind_ == Kind::ClaimsNothing) *done = 0;
        return result;
    }
    vst::tresult PLUGIN_API write(void* buffer, vst::int32 count, vst::int32* done) override {
        if (done) *done = 0;
        switch (kind_) {
            case Kind::Fails:
                return vst::kResultFalse;
            case Kind::ClaimsMore:
                if (MemoryStream::write(buffer, count, done) == vst::kResultOk && done) *done += 100;
                return vst::kResultOk;
            case Kind::ClaimsNothing:
                return vst::kResultOk;
            case Kind::Full: {
                const auto room = static_cast<vst::int32>(
                    std::max<vst::int64>(static_cast<vst::int64>(capacity_) - position(), 0));
                if (room == 0) return vst::kResultFalse;
                return MemoryStream::write(buffer, std::min(count, room), done);
            }
        }
        return vst::kResultFalse;
    }

private:
    Kind kind_;
    size_t capacity_;
};

TEST_F(ProcessorTest, StreamsThatFailOrLieLeaveTheStateAlone) {
    using Kind = UnreliableStream::Kind;
    auto processor = make();
    auto chunk = [&processor] {
        auto stream = vst::Ptr<host::MemoryStream>::adopt(new host::MemoryStream);
        EXPECT_EQ(processor->getState(stream.get()), vst::kResultOk);
        return stream->bytes();
    };
    program(*processor).state_a = 3.0;
    const std::string other = chunk();
    program(*processor).state_a = 5.0;
    const std::string current = chunk();

    for (Kind kind : {Kind::Fails, Kind::ClaimsMore, Kind::ClaimsNothing}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto in = vst::Ptr<UnreliableStream>::adopt(new UnreliableStream(kind, other));
        EXPECT_EQ(processor->setState(in.get()), vst::kResultFalse);
        EXPECT_EQ(program(*processor).state_a, 5.0);

        // A save into such a stream is not reported as failed and reads nothing beyond
        // the chunk; what the stream kept is the whole chunk or does not load.
        auto out = vst::Ptr<UnreliableStream>::adopt(new UnreliableStream(kind));
        EXPECT_EQ(processor->getState(out.get()), vst::kResultOk);
        auto back = vst::Ptr<host::MemoryStream>::adopt(new host::MemoryStream(out->bytes()));
        if (out->bytes() != current) {
            EXPECT_EQ(processor->setState(back.get()), vst::kResultFalse);
        }
        EXPECT_EQ(program(*processor).state_a, 5.0);
    }

    // A stream that cannot grow past part of the chunk keeps a prefix that is refused.
    for (size_t capacity : {size_t{0}, size_t{10}, current.size() - 5}) {
        SCOPED_TRACE(capacity);
        auto out = vst::Ptr<UnreliableStream>::adopt(new UnreliableStream(Kind::Full, {}, capacity));
        EXPECT_EQ(processor->getState(out.get()), vst::kResultOk);
        EXPECT_EQ(out->bytes(), current.substr(0, capacity));
        auto back = vst::Ptr<host::MemoryStream>::adopt(new host::MemoryStream(out->bytes()));
        EXPECT_EQ(processor->setState(back.get()), vst::kResultFalse);
    }
}

vst::FUnknown* host_of(host::HostApplication& application) {
    return static_cast<vst::IHostApplication*>(&application);
}

// The controller half of the same instance, as the factory would make it.
vst::Ptr<Controller> make_controller() {
    return vst::Ptr<Controller>::adopt(new Controller(*current_shell_info()));
}

vst::Ptr<host::MemoryStream> saved_state(Processor& processor) {
    auto stream = vst::Ptr<host::MemoryStream>::adopt(new host::MemoryStream);
    EXPECT_EQ(processor.getState(stream.get()), vst::kResultOk);
    stream->seek(0, vst::IBStream::kIBSeekSet, nullptr);
    return stream;
}

TEST_F(ProcessorTest, ComponentCallsOutOfOrder) {
    auto processor = make();
    auto state = saved_state(*processor);

    // A component state before initialize parses but has no parameters to set.
    auto controller = make_controller();
    EXPECT_EQ(controller->setComponentState(state.get()), vst::kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 0);
    ASSERT_EQ(controller->initialize(nullptr), vst::kResultOk);
    EXPECT_EQ(controller->getParameterCount(), static_cast<vst::int32>(shell_info().slider_count) + 2);

    // Terminating twice is no error; the processor keeps its program for late calls.
    EXPECT_EQ(controller->terminate(), vst::kResultOk);
    EXPECT_EQ(controller->terminate(), vst::kResultOk);
    EXPECT_EQ(processor->terminate(), vst::kResultOk);
    EXPECT_EQ(processor->terminate(), vst::kResultOk);
    EXPECT_EQ(processor->getBusCount(vst::kAudio, vst::kInput), 0);
    auto again = saved_state(*processor);
    EXPECT_EQ(processor->setState(again.get()), vst::kResultOk);

    // A second initialize after terminate declares the buses once.
    ASSERT_EQ(processor->initialize(nullptr), vst::kResultOk);
    EXPECT_EQ(processor->getBusCount(vst::kAudio, vst::kInput), 1);
    EXPECT_EQ(processor->getBusCount(vst::kAudio, vst::kOutput), 1);
}

TEST_F(ProcessorTest, SecondInitializeWithoutTerminateIsRefused) {
    auto processor = make();
    const int64_t id = processor->shared()->instance_id;
    EXPECT_EQ(processor->initialize(nullptr), vst::kResultFalse);
    EXPECT_EQ(processor->shared()->instance_id, id);
    EXPECT_EQ(processor->getBusCount(vst::kAudio, vst::kInput), 1);
    EXPECT_EQ(processor->getBusCount(vst::kAudio, vst::kOutput), 1);
}

TEST_F(ProcessorTest, SecondConnectIsRefusedAndSendsNothing) {
    auto processor = make();
    auto peer = vst::Ptr<RecordingPeer>::adopt(new RecordingPeer);
    auto other = vst::Ptr<RecordingPeer>::adopt(new RecordingPeer);
    auto context = vst::Ptr<host::HostApplication>::adopt(new host::HostApplication);
    auto hosted = vst::Ptr<Processor>::adopt(new Processor);
    ASSERT_EQ(hosted->initialize(host_of(*context)), vst::kResultOk);
    EXPECT_EQ(hosted->connect(peer.get()), vst::kResultOk);
    EXPECT_EQ(hosted->connect(peer.get()), vst::kResultFalse);
    EXPECT_EQ(hosted->connect(other.get()), vst::kResultFalse);
    EXPECT_EQ(peer->received.size(), 1u);
    EXPECT_TRUE(other->received.empty());

    auto controller = make_controller();
    ASSERT_EQ(controller->initialize(host_of(*context)), vst::kResultOk);
    EXPECT_EQ(controller->connect(hosted.get()), vst::kResultOk);
    EXPECT_EQ(controller->connect(processor.get()), vst::kResultFalse);
    EXPECT_EQ(controller->disconnect(processor.get()), vst::kResultFalse);
    EXPECT_EQ(controller->disconnect(hosted.get()), vst::kResultOk);
    controller->terminate();
    hosted->terminate();
}

TEST_F(ProcessorTest, EitherHalfMayBeReleasedFirst) {
    struct Case {
        const char* name;
        bool controller_first;
        bool disconnect;
    };
    const Case cases[] = {
        {"controller first", true, true},
        {"processor first", false, true},
        {"controller first, never disconnected", true, false},
        {"processor first, never disconnected", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = vst::Ptr<host::HostApplication>::adopt(new host::HostApplication);
        auto processor = vst::Ptr<Processor>::adopt(new Processor);
        auto controller = make_controller();
        ASSERT_EQ(processor->initialize(host_of(*context)), vst::kResultOk);
        ASSERT_EQ(controller->initialize(host_of(*context)), vst::kResultOk);
        ASSERT_EQ(processor->connect(controller.get()), vst::kResultOk);
        ASSERT_EQ(controller->connect(processor.get()), vst::kResultOk);
        ASSERT_EQ(controller->shared(), processor->shared());
        std::weak_ptr<vst3::Shared> shared = processor->shared();

        if (c.disconnect) {
            processor->disconnect(controller.get());
            controller->disconnect(processor.get());
        }
        if (c.controller_first) {
            controller->terminate();
            controller = {};
            AudioBlock<float> block(8, {2}, {2});
            EXPECT_EQ(processor->process(block.data), vst::kResultOk);
            processor->terminate();
            processor = {};
        } else {
            processor->terminate();
            processor = {};
            // The controller keeps the program until it lets go.
            EXPECT_FALSE(shared.expired());
            controller->on_timer();
            controller->terminate();
            controller = {};
        }
        // Nothing keeps the other half or the program alive.
        EXPECT_TRUE(shared.expired());
    }
}

}  // namespace
}  // namespace jsfx::test
