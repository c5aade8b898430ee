#include "vst/plugin_factory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "vst/controller_factory.h"
#include "vst/plugin_descriptor.h"
#include "vst/processor.h"

namespace jsfx::vst3 {

namespace {

// The module's factory; cleared by its destructor. The host calls the factory entry on
// its main thread.
PluginFactory* the_factory = nullptr;

constexpr int32_t kClassCount = 2;

template <size_t N>
void copy_text(char (&out)[N], const char* text) {
    std::memset(out, 0, N);
    if (text) std::strncpy(out, text, N - 1);
}

// UTF-8 to UTF-16, truncated to the field and zero-filled; malformed bytes become U+FFFD.
template <size_t N>
void copy_text(char16_t (&out)[N], const char* text) {
    std::fill(out, out + N, u'\0');
    size_t at = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*s && at + 1 < N) {
        char32_t c = *s;
        int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        ++s;
        if (more < 0) {
            c = 0xFFFD;
        } else {
            c &= more == 0 ? 0x7F : (0x3F >> more);
            for (int i = 0; i < more; ++i, ++s) {
                if ((*s & 0xC0) != 0x80) {
                    c = 0xFFFD;
                    break;
                }
                c = (c << 6) | (*s & 0x3F);
            }
        }
        if (c >= 0x10000 && c <= 0x10FFFF) {
            if (at + 2 >= N) break;
            c -= 0x10000;
            out[at++] = static_cast<char16_t>(0xD800 + (c >> 10));
            out[at++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out[at++] = c > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(c);
        }
    }
}

struct ClassText {
    const vst::Uid* cid;
    const char* category;
    const char* name;
    vst::uint32 flags;
    const char* subcategories;
};

ClassText class_text(vst::int32 index) {
    const PluginDescriptor& d = plugin_descriptor();
    const FactoryStrings& s = factory_strings();
    if (index == 0) return {&d.processor_cid, vst::kVstAudioEffectClass, s.processor_name, vst::kDistributable, s.subcategories};
    return {&d.controller_cid, kComponentControllerClass, s.controller_name, 0, ""};
}

bool valid(vst::int32 index) { return index >= 0 && index < kClassCount; }

// Hands out the asked-for interface of a new object and drops the creation reference.
vst::tresult deliver(vst::FUnknown* object, vst::FIDString interface_id, void** obj) {
    if (!object) return vst::kOutOfMemory;
    const vst::tresult result = object->queryInterface(interface_id, obj);
    object->release();
    return result;
}

}  // namespace

PluginFactory::~PluginFactory() {
    if (the_factory == this) the_factory = nullptr;
}

vst::tresult PLUGIN_API PluginFactory::getFactoryInfo(vst::PFactoryInfo* info) {
    if (!info) return vst::kInvalidArgument;
    const FactoryStrings& s = factory_strings();
    copy_text(info->vendor, s.vendor);
    copy_text(info->url, s.url);
    copy_text(info->email, s.email);
    info->flags = vst::PFactoryInfo::kUnicode;
    return vst::kResultOk;
}

vst::int32 PLUGIN_API PluginFactory::countClasses() { return kClassCount; }

namespace {

// PClassInfo, PClassInfo2 and PClassInfoW share their first fields; the wider records
// add flags, sub-categories, vendor and versions (8-bit or UTF-16 text).
template <class Info>
void fill_class_info(const ClassText& c, Info& info) {
    std::memcpy(info.cid, c.cid->bytes, sizeof info.cid);
    info.cardinality = vst::PClassInfo::kManyInstances;
    copy_text(info.category, c.category);
    copy_text(info.name, c.name);
    if constexpr (!std::is_same_v<Info, vst::PClassInfo>) {
        info.classFlags = c.flags;
        copy_text(info.subCategories, c.subcategories);
        copy_text(info.vendor, "");
        copy_text(info.version, plugin_descriptor().version);
        copy_text(info.sdkVersion, factory_strings().sdk_version);
    }
}

}  // namespace

vst::tresult PLUGIN_API PluginFactory::getClassInfo(vst::int32 index, vst::PClassInfo* info) {
    if (!info || !valid(index)) return vst::kInvalidArgument;
    fill_class_info(class_text(index), *info);
    return vst::kResultOk;
}

vst::tresult PLUGIN_API PluginFactory::getClassInfo2(vst::int32 index, vst::PClassInfo2* info) {
    if (!info || !valid(index)) return vst::kInvalidArgument;
    fill_class_info(class_text(index), *info);
    return vst::kResultOk;
}

vst::tresult PLUGIN_API PluginFactory::getClassInfoUnicode(vst::int32 index, vst::PClassInfoW* info) {
    if (!info || !valid(index)) return vst::kInvalidArgument;
    fill_class_info(class_text(index), *info);
    return vst::kResultOk;
}

vst::tresult PLUGIN_API PluginFactory::createInstance(vst::FIDString cid, vst::FIDString interface_id,
                                                      void** obj) {
    if (!obj) return vst::kInvalidArgument;
    *obj = nullptr;
    if (!cid || !interface_id) return vst::kInvalidArgument;
    const PluginDescriptor& d = plugin_descriptor();
    try {
        if (vst::uid_equal(cid, d.processor_cid))
            return deliver(static_cast<vst::IComponent*>(new Processor), interface_id, obj);
        if (vst::uid_equal(cid, d.controller_cid)) return deliver(create_controller(), interface_id, obj);
    } catch (const std::bad_alloc&) {
        return vst::kOutOfMemory;
    } catch (...) {
        return vst::kInternalError;
    }
    return vst::kNoInterface;
}

vst::tresult PLUGIN_API PluginFactory::setHostContext(vst::FUnknown* context) {
    host_context_ = vst::Ptr<vst::FUnknown>(context);
    return vst::kResultOk;
}

vst::IPluginFactory* acquire_plugin_factory() {
    if (the_factory) {
        the_factory->addRef();
    } else {
        the_factory = new (std::nothrow) PluginFactory;
    }
    return the_factory;
}

}  // namespace jsfx::vst3
