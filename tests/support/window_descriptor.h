// The plug-in descriptor of a window test binary: the window test script. Included by
// exactly one source file of each such binary.
#pragma once

#include "vst/plugin_descriptor.h"
#include "support/window_program.h"

namespace jsfx::vst3 {

const PluginDescriptor& plugin_descriptor() {
    static const PluginDescriptor descriptor{
        vst::make_uid(0x3B9F0A52, 0x61C84E07, 0x8D2A5F14, 0xC7E0B391),
        vst::make_uid(0x9E47C2D8, 0x05B34A6F, 0xB1D8236C, 0x4F0A7E25),
        []() -> const ProgramInfo& { return test::window_info(); },
        []() -> std::unique_ptr<Program> { return std::make_unique<test::WindowProgram>(); },
        "0.1.0",
        nullptr,
    };
    return descriptor;
}

}  // namespace jsfx::vst3
