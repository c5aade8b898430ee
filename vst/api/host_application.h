#pragma once
// The host's own context object: its name and the objects it creates for plug-ins.

#include "vst/api/unknown.h"

namespace vst {

class IHostApplication : public FUnknown {
public:
    using Parent = FUnknown;
    static constexpr Uid iid = make_uid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

    virtual tresult PLUGIN_API getName(String128 name) = 0;
    // The IDs are only read; const lets callers pass an interface's iid directly.
    virtual tresult PLUGIN_API createInstance(const TUID cid, const TUID interface_id, void** obj) = 0;

protected:
    ~IHostApplication() = default;
};

}  // namespace vst
