// The plug-in descriptor of the test binary: it wraps the shell programs of
// test_programs.h, whichever info a test selected. (The file name lets the suite's
// glob pick it up; it holds no tests of its own.)
#include "test_programs.h"
#include "vst/plugin_descriptor.h"

namespace jsfx::vst3 {

const PluginDescriptor& plugin_descriptor() {
    static const PluginDescriptor descriptor{
        vst::make_uid(0x5A1E3C07, 0x9D2B4F61, 0xA83C0E55, 0x17F4B902),
        vst::make_uid(0xC04D7E19, 0x26B14A8F, 0x9E6D3B20, 0x8A5F1C73),
        []() -> const ProgramInfo& { return *test::current_shell_info(); },
        &test::create_shell_program,
        "0.1.0",
        nullptr,
    };
    return descriptor;
}

}  // namespace jsfx::vst3
