#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "runtime/serialization.h"
#include "state_fixture.h"

namespace {

namespace fs = std::filesystem;
using ts::test::commit;
using ts::test::EffectState;
using ts::test::kFirst;
using ts::test::kSecond;
using ts::test::record_cell;
using ts::test::row_cell;
using ts::test::row_values;
using ts::test::Sliders;
using ts::test::stored_name;
using Files = std::set<std::string>;

class UserBank : public EffectState {};

// The values of a preset file, after checking its header.
std::vector<double> file_values(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 8, "VLMRPRE1") != 0) return {};
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 8, 4);
    if (bytes.size() != 12 + 8 * size_t{count}) return {};
    std::vector<double> values(count);
    std::memcpy(values.data(), bytes.data() + 12, 8 * size_t{count});
    return values;
}

// A state stream with the given user presets (index, settings, name), from an effect
// object that has no bank.
struct UserPreset {
    int user;
    Sliders settings;
    std::string name;
};
std::string state_with(const std::vector<UserPreset>& presets, double current) {
    auto p = std::make_unique<TransientSculpt_Program>();
    p->srate = 48000;
    p->section_init();
    for (const UserPreset& u : presets) {
        ts::test::set_row(*p, 2 + u.user, u.settings);
        ts::test::set_name(*p, u.user, u.name);
    }
    p->preset_current = current;
    return jsfx::serialize_program(*p);
}

TEST_F(UserBank, PublishedPresetsReachTheFilesAndTheOtherInstance) {
    auto first = make_program();
    first->section_gfx();
    ts::test::set_sliders(*first, kFirst);
    commit(*first, 0, "Kick/Snare");
    EXPECT_EQ(preset_files(), (Files{"01 Kick_Snare.vmpreset"}));

    // An instance opened later shows it from its first frame on.
    auto second = make_program();
    second->section_gfx();
    EXPECT_EQ(row_values(*second, 2), kFirst);
    EXPECT_EQ(stored_name(*second, 0), "Kick/Snare");

    // The record is written as the row followed by the name, one value per cell.
    ts::test::set_sliders(*first, kSecond);
    commit(*first, 0, "Tight");
    EXPECT_EQ(preset_files(), (Files{"01 Tight.vmpreset"}));
    std::vector<double> expected(80, 0.0);
    expected[0] = 1;
    for (size_t i = 0; i < 10; ++i)
        expected[1 + i] = kSecond[i];
    for (size_t i = 0; i < 5; ++i)
        expected[16 + i] = static_cast<unsigned char>("Tight"[i]);
    EXPECT_EQ(file_values(bank_folder() / "01 Tight.vmpreset"), expected);

    EXPECT_EQ(row_values(*second, 2), kFirst); // until its next frame
    second->section_gfx();
    EXPECT_EQ(row_values(*second, 2), kSecond);
    EXPECT_EQ(stored_name(*second, 0), "Tight");

    first->delete_user_preset(0);
    EXPECT_TRUE(preset_files().empty());
    second->section_gfx();
    EXPECT_EQ(row_cell(*second, 2, 0), 0);
    EXPECT_EQ(stored_name(*second, 0), "");
}

TEST_F(UserBank, FirstFrameRecreatesAMissingUserFolder) {
    auto first = make_program();
    first->section_gfx();
    commit(*first, 0, "A");
    commit(*first, 3, "D");
    fs::remove_all(bank_folder());

    auto second = make_program();
    second->section_gfx();
    EXPECT_EQ(preset_files(), (Files{"01 A.vmpreset", "04 D.vmpreset"}));
    EXPECT_EQ(stored_name(*second, 3), "D");
}

TEST_F(UserBank, FilesWinOverTheSharedBlock) {
    auto first = make_program();
    first->section_gfx();
    ts::test::set_sliders(*first, kFirst);
    commit(*first, 0, "A");
    commit(*first, 1, "B");
    fs::remove(bank_folder() / "02 B.vmpreset");

    auto second = make_program();
    second->section_gfx();
    EXPECT_EQ(row_cell(*second, 3, 0), 0);
    EXPECT_EQ(row_values(*second, 2), kFirst);
    first->section_gfx();
    EXPECT_EQ(row_cell(*first, 3, 0), 0);
}

TEST_F(UserBank, LoadedPresetsMergeIntoTheBank) {
    auto holder = make_program();
    holder->section_gfx();
    ts::test::set_sliders(*holder, kFirst);
    commit(*holder, 0, "Kick");

    // User 0 of the state collides with the bank's record 0; user 4 equals it.
    const std::vector<UserPreset> presets = {{0, kSecond, "Snare"}, {4, kFirst, "Kick"}};
    struct Case {
        double current, expected;
    };
    for (const Case& c : {Case{2, 3}, Case{6, 2}, Case{100, 100}}) {
        SCOPED_TRACE(c.current);
        auto p = make_program();
        jsfx::deserialize_program(*p, state_with(presets, c.current));
        EXPECT_EQ(p->preset_current, c.expected);
        EXPECT_EQ(stored_name(*p, 0), "Kick");
        EXPECT_EQ(stored_name(*p, 1), "Snare");
        EXPECT_EQ(row_values(*p, 3), kSecond);
        EXPECT_EQ(row_cell(*p, 6, 0), 0);
        EXPECT_EQ(preset_files(), (Files{"01 Kick.vmpreset", "02 Snare.vmpreset"}));
    }
}

TEST_F(UserBank, FullBankDropsANewPreset) {
    auto holder = make_program();
    for (int user = 0; user < 98; ++user) {
        Sliders settings = kFirst;
        settings[1] = user;
        ts::test::set_row(*holder, 2 + user, settings);
    }
    holder->section_gfx();
    ASSERT_EQ(preset_files().size(), 98u);

    auto p = make_program();
    jsfx::deserialize_program(*p, state_with({{5, kSecond, "New"}}, 7));
    EXPECT_EQ(p->preset_current, -1);
    EXPECT_EQ(row_values(*p, 7)[1], 5);
    EXPECT_EQ(stored_name(*p, 5), "");
}

TEST_F(UserBank, ForeignBankDataIsResetBeforeUse) {
    auto p = make_program();
    ts::test::bank_cell(*p, 0) = 12;
    ts::test::bank_cell(*p, 1) = 40;
    record_cell(*p, 5, 0) = 1;
    ts::test::set_row(*p, 0, kFirst);

    commit(*p, 2, "X");
    EXPECT_EQ(ts::test::bank_cell(*p, 0), 7342);
    EXPECT_EQ(record_cell(*p, 5, 0), 0);
    EXPECT_EQ(record_cell(*p, 2, 0), 1);
    EXPECT_EQ(p->ub_seen_rev, ts::test::bank_cell(*p, 1));
    EXPECT_EQ(preset_files(), (Files{"03 X.vmpreset"}));
    EXPECT_EQ(row_values(*p, 0), kFirst); // slot rows are no bank business
}

TEST_F(UserBank, WithoutASharedBlockPresetsStayLocal) {
    auto p = make_program(false);
    ts::test::set_sliders(*p, kFirst);
    commit(*p, 0, "A");
    p->section_gfx();
    p->section_gfx();
    EXPECT_EQ(row_values(*p, 2), kFirst);
    EXPECT_EQ(stored_name(*p, 0), "A");
    EXPECT_EQ(row_cell(*p, 3, 0), 0);
    EXPECT_TRUE(preset_files().empty());
}

} // namespace
