#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/module.h"
#include "runtime/platform.h"
#include "runtime/temp_folder.h"

namespace {

namespace platform = jsfx::platform;

void touch(const std::string& path) {
    std::FILE* f = platform::open_file(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fputs("not a library", f);
    std::fclose(f);
}

std::string join(std::initializer_list<std::string> parts) {
    std::string path;
    for (const std::string& p : parts)
        path = path.empty() ? p : platform::join_path(path, p);
    return path;
}

TEST(Module, FindsTheBinaryOfABundleByItsName) {
    jsfx::test::TempFolder folder;
    const std::string bundle = folder.str("Sculpt.vst3");
    const std::string linux_binary = join({bundle, "Contents", "x86_64-linux", "Sculpt.so"});
    const std::string windows_binary = join({bundle, "Contents", "x86_64-win", "Sculpt.vst3"});
    ASSERT_TRUE(platform::create_directories(join({bundle, "Contents", "x86_64-linux"})));
    ASSERT_TRUE(platform::create_directories(join({bundle, "Contents", "x86_64-win"})));

    // A bundle without a binary of the expected name has none.
    touch(join({bundle, "Contents", "x86_64-linux", "Other.so"}));
    EXPECT_EQ(jsfx::host::find_bundle_binary(bundle), "");

    touch(windows_binary);
    EXPECT_EQ(jsfx::host::find_bundle_binary(bundle), windows_binary);
    EXPECT_EQ(jsfx::host::find_bundle_binary(bundle + platform::path_separator()), windows_binary);
    touch(linux_binary);
    const bool windows = platform::path_separator() == '\\';
    EXPECT_EQ(jsfx::host::find_bundle_binary(bundle), windows ? windows_binary : linux_binary);
    // A file is its own binary.
    EXPECT_EQ(jsfx::host::find_bundle_binary(linux_binary), linux_binary);
}

TEST(Module, OpenReportsWhyItFailed) {
    jsfx::test::TempFolder folder;
    const std::string fake = folder.str("fake.so");
    touch(fake);
    for (const std::string& path : {folder.str("missing.vst3"), fake}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_EQ(jsfx::host::Module::open(path, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
