// The events of one process call (notes, MIDI controllers), in the order added.
#pragma once

#include <vector>

#include "vst/api/implements.h"
#include "vst/api/vst3.h"

namespace jsfx::host {

class EventList : public vst::Implements<vst::IEventList> {
public:
    EventList() = default;

    vst::int32 PLUGIN_API getEventCount() override;
    vst::tresult PLUGIN_API getEvent(vst::int32 index, vst::Event& e) override;
    vst::tresult PLUGIN_API addEvent(vst::Event& e) override;

    void clear() { events_.clear(); }
    const std::vector<vst::Event>& events() const { return events_; }

private:
    std::vector<vst::Event> events_;
};

}  // namespace jsfx::host
