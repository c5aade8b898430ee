// Host objects for what the host library's own objects never do: hosts that lack an
// interface, malformed messages, streams that refuse short reads, a parameter split over
// several queues, and a peer that keeps what it is sent.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/component_handler.h"
#include "host/memory_stream.h"
#include "host/message.h"
#include "host/parameter_changes.h"
#include "vst/api/implements.h"
#include "vst/api/ptr.h"
#include "vst/api/vst3.h"

namespace jsfx::test {

// (sample offset, normalized value) points of one parameter.
using ChangePoints = std::vector<std::pair<vst::int32, double>>;

// A handler without IComponentHandler2, as hosts that know no group edits hand out.
class HandlerWithoutGroupEdits : public host::ComponentHandler {
public:
    vst::tresult PLUGIN_API queryInterface(const vst::TUID iid, void** obj) override {
        if (obj && iid && vst::uid_equal(iid, vst::IComponentHandler2::iid)) {
            *obj = nullptr;
            return vst::kNoInterface;
        }
        return ComponentHandler::queryInterface(iid, obj);
    }
};

// The handler's calls as texts such as "beginEdit(2)", to compare whole sequences.
inline std::vector<std::string> call_texts(const host::ComponentHandler& handler) {
    std::vector<std::string> texts;
    for (const host::HandlerCall& call : handler.calls()) texts.push_back(host::to_string(call));
    return texts;
}

inline vst::Ptr<host::Message> make_message(const char* id) {
    auto message = vst::Ptr<host::Message>::adopt(new host::Message);
    message->setMessageID(id);
    return message;
}

// A message that came without its attribute list.
class MessageWithoutAttributes : public host::Message {
public:
    vst::IAttributeList* PLUGIN_API getAttributes() override { return nullptr; }
};

// Refuses a read that the bytes left cannot fill, reading nothing, as some hosts do;
// others hand over what is left with kResultOk, as host::MemoryStream does.
class ShortReadRefusingStream : public host::MemoryStream {
public:
    using MemoryStream::MemoryStream;

    vst::tresult PLUGIN_API read(void* buffer, vst::int32 count, vst::int32* done) override {
        if (count > 0 && position() + count > static_cast<vst::int64>(bytes().size())) {
            if (done) *done = 0;
            return vst::kResultFalse;
        }
        return MemoryStream::read(buffer, count, done);
    }
};

// One queue per add, so one parameter may come in several queues; the host library
// gathers a parameter's points in one.
class RepeatedQueueChanges : public vst::Implements<vst::IParameterChanges> {
public:
    void add(vst::ParamID id, const ChangePoints& points) {
        auto queue = vst::Ptr<host::ParamValueQueue>::adopt(new host::ParamValueQueue(id));
        for (const auto& [offset, value] : points) {
            vst::int32 index = 0;
            queue->addPoint(offset, value, index);
        }
        queues_.push_back(std::move(queue));
    }

    vst::int32 PLUGIN_API getParameterCount() override {
        return static_cast<vst::int32>(queues_.size());
    }
    vst::IParamValueQueue* PLUGIN_API getParameterData(vst::int32 index) override {
        if (index < 0 || static_cast<size_t>(index) >= queues_.size()) return nullptr;
        return queues_[static_cast<size_t>(index)].get();
    }
    vst::IParamValueQueue* PLUGIN_API addParameterData(const vst::ParamID&, vst::int32&) override {
        return nullptr;
    }

private:
    std::vector<vst::Ptr<host::ParamValueQueue>> queues_;
};

// Keeps the id and the "id" attribute (-1 when missing) of every message it is sent.
class RecordingPeer : public vst::Implements<vst::IConnectionPoint> {
public:
    std::vector<std::pair<std::string, vst::int64>> received;

    vst::tresult PLUGIN_API connect(vst::IConnectionPoint*) override { return vst::kResultOk; }
    vst::tresult PLUGIN_API disconnect(vst::IConnectionPoint*) override { return vst::kResultOk; }
    vst::tresult PLUGIN_API notify(vst::IMessage* message) override {
        vst::int64 id = -1;
        if (vst::IAttributeList* attributes = message->getAttributes()) attributes->getInt("id", id);
        received.emplace_back(message->getMessageID(), id);
        return vst::kResultOk;
    }
};

}  // namespace jsfx::test
