#pragma once
// The host tells a view the display scale where the view cannot ask the system.

#include "vst/api/unknown.h"

namespace vst {

class IPlugViewContentScaleSupport : public FUnknown {
public:
    using Parent = FUnknown;
    static constexpr Uid iid = make_uid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

    using ScaleFactor = float;

    virtual tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) = 0;

protected:
    ~IPlugViewContentScaleSupport() = default;
};

}  // namespace vst
