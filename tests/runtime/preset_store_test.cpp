/*
 * Tests the preset store, which saves a run of gmem cells to one binary file per slot inside a
 * bank folder under a preset root, and loads it back. Each test gets a temporary root and a
 * program attached to the gmem named 'Bank', which is also the default bank folder name. The
 * builtins are called as a script would call them, through call, with a slot, a gmem address, a
 * count and a name address. The checks cover file naming, the file layout, slot and address
 * limits, files that must be ignored, deletion, the slot -1 probe and the choice of bank folder.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "runtime/gmem.h"
#include "runtime/preset_store.h"
#include "temp_folder.h"
#include "support/test_program.h"

namespace {

namespace fs = std::filesystem;
using jsfx::gmem_at;
using jsfx::Program;

// The fixtures write counts and doubles in host byte order and compare them with the store's
// files, which the expected bytes show to be little-endian.
static_assert(std::endian::native == std::endian::little,
              "file fixtures assume a little-endian host");

// Program string literals; the tests refer to them as 10000, 10001 and 10002 and pass those values
// as the bank argument.
const jsfx::Literal kLiterals[] = {{"My:Bank", 7}, {"", 0}, {"..", 2}};
constexpr double kMyBank = 10000, kEmptyText = 10001, kDots = 10002;

class PresetProgram : public jsfx::test::TestProgram {
  public:
    PresetProgram() : TestProgram(kLiterals, 3, nullptr, 0, 0, 16) {}
};

using Builtin = double (*)(Program&, int, double* const*);

// args is a copy, so anything a builtin writes back through its pointers is discarded.
double call(Builtin f, Program& p, std::vector<double> args) {
    std::vector<double*> argv;
    for (double& a : args)
        argv.push_back(&a);
    return f(p, static_cast<int>(argv.size()), argv.data());
}

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

std::string doubles(std::initializer_list<double> values) {
    std::string s;
    for (double v : values)
        s.append(reinterpret_cast<const char*>(&v), 8);
    return s;
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    // With the error_code overload, a missing folder lists as empty instead of throwing.
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.insert(jsfx::test::TempFolder::utf8(e.path().filename()));
    return names;
}

constexpr double kNameAt = 1000; // gmem cells of the name
constexpr double kValues = 2000; // gmem cells of the values

class PresetStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears the gmem folder and points the store at this test's temporary root before
        // attaching; TearDown clears the root so later tests do not inherit a folder that has been
        // deleted.
        jsfx::set_gmem_folder("");
        jsfx::set_preset_root(root.str());
        jsfx::attach_gmem(p, "Bank");
    }
    void TearDown() override { jsfx::set_preset_root(""); }

    void put_name(const std::vector<double>& cells) {
        for (size_t i = 0; i < cells.size(); ++i)
            gmem_at(p, kNameAt + static_cast<double>(i)) = cells[i];
        // A zero cell ends the name.
        gmem_at(p, kNameAt + static_cast<double>(cells.size())) = 0;
    }
    void put_name(const std::string& name) {
        put_name(std::vector<double>(name.begin(), name.end()));
    }

    // Stores count values from kValues under the given name.
    double save(double slot, const std::string& name, double count = 4) {
        put_name(name);
        // The last argument, 64, is the most name cells that are read.
        return call(jsfx::preset_save, p, {slot, kValues, count, kNameAt, 64});
    }
    double load(double slot, double dest, double max) {
        return call(jsfx::preset_load, p, {slot, dest, max});
    }
    fs::path bank() const { return root.path() / "Bank"; }

    jsfx::test::TempFolder root;
    PresetProgram p;
};

TEST_F(PresetStore, FileNamesFromNameCells) {
    struct Case {
        double slot;
        std::vector<double> name;
        double name_max;
        const char* file;
    };
    // A file is named with the slot plus one in two digits, a space, the cleaned name and
    // .vmpreset. In the cleaned name, '/' and other forbidden or non-printable cells become '_'. A
    // zero, a NaN or a value that truncates to 0 ends the name. Trailing dots and spaces are
    // trimmed, and an empty result becomes 'User' plus the number. name_max caps the cells read,
    // so 4 turns 'Longer' into 'Long'. Slot 98.7 truncates to 98 and is written as 99.
    const std::vector<Case> cases = {
        {0, {'K', 'i', 'c', 'k', '/', 'S', 'n', 'a', 'r', 'e'}, 64, "01 Kick_Snare.vmpreset"},
        {1, {'B', 'i', 'g', '.', '.', ' '}, 64, "02 Big.vmpreset"},
        {2, {}, 64, "03 User 3.vmpreset"},
        {3, {'a', 7, 200, 'b', 0, 'c'}, 64, "04 a__b.vmpreset"}, // stops at 0
        {4, {'x', 'y', 0.5, 'z'}, 64, "05 xy.vmpreset"},         // 0.5 truncates to 0
        {5, {'<', 'a', '>', '|', -1, 'q'}, 64, "06 _a__.vmpreset"},
        {6, {'q', NAN, 'r'}, 64, "07 q.vmpreset"},
        {7, {126.9, 31, 'z'}, 64, "08 ~_z.vmpreset"},
        {98.7, {'L', 'o', 'n', 'g', 'e', 'r'}, 4, "99 Long.vmpreset"}, // slot truncated, name cut
        {8, {' ', '.'}, 64, "09 User 9.vmpreset"},
    };
    std::set<std::string> expected;
    for (const Case& c : cases) {
        put_name(c.name);
        EXPECT_EQ(call(jsfx::preset_save, p, {c.slot, kValues, 2, kNameAt, c.name_max}), 1)
            << c.file;
        expected.insert(c.file);
    }
    // Each save used a different slot, so all ten files must coexist.
    EXPECT_EQ(listing(bank()), expected);
}

TEST_F(PresetStore, StoreAgainUnderNewNameRemovesOldFile) {
    ASSERT_EQ(save(0, "Kick/Snare"), 1);
    ASSERT_EQ(save(1, "Other"), 1);
    // Storing slot 0 again under 'Tight' must remove '01 Kick_Snare.vmpreset' and leave slot 1
    // alone.
    ASSERT_EQ(save(0, "Tight"), 1);
    EXPECT_EQ(listing(bank()), (std::set<std::string>{"01 Tight.vmpreset", "02 Other.vmpreset"}));
}

TEST_F(PresetStore, FileFormatAndRoundTrip) {
    const double values[3] = {1.5, -2.0, 1e-300};
    for (int i = 0; i < 3; ++i)
        gmem_at(p, kValues + i) = values[i];
    ASSERT_EQ(save(4, "Three", 3), 1);
    std::string bytes = file_bytes(bank() / "05 Three.vmpreset");
    // The layout is the eight-byte magic, a 32-bit count (3), then each value as a raw double; the
    // first value is written out byte by byte.
    EXPECT_EQ(bytes, "VLMRPRE1" + std::string("\x03\0\0\0", 4) +
                         std::string("\0\0\0\0\0\0\xF8\x3F", 8) + doubles({-2.0, 1e-300}));

    for (int i = 0; i < 8; ++i)
        gmem_at(p, 5000 + i) = 9;
    // Returns the 3 values copied. With max 5, cells 5003 and 5004 are zeroed, while 5005 lies
    // past max and keeps its 9.
    EXPECT_EQ(load(4, 5000, 5), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gmem_at(p, 5000 + i), values[i]);
    EXPECT_EQ(gmem_at(p, 5003), 0);
    EXPECT_EQ(gmem_at(p, 5004), 0);
    EXPECT_EQ(gmem_at(p, 5005), 9); // beyond max
}

TEST_F(PresetStore, LoadCopiesAtMostMaxAndZeroesTheRest) {
    fs::create_directories(bank());
    write_file(bank() / "05 Ten.vmpreset",
               "VLMRPRE1" + le32(10) + doubles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    struct Case {
        double max, result;
    };
    for (const Case c : {Case{16, 10}, Case{4, 4}, Case{0, 0}}) {
        for (int i = 0; i < 17; ++i)
            gmem_at(p, 100 + i) = -1;
        EXPECT_EQ(load(4, 100, c.max), c.result) << c.max;
        for (int i = 0; i < 17; ++i) {
            // For each row, the first result cells get 1, 2, 3 and so on, cells from there up to
            // max become 0, and cells past max keep -1; max 0 leaves all seventeen untouched.
            double want = i < c.result ? i + 1 : i < c.max ? 0 : -1;
            EXPECT_EQ(gmem_at(p, 100 + i), want) << "max " << c.max << " cell " << i;
        }
    }
}

TEST_F(PresetStore, UnusableFilesAreSkipped) {
    fs::create_directories(bank());
    struct Case {
        const char* file;
        std::string bytes;
        double result; // loading slot 0 with max 4, when this is the slot's only file
    };
    // Each row's file is the slot's only file while it is loaded. A wrong magic, a cut header, a
    // zero count, half a double, an empty name, an upper-case extension, a temporary file or a
    // one-digit prefix makes the load return 0 and leave the cells alone.
    const Case cases[] = {
        {"01 Bad.vmpreset", "VLMRPRE2" + le32(1) + doubles({5}), 0},
        {"01 Header.vmpreset", "VLMRPRE1" + std::string("\x01\0", 2), 0},
        {"01 Empty.vmpreset", "VLMRPRE1" + le32(0) + doubles({5}), 0},
        {"01 Half.vmpreset", "VLMRPRE1" + le32(1) + std::string(7, '\x40'), 0},
        {"01 .vmpreset", "VLMRPRE1" + le32(1) + doubles({5}), 0}, // no name bytes
        {"01 Case.VMPRESET", "VLMRPRE1" + le32(1) + doubles({5}), 0},
        {"01 .writing", "VLMRPRE1" + le32(1) + doubles({5}), 0}, // left by a crash
        {"1 Short prefix.vmpreset", "VLMRPRE1" + le32(1) + doubles({5}), 0},
        // A hostile count reads no more than is there and no more than max.
        {"01 Huge.vmpreset", "VLMRPRE1" + le32(0xFFFFFFFFu) + doubles({5, 6}), 2},
    };
    for (const Case& c : cases) {
        write_file(bank() / c.file, c.bytes);
        for (int i = 0; i < 5; ++i)
            gmem_at(p, 10 + i) = -1;
        EXPECT_EQ(load(0, 10, 4), c.result) << c.file;
        // Only rejected rows are checked here; the accepted last row is checked after the loop.
        if (c.result == 0) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(gmem_at(p, 10 + i), -1) << c.file;
        }
        fs::remove(bank() / c.file);
    }
    // The last row held just two values, so cells 10 and 11 get 5 and 6, cell 12 is zeroed up to
    // max 4, and cell 14, past max, keeps -1.
    EXPECT_EQ(gmem_at(p, 10), 5);
    EXPECT_EQ(gmem_at(p, 11), 6);
    EXPECT_EQ(gmem_at(p, 12), 0);
    EXPECT_EQ(gmem_at(p, 14), -1);
}

TEST_F(PresetStore, LeftoverTemporaryFileIsOverwrittenByStore) {
    fs::create_directories(bank());
    // A temporary file left by an interrupted store is replaced, and only the finished file
    // remains.
    write_file(bank() / "01 .writing", "garbage");
    gmem_at(p, kValues) = 8;
    ASSERT_EQ(save(0, "Fresh", 1), 1);
    EXPECT_EQ(listing(bank()), std::set<std::string>{"01 Fresh.vmpreset"});
    EXPECT_EQ(load(0, 0, 1), 1);
    EXPECT_EQ(gmem_at(p, 0), 8);
}

TEST_F(PresetStore, SlotAndRangeLimits) {
    // A save accepts slots 0 to 98; 99 and -1 are refused.
    EXPECT_EQ(save(99, "Over"), 0); // the hundredth slot
    EXPECT_EQ(save(-1, "Under"), 0);
    // Together these imply 1048576 gmem cells: 1048570 + 7 runs past the end, for the values here
    // and for the name on the next line, while 1048572 + 4 below ends exactly at the last cell.
    EXPECT_EQ(call(jsfx::preset_save, p, {0, 1048570, 7, kNameAt, 4}), 0);
    EXPECT_EQ(call(jsfx::preset_save, p, {0, kValues, 1, 1048570, 7}), 0);
    EXPECT_EQ(call(jsfx::preset_save, p, {0, 1, 4294967296.0, kNameAt, 4}), 0); // 1 + 2^32-1
    EXPECT_EQ(call(jsfx::preset_save, p, {0, kValues, 1, 1, 4294967296.0}), 0);
    EXPECT_EQ(call(jsfx::preset_save, p, {0, kValues, 1, kNameAt}), 0); // too few arguments
    // No refused call may leave a bank folder behind.
    EXPECT_FALSE(fs::exists(bank()));
    EXPECT_EQ(call(jsfx::preset_save, p, {0, 1048572, 4, kNameAt, 4}), 1); // ends at the last cell

    write_file(bank() / "100 Extra.vmpreset", "VLMRPRE1" + le32(1) + doubles({3}));
    EXPECT_EQ(load(99, 0, 1), 1); // load looks for "100 "
    EXPECT_EQ(gmem_at(p, 0), 3);
    // 1048572 + 5 runs past the end and is refused, though 4 fits.
    EXPECT_EQ(load(0, 1048572, 5), 0);
    EXPECT_EQ(load(0, 2, 4294967296.0), 0); // 2 + 2^32-1 must not wrap
    EXPECT_EQ(load(0, 1048572, 4), 4);
    // With fewer than three arguments, nothing is loaded.
    EXPECT_EQ(call(jsfx::preset_load, p, {0, 0}), 0);
}

TEST_F(PresetStore, DeleteRemovesEveryFileOfTheSlot) {
    fs::create_directories(bank());
    write_file(bank() / "01 Stray.vmpreset", "VLMRPRE1" + le32(1) + doubles({1}));
    ASSERT_EQ(save(0, "Mine"), 1); // a store keeps one file per slot
    write_file(bank() / "01 Stray.vmpreset", "VLMRPRE1" + le32(1) + doubles({1}));
    ASSERT_EQ(save(1, "Keep"), 1);
    // A count of 0 deletes every file of slot 0, including a stray file under another name, and
    // returns 1.
    EXPECT_EQ(call(jsfx::preset_save, p, {0, 0, 0, kNameAt, 4}), 1);
    EXPECT_EQ(listing(bank()), std::set<std::string>{"02 Keep.vmpreset"});
    EXPECT_EQ(load(0, 0, 4), 0);

    jsfx::attach_gmem(p, "Nowhere");
    EXPECT_EQ(call(jsfx::preset_save, p, {0, 0, 0, kNameAt, 4}), 1); // missing bank
}

TEST_F(PresetStore, ProbeAndMissingRoot) {
    // Slot -1 is a probe: it returns -1 while the bank folder is missing and 0 once it exists.
    EXPECT_EQ(load(-1, 0, 0), -1); // bank not there yet
    EXPECT_EQ(save(0, "A"), 1);    // creates it
    EXPECT_EQ(load(-1, 0, 0), 0);

    // With no root set, every call fails: loads and saves give 0 and the probe gives -1.
    jsfx::set_preset_root("");
    EXPECT_EQ(load(-1, 0, 0), -1);
    EXPECT_EQ(load(0, 0, 4), 0);
    EXPECT_EQ(save(0, "A"), 0);
    EXPECT_EQ(call(jsfx::preset_save, p, {0, 0, 0, kNameAt, 4}), 0);

    jsfx::set_preset_root(jsfx::test::TempFolder::utf8(root.path() / "deep" /
                                                       "er")); // missing parents are made on store
    EXPECT_EQ(save(0, "B"), 1);
    EXPECT_TRUE(fs::exists(root.path() / "deep" / "er" / "Bank" / "01 B.vmpreset"));
}

TEST_F(PresetStore, ProbeDoesNotFollowSymbolicLink) {
    fs::create_directories(root.path() / "target");
    std::error_code ec;
    fs::create_directory_symlink(root.path() / "target", bank(), ec);
    if (ec) GTEST_SKIP() << "symbolic links cannot be made here";
    // A bank that is a symbolic link to a folder counts as missing.
    EXPECT_EQ(load(-1, 0, 0), -1);
}

TEST_F(PresetStore, BankFolderName) {
    struct Case {
        const char* gmem_name;
        std::vector<double> bank_arg;
        const char* folder;
    };
    // An optional last argument names the bank by literal: ':' becomes '_', and '..' becomes '__'.
    // Empty text or an unknown literal falls back to the gmem name, and an empty gmem name becomes
    // 'default'.
    const Case cases[] = {
        {"Bank", {kMyBank}, "My_Bank"},
        {"Bank", {kEmptyText}, "Bank"}, // empty text falls back to the gmem name
        {"Bank", {5e9}, "Bank"},        // no such string
        {"A<B>", {}, "A_B_"},
        {"", {}, "default"},
        {"Bank", {kDots}, "__"}, // must not climb out of the root
    };
    for (const Case& c : cases) {
        jsfx::attach_gmem(p, c.gmem_name);
        std::vector<double> args = {0, kValues, 1, kNameAt, 4};
        args.insert(args.end(), c.bank_arg.begin(), c.bank_arg.end());
        put_name("N");
        EXPECT_EQ(call(jsfx::preset_save, p, args), 1) << c.folder;
        EXPECT_TRUE(fs::exists(root.path() / c.folder / "01 N.vmpreset")) << c.folder;

        std::vector<double> load_args = {0, 0, 1};
        load_args.insert(load_args.end(), c.bank_arg.begin(), c.bank_arg.end());
        // Loading with the same bank argument must find the file just written.
        EXPECT_EQ(call(jsfx::preset_load, p, load_args), 1) << c.folder;
        // Removed so that each row starts without a bank folder.
        fs::remove_all(root.path() / c.folder);
    }
}

TEST(PresetStoreWithoutGMem, DoesNothing) {
    jsfx::test::TempFolder root;
    jsfx::set_preset_root(root.str());
    PresetProgram p;
    // No gmem is attached, so both builtins return 0 and create nothing; the root is cleared by
    // hand because no fixture does it.
    EXPECT_EQ(call(jsfx::preset_load, p, {-1, 0, 0}), 0);
    EXPECT_EQ(call(jsfx::preset_save, p, {0, 0, 1, 0, 0}), 0);
    EXPECT_TRUE(listing(root.path()).empty());
    jsfx::set_preset_root("");
}

} // namespace
