#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/component_handler.h"
#include "host/host_application.h"
#include "host_doubles.h"
#include "shared_program.h"
#include "vst/controller.h"

namespace {

using jsfx::host::ComponentHandler;
using jsfx::test::call_texts;
using jsfx::vst3::Controller;
using Calls = std::vector<std::string>;

std::string perform_edit(vst::ParamID id, double value) {
    jsfx::host::HandlerCall call;
    call.kind = jsfx::host::HandlerCall::Kind::PerformEdit;
    call.id = id;
    call.value = value;
    return jsfx::host::to_string(call);
}

vst::Ptr<ComponentHandler> make_handler(bool offer_handler2) {
    if (offer_handler2) return vst::Ptr<ComponentHandler>::adopt(new ComponentHandler);
    return vst::Ptr<ComponentHandler>::adopt(new jsfx::test::HandlerWithoutGroupEdits);
}

double fake_now = 0.0;
double fake_clock() { return fake_now; }

// A processor-side shared object, a controller attached to it and a recording host.
struct Instance {
    explicit Instance(bool offer_handler2 = true, vst::FUnknown* host = nullptr)
        : shared(jsfx::test::make_sculpt_shared()),
          program(jsfx::test::sculpt_program(*shared)),
          controller(vst::Ptr<Controller>::adopt(new Controller(jsfx::test::sculpt_info()))),
          handler(make_handler(offer_handler2)) {
        jsfx::vst3::register_shared(shared);
        controller->clock = fake_clock;
        fake_now = 100.0;
        EXPECT_EQ(controller->initialize(host), vst::kResultOk);
        // Ticks are driven by hand unless a run loop host is given.
        if (!host) controller->stop_timer();
        controller->setComponentHandler(handler.get());
        auto message = jsfx::test::make_message("jsfx.shared");
        message->getAttributes()->setInt("id", shared->instance_id);
        controller->notify(message.get());
        program.state_a = 3;
        handler->clear_calls();
    }
    ~Instance() {
        controller->terminate();
        jsfx::vst3::unregister_shared(*shared);
    }

    Calls calls() const { return call_texts(*handler); }

    // What slider_automate leaves behind.
    void script_sets(int32_t slider, double value) {
        program.slider[slider - 1] = value;
        program.automate_mask[(slider - 1) / 64] |= uint64_t{1} << ((slider - 1) % 64);
    }
    // One editor frame around a drag of Attack to +50 %, then the release.
    void drag_attack_and_release() {
        controller->interaction_start();
        program.mouse_cap = 1;
        script_sets(2, 50);
        program.state_a = 7;
        controller->mirror(true);
        program.mouse_cap = 0;
        controller->commit_interaction();
        controller->mirror(true);
    }

