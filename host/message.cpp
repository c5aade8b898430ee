#include "host/message.h"

#include <algorithm>
#include <cstring>

namespace jsfx::host {

vst::tresult AttributeList::set(AttrID id, Value value) {
    if (!id) return vst::kInvalidArgument;
    try {
        values_[id] = std::move(value);
    } catch (...) {
        return vst::kOutOfMemory;
    }
    return vst::kResultOk;
}

const AttributeList::Value* AttributeList::find(AttrID id) const {
    if (!id) return nullptr;
    const auto it = values_.find(id);
    return it == values_.end() ? nullptr : &it->second;
}

vst::tresult PLUGIN_API AttributeList::setInt(AttrID id, vst::int64 value) {
    return set(id, value);
}

vst::tresult PLUGIN_API AttributeList::getInt(AttrID id, vst::int64& value) {
    const auto* v = std::get_if<vst::int64>(find(id));
    if (!v) return vst::kResultFalse;
    value = *v;
    return vst::kResultOk;
}

vst::tresult PLUGIN_API AttributeList::setFloat(AttrID id, double value) {
    return set(id, value);
}

vst::tresult PLUGIN_API AttributeList::getFloat(AttrID id, double& value) {
    const auto* v = std::get_if<double>(find(id));
    if (!v) return vst::kResultFalse;
    value = *v;
    return vst::kResultOk;
}

vst::tresult PLUGIN_API AttributeList::setString(AttrID id, const vst::TChar* string) {
    if (!string) return vst::kInvalidArgument;
    return set(id, std::u16string(string));
}

vst::tresult PLUGIN_API AttributeList::getString(AttrID id, vst::TChar* string,
                                                 vst::uint32 sizeInBytes) {
    const auto* v = std::get_if<std::u16string>(find(id));
    if (!v) return vst::kResultFalse;
    const size_t capacity = sizeInBytes / sizeof(vst::TChar);
    if (!string || capacity == 0) return vst::kInvalidArgument;
    const size_t n = std::min(v->size(), capacity - 1);
    std::copy_n(v->data(), n, string);
    string[n] = 0;
    return vst::kResultOk;
}

vst::tresult PLUGIN_API AttributeList::setBinary(AttrID id, const void* data,
                                                 vst::uint32 sizeInBytes) {
    if (!data && sizeInBytes > 0) return vst::kInvalidArgument;
    Binary binary;
    if (sizeInBytes > 0) binary.bytes.assign(static_cast<const char*>(data), sizeInBytes);
    return set(id, std::move(binary));
}

vst::tresult PLUGIN_API AttributeList::getBinary(AttrID id, const void*& data,
                                                 vst::uint32& sizeInBytes) {
    const auto* v = std::get_if<Binary>(find(id));
    if (!v) return vst::kResultFalse;
    data = v->bytes.data();
    sizeInBytes = static_cast<vst::uint32>(v->bytes.size());
    return vst::kResultOk;
}

Message::Message() : attributes_(vst::Ptr<AttributeList>::adopt(new AttributeList)) {}

}  // namespace jsfx::host
