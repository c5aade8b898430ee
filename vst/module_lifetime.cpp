#include "vst/module_lifetime.h"

#include "runtime/platform.h"

namespace jsfx::vst3 {

namespace {

// The host calls the entry points on its main thread only, so plain values suffice.
struct ModuleState {
    ModuleHooks hooks;
    int entries = 0;
    void* handle = nullptr;
};

ModuleState& state() {
    static ModuleState module;
    return module;
}

size_t last_separator(const std::string& path, size_t before) {
    if (before == 0) return std::string::npos;
    return path.find_last_of("/\\", before - 1);
}

}  // namespace

void set_module_hooks(const ModuleHooks& hooks) { state().hooks = hooks; }

bool enter_module() {
    ModuleState& s = state();
    if (++s.entries != 1) return true;
    return s.hooks.start ? s.hooks.start() : true;
}

bool exit_module() {
    ModuleState& s = state();
    --s.entries;
    if (s.entries < 0) {
        s.entries = 0;  // an unmatched exit leaves the count as it was
        return false;
    }
    if (s.entries > 0) return true;
    return s.hooks.stop ? s.hooks.stop() : true;
}

int module_entry_count() { return state().entries; }

void set_module_handle(void* handle) { state().handle = handle; }
void* module_handle() { return state().handle; }

std::string module_folder() {
    const std::string path = platform::module_path();
    const size_t cut = last_separator(path, path.size());
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string bundle_resource_folder(const std::string& library_path) {
    const size_t file = last_separator(library_path, library_path.size());
    const size_t architecture = last_separator(library_path, file == std::string::npos ? 0 : file);
    if (architecture == std::string::npos || architecture == 0) return {};
    return platform::join_path(library_path.substr(0, architecture), "Resources");
}

}  // namespace jsfx::vst3
