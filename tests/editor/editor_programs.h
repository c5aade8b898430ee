// Fixtures of the editor tests: the plug-in created in-process with the real effect or
// the probe program, its folders (gmem, presets, preferences) in a private temporary
// folder, and the editor core driven through the harness.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/editor_harness.h"
#include "probe_program.h"
#include "runtime/platform.h"
#include "runtime/temp_folder.h"
#include "vst/plugin_factory.h"

namespace jsfx::test {

enum class EditorProgram { effect, probe };
// Which program the test binary's descriptor creates next.
EditorProgram& editor_program();

class EditorFixture : public testing::Test {
protected:
    void SetUp() override {
        platform::set_env("JSFX_GMEM_DIR", folders.str("gmem").c_str());
        platform::set_env("VELMAR_PRESETS_DIR", folders.str("presets").c_str());
        platform::set_env("JSFX_PREFERENCES_DIR", folders.str("preferences").c_str());
        probe_settings() = {};
    }
    void TearDown() override {
        editors.clear();
        editor_program() = EditorProgram::effect;
    }

    // A new instance with its view open and its first frame run (which clears the mouse
    // and key state the script sees); owned by the fixture.
    host::EditorHarness& open(EditorProgram program, const host::EditorHarnessOptions& options = {},
                              bool first_frame = true) {
        editor_program() = program;
        std::string error;
        auto harness = host::EditorHarness::create(&vst3::acquire_plugin_factory, options, &error);
        if (!harness) throw std::runtime_error("cannot create the plug-in: " + error);
        editors.push_back(std::move(harness));
        host::EditorHarness& editor = *editors.back();
        if (first_frame) {
            editor.tick();
            if (program == EditorProgram::probe) probe(editor).runs.clear();
        }
        return editor;
    }
    host::EditorHarness& open_probe(const host::EditorHarnessOptions& options = {}) {
        return open(EditorProgram::probe, options);
    }
    host::EditorHarness& open_effect(const host::EditorHarnessOptions& options = {}) {
        return open(EditorProgram::effect, options);
    }

    static ProbeProgram& probe(host::EditorHarness& editor) {
        return static_cast<ProbeProgram&>(editor.program());
    }

    std::string preferences_file(const std::string& key) const {
        return folders.str("preferences") + platform::path_separator() + key + "-ui-scale.txt";
    }

    TempFolder folders;
    std::vector<std::unique_ptr<host::EditorHarness>> editors;
};

}  // namespace jsfx::test
