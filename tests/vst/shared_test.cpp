#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "shared_program.h"
#include "vst/shared.h"

namespace {

using jsfx::test::make_sculpt_shared;
using jsfx::test::sculpt_program;
using jsfx::vst3::EditStateSnapshot;

// The stream's items: 4-byte little-endian floats.
std::string float_bytes(std::initializer_list<float> values) {
    std::string bytes;
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    return bytes;
}

TEST(SharedRegistry, NumbersInstancesInOrderAndHoldsThemWeakly) {
    bool destroyed = false;
    auto first = make_sculpt_shared(true, &destroyed);
    auto second = make_sculpt_shared();
    jsfx::vst3::register_shared(first);
    jsfx::vst3::register_shared(second);
    EXPECT_GE(first->instance_id, 1);
    EXPECT_EQ(second->instance_id, first->instance_id + 1);
    EXPECT_EQ(jsfx::vst3::find_shared(first->instance_id), first);
    EXPECT_EQ(jsfx::vst3::find_shared(second->instance_id), second);
    EXPECT_EQ(jsfx::vst3::find_shared(second->instance_id + 1), nullptr);

    jsfx::vst3::unregister_shared(*second);
    EXPECT_EQ(jsfx::vst3::find_shared(second->instance_id), nullptr);

    // The registry does not keep the object (nor its program) alive.
    int64_t id = first->instance_id;
    first.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(jsfx::vst3::find_shared(id), nullptr);
}

TEST(SharedState, ProgramDrawsIntoTheSharedGraphicsContext) {
    auto shared = make_sculpt_shared();
    EXPECT_EQ(shared->instance.program().gfx_context, &shared->graphics);
}

TEST(SharedState, AnnouncedLockAsksTheAudioThreadToWait) {
    auto shared = make_sculpt_shared();
    shared->lock_announced();
    EXPECT_TRUE(shared->wait_request.load());
    EXPECT_FALSE(shared->instance_lock.try_lock());
    shared->unlock_announced();
    EXPECT_FALSE(shared->wait_request.load());
    ASSERT_TRUE(shared->instance_lock.try_lock());
    shared->instance_lock.unlock();
}

TEST(SharedState, CaptureTakesScriptStateInQuickModeAndSlidersInTableOrder) {
    for (bool with_quick : {true, false}) {
        auto shared = make_sculpt_shared(with_quick);
        auto& program = sculpt_program(*shared);
        program.state_a = 3;
        program.state_b = -2.5;
        program.slider[6] = 1234.5;  // slider7

        EditStateSnapshot snapshot = shared->capture_snapshot();
        EXPECT_EQ(snapshot.script, float_bytes({3.0f, -2.5f}));
        EXPECT_EQ(program.quick_seen, with_quick ? 1.0 : 0.0) << with_quick;
        EXPECT_EQ(program.ser_quick, 0.0);
        ASSERT_EQ(snapshot.sliders.size(), 10u);
        for (int32_t i = 0; i < 10; ++i) {
            EXPECT_EQ(snapshot.sliders[static_cast<size_t>(i)].first, i + 1);
            EXPECT_EQ(snapshot.sliders[static_cast<size_t>(i)].second,
                      jsfx::test::kSculptSliders[i].default_value + (i == 6 ? 934.5 : 0.0));
        }
    }
}

TEST(SharedState, RestorePutsBackScriptStateAndSlidersQuietly) {
    auto shared = make_sculpt_shared();
    auto& program = sculpt_program(*shared);
    program.state_a = 3;
    program.slider[1] = 25;  // slider2
    shared->snapshots[5] = shared->capture_snapshot();

    program.state_a = 9;
    program.state_b = 4;
    program.slider[1] = -60;
    program.automate_mask[0] = 2;
    program.automate_mask[3] = 1;
    program.group_edit_request = true;
    program.pdc_delay = 12;
    program.quick_seen = -1;
    double slider_runs = program.slider_runs;

    ASSERT_TRUE(shared->restore_snapshot(5));
    EXPECT_EQ(program.state_a, 3);
    EXPECT_EQ(program.state_b, 0);
    EXPECT_EQ(program.slider[1], 25);
    EXPECT_EQ(program.quick_seen, 1);
    EXPECT_EQ(program.ser_quick, 0);
    EXPECT_EQ(program.slider_runs, slider_runs + 1);
    EXPECT_FALSE(shared->instance.sliders_dirty);
    EXPECT_EQ(program.automate_mask[0].load(), 0u);
    EXPECT_EQ(program.automate_mask[3].load(), 0u);
    EXPECT_FALSE(program.group_edit_request.load());
    EXPECT_EQ(shared->edit_state_id.load(), 5);
    EXPECT_EQ(shared->latency_samples.load(), 12);
    EXPECT_TRUE(shared->latency_changed.load());

    // A number without an undo point changes nothing.
    shared->latency_changed = false;
    program.state_a = 7;
    EXPECT_FALSE(shared->restore_snapshot(6));
    EXPECT_EQ(program.state_a, 7);
    EXPECT_EQ(shared->edit_state_id.load(), 5);
    EXPECT_FALSE(shared->latency_changed.load());
}

TEST(SharedState, PublishedLatencyIsNeverNegative) {
    auto shared = make_sculpt_shared();
    for (double delay : {-5.0, 0.0, 96.0}) {
        shared->instance.program().pdc_delay = delay;
        shared->latency_changed = false;
        shared->publish_latency(false);
        EXPECT_EQ(shared->latency_samples.load(), std::max(delay, 0.0));
        EXPECT_FALSE(shared->latency_changed.load());
        shared->publish_latency(true);
        EXPECT_TRUE(shared->latency_changed.load());
    }
}

TEST(EditStateSnapshot, EqualOnlyWithSameBytesAndSliderPairs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const EditStateSnapshot base{"ab", {{1, 0.5}, {2, -1.0}}};
    struct Case {
        const char* what;
        EditStateSnapshot other;
        bool equal;
    };
    const Case cases[] = {
        {"same", {"ab", {{1, 0.5}, {2, -1.0}}}, true},
        {"other bytes", {"ac", {{1, 0.5}, {2, -1.0}}}, false},
        {"longer bytes", {std::string("ab\0", 3), {{1, 0.5}, {2, -1.0}}}, false},
        {"fewer pairs", {"ab", {{1, 0.5}}}, false},
        {"other number", {"ab", {{1, 0.5}, {3, -1.0}}}, false},
        {"other value", {"ab", {{1, 0.5}, {2, -1.0000001}}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.what;
        EXPECT_EQ(c.other == base, c.equal) << c.what;
    }
    const EditStateSnapshot with_nan{"ab", {{1, nan}}};
    EXPECT_FALSE(with_nan == with_nan);
}

}  // namespace
