// A processor created and set up the way a host does it, over the shell test programs.
#pragma once

#include <gtest/gtest.h>

#include "host_doubles.h"
#include "runtime/gmem.h"
#include "runtime/platform.h"
#include "test_programs.h"
#include "vst/processor.h"

namespace jsfx::test {

class ProcessorTest : public testing::Test {
public:
    void SetUp() override {
        // No gmem or preset files from tests.
        platform::set_env("JSFX_GMEM_DIR", "");
        platform::set_env("VELMAR_PRESETS_DIR", "");
        shell_settings() = ShellSettings{};
        current_shell_info() = &shell_info();
    }
    void TearDown() override {
        set_gmem_folder("");
        shell_settings() = ShellSettings{};
        current_shell_info() = &shell_info();
    }

    static vst::Ptr<vst3::Processor> make(const ProgramInfo& info = shell_info(), double rate = 48000.0,
                                         int32_t block = 1024, bool activate = true) {
        current_shell_info() = &info;
        auto processor = vst::Ptr<vst3::Processor>::adopt(new vst3::Processor);
        EXPECT_EQ(processor->initialize(nullptr), vst::kResultOk);
        vst::ProcessSetup setup{vst::kRealtime, vst::kSample32, block, rate};
        EXPECT_EQ(processor->setupProcessing(setup), vst::kResultOk);
        if (activate) processor->setActive(true);
        return processor;
    }

    static ShellProgram& program(vst3::Processor& processor) {
        return static_cast<ShellProgram&>(processor.shared()->instance.program());
    }
};

}  // namespace jsfx::test
