#pragma once
// The link between processor and controller over which messages pass.

#include "vst/api/message.h"

namespace vst {

class IConnectionPoint : public FUnknown {
public:
    using Parent = FUnknown;
    static constexpr Uid iid = make_uid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);

    virtual tresult PLUGIN_API connect(IConnectionPoint* other) = 0;
    virtual tresult PLUGIN_API disconnect(IConnectionPoint* other) = 0;
    virtual tresult PLUGIN_API notify(IMessage* message) = 0;

protected:
    ~IConnectionPoint() = default;
};

}  // namespace vst