    std::shared_ptr<jsfx::vst3::Shared> shared;
    jsfx::test::SculptProgram& program;
    vst::Ptr<Controller> controller;
    vst::Ptr<ComponentHandler> handler;
};

TEST(Mirror, DragMakesOneGroupWithAnUndoPoint) {
    for (bool offer_handler2 : {true, false}) {
        Instance instance(offer_handler2);
        instance.drag_attack_and_release();
        Calls expected = {"startGroupEdit()", "beginEdit(2)", perform_edit(2, 0.75),
                          "beginEdit(1001)", perform_edit(1001, 1.0 / 65535), "endEdit(1001)",
                          "setDirty(1)", "endEdit(2)", "finishGroupEdit()"};
        if (!offer_handler2)
            expected = {"beginEdit(2)", perform_edit(2, 0.75), "beginEdit(1001)",
                        perform_edit(1001, 1.0 / 65535), "endEdit(1001)", "endEdit(2)"};
        EXPECT_EQ(instance.calls(), expected) << offer_handler2;
        EXPECT_EQ(instance.shared->edit_state_id.load(), 1);
        EXPECT_EQ(instance.controller->getParamNormalized(1001), 1.0 / 65535);
        EXPECT_EQ(instance.controller->getParamNormalized(2), 0.75);
        EXPECT_FALSE(instance.controller->group_edit_open());
        EXPECT_FALSE(instance.controller->gesture_open(2));
    }
}

TEST(Mirror, ClickThatChangesNothingMakesNoUndoPoint) {
    Instance instance;
    instance.controller->interaction_start();
    instance.program.mouse_cap = 1;
    instance.controller->mirror(true);
    instance.program.mouse_cap = 0;
    instance.controller->commit_interaction();
    instance.controller->mirror(true);
    EXPECT_TRUE(instance.handler->calls().empty());
    EXPECT_EQ(instance.shared->edit_state_id.load(), 0);
    EXPECT_EQ(instance.shared->next_edit_state_id, 1);
}

TEST(Mirror, HostUndoAndRedoThroughEditState) {
    Instance instance;
    instance.drag_attack_and_release();
    instance.handler->clear_calls();

    // Undo: the host puts Edit state back on the controller.
    EXPECT_EQ(instance.controller->setParamNormalized(1001, 0.0), vst::kResultOk);
    EXPECT_EQ(instance.program.slider[1], 0.0);
    EXPECT_EQ(instance.program.state_a, 3);
    EXPECT_EQ(instance.controller->getParamNormalized(2), 0.5);
    EXPECT_EQ(instance.shared->edit_state_id.load(), 0);
    // No timer runs here, so the latency the restore published is reported at once.
    EXPECT_EQ(instance.calls(), (Calls{"restartComponent(0x4)", "restartComponent(0x8)"}));

    // Redo arriving through the processor is applied on the next tick.
    instance.handler->clear_calls();
    instance.shared->requested_edit_state = 1;
    instance.controller->on_timer();
    EXPECT_EQ(instance.program.slider[1], 50.0);
    EXPECT_EQ(instance.program.state_a, 7);
    EXPECT_EQ(instance.controller->getParamNormalized(2), 0.75);
    EXPECT_EQ(instance.controller->getParamNormalized(1001), 1.0 / 65535);
    // latency_changed from the restore is reported in the same tick.
    EXPECT_EQ(instance.calls(), (Calls{"restartComponent(0x4)", "restartComponent(0x8)"}));
    EXPECT_EQ(instance.shared->next_edit_state_id, 2);

    // A request without an undo point is dropped.
    instance.handler->clear_calls();
    instance.shared->requested_edit_state = 9;
    instance.controller->on_timer();
    EXPECT_EQ(instance.shared->requested_edit_state.load(), -1);
    EXPECT_EQ(instance.shared->edit_state_id.load(), 1);
    EXPECT_TRUE(instance.handler->calls().empty());
}

TEST(Mirror, QuietModeUpdatesValuesWithoutEdits) {
    Instance instance;
    instance.script_sets(3, 2.0);  // Decay x2 from @block
    instance.controller->mirror(false);
    EXPECT_EQ(instance.calls(), Calls{"restartComponent(0x4)"});
    EXPECT_NEAR(instance.controller->getParamNormalized(3), 1.75 / 3.75, 1e-15);
    EXPECT_EQ(instance.program.automate_mask[0].load(), 0u);

    instance.handler->clear_calls();
    instance.controller->mirror(false);
    EXPECT_TRUE(instance.handler->calls().empty());
}

TEST(Mirror, HostEditOnItsWayIsNotUndone) {
    for (bool from_editor : {false, true}) {
        Instance instance;
        instance.program.mouse_cap = 1;
        EXPECT_EQ(instance.controller->setParamNormalized(2, 0.8), vst::kResultOk);
        instance.controller->mirror(from_editor);  // the processor has not applied it yet
        EXPECT_EQ(instance.controller->getParamNormalized(2), 0.8);
        instance.program.slider[1] = 60;  // now it has
        instance.controller->mirror(from_editor);
        EXPECT_EQ(instance.controller->getParamNormalized(2), 0.8);
        EXPECT_TRUE(instance.handler->calls().empty()) << from_editor;
        // Later changes by the script itself are mirrored again.
        instance.program.slider[1] = 70;
        instance.controller->mirror(false);
        EXPECT_EQ(instance.controller->getParamNormalized(2), 0.85);
        EXPECT_EQ(instance.calls(), Calls{"restartComponent(0x4)"}) << from_editor;
    }
}

TEST(Mirror, GesturesEndWhenTheScriptFallsQuietOrTheEditorCloses) {
    Instance instance;
    instance.program.mouse_cap = 1;
    instance.script_sets(2, 10);
    instance.controller->mirror(true);
    ASSERT_TRUE(instance.controller->gesture_open(2));
    instance.handler->clear_calls();

    fake_now += 0.2;
    instance.controller->mirror(false);
    EXPECT_TRUE(instance.handler->calls().empty());
    fake_now += 0.1;
    instance.controller->mirror(false);
    EXPECT_EQ(instance.calls(), (Calls{"endEdit(2)", "finishGroupEdit()"}));

    // Closing the editor ends what is still open.
    instance.script_sets(4, 6);
    instance.controller->mirror(true);
    instance.handler->clear_calls();
    instance.controller->editor_closed();
    EXPECT_EQ(instance.calls(), (Calls{"endEdit(4)", "finishGroupEdit()"}));
    EXPECT_FALSE(instance.controller->gesture_open(4));
}

TEST(Mirror, GroupRequestFromTheScriptMarksTheProjectDirty) {
    Instance instance;
    instance.program.group_edit_request = true;
    instance.controller->mirror(true);
    EXPECT_EQ(instance.calls(), (Calls{"startGroupEdit()", "finishGroupEdit()", "setDirty(1)"}));
}

TEST(ControllerTimer, LatencyChangeIsReportedOnce) {
    Instance instance;
    instance.shared->latency_changed = true;
    instance.controller->on_timer();
    instance.controller->on_timer();
    EXPECT_EQ(instance.calls(), Calls{"restartComponent(0x8)"});
}

TEST(ControllerTimer, WithoutATimerHostCallsDoItsDuties) {
    Instance instance;
    ASSERT_FALSE(instance.controller->timer_running());
    instance.shared->latency_changed = true;
    instance.controller->setParamNormalized(5, 0.5);
    EXPECT_EQ(instance.calls(), Calls{"restartComponent(0x8)"});
}

TEST(ControllerTimer, RunsOnTheHostRunLoop) {
    if (vst::kPlatformUidLayout == vst::UidLayout::com)
        GTEST_SKIP() << "Windows timers run on the thread's message loop";
    auto host = vst::Ptr<jsfx::host::HostApplication>::adopt(new jsfx::host::HostApplication);
    Instance instance(true, static_cast<vst::IHostApplication*>(host.get()));
    ASSERT_TRUE(instance.controller->timer_running());
    EXPECT_EQ(host->timer_intervals(), std::vector<vst::TimerInterval>{30});

    // With the timer running, host calls leave the report to the tick.
    instance.shared->latency_changed = true;
    instance.controller->setParamNormalized(5, 0.5);
    EXPECT_TRUE(instance.handler->calls().empty());
    EXPECT_EQ(host->run_timers(), 1);
    EXPECT_EQ(instance.calls(), Calls{"restartComponent(0x8)"});

    instance.controller->terminate();
    EXPECT_EQ(host->timer_count(), 0);
}

}  // namespace
