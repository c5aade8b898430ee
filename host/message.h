// The message objects a host hands out for IConnectionPoint traffic: an id and a list
// of named attributes (integer, float, string, binary).
#pragma once

#include <map>
#include <string>
#include <variant>

#include "vst/api/implements.h"
#include "vst/api/vst3.h"

namespace jsfx::host {

class AttributeList : public vst::Implements<vst::IAttributeList> {
public:
    AttributeList() = default;

    vst::tresult PLUGIN_API setInt(AttrID id, vst::int64 value) override;
    vst::tresult PLUGIN_API getInt(AttrID id, vst::int64& value) override;
    vst::tresult PLUGIN_API setFloat(AttrID id, double value) override;
    vst::tresult PLUGIN_API getFloat(AttrID id, double& value) override;
    vst::tresult PLUGIN_API setString(AttrID id, const vst::TChar* string) override;
    // sizeInBytes is the capacity of string in bytes; the copy is cut to fit with its zero.
    vst::tresult PLUGIN_API getString(AttrID id, vst::TChar* string, vst::uint32 sizeInBytes) override;
    vst::tresult PLUGIN_API setBinary(AttrID id, const void* data, vst::uint32 sizeInBytes) override;
    // data stays valid until the attribute is set again or the list is released.
    vst::tresult PLUGIN_API getBinary(AttrID id, const void*& data, vst::uint32& sizeInBytes) override;

private:
    struct Binary {
        std::string bytes;
    };
    using Value = std::variant<vst::int64, double, std::u16string, Binary>;
    vst::tresult set(AttrID id, Value value);
    const Value* find(AttrID id) const;

    std::map<std::string, Value> values_;
};

class Message : public vst::Implements<vst::IMessage> {
public:
    Message();

    vst::FIDString PLUGIN_API getMessageID() override { return id_.c_str(); }
    void PLUGIN_API setMessageID(vst::FIDString id) override { id_ = id ? id : ""; }
    vst::IAttributeList* PLUGIN_API getAttributes() override { return attributes_.get(); }

private:
    std::string id_;
    vst::Ptr<AttributeList> attributes_;
};

}  // namespace jsfx::host
