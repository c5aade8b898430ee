// Minimal host-side objects for driving a processor through its interfaces: parameter
// queues, event lists, audio blocks, a message-making host and a recording peer.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vst/api/vst3.h"

namespace jsfx::test {

class ParamQueue : public vst::Implements<vst::IParamValueQueue> {
public:
    ParamQueue(vst::ParamID id, std::vector<std::pair<vst::int32, double>> points)
        : id_(id), points_(std::move(points)) {}
    vst::ParamID PLUGIN_API getParameterId() override { return id_; }
    vst::int32 PLUGIN_API getPointCount() override { return static_cast<vst::int32>(points_.size()); }
    vst::tresult PLUGIN_API getPoint(vst::int32 index, vst::int32& offset, double& value) override {
        if (index < 0 || static_cast<size_t>(index) >= points_.size()) return vst::kInvalidArgument;
        offset = points_[static_cast<size_t>(index)].first;
        value = points_[static_cast<size_t>(index)].second;
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API addPoint(vst::int32, double, vst::int32&) override {
        return vst::kNotImplemented;
    }

private:
    vst::ParamID id_;
    std::vector<std::pair<vst::int32, double>> points_;
};

class ParamChanges : public vst::Implements<vst::IParameterChanges> {
public:
    void add(vst::ParamID id, std::vector<std::pair<vst::int32, double>> points) {
        queues_.emplace_back(id, std::move(points));
    }
    void clear() { queues_.clear(); }
    vst::int32 PLUGIN_API getParameterCount() override { return static_cast<vst::int32>(queues_.size()); }
    vst::IParamValueQueue* PLUGIN_API getParameterData(vst::int32 index) override {
        if (index < 0 || static_cast<size_t>(index) >= queues_.size()) return nullptr;
        return &queues_[static_cast<size_t>(index)];
    }
    vst::IParamValueQueue* PLUGIN_API addParameterData(const vst::ParamID&, vst::int32&) override {
        return nullptr;
    }

private:
    std::deque<ParamQueue> queues_;  // queues never move once handed out
};

class EventList : public vst::Implements<vst::IEventList> {
public:
    std::vector<vst::Event> events;
    vst::int32 PLUGIN_API getEventCount() override { return static_cast<vst::int32>(events.size()); }
    vst::tresult PLUGIN_API getEvent(vst::int32 index, vst::Event& e) override {
        if (index < 0 || static_cast<size_t>(index) >= events.size()) return vst::kInvalidArgument;
        e = events[static_cast<size_t>(index)];
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API addEvent(vst::Event& e) override {
        events.push_back(e);
        return vst::kResultOk;
    }
};

// Audio buffers for one process call: channel counts per input and output bus.
template <class Sample>
class AudioBlock {
public:
    AudioBlock(vst::int32 frames, std::vector<int> inputs, std::vector<int> outputs) {
        make(inputs, frames, in, in_pointers, in_buses);
        make(outputs, frames, out, out_pointers, out_buses);
        data.processMode = vst::kRealtime;
        data.symbolicSampleSize = sizeof(Sample) == 8 ? vst::kSample64 : vst::kSample32;
        data.numSamples = frames;
        data.numInputs = static_cast<vst::int32>(in_buses.size());
        data.numOutputs = static_cast<vst::int32>(out_buses.size());
        data.inputs = in_buses.empty() ? nullptr : in_buses.data();
        data.outputs = out_buses.empty() ? nullptr : out_buses.data();
    }

    std::vector<std::vector<std::vector<Sample>>> in, out;  // [bus][channel][frame]
    vst::ProcessData data{};

private:
    using Pointers = std::vector<std::vector<Sample*>>;
    static void make(const std::vector<int>& channels, vst::int32 frames,
                     std::vector<std::vector<std::vector<Sample>>>& buffers, Pointers& pointers,
                     std::vector<vst::AudioBusBuffers>& buses) {
        buffers.resize(channels.size());
        pointers.resize(channels.size());
        for (size_t b = 0; b < channels.size(); ++b) {
            buffers[b].assign(static_cast<size_t>(channels[b]),
                              std::vector<Sample>(static_cast<size_t>(frames), Sample{0}));
            for (auto& channel : buffers[b]) pointers[b].push_back(channel.data());
            vst::AudioBusBuffers bus{};
            bus.numChannels = channels[b];
            if constexpr (sizeof(Sample) == 8)
                bus.channelBuffers64 = pointers[b].data();
            else
                bus.channelBuffers32 = pointers[b].data();
            buses.push_back(bus);
        }
    }

    Pointers in_pointers, out_pointers;
    std::vector<vst::AudioBusBuffers> in_buses, out_buses;
};

class AttributeList : public vst::Implements<vst::IAttributeList> {
public:
    std::map<std::string, vst::int64> ints;
    vst::tresult PLUGIN_API setInt(AttrID id, vst::int64 value) override {
        ints[id] = value;
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API getInt(AttrID id, vst::int64& value) override {
        auto found = ints.find(id);
        if (found == ints.end()) return vst::kResultFalse;
        value = found->second;
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API setFloat(AttrID, double) override { return vst::kNotImplemented; }
    vst::tresult PLUGIN_API getFloat(AttrID, double&) override { return vst::kNotImplemented; }
    vst::tresult PLUGIN_API setString(AttrID, const vst::TChar*) override { return vst::kNotImplemented; }
    vst::tresult PLUGIN_API getString(AttrID, vst::TChar*, vst::uint32) override {
        return vst::kNotImplemented;
    }
    vst::tresult PLUGIN_API setBinary(AttrID, const void*, vst::uint32) override {
        return vst::kNotImplemented;
    }
    vst::tresult PLUGIN_API getBinary(AttrID, const void*&, vst::uint32&) override {
        return vst::kNotImplemented;
    }
};

class Message : public vst::Implements<vst::IMessage> {
public:
    std::string id;
    AttributeList attributes;
    vst::FIDString PLUGIN_API getMessageID() override { return id.c_str(); }
    void PLUGIN_API setMessageID(vst::FIDString new_id) override { id = new_id ? new_id : ""; }
    vst::IAttributeList* PLUGIN_API getAttributes() override { return &attributes; }
};

class HostApplication : public vst::Implements<vst::IHostApplication> {
public:
    vst::tresult PLUGIN_API getName(vst::String128 name) override {
        name[0] = 0;
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API createInstance(const vst::TUID cid, const vst::TUID interface_id,
                                          void** obj) override {
        if (vst::uid_equal(cid, vst::IMessage::iid) && vst::uid_equal(interface_id, vst::IMessage::iid)) {
            *obj = static_cast<vst::IMessage*>(new Message);
            return vst::kResultOk;
        }
        *obj = nullptr;
        return vst::kNoInterface;
    }
};

// Keeps the id and "id" attribute of every message it is sent.
class Peer : public vst::Implements<vst::IConnectionPoint> {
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
