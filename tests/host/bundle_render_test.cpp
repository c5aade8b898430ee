#include <gtest/gtest.h>

#include "bundle.h"
#include "tools/factory_presets.h"
#include "tools/offline_render.h"

namespace {

using OfflineRender = jsfx::test::BundleTest;

using jsfx::host::Audio;

TEST_F(OfflineRender, OutputLinesUpWithTheInput) {
    struct Case {
        const char* what;
        size_t channels;
        vst::int32 sample_size;
        int block;
    };
    const Case cases[] = {
        {"stereo, 64-bit", 2, vst::kSample64, 512},
        {"mono, 64-bit, odd block", 1, vst::kSample64, 100},
        {"stereo, 32-bit", 2, vst::kSample32, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jsfx::host::ProcessingSetup setup;
        setup.sample_size = c.sample_size;
        setup.max_block = 512;
        auto plugin = jsfx::test::make_plugin(setup);
        ASSERT_TRUE(plugin);
        Audio input;
        input.channels = jsfx::test::test_signal(3000);
        input.channels.resize(c.channels);
        vst::uint32 latency = 0;
        const Audio output = ts::render_offline(*plugin, input, c.block, &latency);
        EXPECT_EQ(latency, 96u);
        EXPECT_EQ(output.sample_rate, 48000);
        ASSERT_EQ(output.channels.size(), 2u);
        ASSERT_EQ(output.frames(), 3000u);
        for (size_t ch = 0; ch < 2; ++ch) {
            const auto& source = input.channels[std::min(ch, c.channels - 1)];
            for (size_t t = 0; t < 3000; ++t) {
                const double x = c.sample_size == vst::kSample32
                                     ? static_cast<float>(static_cast<float>(source[t]) + 1e-16)
                                     : source[t] + 1e-16;
                ASSERT_EQ(output.channels[ch][t], x) << "channel " << ch << " frame " << t;
            }
        }
    }
}

// Every value of the renderer's preset table is a value the plug-in can hold exactly.
TEST_F(OfflineRender, FactoryPresetValuesAreOnTheParameterGrid) {
    auto plugin = jsfx::test::make_plugin();
    ASSERT_TRUE(plugin);
    for (const ts::FactoryPreset& preset : ts::kFactoryPresets) {
        SCOPED_TRACE(preset.name);
        for (int k = 0; k < ts::kParameterCount; ++k) {
            const auto id = static_cast<vst::ParamID>(k + 1);
            const double plain = preset.values[static_cast<size_t>(k)];
            EXPECT_EQ(plugin->normalized_to_plain(id, plugin->plain_to_normalized(id, plain)), plain)
                << "parameter " << id;
        }
    }
    // The first row is the plug-in's defaults.
    const auto parameters = plugin->parameters();
    for (int k = 0; k < ts::kParameterCount; ++k) {
        const auto id = static_cast<vst::ParamID>(k + 1);
        EXPECT_EQ(plugin->normalized_to_plain(id, parameters[static_cast<size_t>(k)].default_normalized),
                  ts::kFactoryPresets[0].values[static_cast<size_t>(k)]);
    }
}

}  // namespace
