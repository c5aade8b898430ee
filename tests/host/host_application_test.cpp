#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/host_application.h"
#include "host/message.h"
#include "host/utf16.h"

namespace {

TEST(HostApplication, MakesMessagesAndAttributeListsOnly) {
    auto host = vst::Ptr<jsfx::host::HostApplication>::adopt(new jsfx::host::HostApplication("Test host"));
    vst::String128 name{};
    EXPECT_EQ(host->getName(name), vst::kResultOk);
    EXPECT_EQ(jsfx::host::utf16_to_utf8(name, 128), "Test host");

    void* obj = nullptr;
    ASSERT_EQ(host->createInstance(vst::IMessage::iid.bytes, vst::IMessage::iid.bytes, &obj), vst::kResultOk);
    auto message = vst::Ptr<vst::IMessage>::adopt(static_cast<vst::IMessage*>(obj));
    message->setMessageID("jsfx.shared");
    EXPECT_STREQ(message->getMessageID(), "jsfx.shared");
    ASSERT_NE(message->getAttributes(), nullptr);
    EXPECT_EQ(message->getAttributes()->setInt("id", 42), vst::kResultOk);

    ASSERT_EQ(host->createInstance(vst::IAttributeList::iid.bytes, vst::IAttributeList::iid.bytes, &obj),
              vst::kResultOk);
    vst::Ptr<vst::IAttributeList>::adopt(static_cast<vst::IAttributeList*>(obj));

    // A known class asked for an interface it lacks, and an unknown class.
    EXPECT_EQ(host->createInstance(vst::IMessage::iid.bytes, vst::IBStream::iid.bytes, &obj), vst::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(host->createInstance(vst::IBStream::iid.bytes, vst::IBStream::iid.bytes, &obj), vst::kNoInterface);
}

class CountingTimer : public vst::Implements<vst::ITimerHandler> {
public:
    void PLUGIN_API onTimer() override {
        ++ticks;
        if (on_tick) on_tick();
    }
    int ticks = 0;
    std::function<void()> on_tick;
};

TEST(HostApplication, RunLoopTimersFireWhenTheHostRunsThem) {
    auto host = vst::Ptr<jsfx::host::HostApplication>::adopt(new jsfx::host::HostApplication);
    auto first = vst::Ptr<CountingTimer>::adopt(new CountingTimer);
    auto second = vst::Ptr<CountingTimer>::adopt(new CountingTimer);
    ASSERT_EQ(host->registerTimer(first.get(), 30), vst::kResultOk);
    ASSERT_EQ(host->registerTimer(second.get(), 50), vst::kResultOk);
    EXPECT_EQ(host->timer_intervals(), (std::vector<vst::TimerInterval>{30, 50}));
    EXPECT_EQ(host->run_timers(), 2);
    EXPECT_EQ(first->ticks, 1);
    EXPECT_EQ(second->ticks, 1);

    // A timer that unregisters another during its tick: the other is not called.
    first->on_tick = [&] { host->unregisterTimer(second.get()); };
    EXPECT_EQ(host->run_timers(), 1);
    EXPECT_EQ(second->ticks, 1);
    EXPECT_EQ(host->timer_count(), 1);
    EXPECT_EQ(host->timer_intervals(), std::vector<vst::TimerInterval>{30});
    first->on_tick = nullptr;

    EXPECT_EQ(host->unregisterTimer(second.get()), vst::kInvalidArgument);
    EXPECT_EQ(host->registerTimer(nullptr, 30), vst::kInvalidArgument);
    EXPECT_EQ(host->unregisterTimer(first.get()), vst::kResultOk);
    EXPECT_EQ(host->run_timers(), 0);
    EXPECT_EQ(first->ticks, 2);
}

}  // namespace
