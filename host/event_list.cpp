#include "host/event_list.h"

namespace jsfx::host {

vst::int32 PLUGIN_API EventList::getEventCount() {
    return static_cast<vst::int32>(events_.size());
}

vst::tresult PLUGIN_API EventList::getEvent(vst::int32 index, vst::Event& e) {
    if (index < 0 || static_cast<size_t>(index) >= events_.size()) return vst::kInvalidArgument;
    e = events_[static_cast<size_t>(index)];
    return vst::kResultOk;
}

vst::tresult PLUGIN_API EventList::addEvent(vst::Event& e) {
    try {
        events_.push_back(e);
    } catch (...) {
        return vst::kOutOfMemory;
    }
    return vst::kResultOk;
}

}  // namespace jsfx::host
