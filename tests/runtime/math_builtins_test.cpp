#include <gtest/gtest.h>

#include <cmath>

#include "runtime/math_builtins.h"
#include "runtime/program.h"
#include "support/test_program.h"

namespace {

using BareProgram = jsfx::test::TestProgram;

double newton_step(double x, double y) {
    return y * (1.5 - 0.5 * x * y * y);
}

TEST(InvSqrt, ExactForHandComputedBitPatterns) {
    // Worked by hand from the float bits: 0x5F3759DF - (bits >> 1), arithmetic shift.
    //  1.0f = 0x3F800000 -> 0x3F7759DF = 16210399 * 2^-24
    //  4.0f = 0x40800000 -> 0x3EF759DF = 16210399 * 2^-25
    // -1.0f = 0xBF800000 -> 0x7F7759DF = 16210399 * 2^104 (a logical shift would go negative)
    //  0.0f = 0x00000000 -> 0x5F3759DF = 12016095 * 2^40
    struct Case {
        double x;
        double y;
    };
    const Case cases[] = {
        {1.0, std::ldexp(16210399.0, -24)},
        {1.0 + std::ldexp(1.0, -30), std::ldexp(16210399.0, -24)}, // rounds to 1.0f first
        {4.0, std::ldexp(16210399.0, -25)},
        {-1.0, std::ldexp(16210399.0, 104)},
        {0.0, std::ldexp(12016095.0, 40)},
    };
    BareProgram p;
    for (const Case& c : cases) {
        double x = c.x;
        double xf = static_cast<double>(static_cast<float>(c.x));
        EXPECT_EQ(jsfx::invsqrt(p, &x), newton_step(xf, c.y)) << c.x;
    }
}

TEST(InvSqrt, WithinOneNewtonStepOfTheTrueValue) {
    BareProgram p;
    for (double x = 1e-30; x < 1e30; x *= 1.37) {
        double arg = x;
        double xf = static_cast<double>(static_cast<float>(x));
        double relative = jsfx::invsqrt(p, &arg) * std::sqrt(xf);
        EXPECT_NEAR(relative, 1.0, 0.00176) << x;
    }
}

} // namespace
