#include <gtest/gtest.h>

#include <cmath>

#include "bundle.h"
#include "host/host_application.h"
#include "host/memory_stream.h"
#include "state_chunk.h"

namespace {

using BundleState = jsfx::test::BundleTest;

using jsfx::host::ParamChange;
using jsfx::test::Chunk;
using Planar = std::vector<std::vector<double>>;

constexpr vst::ParamID kAttack = 2;
constexpr vst::ParamID kOutputGain = 8;
constexpr vst::ParamID kBypass = 1000;

// A plug-in whose parameters were set by automation in one block.
std::unique_ptr<jsfx::host::Plugin> automated(const std::vector<ParamChange>& changes) {
    auto plugin = jsfx::test::make_plugin();
    if (!plugin) return plugin;
    Planar in(2, std::vector<double>(64, 0.1)), out = in;
    const double* ins[] = {in[0].data(), in[1].data()};
    double* outs[] = {out[0].data(), out[1].data()};
    EXPECT_TRUE(plugin->process(ins, outs, 64, changes));
    return plugin;
}

TEST_F(BundleState, ChunkHoldsSlidersScriptStateAndBypass) {
    // Release Mode Time, Attack 30, Theme Console, Bypass on.
    auto plugin = automated({{1, 0, 1.0}, {kAttack, 0, 0.65}, {9, 0, 0.5}, {kBypass, 0, 1.0}});
    ASSERT_TRUE(plugin);
    const auto bytes = plugin->get_state();
    ASSERT_TRUE(bytes);
    const auto chunk = jsfx::test::parse_chunk(*bytes);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->magic, "JSFXVST3");
    EXPECT_EQ(chunk->version, 1u);
    const std::vector<std::pair<int32_t, double>> sliders = {
        {1, 2}, {2, 30}, {3, 1}, {4, 0}, {5, 0}, {6, 1}, {7, 300}, {8, 0}, {9, 1}, {10, 0}};
    EXPECT_EQ(chunk->entries, sliders);
    EXPECT_FALSE(chunk->script.empty());
    EXPECT_EQ(chunk->bypass, 1);
    EXPECT_EQ(chunk->trailing, "");
}

TEST_F(BundleState, SecondInstanceLoadsTheSameState) {
    auto first = automated({{kAttack, 0, 0.65}, {kOutputGain, 0, 0.25}, {kBypass, 0, 1.0}});
    ASSERT_TRUE(first);
    const auto bytes = first->get_state();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(first->get_state(), bytes);  // saving does not change the state

    auto second = jsfx::test::make_plugin();
    ASSERT_TRUE(second);
    ASSERT_EQ(second->set_state(*bytes), vst::kResultOk);
    EXPECT_EQ(second->get_state(), bytes);
    // The controller shows what was loaded.
    EXPECT_DOUBLE_EQ(second->parameter(kAttack), 0.65);
    EXPECT_DOUBLE_EQ(second->parameter(kOutputGain), 0.25);
    EXPECT_EQ(second->parameter(kBypass), 1.0);
}

TEST_F(BundleState, LoadedSlidersDriveTheAudio) {
    auto first = automated({{kOutputGain, 0, 0.25}});  // -12 dB
    ASSERT_TRUE(first);
    const auto bytes = first->get_state();
    ASSERT_TRUE(bytes);
    auto second = jsfx::test::make_plugin();
    ASSERT_TRUE(second);
    ASSERT_EQ(second->set_state(*bytes), vst::kResultOk);
    const Planar input = jsfx::test::test_signal(1024);
    const Planar output = jsfx::test::render(*second, input, 512);
    const double og = std::exp(-12.0 * 0.11512925464970229);
    for (size_t t = 96; t < 1024; ++t)
        ASSERT_DOUBLE_EQ(output[0][t], (input[0][t - 96] + 1e-16) * og) << "frame " << t;
}

TEST_F(BundleState, UnusualButValidChunksLoad) {
    auto source = automated({{kAttack, 0, 0.65}, {kBypass, 0, 1.0}});
    ASSERT_TRUE(source);
    const Chunk base = *jsfx::test::parse_chunk(*source->get_state());
    struct Case {
        const char* what;
        Chunk chunk;
        double attack;  // normalized value expected afterwards
        double bypass;
    };
    std::vector<Case> cases;
    Chunk c = base;
    c.bypass.reset();
    cases.push_back({"no bypass field", c, 0.65, 0.0});
    c = base;
    c.version = 7;
    c.trailing = "ignored";
    cases.push_back({"later version and trailing bytes", c, 0.65, 1.0});
    c = base;
    c.entries.insert(c.entries.begin(), {0, 5.0});
    c.entries.push_back({300, 5.0});
    cases.push_back({"slider numbers 0 and 300 are skipped", c, 0.65, 1.0});
    c = base;
    c.entries.erase(c.entries.begin() + 1);  // no Attack entry: back to its default
    cases.push_back({"missing entry", c, 0.5, 1.0});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto plugin = automated({{kAttack, 0, 0.1}});
        ASSERT_TRUE(plugin);
        ASSERT_EQ(plugin->set_state(jsfx::test::encode_chunk(k.chunk)), vst::kResultOk);
        EXPECT_DOUBLE_EQ(plugin->parameter(kAttack), k.attack);
        EXPECT_EQ(plugin->parameter(kBypass), k.bypass);
        const auto reloaded = jsfx::test::parse_chunk(*plugin->get_state());
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(reloaded->entries[1].second, k.attack == 0.5 ? 0.0 : 30.0);
        EXPECT_EQ(reloaded->bypass, k.bypass == 1.0 ? 1 : 0);
    }
}

