#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/program.h"
#include "runtime/slider_access.h"
#include "support/test_program.h"

namespace {

using BareProgram = jsfx::test::TestProgram;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SliderAccess, IndexedVariables) {
    BareProgram p;
    struct Case {
        double n;
        double* slider_expected;
        double* spl_expected;
    };
    // clang-format off
    const Case cases[] = {
        {0.0, &p.sink, &p.spl[0]},
        {0.99995, &p.slider[0], &p.spl[1]},  // +1e-4 lifts it to 1
        {3.7, &p.slider[2], &p.spl[3]},
        {63.9, &p.slider[62], &p.spl[63]},
        {64.0, &p.slider[63], &p.sink},
        {256.0, &p.slider[255], &p.sink},
        {257.0, &p.sink, &p.sink},
        {-0.5, &p.sink, &p.spl[0]},  // truncation toward zero
        {-1.5, &p.sink, &p.sink},
        {kNaN, &p.sink, &p.spl[0]},
        {1e12, &p.sink, &p.sink},
        {-1e12, &p.sink, &p.sink},
    };
    // clang-format on
    for (const Case& c : cases) {
        double n = c.n;
        EXPECT_EQ(jsfx::slider(p, &n), c.slider_expected) << "slider " << c.n;
        EXPECT_EQ(jsfx::spl(p, &n), c.spl_expected) << "spl " << c.n;
    }
    double two = 2.0;
    *jsfx::slider(p, &two) = 7.0;
    EXPECT_EQ(p.slider[1], 7.0);
}

TEST(SliderAccess, AutomateByValueOrByVariable) {
    struct Case {
        const char* what;
        int slider_index; // -1: pass a plain value of 5
        uint64_t expected[4];
    };
    const Case cases[] = {
        {"value 5 is a mask", -1, {5, 0, 0, 0}},
        {"slider1 holding 5", 0, {1, 0, 0, 0}},
        {"slider70 holding 5", 69, {0, uint64_t{1} << 5, 0, 0}},
        {"slider256 holding 5", 255, {0, 0, 0, uint64_t{1} << 63}},
    };
    for (const Case& c : cases) {
        BareProgram p;
        double value = 5.0;
        double* arg = c.slider_index < 0 ? &value : &p.slider[c.slider_index];
        *arg = 5.0;
        double end = 1.0;
        double* argv[] = {arg, &end};
        EXPECT_EQ(jsfx::slider_automate(p, 2, argv), 0.0);
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(p.automate_mask[w].load(), c.expected[w]) << c.what;
    }

    BareProgram p;
    EXPECT_EQ(jsfx::slider_automate(p, 0, nullptr), 0.0);
    double value = -6.0; // magnitude is used
    double* argv[] = {&value};
    jsfx::slider_automate(p, 1, argv);
    jsfx::slider_automate(p, 1, argv);
    EXPECT_EQ(p.automate_mask[0].load(), 6u);
    value = kNaN;
    jsfx::slider_automate(p, 1, argv);
    EXPECT_EQ(p.automate_mask[0].load(), 6u);
}

TEST(SliderAccess, SliderChangeRequestsGroupEditOnlyForMinusOne) {
    struct Case {
        double value;
        bool use_slider3;
        bool expected;
    };
    const Case cases[] = {
        {-1.0, false, true}, {-1.5, false, true},  {-0.5, false, false}, {-2.0, false, false},
        {4.0, false, false}, {kNaN, false, false}, {3.0, true, false},
    };
    for (const Case& c : cases) {
        BareProgram p;
        double value = c.value;
        double* arg = &value;
        if (c.use_slider3) {
            p.slider[2] = c.value;
            arg = &p.slider[2];
        }
        EXPECT_EQ(jsfx::sliderchange(p, arg), 0.0);
        EXPECT_EQ(p.group_edit_request.load(), c.expected) << c.value;
        for (const auto& word : p.automate_mask)
            EXPECT_EQ(word.load(), 0u);
    }
}

} // namespace
