#include "late_release/late_host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/module.h"
#include "host/plugin.h"
#include "runtime/platform.h"
#include "runtime/temp_folder.h"

namespace {

using jsfx::test::TempFolder;

// Constructed when this library loads, before the bundle is opened, so it is destroyed
// after the bundle's static objects.
struct LateHolder {
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<jsfx::host::Module> module;
    std::unique_ptr<jsfx::host::Plugin> plugin;
    std::string gmem_file;

    ~LateHolder() {
        if (!plugin) return;
        plugin.reset();  // terminates and releases processor and controller
        module.reset();  // exit call and unload
        // Releasing the last program wrote its gmem block.
        const bool written = std::filesystem::exists(gmem_file);
        folder.reset();
        if (!written) {
            std::fprintf(stderr, "late release: the gmem file was not written\n");
            std::fflush(stderr);
            std::_Exit(3);
        }
    }
} holder;

int fail(const std::string& why) {
    std::fprintf(stderr, "late release: %s\n", why.c_str());
    return 1;
}

}  // namespace

int run_and_keep_until_exit(const char* bundle_path) {
    holder.folder = std::make_unique<TempFolder>();
    const std::string gmem = holder.folder->str("gmem");
    jsfx::platform::set_env("JSFX_GMEM_DIR", gmem.c_str());
    jsfx::platform::set_env("VELMAR_PRESETS_DIR", holder.folder->str("presets").c_str());
    jsfx::platform::set_env("JSFX_PREFERENCES_DIR", holder.folder->str("preferences").c_str());

    std::string error;
    holder.module = jsfx::host::Module::open(bundle_path, &error);
    if (!holder.module) return fail("cannot open " + std::string(bundle_path) + ": " + error);
    holder.plugin = jsfx::host::Plugin::create(*holder.module, {}, &error);
    if (!holder.plugin) return fail("cannot create the plug-in: " + error);

    std::vector<double> left(256, 0.25), right(256, -0.25), out_left(256), out_right(256);
    const double* in[] = {left.data(), right.data()};
    double* out[] = {out_left.data(), out_right.data()};
    for (int block = 0; block < 4; ++block)
        if (!holder.plugin->process(in, out, 256)) return fail("process failed");
    const auto state = holder.plugin->get_state();
    if (!state || holder.plugin->set_state(*state) != vst::kResultOk)
        return fail("state round trip failed");

    holder.gmem_file = jsfx::platform::join_path(gmem, "TransientSculpt_NamedV1.gmem");
    if (std::filesystem::exists(holder.gmem_file)) return fail("gmem file written too early");
    return 0;
}
