#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "bundle.h"
#include "host/memory_stream.h"

namespace {

using BundleInstances = jsfx::test::BundleTest;

using Planar = std::vector<std::vector<double>>;

constexpr vst::ParamID kOutputGain = 8;
constexpr double kLn10Over20 = 0.11512925464970229;

TEST_F(BundleInstances, SixteenInstancesRunSideBySide) {
    constexpr int kCount = 16;
    std::vector<std::unique_ptr<jsfx::host::Plugin>> plugins;
    for (int k = 0; k < kCount; ++k) {
        plugins.push_back(jsfx::test::make_plugin());
        ASSERT_TRUE(plugins.back());
    }
    const Planar input = jsfx::test::test_signal(1024, 7);
    std::vector<Planar> outputs(kCount, Planar(2, std::vector<double>(1024)));
    // Each gets its own Output Gain (-24 .. +21 dB); blocks interleave across instances.
    for (size_t block = 0; block < 2; ++block) {
        for (int k = 0; k < kCount; ++k) {
            std::vector<jsfx::host::ParamChange> changes;
            if (block == 0) changes.push_back({kOutputGain, 0, k / 16.0});
            const double* in[] = {input[0].data() + 512 * block, input[1].data() + 512 * block};
            double* out[] = {outputs[k][0].data() + 512 * block, outputs[k][1].data() + 512 * block};
            ASSERT_TRUE(plugins[static_cast<size_t>(k)]->process(in, out, 512, changes));
        }
    }
    for (int k = 0; k < kCount; ++k) {
        SCOPED_TRACE(k);
        const double db = -24.0 + 3.0 * k;
        const double og = db == 0.0 ? 1.0 : std::exp(db * kLn10Over20);
        for (size_t t = 96; t < 1024; ++t)
            ASSERT_DOUBLE_EQ(outputs[k][1][t], (input[1][t - 96] + 1e-16) * og) << "frame " << t;
        EXPECT_EQ(plugins[static_cast<size_t>(k)]->latency(), 96u);
    }
    // Out of creation order.
    for (int k = kCount - 1; k >= 0; k -= 2)
        plugins[static_cast<size_t>(k)].reset();
    plugins.clear();
}

// A state load holds the instance without asking the audio thread to wait: blocks that
// collide with it come out silent (the effect does not see their input), and every other
// block is the effect's output for the input it has seen.
TEST_F(BundleInstances, AudioThreadOutputsSilenceWhileAStateLoads) {
    auto plugin = jsfx::test::make_plugin();
    ASSERT_TRUE(plugin);
    const auto state = plugin->get_state();
    ASSERT_TRUE(state);
    constexpr size_t kBlock = 32;
    const size_t total = 48000 * 20;
    const Planar input = jsfx::test::test_signal(total, 3);

    Planar seen(2);  // the input of the blocks the effect processed
    std::vector<double> out_l(kBlock), out_r(kBlock);
    int silent = 0, processed = 0;
    bool mismatch = false;
    std::atomic<bool> loading{true};
    std::atomic<int> loads{0};
    std::thread loader;
    for (size_t position = 0; position + kBlock <= total && (loading || processed < 20); position += kBlock) {
        // Loads start once the lookahead is full, so that silence can only mean a collision.
        if (position == 512) {
            loader = std::thread([&] {
                for (int k = 0; k < 2000 && loading; ++k) {
                    auto stream = vst::Ptr<jsfx::host::MemoryStream>::adopt(
                        new jsfx::host::MemoryStream(*state));
                    if (plugin->component()->setState(stream.get()) == vst::kResultOk) ++loads;
                }
                loading = false;
            });
        }
        const double* in[] = {input[0].data() + position, input[1].data() + position};
        double* out[] = {out_l.data(), out_r.data()};
        if (!plugin->process(in, out, static_cast<vst::int32>(kBlock))) {
            mismatch = true;
            break;
        }
        const auto zero = [](const std::vector<double>& v) {
            return std::all_of(v.begin(), v.end(), [](double s) { return s == 0.0; });
        };
        if (position >= 512 && zero(out_l) && zero(out_r)) {
            ++silent;
            continue;
        }
        ++processed;
        for (size_t ch = 0; ch < 2; ++ch)
            seen[ch].insert(seen[ch].end(), input[ch].begin() + static_cast<std::ptrdiff_t>(position),
                            input[ch].begin() + static_cast<std::ptrdiff_t>(position + kBlock));
        for (size_t t = 0; t < kBlock && !mismatch; ++t) {
            const size_t n = seen[0].size() - kBlock + t;
            for (size_t ch = 0; ch < 2; ++ch) {
                const double expected = n < 96 ? 0.0 : seen[ch][n - 96] + 1e-16;
                const double got = ch == 0 ? out_l[t] : out_r[t];
                if (got != expected) {
                    ADD_FAILURE() << "block at " << position << " frame " << t << " channel " << ch
                                  << ": " << got << " instead of " << expected;
                    mismatch = true;
                }
            }
        }
        if (mismatch) break;
    }
    loading = false;
    if (loader.joinable()) loader.join();
    EXPECT_GT(loads.load(), 0);
    if (!mismatch && silent == 0) GTEST_SKIP() << "no state load collided with an audio block";
}

}  // namespace
