// Writers of the gmem file and of preset files meet a disk that refuses them: the file
// that was there stays whole, no temporary file is left behind, and the next reader
// finds a valid bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runtime/disk_faults.h"
#include "runtime/gmem.h"
#include "runtime/platform.h"
#include "runtime/preset_store.h"
#include "support/test_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using jsfx::gmem_at;
using jsfx::platform::DiskFault;

class FaultProgram : public jsfx::test::TestProgram {
  public:
    FaultProgram() : TestProgram(nullptr, 0, nullptr, 0, 0, 16) {}
};

std::unique_ptr<FaultProgram> attached(const std::string& name) {
    auto p = std::make_unique<FaultProgram>();
    jsfx::attach_gmem(*p, name);
    return p;
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(jsfx::test::TempFolder::utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

class DiskFaults : public ::testing::TestWithParam<DiskFault> {
  protected:
    void SetUp() override {
        jsfx::set_gmem_folder(folder.str("gmem"));
        fs::create_directories(folder.path() / "gmem");
        jsfx::set_preset_root(folder.str("presets"));
    }
    void TearDown() override {
        jsfx::platform::inject_disk_fault(DiskFault::None);
        jsfx::set_gmem_folder("");
        jsfx::set_preset_root("");
    }

    // preset_save(slot 0, values at 0, count, name at 100 (name_max 16))
    static double save(FaultProgram& p, double count, const std::string& name) {
        for (size_t i = 0; i < 16; ++i)
            gmem_at(p, 100.0 + static_cast<double>(i)) =
                i < name.size() ? static_cast<unsigned char>(name[i]) : 0.0;
        double args[] = {0.0, 0.0, count, 100.0, 16.0};
        double* argv[] = {&args[0], &args[1], &args[2], &args[3], &args[4]};
        return jsfx::preset_save(p, 5, argv);
    }
    static double load(FaultProgram& p, double dest, double max) {
        double args[] = {0.0, dest, max};
        double* argv[] = {&args[0], &args[1], &args[2]};
        return jsfx::preset_load(p, 3, argv);
    }

    jsfx::test::TempFolder folder;
};

TEST_P(DiskFaults, GmemFileKeepsTheLastCompleteBank) {
    const fs::path file = folder.path() / "gmem" / "bank.gmem";
    attached("bank").reset(); // an empty bank first: an empty file
    {
        auto p = attached("bank");
        gmem_at(*p, 0) = 1.0;
        gmem_at(*p, 5) = 2.0;
    }
    const std::string before = file_bytes(file);
    ASSERT_EQ(before.size(), 48u);

    jsfx::platform::inject_disk_fault(GetParam());
    {
        auto p = attached("bank");
        gmem_at(*p, 5) = 7.0;
        gmem_at(*p, 900) = 8.0;
        jsfx::flush_gmem(*p);
    } // the release writes again
    jsfx::platform::inject_disk_fault(DiskFault::None);

    EXPECT_EQ(file_bytes(file), before);
    EXPECT_EQ(names_in(folder.path() / "gmem"), std::vector<std::string>{"bank.gmem"});
    auto next = attached("bank");
    EXPECT_EQ(gmem_at(*next, 5), 2.0);
    EXPECT_EQ(gmem_at(*next, 900), 0.0);
}

TEST_P(DiskFaults, PresetKeepsItsFileWhenAStoreFails) {
    auto p = attached("bank");
    gmem_at(*p, 0) = 0.5;
    gmem_at(*p, 1) = 0.25;
    ASSERT_EQ(save(*p, 2, "Kick"), 1.0);
    const fs::path bank = folder.path() / "presets" / "bank";
    const std::string before = file_bytes(bank / "01 Kick.vmpreset");

    // Storing under a new name would remove the old file once the new one is in place.
    jsfx::platform::inject_disk_fault(GetParam());
    gmem_at(*p, 0) = 0.75;
    EXPECT_EQ(save(*p, 3, "Tight"), 0.0);
    EXPECT_EQ(save(*p, 3, "Kick"), 0.0);
    jsfx::platform::inject_disk_fault(DiskFault::None);

    EXPECT_EQ(names_in(bank), std::vector<std::string>{"01 Kick.vmpreset"});
    EXPECT_EQ(file_bytes(bank / "01 Kick.vmpreset"), before);
    EXPECT_EQ(load(*p, 200, 4), 2.0);
    EXPECT_EQ(gmem_at(*p, 200), 0.5);
    EXPECT_EQ(gmem_at(*p, 201), 0.25);

    // Without the fault the same store goes through and leaves one file.
    EXPECT_EQ(save(*p, 3, "Tight"), 1.0);
    EXPECT_EQ(names_in(bank), std::vector<std::string>{"01 Tight.vmpreset"});
    EXPECT_EQ(load(*p, 200, 4), 3.0);
    EXPECT_EQ(gmem_at(*p, 200), 0.75);
}

INSTANTIATE_TEST_SUITE_P(Writers, DiskFaults,
                         ::testing::Values(DiskFault::OpenForWrite, DiskFault::Write,
                                           DiskFault::Rename),
                         [](const auto& fault) -> std::string {
                             switch (fault.param) {
                             case DiskFault::OpenForWrite:
                                 return "ReadOnlyFolder";
                             case DiskFault::Write:
                                 return "FullDisk";
                             case DiskFault::Rename:
                                 return "FolderGoneBeforeRename";
                             default:
                                 return "None";
                             }
                         });

// The folder disappears while a block is alive: its save is skipped, nothing is created
// in its place, and a later instance with a folder again starts from an empty bank.
TEST(DiskFaultsFolder, GmemFolderThatVanishedIsNotRecreated) {
    jsfx::test::TempFolder folder;
    const fs::path gmem = folder.path() / "gmem";
    fs::create_directories(gmem);
    jsfx::set_gmem_folder(jsfx::test::TempFolder::utf8(gmem));
    {
        auto p = attached("gone");
        gmem_at(*p, 3) = 4.0;
        fs::remove_all(gmem);
    }
    EXPECT_FALSE(fs::exists(gmem));
    fs::create_directories(gmem);
    auto next = attached("gone");
    EXPECT_EQ(gmem_at(*next, 3), 0.0);
    next.reset();
    jsfx::set_gmem_folder("");
}

// A store that finds the bank folder gone creates it again and succeeds.
TEST(DiskFaultsFolder, PresetBankFolderThatVanishedIsMadeAgain) {
    jsfx::test::TempFolder folder;
    jsfx::set_preset_root(folder.str("presets"));
    auto p = attached("bank");
    double args[] = {0.0, 0.0, 1.0, 100.0, 0.0};
    double* argv[] = {&args[0], &args[1], &args[2], &args[3], &args[4]};
    gmem_at(*p, 0) = 9.0;
    ASSERT_EQ(jsfx::preset_save(*p, 5, argv), 1.0);
    fs::remove_all(folder.path() / "presets");
    EXPECT_EQ(jsfx::preset_save(*p, 5, argv), 1.0);
    EXPECT_TRUE(fs::exists(folder.path() / "presets" / "bank" / "01 User 1.vmpreset"));
    jsfx::set_preset_root("");
}

} // namespace
