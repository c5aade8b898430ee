#pragma once
// The root interface: interface queries and reference counting.

#include "vst/api/uid.h"

namespace vst {

class FUnknown {
public:
    static constexpr Uid iid = make_uid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

    virtual tresult PLUGIN_API queryInterface(const TUID interface_id, void** obj) = 0;
    virtual uint32 PLUGIN_API addRef() = 0;
    virtual uint32 PLUGIN_API release() = 0;

protected:
    // Objects die through release(); a virtual destructor here would shift the table.
    ~FUnknown() = default;
};

}  // namespace vst
