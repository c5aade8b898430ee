#include "vst/slider_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace jsfx::vst3 {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

SliderMapping mapping_of(const SliderInfo& s) {
    ProgramInfo info{};
    info.sliders = &s;
    info.slider_count = 1;
    return build_slider_mappings(info).at(0);
}

TEST(SliderMapping, BuildDecidesShapeStepsAndItems) {
    struct Case {
        SliderInfo slider;
        bool logarithmic;
        int32_t steps;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {{1, 0, 0, 2, 1, "", "Low\tMid\tHigh", ""}, false, 2, {"Low", "Mid", "High"}},
        {{1, 0, 0, 10, 2.5, "", "", ""}, false, 4, {}},
        {{1, 0, 0, 10, 3, "", nullptr, ""}, false, 0, {}},       // 10 / 3 is no whole count
        {{1, 0, 0, 1, 0.5, "", nullptr, ""}, false, 0, {}},      // steps below 1 are continuous
        {{1, 0, 0, 200000, 1, "", nullptr, ""}, false, 0, {}},   // too many steps
        {{1, 0, 5, 5, 1, "", nullptr, ""}, false, 0, {}},        // empty range
        {{1, 1, 1, 10, 0, "log", nullptr, ""}, true, 0, {}},
        {{1, 1, 1, 10, 0, "logarithmic", nullptr, ""}, true, 0, {}},
        {{1, 0, 0, 10, 0, "log", nullptr, ""}, false, 0, {}},    // needs 0 < min
        {{1, 9, 10, 1, 0, "log", nullptr, ""}, false, 0, {}},    // needs min < max
        {{1, 1, 1, 10, 0, "lin", nullptr, ""}, false, 0, {}},
        {{1, 1, 1, 10, 0, nullptr, "a\t\tc", ""}, false, 0, {"a", "", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slider.max_value << " step " << c.slider.step);
        SliderMapping m = mapping_of(c.slider);
        EXPECT_EQ(m.logarithmic, c.logarithmic);
        EXPECT_EQ(m.steps, c.steps);
        EXPECT_EQ(m.items, c.items);
    }
}

TEST(SliderMapping, NormalizedToPlain) {
    struct Case {
        SliderInfo slider;
        double normalized;
        double plain;
    };
    const Case cases[] = {
        {{1, 0, 0, 2, 1, "", nullptr, ""}, 0.74, 1.0},
        {{1, 0, 0, 2, 1, "", nullptr, ""}, 0.76, 2.0},
        {{1, 0, 0, 2, 1, "", nullptr, ""}, 0.25, 1.0},  // half a step rounds away from zero
        {{1, 0, 0.5, 10.5, 1, "", nullptr, ""}, 0.5, 5.5},  // steps count from min
        {{1, 0, 0.25, 4, 0.001, "", nullptr, ""}, 0.5, 2.125},
        {{1, 0, 0.1, 1.0, 0.1, "", nullptr, ""}, 2.0 / 9.0, 0.3},  // the decimal, not 3 * 0.1
        {{1, 0, 0, 3, 0.3, "", nullptr, ""}, 1.0 / 3.0, 0.9},       // other steps: multiples
        {{1, 0, 0, 1, 0, "", nullptr, ""}, 0.3, 0.3},
        {{1, 0, 20, 20000, 0, "log", nullptr, ""}, 0.5, 20.0 * std::sqrt(1000.0)},
        {{1, 0, 20, 20000, 0, "log", nullptr, ""}, 1.0, 20000.0},
        {{1, 0, 0, 1, 0, "", nullptr, ""}, -1.0, 0.0},
        {{1, 0, 0, 1, 0, "", nullptr, ""}, 7.0, 1.0},
        {{1, 0, -2, 1, 0, "", nullptr, ""}, kNaN, -2.0},
        {{1, 0, 3, 3, 0, "", nullptr, ""}, 0.8, 3.0},
        {{1, 0, 5, 1, 1, "", nullptr, ""}, 0.8, 5.0},
        {{1, 0, 0, 1, 0.4, "", nullptr, ""}, 0.9, 0.8},
        {{1, 0, 0, 1, 0.4, "", nullptr, ""}, 1.0, 1.0},  // 1.2 after snapping; clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slider.min_value << ".." << c.slider.max_value
                                        << " step " << c.slider.step << " at " << c.normalized);
        EXPECT_DOUBLE_EQ(mapping_of(c.slider).to_plain(c.normalized), c.plain);
    }
    // Decimal results are the exact doubles of their literals.
    EXPECT_EQ(mapping_of({1, 0, 0.25, 4, 0.001, "", nullptr, ""}).to_plain(0.5), 2.125);
    EXPECT_EQ(mapping_of({1, 0, 0.1, 1.0, 0.1, "", nullptr, ""}).to_plain(2.0 / 9.0), 0.3);
}

