/*
 * Tests the operating-system layer, using the standard library as the reference. It covers file
 * and folder operations on UTF-8 names in a throwaway folder, path joining, the running
 * executable's path, zeroed allocation, the monotonic and wall clocks, tick conversion, the scope
 * that flushes subnormal floats, and default folders derived from environment variables. Paths
 * pass between the two as UTF-8 strings through utf8 and from_utf8. ScopedEnv restores each
 * changed variable, so one case cannot leak into the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "runtime/folders.h"
#include "runtime/platform.h"

namespace {

namespace fs = std::filesystem;
namespace platform = jsfx::platform;

// Going through u8string keeps the exact UTF-8 bytes; the narrow string() conversion follows the
// system code page on Windows and could mangle the Cyrillic names below.
std::string utf8(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

fs::path from_utf8(const std::string& s) {
    return fs::path(std::u8string(s.begin(), s.end()));
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device seed;
        // A random suffix keeps separate runs from landing in the same folder.
        path_ = fs::temp_directory_path() / ("jsfx-platform-" + std::to_string(seed()));
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Returns UTF-8 text, the form the platform functions take.
    std::string operator/(const std::string& name) const { return utf8(path_ / from_utf8(name)); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Sets (or, with null, removes) one environment variable until the end of the scope.
class ScopedEnv {
public:
    // The old value is read before the new one is assigned, so the destructor can restore it, or
    // remove the variable if it was unset.
    ScopedEnv(const char* name, const char* value) : name_(name), saved_(platform::get_env(name)) {
        assign(value);
    }
    ~ScopedEnv() { assign(saved_ ? saved_->c_str() : nullptr); }
    // Copying is forbidden so the saved value is put back exactly once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void assign(const char* value) { platform::set_env(name_.c_str(), value); }
    std::string name_;
    std::optional<std::string> saved_;
};

// Returns an empty string on success, or a reason that ASSERT_EQ prints. fclose is checked because
// buffered bytes may only reach the file when it is closed.
std::string write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = platform::open_file(path, "wb");
    if (!f) return "cannot open for writing";
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    return std::fclose(f) == 0 && written == bytes.size() ? "" : "short write";
}

// Returns nullopt only when the file cannot be opened; a read error just ends the loop and keeps
// what was read so far.
std::optional<std::string> read_file(const std::string& path) {
    std::FILE* f = platform::open_file(path, "rb");
    if (!f) return std::nullopt;
    std::string bytes;
    char buffer[256];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

TEST(PlatformFiles, FolderAndFileLifecycleWithUtf8Names) {
    ScratchFolder scratch;
    // Line ends, a zero byte and Ctrl-Z would be altered by a text-mode stream on Windows.
    const std::string payload("gain\r\n\0\x1a\xff end\n", 14);
    const std::string deep = scratch / "Пресеты/Банк ß/ёж";

    // Creates three new levels at once, all with non-ASCII names.
    ASSERT_TRUE(platform::create_directories(deep));
    EXPECT_TRUE(fs::is_directory(from_utf8(deep)));
    EXPECT_TRUE(platform::is_real_directory(deep));
    EXPECT_TRUE(platform::create_directories(deep)) << "an existing folder counts as created";

    const std::string file = scratch / "Пресеты/01 Удар.vmpreset";
    ASSERT_EQ(write_file(file, payload), "");
    EXPECT_EQ(fs::file_size(from_utf8(file)), payload.size());
    EXPECT_EQ(read_file(file), payload);
    EXPECT_TRUE(platform::is_regular_file(file));
    EXPECT_FALSE(platform::is_regular_file(deep));
    EXPECT_FALSE(platform::is_real_directory(file));
    EXPECT_FALSE(platform::create_directories(file + "/sub")) << "a file blocks the path";

    // The stale entry must vanish, so list_directory replaces the vector's contents rather than
    // appending, and the result holds neither '.' nor '..'.
    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(platform::list_directory(scratch / "Пресеты", names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"01 Удар.vmpreset", "Банк ß"}));

    // Replacing an existing file keeps the newcomer's content and drops the source.
    const std::string temporary = scratch / "Пресеты/01 .writing";
    ASSERT_EQ(write_file(temporary, "new"), "");
    // The target already exists here, so this checks replacing rather than plain renaming.
    ASSERT_TRUE(platform::rename_replace(temporary, file));
    EXPECT_EQ(read_file(file), "new");
    EXPECT_FALSE(platform::is_regular_file(temporary));
    EXPECT_FALSE(platform::rename_replace(temporary, file)) << "the source is gone";

    EXPECT_TRUE(platform::remove_file(file));
    EXPECT_FALSE(fs::exists(from_utf8(file)));
    // A second removal of the same file reports failure.
    EXPECT_FALSE(platform::remove_file(file));

    // Failures are reported, never papered over.
    EXPECT_EQ(platform::open_file(scratch / "missing/x.bin", "rb"), nullptr);
    EXPECT_FALSE(platform::list_directory(scratch / "missing", names));
    EXPECT_FALSE(platform::create_directories(""));
    // A zero byte must not shorten the name to one that exists or can be created.
    EXPECT_EQ(platform::open_file(scratch / std::string("cut\0.bin", 8), "wb"), nullptr);
    // The shortened name must not have been created either.
    EXPECT_FALSE(fs::exists(scratch.path() / "cut"));
}

TEST(PlatformFiles, LinkToAFolderIsNotARealDirectory) {
    ScratchFolder scratch;
    const std::string target = scratch / "bank";
    const std::string link = scratch / "link";
    ASSERT_TRUE(platform::create_directories(target));
    std::error_code error;
    fs::create_directory_symlink(from_utf8(target), from_utf8(link), error);
    if (error) GTEST_SKIP() << "symbolic links cannot be made here: " << error.message();
    // fs::is_directory follows the link and says yes, while is_real_directory must refuse it; the
    // test is skipped where links cannot be created.
    ASSERT_TRUE(fs::is_directory(from_utf8(link)));
    EXPECT_TRUE(platform::is_real_directory(target));
    EXPECT_FALSE(platform::is_real_directory(link));
}

TEST(PlatformPaths, JoinUsesTheSystemSeparator) {
    const char sep = static_cast<char>(fs::path::preferred_separator);
    EXPECT_EQ(platform::path_separator(), sep);
    EXPECT_EQ(platform::join_path("a", "b"), std::string("a") + sep + "b");
    // A trailing separator on the first part is not doubled, and an empty first part yields the
    // second part unchanged.
    EXPECT_EQ(platform::join_path(std::string("a") + sep, "b"), std::string("a") + sep + "b");
    EXPECT_EQ(platform::join_path("", "b"), "b");

    ScratchFolder scratch;
    ASSERT_TRUE(platform::create_directories(platform::join_path(utf8(scratch.path()), "joined")));
    EXPECT_TRUE(fs::is_directory(scratch.path() / "joined"));
}

TEST(PlatformModule, PathNamesThisExecutable) {
    const std::string path = platform::module_path();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(from_utf8(path).is_absolute()) << path;
    EXPECT_TRUE(platform::is_regular_file(path)) << path;
    // rfind at position 0 tests for a prefix, which allows a suffix such as .exe after the test
    // binary's name.
    EXPECT_EQ(utf8(from_utf8(path).filename()).rfind("runtime_tests", 0), 0u) << path;
}

TEST(PlatformMemory, AllocationIsZeroedAndWritable) {
    // A 16 MiB block. Every byte must read as zero, and the first and last bytes are then written
    // to show the whole range is usable.
    const size_t bytes = size_t{1} << 24;
    auto* block = static_cast<unsigned char*>(platform::allocate_zeroed(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::count(block, block + bytes, 0), static_cast<std::ptrdiff_t>(bytes));
    block[0] = 1;
    block[bytes - 1] = 2;
    EXPECT_EQ(block[0] + block[bytes - 1], 3);
    // free_zeroed is given the same size that was allocated.
    platform::free_zeroed(block, bytes);
}

TEST(PlatformClocks, MonotonicClockFollowsElapsedTime) {
    const double t0 = platform::monotonic_seconds();
    const auto s0 = std::chrono::steady_clock::now();
    double last = t0;
    // A thousand back-to-back readings must never go backwards.
    for (int i = 0; i < 1000; ++i) {
        const double now = platform::monotonic_seconds();
        ASSERT_GE(now, last);
        last = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const double elapsed = platform::monotonic_seconds() - t0;
    const double reference =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
    // After a 60 ms sleep the clock must show at least 50 ms and agree with steady_clock to within
    // 20 ms, which checks the units as well as the direction.
    EXPECT_GE(elapsed, 0.05);
    EXPECT_NEAR(elapsed, reference, 0.02);
}

TEST(PlatformClocks, TicksToNanosecondsDoesNotOverflow) {
    const uint64_t century = 3155760000;  // seconds in 100 Julian years
    // The results are exact. Multiplying ticks by 10^9 first would overflow 64 bits in most rows:
    // 24000000 * century alone is about 7.6e16 ticks. So the conversion must split whole seconds
    // from the remainder. For example, 24000000 * century + 12000000 ticks at 24000000 Hz is
    // century seconds plus 500000000 ns. In the last row, 14318180 / 4 = 3579545 ticks is exactly
    // a quarter second.
    struct Case {
        uint64_t ticks, frequency, nanoseconds;
    } cases[] = {
        {123, 10000000, 12300},
        {24000000 * century + 12000000, 24000000, century * 1000000000 + 500000000},
        {3000000000ull * 100000000 + 2, 3000000000ull, 100000000ull * 1000000000},
        {1000000000ull * century + 7, 1000000000, century * 1000000000 + 7},
        {5, 1, 5000000000},
        {14318180ull * 3600 + 14318180 / 4, 14318180, 3600 * 1000000000ull + 250000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ticks_to_nanoseconds(c.ticks, c.frequency), c.nanoseconds)
            << c.ticks << " at " << c.frequency << " Hz";
}

TEST(PlatformClocks, WallClockIsUnixTime) {
    const auto reference = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    // Must agree within two seconds with system_clock counted from its epoch.
    const int64_t now = platform::wall_clock_seconds();
    EXPECT_GT(now, 1700000000);  // November 2023
    EXPECT_NEAR(static_cast<double>(now), static_cast<double>(reference), 2.0);
}

TEST(PlatformDenormals, ScopeFlushesAndRestores) {
    // volatile keeps the products from being folded at compile time, so each multiply runs under
    // whatever floating-point mode is active at that point.
    volatile float tiny = 1e-30f, small = 1e-10f, large = 1e30f;
    const float denormal = tiny * small;  // 1e-40 lies below the smallest normal float
    ASSERT_EQ(std::fpclassify(denormal), FP_SUBNORMAL);
    volatile float denormal_input = denormal;
    {
        // Inside the scope, results that would be subnormal become zero, and subnormal inputs are
        // read as zero.
        platform::DenormalScope outer;
        EXPECT_EQ(tiny * small, 0.0f) << "results flush to zero";
        EXPECT_EQ(denormal_input * large, 0.0f) << "inputs read as zero";
        { platform::DenormalScope inner; }
        EXPECT_EQ(tiny * small, 0.0f) << "an inner scope restores the outer state";
    }
    // Once the outer scope ends, subnormals are kept again, and 1e-40 times 1e30 gives about
    // 1e-10.
    EXPECT_EQ(tiny * small, denormal);
    EXPECT_NEAR(denormal_input * large, 1e-10f, 1e-13f);
}

TEST(PlatformFolders, DefaultsFollowTheEnvironment) {
    const char sep = platform::path_separator();
    const bool windows = sep == '\\';
    // Joins base, vendor folder and leaf with the system separator.
    auto under = [&](std::string base, const char* vendor, const char* leaf) {
        return base + sep + vendor + sep + leaf;
    };
    struct Case {
        // A null entry means the variable is removed for that row.
        const char *gmem_dir, *presets_dir, *appdata, *xdg, *home;
        std::string gmem, presets;
    } cases[] = {
        {"/g dir", "/p dir", "/ad", "/x", "/h", "/g dir", "/p dir"},
        {nullptr, nullptr, "/ad", "/x", "/h", under("/ad", "Velmar", "JSFX"),
         under("/ad", "Velmar Audio", "Presets")},
        {nullptr, nullptr, nullptr, "/x", "/h", windows ? "" : "/x/Velmar/JSFX",
         windows ? "" : "/x/Velmar Audio/Presets"},
        // A relative XDG_DATA_HOME is ignored, as the XDG rules demand.
        {nullptr, nullptr, nullptr, "rel", "/h", windows ? "" : "/h/.local/share/Velmar/JSFX",
         windows ? "" : "/h/.local/share/Velmar Audio/Presets"},
        {nullptr, nullptr, nullptr, nullptr, nullptr, "", ""},
    };
    // By the rows, the explicit folder variables win. Otherwise APPDATA is used. Otherwise, off
    // Windows only, an absolute XDG_DATA_HOME is used, then HOME with .local/share. With none of
    // these set, the result is an empty string.
    for (const Case& c : cases) {
        // Declared together, so all five variables are set before the calls and restored at the
        // end of each pass.
        ScopedEnv gmem_dir("JSFX_GMEM_DIR", c.gmem_dir),
            presets_dir("VELMAR_PRESETS_DIR", c.presets_dir), appdata("APPDATA", c.appdata),
            xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(jsfx::default_gmem_folder(), c.gmem) << c.gmem;
        EXPECT_EQ(jsfx::default_preset_root(), c.presets) << c.presets;
    }
    {
        ScopedEnv unset("JSFX_PLATFORM_TEST_UNSET", nullptr), set("JSFX_PLATFORM_TEST_SET", "a b");
        EXPECT_FALSE(platform::get_env("JSFX_PLATFORM_TEST_UNSET").has_value());
        EXPECT_EQ(platform::get_env("JSFX_PLATFORM_TEST_SET"), "a b");
    }
    // The variable was unset before the scope, so leaving the scope removes it again.
    EXPECT_FALSE(platform::get_env("JSFX_PLATFORM_TEST_SET").has_value()) << "restored";
}

}  // namespace
