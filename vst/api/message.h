#pragma once
// A message between processor and controller: an id and its attributes.

#include "vst/api/attribute_list.h"

namespace vst {

class IMessage : public FUnknown {
public:
    using Parent = FUnknown;
    static constexpr Uid iid = make_uid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);

    virtual FIDString PLUGIN_API getMessageID() = 0;
    virtual void PLUGIN_API setMessageID(FIDString id) = 0;
    virtual IAttributeList* PLUGIN_API getAttributes() = 0;

protected:
    ~IMessage() = default;
};

}  // namespace vst
