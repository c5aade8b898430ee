#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "runtime/serialization.h"
#include "state_fixture.h"

namespace {

using ts::test::EffectState;
using ts::test::kFirst;
using ts::test::kSecond;
using ts::test::row_cell;
using ts::test::row_values;
using ts::test::Sliders;
using ts::test::stored_name;

class StateStream : public EffectState {};

static_assert(std::endian::native == std::endian::little, "streams are built in host order");

constexpr Sliders kFine{1, 0.1, 1.001, 0.33, -0.7, 2.718, 3000, -23.9, 0, 0.2};

// A state stream written item by item: each value as a little-endian float.
struct Stream {
    std::string bytes;
    Stream& operator<<(double value) {
        float f = static_cast<float>(value);
        bytes.append(reinterpret_cast<const char*>(&f), 4);
        return *this;
    }
    Stream& row(const Sliders& values, int length = 16) {
        std::vector<double> row(16, 0.0);
        row[0] = 1;
        for (size_t i = 0; i < values.size(); ++i)
            row[i + 1] = values[i];
        for (int i = 0; i < length; ++i)
            *this << row[static_cast<size_t>(i)];
        return *this;
    }
    Stream& name(const std::string& text) {
        for (size_t i = 0; i < 64; ++i)
            *this << (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
        return *this;
    }
    Stream& empty_rows(int count) {
        for (int i = 0; i < 16 * count; ++i)
            *this << 0;
        return *this;
    }
};

double single(double x) {
    return static_cast<double>(static_cast<float>(x));
}

Sliders single(const Sliders& values) {
    Sliders out{};
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = single(values[i]);
    return out;
}

std::vector<int> rows_in_use(jsfx::Program& p) {
    std::vector<int> rows;
    for (int row = 0; row < 100; ++row)
        if (row_cell(p, row, 0) > 0) rows.push_back(row);
    return rows;
}

std::map<int, std::string> names(jsfx::Program& p) {
    std::map<int, std::string> out;
    for (int user = 0; user < 98; ++user)
        if (!stored_name(p, user).empty()) out[user] = stored_name(p, user);
    return out;
}

TEST_F(StateStream, StateRoundTripRestoresSlotsPresetsAndNames) {
    auto saved = make_program();
    ts::test::set_row(*saved, 0, kFirst);
    ts::test::set_row(*saved, 1, kSecond);
    ts::test::set_sliders(*saved, kFine);
    ts::test::commit(*saved, 0, "Kick \xc3\xa9");
    ts::test::set_sliders(*saved, kSecond);
    ts::test::commit(*saved, 97, "Last");
    ts::test::set_sliders(*saved, kFirst);
    ts::test::commit(*saved, 5, "");
    saved->ab_active = 1;
    saved->help_on = 0;
    saved->help_lang = 1;
    ASSERT_EQ(saved->preset_current, 7);

    std::string bytes = jsfx::serialize_program(*saved);

    // Header, rows 0, 1, 2, 7, 99 (number and 16 values each), names tag, count and
    // three names (index and 64 slots each).
    ASSERT_EQ(bytes.size(), 4u * (6 + 5 * 17 + 2 + 3 * 65));
    Stream header;
    header << -7342 << 1 << 7 << 0 << 1 << 5 << 0;
    EXPECT_EQ(bytes.substr(0, header.bytes.size()), header.bytes);
    Stream names_part;
    names_part << -7343 << 3 << 0;
    EXPECT_EQ(bytes.substr(4 * (6 + 5 * 17), names_part.bytes.size()), names_part.bytes);

    auto loaded = make_program();
    jsfx::deserialize_program(*loaded, bytes);
    EXPECT_EQ(loaded->ab_active, 1);
    EXPECT_EQ(loaded->preset_current, 7);
    EXPECT_EQ(loaded->help_on, 0);
    EXPECT_EQ(loaded->help_lang, 1);
    EXPECT_EQ(rows_in_use(*loaded), (std::vector<int>{0, 1, 2, 7, 99}));
    EXPECT_EQ(row_values(*loaded, 0), kFirst);
    EXPECT_EQ(row_values(*loaded, 1), kSecond);
    // The bank's copy equals the single-precision row within its tolerance and
    // replaces it with the exact values.
    EXPECT_EQ(row_values(*loaded, 2), kFine);
    EXPECT_EQ(row_values(*loaded, 7), kFirst);
    EXPECT_EQ(row_values(*loaded, 99), kSecond);
    EXPECT_EQ(names(*loaded),
              (std::map<int, std::string>{{0, "Kick \xc3\xa9"}, {5, "User 6"}, {97, "Last"}}));
}

TEST_F(StateStream, PreviousFormatBringsBackSlotsAndEightUserPresets) {
    Stream s;
    s << 7102 << 1 << 4;
    s.row(kFirst).row(kSecond).row(kFine).empty_rows(6).row(kSecond);
    s << 0 << 1;
    auto p = make_program();
    jsfx::deserialize_program(*p, s.bytes);
    EXPECT_EQ(p->ab_active, 1);
    EXPECT_EQ(p->preset_current, 4);
    EXPECT_EQ(p->help_on, 0);
    EXPECT_EQ(p->help_lang, 1);
    EXPECT_EQ(rows_in_use(*p), (std::vector<int>{0, 1, 2, 9}));
    EXPECT_EQ(row_values(*p, 0), kFirst);
    EXPECT_EQ(row_values(*p, 2), single(kFine));
    EXPECT_EQ(row_values(*p, 9), kSecond);
    EXPECT_TRUE(names(*p).empty());
}

TEST_F(StateStream, FirstFormatBringsBackSevenSlidersOfEachSlot) {
    Stream s;
    s << 7101 << 1;
    s.row(kFirst, 8).row(kSecond, 8);
    auto p = make_program();
    p->preset_current = 3;
    jsfx::deserialize_program(*p, s.bytes);
    EXPECT_EQ(p->ab_active, 1);
    EXPECT_EQ(p->preset_current, 100);
    EXPECT_EQ(rows_in_use(*p), (std::vector<int>{0, 1}));
    EXPECT_EQ(row_values(*p, 0), (Sliders{0, 25, 2, -3, 10, 0.5, 900, 0, 0, 0}));
    EXPECT_EQ(row_values(*p, 1), (Sliders{2, -50, 0.5, 4, -20, 3, 150, 0, 0, 0}));
}

TEST_F(StateStream, DamagedStreamsLoadWithoutHarm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::string bytes;
        double ab, preset, help_lang;
        std::vector<int> rows;
        std::map<int, std::string> names;
    };
    auto stream = [](auto fill) {
        Stream s;
        fill(s);
        return s.bytes;
    };
    std::string noise;
    for (int i = 0; i < 997; ++i)
        noise.push_back(static_cast<char>((i * 131 + 7) % 256));

