// The host context handed to a plug-in's initialize: the host's name, message objects
// for connection traffic, and a run loop whose timers the owner fires (the UI thread of
// an offline host is whoever calls run_timers).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "vst/api/implements.h"
#include "vst/api/vst3.h"

namespace jsfx::host {

class HostApplication : public vst::Implements<vst::IHostApplication, vst::IRunLoop> {
public:
    explicit HostApplication(std::string name = "Transient Sculpt host");
    ~HostApplication() override;

    vst::tresult PLUGIN_API getName(vst::String128 name) override;
    // Makes IMessage and IAttributeList objects; any other class is kNoInterface.
    vst::tresult PLUGIN_API createInstance(const vst::TUID cid, const vst::TUID interface_id,
                                           void** obj) override;

    // File descriptors are not watched: registration is refused.
    vst::tresult PLUGIN_API registerEventHandler(vst::IEventHandler* handler,
                                                 vst::FileDescriptor fd) override;
    vst::tresult PLUGIN_API unregisterEventHandler(vst::IEventHandler* handler) override;
    vst::tresult PLUGIN_API registerTimer(vst::ITimerHandler* handler,
                                          vst::TimerInterval milliseconds) override;
    vst::tresult PLUGIN_API unregisterTimer(vst::ITimerHandler* handler) override;

    // Delivers the timers that are due on this thread's message queue, then calls every
    // run-loop timer once, in registration order (a timer may unregister itself or others
    // meanwhile). Returns how many run-loop timers were called.
    int run_timers();
    int timer_count() const;
    // The intervals the run-loop timers asked for, in registration order.
    std::vector<vst::TimerInterval> timer_intervals() const;

private:
    struct Timer {
        vst::Ptr<vst::ITimerHandler> handler;
        vst::TimerInterval milliseconds;
    };
    std::string name_;
    mutable std::mutex mutex_;
    std::vector<Timer> timers_;
};

}  // namespace jsfx::host