TEST_F(BundleState, DamagedChunksAreRefusedAndChangeNothing) {
    auto source = automated({{kAttack, 0, 0.65}});
    ASSERT_TRUE(source);
    const std::string good = *source->get_state();
    const Chunk base = *jsfx::test::parse_chunk(good);
    const size_t script_at = 20 + 12 * base.entries.size();
    std::vector<std::pair<const char*, std::string>> damaged;
    for (size_t k : {size_t{0}, size_t{7}}) {
        std::string bad = good;
        bad[k] = static_cast<char>(bad[k] ^ 0x20);
        damaged.push_back({"magic", bad});
    }
    Chunk c = base;
    c.version = 0;
    damaged.push_back({"version 0", jsfx::test::encode_chunk(c)});
    std::string many = good;
    const uint32_t too_many = 4097;
    std::memcpy(many.data() + 12, &too_many, 4);
    damaged.push_back({"4097 entries", many});
    std::string long_script = good;
    const uint32_t too_long = 0x4000001;
    std::memcpy(long_script.data() + script_at - 4, &too_long, 4);
    damaged.push_back({"script state over 64 MiB", long_script});
    damaged.push_back({"cut inside the entries", good.substr(0, 16 + 12 * 3 + 5)});
    damaged.push_back({"cut inside the script state", good.substr(0, script_at + base.script.size() / 2)});
    damaged.push_back({"empty", ""});

    auto plugin = automated({{kAttack, 0, 0.1}, {kBypass, 0, 1.0}});
    ASSERT_TRUE(plugin);
    const auto before = plugin->get_state();
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        EXPECT_EQ(plugin->set_state(bytes), vst::kResultFalse);
        EXPECT_EQ(plugin->set_controller_state(bytes), vst::kResultFalse);
        EXPECT_EQ(plugin->get_state(), before);
        EXPECT_DOUBLE_EQ(plugin->parameter(kAttack), 0.1);
        EXPECT_EQ(plugin->parameter(kBypass), 1.0);
    }
}

// A controller without its processor (as when a host runs them in two processes) takes
// its values from the state alone.
TEST_F(BundleState, LoneControllerTakesTheComponentState) {
    auto source = automated({{kAttack, 0, 0.65}, {kOutputGain, 0, 0.25}, {kBypass, 0, 1.0}});
    ASSERT_TRUE(source);
    const auto bytes = source->get_state();
    ASSERT_TRUE(bytes);

    const auto& module = jsfx::test::bundle();
    auto host = vst::Ptr<jsfx::host::HostApplication>::adopt(new jsfx::host::HostApplication);
    auto controller = module.create<vst::IEditController>(module.classes()[1].cid);
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->initialize(static_cast<vst::IHostApplication*>(host.get())), vst::kResultOk);
    const auto load = [&](const std::string& chunk) {
        auto stream = vst::Ptr<jsfx::host::MemoryStream>::adopt(new jsfx::host::MemoryStream(chunk));
        return controller->setComponentState(stream.get());
    };
    EXPECT_EQ(load(*bytes), vst::kResultOk);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kAttack), 0.65);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kOutputGain), 0.25);
    EXPECT_EQ(controller->getParamNormalized(kBypass), 1.0);
    EXPECT_EQ(load(bytes->substr(0, 30)), vst::kResultFalse);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kAttack), 0.65);
    EXPECT_EQ(controller->setComponentState(nullptr), vst::kResultFalse);
    // The controller keeps no state of its own.
    auto stream = vst::Ptr<jsfx::host::MemoryStream>::adopt(new jsfx::host::MemoryStream);
    EXPECT_EQ(controller->getState(stream.get()), vst::kNotImplemented);
    EXPECT_EQ(controller->setState(stream.get()), vst::kNotImplemented);
    EXPECT_EQ(controller->terminate(), vst::kResultOk);
}

}  // namespace
