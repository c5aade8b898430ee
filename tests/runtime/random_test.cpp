#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <latch>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "runtime/program.h"
#include "runtime/random.h"
#include "support/test_program.h"

namespace {

using BareProgram = jsfx::test::TestProgram;

constexpr double kMax32 = 4294967295.0;

TEST(Random, FollowsTheStandardMersenneTwisterSequence) {
    BareProgram p;
    jsfx::reseed_random_for_tests();
    std::mt19937 reference(0x4141F00D);
    double one = 1.0;
    // Several twists' worth of outputs.
    for (int i = 0; i < 2000; ++i) {
        double expected = static_cast<double>(reference()) / kMax32;
        ASSERT_DOUBLE_EQ(jsfx::rand(p, &one), expected) << "draw " << i;
    }
}

TEST(Random, RangeScalesByFloorOfArgumentAtLeastOne) {
    BareProgram p;
    struct Case {
        double x;
        double m;
    };
    const Case cases[] = {{0.5, 1}, {1.0, 1}, {-3.0, 1}, {0.0, 1}, {10.7, 10}, {1000.0, 1000}};
    jsfx::reseed_random_for_tests();
    std::mt19937 reference(0x4141F00D);
    for (const Case& c : cases) {
        for (int i = 0; i < 50; ++i) {
            double x = c.x;
            double r = jsfx::rand(p, &x);
            EXPECT_DOUBLE_EQ(r, static_cast<double>(reference()) / kMax32 * c.m) << c.x;
            EXPECT_GE(r, 0.0);
            EXPECT_LE(r, c.m);
        }
    }
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(jsfx::rand(p, &nan)));
    // NaN draws nothing: the sequence continues where it was.
    double one = 1.0;
    EXPECT_DOUBLE_EQ(jsfx::rand(p, &one), static_cast<double>(reference()) / kMax32);
}

TEST(Random, ConcurrentDrawsShareOneUncorruptedSequence) {
    BareProgram p;
    jsfx::reseed_random_for_tests();
    constexpr int kThreads = 4;
    constexpr int kDraws = 50000;
    std::vector<std::vector<uint32_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    std::latch start(kThreads); // all threads draw at the same time
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&p, &start, &out = drawn[t]] {
            out.reserve(kDraws);
            double one = 1.0;
            start.arrive_and_wait();
            for (int i = 0; i < kDraws; ++i)
                out.push_back(static_cast<uint32_t>(std::llround(jsfx::rand(p, &one) * kMax32)));
        });
    }
    for (auto& t : threads)
        t.join();

    // Every draw is one of the sequence's outputs, none is repeated or skipped.
    std::vector<uint32_t> all;
    for (const auto& d : drawn)
        all.insert(all.end(), d.begin(), d.end());
    std::vector<uint32_t> expected(all.size());
    std::mt19937 reference(0x4141F00D);
    for (auto& u : expected)
        u = static_cast<uint32_t>(reference());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

} // namespace
