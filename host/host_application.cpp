#include "host/host_application.h"

#include "host/message.h"
#include "host/utf16.h"
#include "runtime/platform.h"

namespace jsfx::host {

HostApplication::HostApplication(std::string name) : name_(std::move(name)) {}

HostApplication::~HostApplication() = default;

vst::tresult PLUGIN_API HostApplication::getName(vst::String128 name) {
    if (!name) return vst::kInvalidArgument;
    utf8_to_utf16(name_, name, 128);
    return vst::kResultOk;
}

vst::tresult PLUGIN_API HostApplication::createInstance(const vst::TUID cid, const vst::TUID interface_id,
                                                        void** obj) {
    if (!obj) return vst::kInvalidArgument;
    *obj = nullptr;
    vst::FUnknown* made = nullptr;
    try {
        if (vst::uid_equal(cid, vst::IMessage::iid))
            made = static_cast<vst::IMessage*>(new Message);
        else if (vst::uid_equal(cid, vst::IAttributeList::iid))
            made = static_cast<vst::IAttributeList*>(new AttributeList);
    } catch (...) {
        return vst::kOutOfMemory;
    }
    if (!made) return vst::kNoInterface;
    // The caller gets its own reference through the query; ours goes.
    const vst::tresult result = made->queryInterface(interface_id, obj);
    made->release();
    return result;
}

vst::tresult PLUGIN_API HostApplication::registerEventHandler(vst::IEventHandler*,
                                                              vst::FileDescriptor) {
    return vst::kNotImplemented;
}

vst::tresult PLUGIN_API HostApplication::unregisterEventHandler(vst::IEventHandler*) {
    return vst::kNotImplemented;
}

vst::tresult PLUGIN_API HostApplication::registerTimer(vst::ITimerHandler* handler,
                                                       vst::TimerInterval milliseconds) {
    if (!handler) return vst::kInvalidArgument;
    std::lock_guard lock(mutex_);
    try {
        timers_.push_back({vst::Ptr<vst::ITimerHandler>(handler), milliseconds});
    } catch (...) {
        return vst::kOutOfMemory;
    }
    return vst::kResultOk;
}

vst::tresult PLUGIN_API HostApplication::unregisterTimer(vst::ITimerHandler* handler) {
    std::vector<Timer> removed;  // released outside the lock: a handler may call back
    {
        std::lock_guard lock(mutex_);
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->handler.get() == handler) {
                removed.push_back(std::move(*it));
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    return removed.empty() ? vst::kInvalidArgument : vst::kResultOk;
}

int HostApplication::run_timers() {
    // Timers that live on the thread's message queue fire here.
    platform::dispatch_thread_messages();
    std::vector<Timer> due;
    {
        std::lock_guard lock(mutex_);
        due = timers_;
    }
    int called = 0;
    for (const Timer& timer : due) {
        // Skip a timer that an earlier callback unregistered.
        bool still_registered = false;
        {
            std::lock_guard lock(mutex_);
            for (const Timer& t : timers_)
                still_registered = still_registered || t.handler.get() == timer.handler.get();
        }
        if (!still_registered) continue;
        timer.handler->onTimer();
        ++called;
    }
    return called;
}

int HostApplication::timer_count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(timers_.size());
}

std::vector<vst::TimerInterval> HostApplication::timer_intervals() const {
    std::lock_guard lock(mutex_);
    std::vector<vst::TimerInterval> intervals;
    for (const Timer& timer : timers_) intervals.push_back(timer.milliseconds);
    return intervals;
}

}  // namespace jsfx::host