    const Case cases[] = {
        {"empty", "", 0, 100, 1, {}, {}},
        {"short", std::string("\x01\x02", 2), 0, 100, 1, {}, {}},
        {"unknown tag", stream([](Stream& s) { s << 5; }), 0, 100, 1, {}, {}},
        {"tag only", stream([](Stream& s) { s << -7342; }), 0, -1, 0, {}, {}},
        {"count beyond the data",
         stream([](Stream& s) { s << -7342 << 1 << 100 << 1 << 0.2 << 1e9; }),
         1,
         100,
         0,
         {},
         {}},
        {"row numbers outside",
         stream([&](Stream& s) {
             s << -7342 << 0.5 << 103 << 1 << 0.7 << 4 << 150 << -1 << 3.9;
             s.row(kFirst);
             s << 99 << 1 << 5; // a row cut short keeps what arrived
         }),
         0,
         103,
         1,
         {3, 99},
         {}},
        {"names with a bad index",
         stream([](Stream& s) {
             s << -7342 << 0 << 100 << 1 << 0 << 0 << -7343 << 3 << 200;
             s.name("Bad");
             s << 1.5;
             s.name("Ok");
             s << -2;
             s.name("Neg");
         }),
         0,
         100,
         0,
         {},
         {{1, "Ok"}}},
        {"name count outside",
         stream([](Stream& s) {
             s << -7342 << 0 << 100 << 1 << 0 << 0 << -7343 << 99 << 1;
             s.name("No");
         }),
         0,
         100,
         0,
         {},
         {}},
        {"other names tag",
         stream([](Stream& s) {
             s << -7342 << 0 << 100 << 1 << 0 << 0 << -7000 << 1 << 1;
             s.name("No");
         }),
         0,
         100,
         0,
         {},
         {}},
        {"not numbers",
         stream([&](Stream& s) { s << -7342 << nan << nan << nan << nan << nan; }),
         0,
         -1,
         0,
         {},
         {}},
        {"unknown current preset",
         stream([](Stream& s) { s << 7102 << 0 << 107; }),
         0,
         -1,
         0,
         {},
         {}},
    };

    auto p = make_program(false); // no bank: only the stream decides
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ts::test::set_row(*p, 0, kFirst);
        ts::test::set_row(*p, 52, kSecond);
        ts::test::set_name(*p, 50, "Old");
        p->pm_open = 1;
        p->show_about = 1;
        p->name_edit_slot = 3;
        p->name_saved_slot = 3;
        p->help_lang = 1;

        jsfx::deserialize_program(*p, c.bytes);

        EXPECT_EQ(p->pm_open, 0);
        EXPECT_EQ(p->show_about, 0);
        EXPECT_EQ(p->name_edit_slot, -1);
        EXPECT_EQ(p->name_saved_slot, -1);
        EXPECT_EQ(p->ab_active, c.ab);
        EXPECT_EQ(p->preset_current, c.preset);
        EXPECT_EQ(rows_in_use(*p), c.rows);
        EXPECT_EQ(names(*p), c.names);
    }

    // Noise after the tag of the current format.
    Stream tagged;
    tagged << -7342;
    jsfx::deserialize_program(*p, tagged.bytes + noise);
    EXPECT_TRUE(p->ab_active == 0 || p->ab_active == 1);
    EXPECT_TRUE(p->help_lang == 0 || p->help_lang == 1);
}

} // namespace
