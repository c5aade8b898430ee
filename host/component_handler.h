// The host's side of an edit controller. Every call is recorded in order, and every
// performEdit value is queued for the processor's next block, as a host forwards
// accepted edits to the audio side.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "vst/api/implements.h"
#include "vst/api/vst3.h"

namespace jsfx::host {

struct HandlerCall {
    enum class Kind {
        BeginEdit,
        PerformEdit,
        EndEdit,
        RestartComponent,
        SetDirty,
        RequestOpenEditor,
        StartGroupEdit,
        FinishGroupEdit,
    };
    Kind kind = Kind::BeginEdit;
    vst::ParamID id = 0;      // edits
    double value = 0.0;       // PerformEdit
    vst::int32 flags = 0;     // RestartComponent; SetDirty's state as 0 or 1
    std::string editor_name;  // RequestOpenEditor

    bool operator==(const HandlerCall&) const = default;
};

// Readable form for test failure messages, e.g. "performEdit(2, 0.75)".
std::string to_string(const HandlerCall& call);

struct ParamEdit {
    vst::ParamID id;
    double value;
};

class ComponentHandler : public vst::Implements<vst::IComponentHandler, vst::IComponentHandler2> {
public:
    ComponentHandler() = default;

    vst::tresult PLUGIN_API beginEdit(vst::ParamID id) override;
    vst::tresult PLUGIN_API performEdit(vst::ParamID id, vst::ParamValue valueNormalized) override;
    vst::tresult PLUGIN_API endEdit(vst::ParamID id) override;
    vst::tresult PLUGIN_API restartComponent(vst::int32 flags) override;
    vst::tresult PLUGIN_API setDirty(vst::TBool state) override;
    vst::tresult PLUGIN_API requestOpenEditor(vst::FIDString name) override;
    vst::tresult PLUGIN_API startGroupEdit() override;
    vst::tresult PLUGIN_API finishGroupEdit() override;

    std::vector<HandlerCall> calls() const;
    void clear_calls();
    // The performEdit values not yet handed to the processor, oldest first; empties them.
    std::vector<ParamEdit> take_pending_edits();

private:
    vst::tresult record(HandlerCall call);

    mutable std::mutex mutex_;
    std::vector<HandlerCall> calls_;
    std::vector<ParamEdit> pending_;
};

}  // namespace jsfx::host
