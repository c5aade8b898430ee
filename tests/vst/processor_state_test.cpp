#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/memory_stream.h"
#include "host/parameter_changes.h"
#include "processor_fixture.h"

namespace jsfx::test {
namespace {

using vst3::Processor;

std::string u32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

std::string entry(int32_t number, double value) {
    std::string s = u32(static_cast<uint32_t>(number));
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i) s += static_cast<char>(bits >> (8 * i));
    return s;
}

std::string get_state(Processor& processor) {
    host::MemoryStream stream;
    EXPECT_EQ(processor.getState(&stream), vst::kResultOk);
    return stream.bytes();
}

vst::tresult set_state(Processor& processor, const std::string& bytes) {
    host::MemoryStream stream(bytes);
    return processor.setState(&stream);
}

// A processor whose sliders, script state and bypass differ from the defaults.
vst::Ptr<Processor> make_edited() {
    auto processor = ProcessorTest::make();
    host::ParameterChanges changes;
    add_points(changes, 1, {{0, 0.74}});
    add_points(changes, 3, {{0, 0.3}});
    add_points(changes, vst3::kBypassParamId, {{0, 1.0}});
    AudioBlock<float> block(8, {2}, {2});
    block.data.inputParameterChanges = &changes;
    processor->process(block.data);
    ShellProgram& p = ProcessorTest::program(*processor);
    p.state_a = 1.5;
    p.state_b = -2.25;
    return processor;
}

TEST_F(ProcessorTest, StateRoundTrip) {
    auto source = make_edited();
    const std::string bytes = get_state(*source);
    EXPECT_EQ(bytes, "JSFXVST3" + u32(1) + u32(4) + entry(1, 1.0) + entry(2, 1.0) + entry(3, 0.3) +
                         entry(4, 100.0) + u32(8) + u32(0x3FC00000) + u32(0xC0100000) + u32(1));

    auto target = make();
    ShellProgram& p = program(*target);
    p.clear_log();
    ASSERT_EQ(set_state(*target, bytes), vst::kResultOk);
    EXPECT_EQ(p.sections(), "S");
    EXPECT_EQ(p.slider[0], 1.0);
    EXPECT_EQ(p.slider[2], 0.3);
    EXPECT_EQ(p.state_a, 1.5);
    EXPECT_EQ(p.state_b, -2.25);
    EXPECT_TRUE(target->bypass());
    EXPECT_EQ(get_state(*target), bytes);
    EXPECT_EQ(target->shared()->last_state_size.load(), 8);
}

TEST_F(ProcessorTest, LoadStartsFromDefaultsAndWritesValuesUnchanged) {
    auto processor = make_edited();
    ShellProgram& p = program(*processor);
    p.slider[199] = 3.0;
    p.clear_log();
    const std::string entries = entry(0, 5.0) + entry(300, 5.0) + entry(200, 9.5) + entry(1, 7.5);
    ASSERT_EQ(set_state(*processor, "JSFXVST3" + u32(1) + u32(4) + entries + u32(0)), vst::kResultOk);
    EXPECT_EQ(p.sections(), "S");
    EXPECT_EQ(p.slider[0], 7.5);    // outside its range, kept as stored
    EXPECT_EQ(p.slider[2], 0.5);    // not stored: back to its default
    EXPECT_EQ(p.slider[199], 9.5);  // in 1..256 though not in the table
    EXPECT_FALSE(processor->bypass());  // no bypass field
}

TEST_F(ProcessorTest, LoadRunsPendingInitFirstAndResetsEditHistory) {
    auto processor = make();
    vst3::Shared& shared = *processor->shared();
    ShellProgram& p = program(*processor);
    shared.instance.init_pending = true;
    shared.snapshots[0] = {};
    shared.next_edit_state_id = 5;
    shared.requested_edit_state = 3;
    p.automate_mask[1] = 4;
    p.group_edit_request = true;
    p.clear_log();
    ASSERT_EQ(set_state(*processor, "JSFXVST3" + u32(1) + u32(0) + u32(0)), vst::kResultOk);
    EXPECT_EQ(p.sections(), "IS");
    EXPECT_TRUE(shared.snapshots.empty());
    EXPECT_EQ(shared.edit_state_id.load(), 5);
    EXPECT_EQ(shared.next_edit_state_id, 6);
    EXPECT_EQ(shared.requested_edit_state.load(), -1);
    EXPECT_EQ(p.automate_mask[1].load(), 0u);
    EXPECT_FALSE(p.group_edit_request.load());
    EXPECT_TRUE(shared.latency_changed.load());

    shared.next_edit_state_id = 65536;  // exhausted: the loaded state gets no number
    ASSERT_EQ(set_state(*processor, "JSFXVST3" + u32(1) + u32(0) + u32(0)), vst::kResultOk);
    EXPECT_EQ(shared.edit_state_id.load(), 5);
}

TEST_F(ProcessorTest, TruncatedStateChangesNothing) {
    const std::string bytes = get_state(*make_edited());
    const size_t body = bytes.size() - 4;
    auto processor = make();
    ShellProgram& p = program(*processor);
    p.state_a = 4.0;
    p.clear_log();
    const std::vector<double> sliders(p.slider, p.slider + 4);
    for (size_t n = 0; n < body; ++n) {
        ASSERT_EQ(set_state(*processor, bytes.substr(0, n)), vst::kResultFalse) << n;
        ASSERT_EQ(std::vector<double>(p.slider, p.slider + 4), sliders) << n;
        ASSERT_EQ(p.state_a, 4.0) << n;
        ASSERT_FALSE(processor->bypass()) << n;
        ASSERT_EQ(processor->shared()->edit_state_id.load(), 0) << n;
    }
    EXPECT_EQ(p.sections(), "");
    ASSERT_EQ(set_state(*processor, bytes.substr(0, body)), vst::kResultOk);
    EXPECT_EQ(p.state_a, 1.5);
    EXPECT_FALSE(processor->bypass());
}

TEST_F(ProcessorTest, StateNeedsAStreamAndAProgram) {
    auto bare = vst::Ptr<Processor>::adopt(new Processor);
    host::MemoryStream stream;
    EXPECT_EQ(bare->getState(&stream), vst::kResultFalse);
    EXPECT_EQ(bare->setState(&stream), vst::kResultFalse);
    auto processor = make();
    EXPECT_EQ(processor->getState(nullptr), vst::kResultFalse);
    EXPECT_EQ(processor->setState(nullptr), vst::kResultFalse);
}

TEST_F(ProcessorTest, LargeSavesDoNotMakeTheAudioThreadWait) {
    struct Case {
        const ProgramInfo* info;
        int64_t last_size;
        bool announced;
    };
    const Case cases[] = {
        {&shell_info(), 0, true},
        {&shell_info(), 65536, false},
        {&shell_info_clearing(), 65536, true},  // only effects that keep variables
    };
    for (const Case& c : cases) {
        auto processor = make(*c.info);
        vst3::Shared& shared = *processor->shared();
        shared.last_state_size = c.last_size;
        bool seen = !c.announced;
        shell_settings().on_serialize = [&] { seen = shared.wait_request.load(); };
        get_state(*processor);
        shell_settings().on_serialize = nullptr;
        EXPECT_EQ(seen, c.announced) << c.last_size;
        EXPECT_FALSE(shared.wait_request.load());
    }
}

}  // namespace
}  // namespace jsfx::test
