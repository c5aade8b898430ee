#include "vst/module_lifetime.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/platform.h"

namespace jsfx::vst3 {
namespace {

int starts = 0, stops = 0;
bool start_result = true;

TEST(ModuleLifetime, HooksRunOnTheOutermostEntryAndExit) {
    set_module_hooks({[] { return ++starts, start_result; }, [] { return ++stops, true; }});
    ASSERT_EQ(module_entry_count(), 0);
    EXPECT_TRUE(enter_module());
    EXPECT_TRUE(enter_module());
    EXPECT_TRUE(exit_module());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(exit_module());
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(exit_module());  // one exit too many
    EXPECT_EQ(stops, 1);

    start_result = false;  // a failed start is reported; the next entry tries again
    EXPECT_FALSE(enter_module());
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(exit_module());
    set_module_hooks({});
}

TEST(ModuleLifetime, FoldersOfTheLibrary) {
    const std::string sep(1, platform::path_separator());
    struct Case {
        std::string path, resources;
    };
    const Case cases[] = {
        {"/opt/TS.vst3/Contents/x86_64-linux/TS.so", "/opt/TS.vst3/Contents" + sep + "Resources"},
        {"C:\\Plug-ins\\TS.vst3\\Contents\\x86_64-win\\TS.vst3",
         "C:\\Plug-ins\\TS.vst3\\Contents" + sep + "Resources"},
        {"x/y/lib.so", "x" + sep + "Resources"},
        {"/y/lib.so", ""},
        {"y/lib.so", ""},
        {"lib.so", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(bundle_resource_folder(c.path), c.resources) << c.path;

    const std::string folder = module_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(platform::module_path().rfind(folder, 0), 0u);
    EXPECT_TRUE(folder.back() == '/' || folder.back() == '\\');
}

}  // namespace
}  // namespace jsfx::vst3
