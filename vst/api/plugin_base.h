#pragma once
// Initialisation with the host context, common to components and controllers.

#include "vst/api/unknown.h"

namespace vst {

class IPluginBase : public FUnknown {
public:
    using Parent = FUnknown;
    static constexpr Uid iid = make_uid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

    virtual tresult PLUGIN_API initialize(FUnknown* context) = 0;
    virtual tresult PLUGIN_API terminate() = 0;

protected:
    ~IPluginBase() = default;
};

}  // namespace vst
