// What a host expects of any VST3 edit controller before the plug-in adds its own
// behaviour: the host context, the connection point with text messages, a parameter
// container with plain normalized values, the component handler with its edit calls,
// knob mode, help and about hooks, and one root unit without program lists.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vst/api/implements.h"
#include "vst/api/ptr.h"
#include "vst/api/vst3.h"

namespace jsfx::vst3 {

// One host parameter: its description and its normalized value (0..1).
struct Parameter {
    vst::ParameterInfo info;
    vst::ParamValue value = 0.0;
};

class EditController
    : public vst::Implements<vst::IEditController, vst::IEditController2, vst::IUnitInfo,
                             vst::IConnectionPoint> {
public:
    EditController();
    ~EditController() override;

    // IPluginBase
    vst::tresult PLUGIN_API initialize(vst::FUnknown* context) override;
    vst::tresult PLUGIN_API terminate() override;

    // IConnectionPoint
    vst::tresult PLUGIN_API connect(vst::IConnectionPoint* other) override;
    vst::tresult PLUGIN_API disconnect(vst::IConnectionPoint* other) override;
    // "TextMessage" with a "Text" attribute goes to receive_text; others are refused.
    vst::tresult PLUGIN_API notify(vst::IMessage* message) override;

    // IEditController
    vst::tresult PLUGIN_API setComponentState(vst::IBStream* state) override;
    vst::tresult PLUGIN_API setState(vst::IBStream* state) override;
    vst::tresult PLUGIN_API getState(vst::IBStream* state) override;
    vst::int32 PLUGIN_API getParameterCount() override;
    vst::tresult PLUGIN_API getParameterInfo(vst::int32 index, vst::ParameterInfo& info) override;
    vst::tresult PLUGIN_API getParamStringByValue(vst::ParamID id, vst::ParamValue normalized,
                                                  vst::String128 text) override;
    vst::tresult PLUGIN_API getParamValueByString(vst::ParamID id, vst::TChar* text,
                                                  vst::ParamValue& normalized) override;
    vst::ParamValue PLUGIN_API normalizedParamToPlain(vst::ParamID id,
                                                      vst::ParamValue normalized) override;
    vst::ParamValue PLUGIN_API plainParamToNormalized(vst::ParamID id,
                                                      vst::ParamValue plain) override;
    vst::ParamValue PLUGIN_API getParamNormalized(vst::ParamID id) override;
    vst::tresult PLUGIN_API setParamNormalized(vst::ParamID id, vst::ParamValue value) override;
    vst::tresult PLUGIN_API setComponentHandler(vst::IComponentHandler* handler) override;
    vst::IPlugView* PLUGIN_API createView(vst::FIDString name) override;

    // IEditController2
    vst::tresult PLUGIN_API setKnobMode(vst::KnobMode mode) override;
    vst::tresult PLUGIN_API openHelp(vst::TBool only_check) override;
    vst::tresult PLUGIN_API openAboutBox(vst::TBool only_check) override;

    // IUnitInfo: one root unit, no program lists.
    vst::int32 PLUGIN_API getUnitCount() override;
    vst::tresult PLUGIN_API getUnitInfo(vst::int32 index, vst::UnitInfo& info) override;
    vst::int32 PLUGIN_API getProgramListCount() override;
    vst::tresult PLUGIN_API getProgramListInfo(vst::int32 index,
                                               vst::ProgramListInfo& info) override;
    vst::tresult PLUGIN_API getProgramName(vst::ProgramListID list, vst::int32 index,
                                           vst::String128 name) override;
    vst::tresult PLUGIN_API getProgramInfo(vst::ProgramListID list, vst::int32 index,
                                           vst::CString attribute,
                                           vst::String128 value) override;
    vst::tresult PLUGIN_API hasProgramPitchNames(vst::ProgramListID list,
                                                 vst::int32 index) override;
    vst::tresult PLUGIN_API getProgramPitchName(vst::ProgramListID list, vst::int32 index,
                                                vst::int16 pitch, vst::String128 name) override;
    vst::UnitID PLUGIN_API getSelectedUnit() override;
    vst::tresult PLUGIN_API selectUnit(vst::UnitID id) override;
    vst::tresult PLUGIN_API getUnitByBus(vst::MediaType type, vst::BusDirection direction,
                                         vst::int32 bus, vst::int32 channel,
                                         vst::UnitID& unit) override;
    vst::tresult PLUGIN_API setUnitProgramData(vst::int32 list_or_unit, vst::int32 index,
                                               vst::IBStream* data) override;

    // Parameter container. add_parameter replaces a parameter with the same id.
    Parameter& add_parameter(const vst::ParameterInfo& info);
    Parameter* find_parameter(vst::ParamID id);
    void remove_all_parameters();

    // Edits forwarded to the host; kResultFalse when it gave no handler (or no
    // IComponentHandler2 for the group calls and setDirty).
    vst::tresult begin_edit(vst::ParamID id);
    vst::tresult perform_edit(vst::ParamID id, vst::ParamValue normalized);
    vst::tresult end_edit(vst::ParamID id);
    vst::tresult start_group_edit();
    vst::tresult finish_group_edit();
    vst::tresult set_dirty(bool dirty);
    vst::tresult restart_component(vst::int32 flags);

    vst::FUnknown* host_context() const { return host_context_.get(); }
    vst::IConnectionPoint* peer() const { return peer_.get(); }
    vst::IComponentHandler* component_handler() const { return handler_.get(); }
    vst::IComponentHandler2* component_handler2() const { return handler2_.get(); }
    vst::KnobMode knob_mode() const { return knob_mode_; }

    // A message object from the host, or null when it offers none. The caller owns
    // the returned reference.
    vst::IMessage* allocate_message();
    // Hands the message to the connected peer; kResultFalse without one.
    vst::tresult send_message(vst::IMessage* message);

    // UTF-8 into a 128-character VST3 string, cut at a character boundary.
    static void copy_to_string128(std::string_view utf8, vst::String128 out);
    // A zero-terminated UTF-16 string as UTF-8 (null gives "").
    static std::string to_utf8(const vst::char16* text);

protected:
    // Text from a "TextMessage"; the default ignores it.
    virtual vst::tresult receive_text(const std::string& text);

    // The leading decimal number of text as strtod reads it (white space, sign,
    // digits, point, exponent), independent of the process locale.
    static bool parse_number(std::string_view text, double& value);
    // ASCII letters compare without case.
    static bool equal_ignoring_case(std::string_view a, std::string_view b);

private:
    bool initialized_ = false;
    vst::Ptr<vst::FUnknown> host_context_;
    vst::Ptr<vst::IConnectionPoint> peer_;
    vst::Ptr<vst::IComponentHandler> handler_;
    vst::Ptr<vst::IComponentHandler2> handler2_;
    vst::KnobMode knob_mode_ = 0;
    vst::UnitID selected_unit_ = 0;
    std::vector<Parameter> parameters_;
    std::map<vst::ParamID, size_t> parameter_index_;
};

}  // namespace jsfx::vst3
