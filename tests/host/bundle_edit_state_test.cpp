#include <gtest/gtest.h>

#include <algorithm>

#include "bundle.h"

namespace {

using BundleEditState = jsfx::test::BundleTest;

using jsfx::host::HandlerCall;
using Planar = std::vector<std::vector<double>>;

constexpr vst::ParamID kAttack = 2;
constexpr vst::ParamID kEditState = 1001;

bool has_restart(const std::vector<HandlerCall>& calls, vst::int32 flag) {
    return std::any_of(calls.begin(), calls.end(), [flag](const HandlerCall& c) {
        return c.kind == HandlerCall::Kind::RestartComponent && (c.flags & flag) != 0;
    });
}

std::string describe(const std::vector<HandlerCall>& calls) {
    std::string text;
    for (const HandlerCall& c : calls)
        text += to_string(c) + " ";
    return text;
}

void process_block(jsfx::host::Plugin& plugin, std::vector<jsfx::host::ParamChange> changes = {}) {
    Planar in(2, std::vector<double>(256, 0.1)), out = in;
    const double* ins[] = {in[0].data(), in[1].data()};
    double* outs[] = {out[0].data(), out[1].data()};
    ASSERT_TRUE(plugin.process(ins, outs, 256, changes));
}

// The lookahead is known before any audio; a state load makes the host read it again,
// once, through the handler.
TEST_F(BundleEditState, LatencyIsKnownAtOnceAndReportedAfterAStateLoad) {
    auto plugin = jsfx::test::make_plugin();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->latency(), 96u);
    jsfx::test::ui_tick(*plugin);
    process_block(*plugin);
    const auto state = plugin->get_state();
    ASSERT_TRUE(state);
    plugin->handler().clear_calls();
    ASSERT_EQ(plugin->set_state(*state), vst::kResultOk);
    jsfx::test::ui_tick(*plugin);
    const auto calls = plugin->handler().calls();
    EXPECT_TRUE(has_restart(calls, vst::kLatencyChanged)) << describe(calls);
    EXPECT_EQ(plugin->latency(), 96u);
    plugin->handler().clear_calls();
    process_block(*plugin);
    jsfx::test::ui_tick(*plugin);
    EXPECT_FALSE(has_restart(plugin->handler().calls(), vst::kLatencyChanged));
}

// Every state load is an undo point of its own; a value naming no undo point is refused
// and leaves program and host value alone, whichever way it arrives.
TEST_F(BundleEditState, LoadsNumberTheStateAndUnknownNumbersAreRefused) {
    auto plugin = jsfx::test::make_plugin();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->parameter(kEditState), 0.0);
    process_block(*plugin, {{kAttack, 0, 0.65}});
    const auto state = plugin->get_state();
    ASSERT_TRUE(state);
    ASSERT_EQ(plugin->set_state(*state), vst::kResultOk);
    EXPECT_DOUBLE_EQ(plugin->parameter(kEditState), 1.0 / 65535.0);
    ASSERT_EQ(plugin->set_state(*state), vst::kResultOk);
    EXPECT_DOUBLE_EQ(plugin->parameter(kEditState), 2.0 / 65535.0);

    plugin->handler().clear_calls();
    for (double number : {0.0, 1.0, 3.0, 65535.0}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(plugin->set_parameter(kEditState, number / 65535.0), vst::kInvalidArgument);
        EXPECT_DOUBLE_EQ(plugin->parameter(kEditState), 2.0 / 65535.0);
    }
    EXPECT_EQ(plugin->set_parameter(kEditState, 2.0 / 65535.0), vst::kResultOk);

    // The same request reaching the processor as a parameter change.
    const auto before = plugin->get_state();
    process_block(*plugin, {{kEditState, 0, 1.0 / 65535.0}});
    jsfx::test::ui_tick(*plugin);
    EXPECT_EQ(plugin->get_state(), before);
    EXPECT_DOUBLE_EQ(plugin->parameter(kAttack), 0.65);
    const auto calls = plugin->handler().calls();
    EXPECT_FALSE(has_restart(calls, vst::kParamValuesChanged)) << describe(calls);
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const HandlerCall& c) {
        return c.kind == HandlerCall::Kind::PerformEdit;
    })) << describe(calls);
}

}  // namespace
