// The plug-in bundle built alongside, loaded once per test run, with the folders an
// instance writes to (gmem, presets, preferences) moved into a private temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/module.h"
#include "host/plugin.h"
#include "runtime/platform.h"
#include "runtime/temp_folder.h"

// Set by the build when the bundle is built alongside.
#ifndef TS_BUNDLE_PATH
#define TS_BUNDLE_PATH ""
#endif

namespace jsfx::test {

// Tests of the plug-in derive from this; they are skipped in a build without the bundle.
class BundleTest : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(TS_BUNDLE_PATH).empty()) GTEST_SKIP() << "built without the plug-in bundle";
    }
};

inline const host::Module& bundle() {
    static TempFolder folders;
    static std::unique_ptr<host::Module> module = [] {
        platform::set_env("JSFX_GMEM_DIR", folders.str("gmem").c_str());
        platform::set_env("VELMAR_PRESETS_DIR", folders.str("presets").c_str());
        platform::set_env("JSFX_PREFERENCES_DIR", folders.str("preferences").c_str());
        std::string error;
        auto m = host::Module::open(TS_BUNDLE_PATH, &error);
        if (!m) ADD_FAILURE() << "cannot open " << TS_BUNDLE_PATH << ": " << error;
        return m;
    }();
    if (!module) throw std::runtime_error("no plug-in bundle");
    return *module;
}

inline std::unique_ptr<host::Plugin> make_plugin(const host::ProcessingSetup& setup = {}) {
    std::string error;
    auto plugin = host::Plugin::create(bundle(), setup, &error);
    if (!plugin) ADD_FAILURE() << "cannot create the plug-in: " << error;
    return plugin;
}

// One tick of the host's UI thread: the controller's 30 ms timer is due afterwards
// whether it runs on the host's run loop or on the thread's message queue.
inline void ui_tick(host::Plugin& plugin) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    plugin.host().run_timers();
}

// Stereo noise in [-0.9, 0.9], never exactly zero, from a fixed seed.
inline std::vector<std::vector<double>> test_signal(size_t frames, uint32_t seed = 1) {
    std::vector<std::vector<double>> channels(2, std::vector<double>(frames));
    uint32_t state = seed;
    for (auto& channel : channels) {
        for (double& s : channel) {
            state = state * 1664525u + 1013904223u;
            s = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 1.8;
            if (s == 0.0) s = 0.25;
        }
    }
    return channels;
}

// Renders `frames` of planar input through the plug-in in calls of `block` frames.
template <class Sample>
std::vector<std::vector<Sample>> render(host::Plugin& plugin,
                                        const std::vector<std::vector<Sample>>& input,
                                        vst::int32 block) {
    const size_t frames = input[0].size();
    std::vector<std::vector<Sample>> output(2, std::vector<Sample>(frames));
    for (size_t start = 0; start < frames; start += static_cast<size_t>(block)) {
        const auto n = static_cast<vst::int32>(std::min(frames - start, static_cast<size_t>(block)));
        const Sample* in[] = {input[0].data() + start, input[1].data() + start};
        Sample* out[] = {output[0].data() + start, output[1].data() + start};
        EXPECT_TRUE(plugin.process(in, out, n));
    }
    return output;
}

}  // namespace jsfx::test
