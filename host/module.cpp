#include "host/module.h"

#include <algorithm>

#include "host/utf16.h"
#include "runtime/platform.h"

namespace jsfx::host {

namespace {

using EntryWithHandle = bool (*)(void*);
using EntryPlain = bool (*)();
using ExitFunction = bool (*)();
using FactoryGetter = vst::IPluginFactory* (PLUGIN_API*)();

// A fixed-size field up to its first zero; a field without one is taken whole.
template <size_t N>
std::string field(const char (&text)[N]) {
    return std::string(text, static_cast<size_t>(std::find(text, text + N, '\0') - text));
}

template <size_t N>
std::string field(const char16_t (&text)[N]) {
    return utf16_to_utf8(text, N);
}

vst::Uid uid_of(const vst::TUID tuid) {
    vst::Uid uid{};
    std::copy_n(tuid, 16, uid.bytes);
    return uid;
}

template <class Fn>
Fn symbol(void* library, const char* name) {
    return reinterpret_cast<Fn>(platform::library_symbol(library, name));
}

std::string last_component(std::string path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string strip_suffix(const std::string& name, std::string_view suffix) {
    if (name.size() <= suffix.size()) return name;
    const std::string tail = name.substr(name.size() - suffix.size());
    const bool match = std::equal(tail.begin(), tail.end(), suffix.begin(), suffix.end(),
                                  [](char a, char b) { return (a | 0x20) == (b | 0x20); });
    return match ? name.substr(0, name.size() - suffix.size()) : name;
}

}  // namespace

std::string find_bundle_binary(const std::string& path) {
    if (platform::is_regular_file(path)) return path;
    const std::string name = strip_suffix(last_component(path), ".vst3");
    if (name.empty()) return {};
    const std::string contents = platform::join_path(path, "Contents");
    const std::string linux_binary =
        platform::join_path(platform::join_path(contents, "x86_64-linux"), name + ".so");
    const std::string windows_binary =
        platform::join_path(platform::join_path(contents, "x86_64-win"), name + ".vst3");
    // The platform's own layout first; a bundle may carry binaries for several.
    const bool windows = platform::path_separator() == '\\';
    for (const std::string& candidate : windows ? std::vector{windows_binary, linux_binary}
                                                : std::vector{linux_binary, windows_binary})
        if (platform::is_regular_file(candidate)) return candidate;
    return {};
}

std::unique_ptr<Module> Module::open(const std::string& path, std::string* error) {
    const auto fail = [error](std::string why) -> std::unique_ptr<Module> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::unique_ptr<Module> module(new Module);
    module->binary_path_ = find_bundle_binary(path);
    if (module->binary_path_.empty()) return fail("no plug-in binary in " + path);

    std::string why;
    module->library_ = platform::load_library(module->binary_path_, &why);
    if (!module->library_) return fail(why);

    // Linux modules take their own handle; Windows modules have InitDll / ExitDll.
    if (auto entry = symbol<EntryWithHandle>(module->library_, "ModuleEntry")) {
        if (!entry(module->library_)) return fail("ModuleEntry failed in " + module->binary_path_);
        module->exit_ = symbol<ExitFunction>(module->library_, "ModuleExit");
    } else if (auto init = symbol<EntryPlain>(module->library_, "InitDll")) {
        if (!init()) return fail("InitDll failed in " + module->binary_path_);
        module->exit_ = symbol<ExitFunction>(module->library_, "ExitDll");
    }

    auto get_factory = symbol<FactoryGetter>(module->library_, "GetPluginFactory");
    if (!get_factory) return fail("no GetPluginFactory in " + module->binary_path_);
    module->factory_ = vst::Ptr<vst::IPluginFactory>::adopt(get_factory());
    if (!module->describe_factory()) return fail("GetPluginFactory returned no factory");
    return module;
}

std::unique_ptr<Module> Module::from_factory(FactoryFunction get_factory, std::string* error) {
    std::unique_ptr<Module> module(new Module);
    if (get_factory) module->factory_ = vst::Ptr<vst::IPluginFactory>::adopt(get_factory());
    if (!module->describe_factory()) {
        if (error) *error = "the factory getter returned no factory";
        return nullptr;
    }
    return module;
}

bool Module::describe_factory() {
    if (!factory_) return false;
    vst::PFactoryInfo info{};
    if (factory_->getFactoryInfo(&info) == vst::kResultOk)
        factory_info_ = {field(info.vendor), field(info.url), field(info.email), info.flags};

    auto factory2 = vst::query<vst::IPluginFactory2>(factory_.get());
    auto factory3 = vst::query<vst::IPluginFactory3>(factory_.get());
    const vst::int32 count = factory_->countClasses();
    for (vst::int32 k = 0; k < count; ++k) {
        ClassInfo c;
        vst::PClassInfoW w{};
        vst::PClassInfo2 two{};
        vst::PClassInfo one{};
        if (factory3 && factory3->getClassInfoUnicode(k, &w) == vst::kResultOk) {
            c = {uid_of(w.cid), w.cardinality, field(w.category), field(w.name), w.classFlags,
                 field(w.subCategories), field(w.vendor), field(w.version), field(w.sdkVersion)};
        } else if (factory2 && factory2->getClassInfo2(k, &two) == vst::kResultOk) {
            c = {uid_of(two.cid), two.cardinality, field(two.category), field(two.name),
                 two.classFlags, field(two.subCategories), field(two.vendor),
                 field(two.version), field(two.sdkVersion)};
        } else if (factory_->getClassInfo(k, &one) == vst::kResultOk) {
            c.cid = uid_of(one.cid);
            c.cardinality = one.cardinality;
            c.category = field(one.category);
            c.name = field(one.name);
        } else {
            continue;
        }
        classes_.push_back(std::move(c));
    }
    return true;
}

Module::~Module() {
    factory_ = {};
    if (exit_) exit_();
    platform::free_library(library_);
}

const ClassInfo* Module::find_class(std::string_view category) const {
    for (const ClassInfo& c : classes_)
        if (c.category == category) return &c;
    return nullptr;
}

void Module::set_host_context(vst::FUnknown* context) {
    if (auto factory3 = vst::query<vst::IPluginFactory3>(factory_.get()))
        factory3->setHostContext(context);
}

}  // namespace jsfx::host
