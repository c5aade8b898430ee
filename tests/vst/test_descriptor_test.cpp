// The plug-in descriptor of the test binary: it wraps the shell programs of
// test_programs.h, whichever info a test selected. (The file name lets the suite's
// glob pick it up; it holds no tests of its own.)
#include "test_programs.h"
#include "vst/plugin_descriptor.h"
#include "vst/plugin_factory.h"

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

// Non-ASCII names and an over-long address show the conversions and truncation.
const FactoryStrings& factory_strings() {
    static const FactoryStrings strings{
        "Test Vendor",
        "https://example.invalid/"
        "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567"
        "8901234567890123456789012345678901234567890123456789012345678901234567890123456789012345"
        "67890123456789012345678901234567890123456789012345678901234567890123456789",
        "mailto:test@example.invalid",
        "Shell Test",
        "Shell Test Contr\xC3\xB4leur \xF0\x9D\x84\x9E",
        "Fx|Test",
        "VST 3.8.1",
    };
    return strings;
}

}  // namespace jsfx::vst3
