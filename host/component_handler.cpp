#include "host/component_handler.h"

#include <cstdio>

namespace jsfx::host {

std::string to_string(const HandlerCall& call) {
    char text[96];
    using Kind = HandlerCall::Kind;
    switch (call.kind) {
    case Kind::BeginEdit:
        std::snprintf(text, sizeof text, "beginEdit(%u)", call.id);
        break;
    case Kind::PerformEdit:
        std::snprintf(text, sizeof text, "performEdit(%u, %.17g)", call.id, call.value);
        break;
    case Kind::EndEdit:
        std::snprintf(text, sizeof text, "endEdit(%u)", call.id);
        break;
    case Kind::RestartComponent:
        std::snprintf(text, sizeof text, "restartComponent(0x%x)", static_cast<unsigned>(call.flags));
        break;
    case Kind::SetDirty:
        std::snprintf(text, sizeof text, "setDirty(%d)", call.flags);
        break;
    case Kind::RequestOpenEditor:
        return "requestOpenEditor(" + call.editor_name + ")";
    case Kind::StartGroupEdit:
        return "startGroupEdit()";
    case Kind::FinishGroupEdit:
        return "finishGroupEdit()";
    }
    return text;
}

namespace {

HandlerCall make_call(HandlerCall::Kind kind, vst::ParamID id = 0, double value = 0.0,
                      vst::int32 flags = 0) {
    HandlerCall call;
    call.kind = kind;
    call.id = id;
    call.value = value;
    call.flags = flags;
    return call;
}

}  // namespace

vst::tresult ComponentHandler::record(HandlerCall call) {
    std::lock_guard lock(mutex_);
    try {
        if (call.kind == HandlerCall::Kind::PerformEdit) pending_.push_back({call.id, call.value});
        calls_.push_back(std::move(call));
    } catch (...) {
        return vst::kOutOfMemory;
    }
    return vst::kResultOk;
}

vst::tresult PLUGIN_API ComponentHandler::beginEdit(vst::ParamID id) {
    return record(make_call(HandlerCall::Kind::BeginEdit, id));
}

vst::tresult PLUGIN_API ComponentHandler::performEdit(vst::ParamID id,
                                                      vst::ParamValue valueNormalized) {
    return record(make_call(HandlerCall::Kind::PerformEdit, id, valueNormalized));
}

vst::tresult PLUGIN_API ComponentHandler::endEdit(vst::ParamID id) {
    return record(make_call(HandlerCall::Kind::EndEdit, id));
}

vst::tresult PLUGIN_API ComponentHandler::restartComponent(vst::int32 flags) {
    return record(make_call(HandlerCall::Kind::RestartComponent, 0, 0.0, flags));
}

vst::tresult PLUGIN_API ComponentHandler::setDirty(vst::TBool state) {
    return record(make_call(HandlerCall::Kind::SetDirty, 0, 0.0, state ? 1 : 0));
}

vst::tresult PLUGIN_API ComponentHandler::requestOpenEditor(vst::FIDString name) {
    return record([&] {
        HandlerCall call = make_call(HandlerCall::Kind::RequestOpenEditor);
        call.editor_name = name ? name : "";
        return call;
    }());
}

vst::tresult PLUGIN_API ComponentHandler::startGroupEdit() {
    return record(make_call(HandlerCall::Kind::StartGroupEdit));
}

vst::tresult PLUGIN_API ComponentHandler::finishGroupEdit() {
    return record(make_call(HandlerCall::Kind::FinishGroupEdit));
}

std::vector<HandlerCall> ComponentHandler::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void ComponentHandler::clear_calls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::vector<ParamEdit> ComponentHandler::take_pending_edits() {
    std::lock_guard lock(mutex_);
    std::vector<ParamEdit> taken;
    taken.swap(pending_);
    return taken;
}

}  // namespace jsfx::host