TEST(SliderMapping, SnappedZeroIsPositive) {
    const SliderInfo slider{1, 0, -1, 1, 0.1, "", nullptr, ""};  // the mapping points at it
    SliderMapping m = mapping_of(slider);
    double x = m.to_plain(0.49999999);
    EXPECT_EQ(x, 0.0);
    EXPECT_FALSE(std::signbit(x));
}

TEST(SliderMapping, PlainToNormalized) {
    struct Case {
        SliderInfo slider;
        double plain;
        double normalized;
    };
    const Case cases[] = {
        {{1, 0, 0, 2, 1, "", nullptr, ""}, 1.0, 0.5},
        {{1, 0, -10, 10, 0, "", nullptr, ""}, 5.0, 0.75},
        {{1, 0, -10, 10, 0, "", nullptr, ""}, 50.0, 1.0},
        {{1, 0, -10, 10, 0, "", nullptr, ""}, -50.0, 0.0},
        {{1, 0, -10, 10, 0, "", nullptr, ""}, kNaN, 0.0},
        {{1, 0, 4, 4, 0, "", nullptr, ""}, 4.0, 0.0},
        {{1, 0, 20, 20000, 0, "log", nullptr, ""}, 200.0, 1.0 / 3.0},
        {{1, 0, 20, 20000, 0, "log", nullptr, ""}, 2.0, 0.0},  // below min counts as min
        {{1, 0, 20, 20000, 0, "log", nullptr, ""}, -5.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slider.min_value << ".." << c.slider.max_value
                                        << " at " << c.plain);
        EXPECT_DOUBLE_EQ(mapping_of(c.slider).to_normalized(c.plain), c.normalized);
    }
}

TEST(SliderMapping, ContinuousValuesSurviveTheRoundTrip) {
    for (SliderInfo s : {SliderInfo{1, 0, -3, 7, 0, "", nullptr, ""},
                         SliderInfo{1, 0, 0.5, 5000, 0, "log", nullptr, ""}}) {
        SliderMapping m = mapping_of(s);
        for (double v : {0.0, 0.125, 0.4, 0.999, 1.0})
            EXPECT_NEAR(m.to_normalized(m.to_plain(v)), v, 1e-12) << s.shape << " " << v;
    }
}

TEST(SliderMapping, FindsByNumberAndRoundsHalfAway) {
    const SliderInfo table[] = {{3, 0, 0, 1, 0, "", nullptr, ""}, {7, 0, 0, 1, 0, "", nullptr, ""}};
    ProgramInfo info{};
    info.sliders = table;
    info.slider_count = 2;
    std::vector<SliderMapping> mappings = build_slider_mappings(info);
    ASSERT_NE(find_mapping(mappings, 7), nullptr);
    EXPECT_EQ(find_mapping(mappings, 7)->slider, &table[1]);
    EXPECT_EQ(find_mapping(mappings, 1), nullptr);

    const double cases[][2] = {{0.5, 1}, {-0.5, -1}, {2.5, 3}, {-2.5, -3}, {1.4999, 1}, {-1.6, -2}};
    for (const auto& c : cases) EXPECT_EQ(round_half_away(c[0]), c[1]) << c[0];
}

}  // namespace
}  // namespace jsfx::vst3
