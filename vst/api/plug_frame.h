#pragma once
// The host window around a plug-in view.

#include "vst/api/plug_view.h"

namespace vst {

class IPlugFrame : public FUnknown {
public:
    using Parent = FUnknown;
    static constexpr Uid iid = make_uid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

    virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
    ~IPlugFrame() = default;
};

}  // namespace vst
