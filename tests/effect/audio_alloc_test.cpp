// The audio sections must not allocate: this file replaces the global allocation
// functions of the test program with counting ones.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "audio_harness.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Kept out of line so that no caller sees malloc and free meet new and delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(EffectAudioAllocation, BlockAndSampleNeverAllocate) {
    const double rate = 48000;
    ts::test::Stereo in(ts::test::frames(rate, 0.5));
    for (int h = 0; h < 4; ++h) ts::test::add_burst(in, rate, 0.01 + 0.12 * h, 0.9, 90, 60, 0.11);
    const ts::test::Settings cases[] = {
        {{1, 0}, {5, 60}, {2, 40}}, {{1, 1}, {6, 0.5}}, {{1, 1}, {6, 2}, {2, -40}},
        {{1, 2}, {7, 80}, {3, 2}, {4, 6}, {8, 3}, {10, -2}},
    };
    for (const auto& settings : cases) {
        ts::test::AudioRig rig(rate, settings);
        auto& p = *rig.program;
        // The guard must see an allocation made while counting.
        g_allocations = 0;
        g_counting = true;
        double* volatile probe_cell = new double(1);
        delete probe_cell;
        const long probe = g_allocations.exchange(0);
        double sum = 0;
        for (size_t n = 0; n < in.size(); ++n) {
            if (n % 64 == 0) p.section_block();
            p.spl[0] = in.left[n];
            p.spl[1] = in.right[n];
            p.section_sample();
            sum += std::fabs(p.spl[0]);
        }
        g_counting = false;
        EXPECT_EQ(probe, 1);
        EXPECT_EQ(g_allocations.load(), 0);
        EXPECT_GT(sum, 0);
        EXPECT_GT(p.hit_w, 0);
    }
}

}  // namespace
