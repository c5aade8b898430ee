#include "tools/offline_render.h"

#include <algorithm>
#include <vector>

namespace ts {

namespace {

template <class Sample>
jsfx::host::Audio render(jsfx::host::Plugin& plugin, const jsfx::host::Audio& input, int block,
                         vst::uint32& latency) {
    const size_t frames = input.frames();
    const auto& left = input.channels.front();
    const auto& right = input.channels.size() > 1 ? input.channels[1] : left;
    const auto n = static_cast<size_t>(block);
    std::vector<Sample> in_l(n), in_r(n), out_l(n), out_r(n);
    jsfx::host::Audio output;
    output.sample_rate = input.sample_rate;
    output.channels.assign(2, {});
    latency = plugin.latency();
    for (size_t position = 0; output.channels[0].size() < frames + latency; position += n) {
        for (size_t t = 0; t < n; ++t) {
            const size_t at = position + t;
            in_l[t] = at < frames ? static_cast<Sample>(left[at]) : Sample{0};
            in_r[t] = at < frames ? static_cast<Sample>(right[at]) : Sample{0};
        }
        const Sample* ins[] = {in_l.data(), in_r.data()};
        Sample* outs[] = {out_l.data(), out_r.data()};
        if (!plugin.process(ins, outs, block)) {
            std::fill(out_l.begin(), out_l.end(), Sample{0});
            std::fill(out_r.begin(), out_r.end(), Sample{0});
        }
        output.channels[0].insert(output.channels[0].end(), out_l.begin(), out_l.end());
        output.channels[1].insert(output.channels[1].end(), out_r.begin(), out_r.end());
        // A plug-in may report its latency only once it has processed.
        latency = std::max(latency, plugin.latency());
    }
    for (auto& channel : output.channels) {
        channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(latency));
        channel.resize(frames);
    }
    return output;
}

}  // namespace

jsfx::host::Audio render_offline(jsfx::host::Plugin& plugin, const jsfx::host::Audio& input,
                                 int block, vst::uint32* latency) {
    vst::uint32 cut = 0;
    jsfx::host::Audio output;
    if (input.channels.empty() || block < 1) {
        output.sample_rate = input.sample_rate;
        output.channels.assign(2, {});
    } else if (plugin.setup().sample_size == vst::kSample32) {
        output = render<float>(plugin, input, block, cut);
    } else {
        output = render<double>(plugin, input, block, cut);
    }
    if (latency) *latency = cut;
    return output;
}

}  // namespace ts
