// The class factory of the plug-in library: the factory information and the two
// classes, processor first, then the edit controller.
#pragma once

#include "vst/api/vst3.h"

namespace jsfx::vst3 {

// What the factory registers beyond the descriptor, byte for byte. Defined next to
// plugin_descriptor(), once per plug-in binary.
struct FactoryStrings {
    const char* vendor;
    const char* url;
    const char* email;
    const char* processor_name;
    const char* controller_name;
    const char* subcategories;  // of the processor class
    const char* sdk_version;
};

const FactoryStrings& factory_strings();

inline constexpr const char* kComponentControllerClass = "Component Controller Class";

class PluginFactory : public vst::Implements<vst::IPluginFactory3> {
public:
    PluginFactory() = default;
    ~PluginFactory() override;

    vst::tresult PLUGIN_API getFactoryInfo(vst::PFactoryInfo* info) override;
    vst::int32 PLUGIN_API countClasses() override;
    vst::tresult PLUGIN_API getClassInfo(vst::int32 index, vst::PClassInfo* info) override;
    vst::tresult PLUGIN_API createInstance(vst::FIDString cid, vst::FIDString interface_id,
                                           void** obj) override;
    vst::tresult PLUGIN_API getClassInfo2(vst::int32 index, vst::PClassInfo2* info) override;
    vst::tresult PLUGIN_API getClassInfoUnicode(vst::int32 index, vst::PClassInfoW* info) override;
    vst::tresult PLUGIN_API setHostContext(vst::FUnknown* context) override;

private:
    vst::Ptr<vst::FUnknown> host_context_;
};

// The library's single factory, for GetPluginFactory: created on the first call, one
// more reference for the caller on every later one. Released by the host; the next
// call after the last release makes a new one.
vst::IPluginFactory* acquire_plugin_factory();

}  // namespace jsfx::vst3
