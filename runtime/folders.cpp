#include "runtime/folders.h"

#include "runtime/platform.h"

namespace jsfx {

namespace {

std::string resolve(const char* override_variable, const char* vendor, const char* leaf) {
    if (auto value = platform::get_env(override_variable)) return *value;
    const std::string base = platform::user_data_folder();
    if (base.empty()) return {};
    return platform::join_path(platform::join_path(base, vendor), leaf);
}

}  // namespace

std::string default_gmem_folder() {
    return resolve("JSFX_GMEM_DIR", "Velmar", "JSFX");
}

std::string default_preset_root() {
    return resolve("VELMAR_PRESETS_DIR", "Velmar Audio", "Presets");
}

}  // namespace jsfx
