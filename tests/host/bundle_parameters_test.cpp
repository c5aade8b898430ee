#include <gtest/gtest.h>

#include "bundle.h"

namespace {

using BundleParameters = jsfx::test::BundleTest;

constexpr vst::int32 kAutomate = vst::ParameterInfo::kCanAutomate;
constexpr vst::int32 kList = vst::ParameterInfo::kIsList;

TEST_F(BundleParameters, TheTenSlidersThenBypassAndEditState) {
    auto plugin = jsfx::test::make_plugin();
    ASSERT_TRUE(plugin);
    struct Expected {
        vst::ParamID id;
        const char* title;
        const char* units;
        vst::int32 steps;
        vst::int32 flags;
        double default_normalized;
    };
    const Expected expected[] = {
        {1, "Release Mode", "", 2, kAutomate | kList, 0.5},
        {2, "Attack", "%", 0, kAutomate, 0.5},
        {3, "Decay", "x", 0, kAutomate, 0.2},
        {4, "Sustain", "dB", 0, kAutomate, 0.5},
        {5, "Release Sustain", "%", 0, kAutomate, 0.5},
        {6, "Release Scale", "x", 0, kAutomate, 0.2},
        {7, "Release Time", "ms", 0, kAutomate, 285.0 / 2985.0},
        {8, "Output Gain", "dB", 0, kAutomate, 0.5},
        {9, "Theme", "", 2, kAutomate | kList, 0.0},
        {10, "Input Gain", "dB", 0, kAutomate, 0.5},
        {1000, "Bypass", "", 1, kAutomate | vst::ParameterInfo::kIsBypass, 0.0},
        {1001, "Edit state", "", 65535, 0, 0.0},
    };
    const auto list = plugin->parameters();
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t k = 0; k < list.size(); ++k) {
        const auto& p = list[k];
        const auto& e = expected[k];
        SCOPED_TRACE(e.title);
        EXPECT_EQ(p.id, e.id);
        EXPECT_EQ(p.title, e.title);
        EXPECT_EQ(p.short_title, e.id < 1000 ? e.title : "");
        EXPECT_EQ(p.units, e.units);
        EXPECT_EQ(p.step_count, e.steps);
        EXPECT_EQ(p.flags, e.flags);
        EXPECT_DOUBLE_EQ(p.default_normalized, e.default_normalized);
        EXPECT_EQ(p.unit_id, vst::kRootUnitId);
        // A fresh instance sits at its defaults.
        EXPECT_DOUBLE_EQ(plugin->parameter(e.id), e.default_normalized);
    }
}

TEST_F(BundleParameters, ValueTexts) {
    auto plugin = jsfx::test::make_plugin();
    ASSERT_TRUE(plugin);
    struct Case {
        vst::ParamID id;
        double normalized;
        const char* text;
    };
    const Case cases[] = {
        {7, 0.5, "1507.5"},  {4, 0.25, "-6.00"},  {3, 0.0, "0.250"},  {9, 1.0, "Instrument"},
        {1, 0.5, "Scale"},   {1, 0.0, "Sustain"}, {2, 0.75, "50.0"},  {1000, 0.5, "On"},
        {1000, 0.49, "Off"}, {8, 0.0, "-24.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plugin->parameter_text(c.id, c.normalized), c.text) << "id " << c.id << " at " << c.normalized;
}

TEST_F(BundleParameters, TextsToValues) {
    auto plugin = jsfx::test::make_plugin();
    ASSERT_TRUE(plugin);
    struct Case {
        vst::ParamID id;
        const char* text;
        std::optional<double> normalized;
    };
    const Case cases[] = {
        {1, "sustain", 0.0}, {1, "TIME", 1.0},     {1, "1.4", 0.7},       {1, "abc", std::nullopt},
        {2, "50", 0.75},     {2, " -100 %", 0.0},  {2, "400", 1.0},       {7, "1507.5", 0.5},
        {9, "console", 0.5}, {4, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " text '" << c.text << "'");
        const auto value = plugin->parameter_from_text(c.id, c.text);
        ASSERT_EQ(value.has_value(), c.normalized.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.normalized);
        }
    }
}

TEST_F(BundleParameters, PlainAndNormalizedValues) {
    auto plugin = jsfx::test::make_plugin();
    ASSERT_TRUE(plugin);
    struct Case {
        vst::ParamID id;
        double normalized;
        double plain;
    };
    // Stepped sliders land on a step; continuous ones snap to their step size.
    const Case to_plain[] = {
        {1, 0.74, 1.0}, {1, 0.76, 2.0}, {3, 0.5, 2.125}, {2, 0.5, 0.0}, {2, 1.5, 100.0},
        {7, 0.0, 15.0}, {8, 0.6251, 6.0},
    };
    for (const Case& c : to_plain)
        EXPECT_EQ(plugin->normalized_to_plain(c.id, c.normalized), c.plain) << "id " << c.id;
    const Case to_normalized[] = {
        {2, 0.75, 50.0}, {8, 0.625, 6.0}, {7, 1.0, 3000.0}, {7, 0.0, -5.0}, {4, 1.0, 99.0},
    };
    for (const Case& c : to_normalized)
        EXPECT_DOUBLE_EQ(plugin->plain_to_normalized(c.id, c.plain), c.normalized) << "id " << c.id;
}

}  // namespace
