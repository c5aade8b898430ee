// One loaded plug-in binary: its entry and exit calls, its factory and the classes the
// factory describes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vst/api/implements.h"
#include "vst/api/vst3.h"

namespace jsfx::host {

struct FactoryInfo {
    std::string vendor;
    std::string url;
    std::string email;
    vst::int32 flags = 0;
};

// A class as the richest info interface the factory offers describes it; fields that
// interface lacks stay empty (or 0).
struct ClassInfo {
    vst::Uid cid{};
    vst::int32 cardinality = 0;
    std::string category;
    std::string name;
    vst::uint32 class_flags = 0;
    std::string sub_categories;
    std::string vendor;
    std::string version;
    std::string sdk_version;
};

class Module {
public:
    // path: a bundle folder (X.vst3 holding Contents/x86_64-linux/X.so or
    // Contents/x86_64-win/X.vst3) or the binary itself. Null, with the reason in error,
    // when the binary cannot be found or loaded, its entry call fails or it has no factory.
    static std::unique_ptr<Module> open(const std::string& path, std::string* error = nullptr);
    // A factory linked into this program, reached through a getter that hands out one
    // reference (jsfx::vst3::acquire_plugin_factory): nothing is loaded or unloaded, so
    // tests can reach the plug-in's objects.
    using FactoryFunction = vst::IPluginFactory* (*)();
    static std::unique_ptr<Module> from_factory(FactoryFunction get_factory,
                                                std::string* error = nullptr);
    // Releases the factory, calls the exit function and unloads. Every object created
    // through the factory must be gone by then.
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& binary_path() const { return binary_path_; }
    vst::IPluginFactory* factory() const { return factory_.get(); }
    const FactoryInfo& factory_info() const { return factory_info_; }
    const std::vector<ClassInfo>& classes() const { return classes_; }
    // The first class of that category, or null.
    const ClassInfo* find_class(std::string_view category) const;
    // Gives the factory a host context when it takes one (IPluginFactory3).
    void set_host_context(vst::FUnknown* context);

    // A new instance of class cid queried for interface I; null on failure.
    template <class I>
    vst::Ptr<I> create(const vst::Uid& cid) const {
        void* obj = nullptr;
        if (!factory_ || factory_->createInstance(cid.bytes, I::iid.bytes, &obj) != vst::kResultOk ||
            !obj)
            return {};
        return vst::Ptr<I>::adopt(static_cast<I*>(obj));
    }

private:
    Module() = default;
    // Reads the factory info and class list of factory_; false without a factory.
    bool describe_factory();

    void* library_ = nullptr;
    bool (*exit_)() = nullptr;
    std::string binary_path_;
    vst::Ptr<vst::IPluginFactory> factory_;
    FactoryInfo factory_info_;
    std::vector<ClassInfo> classes_;
};

// The binary inside a bundle folder, or path itself when it is not a folder; empty
// when a bundle holds no binary of a known layout.
std::string find_bundle_binary(const std::string& path);

}  // namespace jsfx::host
