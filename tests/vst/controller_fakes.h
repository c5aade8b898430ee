// Small hand-made host objects for the edit controller tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vst/api/implements.h"
#include "vst/api/ptr.h"
#include "vst/api/vst3.h"

namespace jsfx::test {

// Logs every call as a short line: "begin 2", "perform 2 0.75", "end 2", "restart 4",
// "group start", "group finish", "dirty 1".
class RecordingHandler : public vst::Implements<vst::IComponentHandler, vst::IComponentHandler2> {
public:
    explicit RecordingHandler(bool offer_handler2 = true) : offer_handler2_(offer_handler2) {}

    std::vector<std::string> calls;

    vst::tresult PLUGIN_API queryInterface(const vst::TUID iid, void** obj) override {
        if (!offer_handler2_ && vst::uid_equal(iid, vst::IComponentHandler2::iid)) {
            *obj = nullptr;
            return vst::kNoInterface;
        }
        return Implements::queryInterface(iid, obj);
    }
    vst::tresult PLUGIN_API beginEdit(vst::ParamID id) override {
        return log("begin " + std::to_string(id));
    }
    vst::tresult PLUGIN_API performEdit(vst::ParamID id, vst::ParamValue value) override {
        char text[64];
        std::snprintf(text, sizeof(text), "perform %u %.9g", id, value);
        return log(text);
    }
    vst::tresult PLUGIN_API endEdit(vst::ParamID id) override {
        return log("end " + std::to_string(id));
    }
    vst::tresult PLUGIN_API restartComponent(vst::int32 flags) override {
        return log("restart " + std::to_string(flags));
    }
    vst::tresult PLUGIN_API setDirty(vst::TBool state) override {
        return log("dirty " + std::to_string(state));
    }
    vst::tresult PLUGIN_API requestOpenEditor(vst::FIDString) override { return vst::kResultFalse; }
    vst::tresult PLUGIN_API startGroupEdit() override { return log("group start"); }
    vst::tresult PLUGIN_API finishGroupEdit() override { return log("group finish"); }

private:
    vst::tresult log(std::string call) {
        calls.push_back(std::move(call));
        return vst::kResultOk;
    }
    bool offer_handler2_;
};

// The text performEdit logs for a value.
inline std::string perform_call(vst::ParamID id, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "perform %u %.9g", id, value);
    return text;
}

class FakeAttributes : public vst::Implements<vst::IAttributeList> {
public:
    std::map<std::string, vst::int64> ints;
    std::map<std::string, std::u16string> strings;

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
    vst::tresult PLUGIN_API setFloat(AttrID, double) override { return vst::kResultFalse; }
    vst::tresult PLUGIN_API getFloat(AttrID, double&) override { return vst::kResultFalse; }
    vst::tresult PLUGIN_API setString(AttrID id, const vst::TChar* text) override {
        strings[id] = text;
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API getString(AttrID id, vst::TChar* text, vst::uint32 bytes) override {
        auto found = strings.find(id);
        if (found == strings.end() || bytes < 2) return vst::kResultFalse;
        size_t n = std::min<size_t>(found->second.size(), bytes / 2 - 1);
        std::memcpy(text, found->second.data(), n * 2);
        text[n] = 0;
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API setBinary(AttrID, const void*, vst::uint32) override {
        return vst::kResultFalse;
    }
    vst::tresult PLUGIN_API getBinary(AttrID, const void*&, vst::uint32&) override {
        return vst::kResultFalse;
    }
};

class FakeMessage : public vst::Implements<vst::IMessage> {
public:
    // with_attributes = false: a message without an attribute list.
    explicit FakeMessage(std::string id, bool with_attributes = true) : id_(std::move(id)) {
        if (with_attributes) attributes = vst::Ptr<FakeAttributes>::adopt(new FakeAttributes);
    }
    vst::Ptr<FakeAttributes> attributes;

    vst::FIDString PLUGIN_API getMessageID() override { return id_.c_str(); }
    void PLUGIN_API setMessageID(vst::FIDString id) override { id_ = id ? id : ""; }
    vst::IAttributeList* PLUGIN_API getAttributes() override { return attributes.get(); }

private:
    std::string id_;
};

// A readable stream over a byte string.
class ByteStream : public vst::Implements<vst::IBStream> {
public:
    explicit ByteStream(std::string bytes) : bytes_(std::move(bytes)) {}

    vst::tresult PLUGIN_API read(void* buffer, vst::int32 count, vst::int32* done) override {
        size_t n = count > 0 ? std::min(static_cast<size_t>(count), bytes_.size() - position_) : 0;
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        if (done) *done = static_cast<vst::int32>(n);
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API write(void*, vst::int32, vst::int32* done) override {
        if (done) *done = 0;
        return vst::kResultFalse;
    }
    vst::tresult PLUGIN_API seek(vst::int64 pos, vst::int32 mode, vst::int64* result) override {
        vst::int64 base = mode == kIBSeekCur   ? static_cast<vst::int64>(position_)
                          : mode == kIBSeekEnd ? static_cast<vst::int64>(bytes_.size())
                                               : 0;
        vst::int64 target = base + pos;
        if (target < 0 || target > static_cast<vst::int64>(bytes_.size())) return vst::kResultFalse;
        position_ = static_cast<size_t>(target);
        if (result) *result = target;
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API tell(vst::int64* pos) override {
        if (pos) *pos = static_cast<vst::int64>(position_);
        return vst::kResultOk;
    }

private:
    std::string bytes_;
    size_t position_ = 0;
};

// The processor's state chunk, written out byte by byte (little-endian).
inline std::string state_chunk_bytes(const std::vector<std::pair<int32_t, double>>& sliders,
                                     const std::string& script, int32_t bypass) {
    std::string out = "JSFXVST3";
    auto put = [&out](uint64_t bits, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    };
    put(1, 4);
    put(sliders.size(), 4);
    for (const auto& [number, value] : sliders) {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        put(static_cast<uint32_t>(number), 4);
        put(bits, 8);
    }
    put(script.size(), 4);
    out += script;
    put(static_cast<uint32_t>(bypass), 4);
    return out;
}

// A host context that lends a run loop and records the timers registered on it.
class RunLoopHost : public vst::Implements<vst::IRunLoop> {
public:
    vst::ITimerHandler* timer = nullptr;
    vst::TimerInterval interval = 0;
    int unregistered = 0;

    vst::tresult PLUGIN_API registerEventHandler(vst::IEventHandler*, vst::FileDescriptor) override {
        return vst::kResultFalse;
    }
    vst::tresult PLUGIN_API unregisterEventHandler(vst::IEventHandler*) override {
        return vst::kResultFalse;
    }
    vst::tresult PLUGIN_API registerTimer(vst::ITimerHandler* handler,
                                          vst::TimerInterval milliseconds) override {
        timer = handler;
        timer->addRef();
        interval = milliseconds;
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API unregisterTimer(vst::ITimerHandler* handler) override {
        if (handler != timer) return vst::kResultFalse;
        timer->release();
        timer = nullptr;
        ++unregistered;
        return vst::kResultOk;
    }
};

}  // namespace jsfx::test
