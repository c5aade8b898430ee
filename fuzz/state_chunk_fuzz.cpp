// libFuzzer target: any byte string handed over as plug-in state must parse or be
// refused; a parsed chunk must survive writing and reading back unchanged; the
// processor must accept exactly what parses, then keep processing audio.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/platform.h"
#include "vst/processor.h"
#include "vst/state_chunk.h"

namespace {

class ByteStream : public vst::Implements<vst::IBStream> {
public:
    std::string bytes;
    size_t position = 0;

    vst::tresult PLUGIN_API read(void* buffer, vst::int32 count, vst::int32* done) override {
        const size_t n = std::min(bytes.size() - position, static_cast<size_t>(std::max(count, 0)));
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        if (done) *done = static_cast<vst::int32>(n);
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API write(void* buffer, vst::int32 count, vst::int32* done) override {
        bytes.append(static_cast<const char*>(buffer), static_cast<size_t>(std::max(count, 0)));
        if (done) *done = count;
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API seek(vst::int64, vst::int32, vst::int64*) override {
        return vst::kNotImplemented;
    }
    vst::tresult PLUGIN_API tell(vst::int64* pos) override {
        *pos = static_cast<vst::int64>(position);
        return vst::kResultOk;
    }
};

bool same(const jsfx::vst3::StateChunk& a, const jsfx::vst3::StateChunk& b) {
    if (a.script != b.script || a.bypass != b.bypass || a.sliders.size() != b.sliders.size())
        return false;
    for (size_t i = 0; i < a.sliders.size(); ++i)
        if (a.sliders[i].first != b.sliders[i].first ||
            std::memcmp(&a.sliders[i].second, &b.sliders[i].second, sizeof(double)) != 0)
            return false;
    return true;
}

jsfx::vst3::Processor& processor() {
    static jsfx::vst3::Processor* instance = [] {
        jsfx::platform::set_env("JSFX_GMEM_DIR", "");
        jsfx::platform::set_env("VELMAR_PRESETS_DIR", "");
        auto* p = new jsfx::vst3::Processor;
        if (p->initialize(nullptr) != vst::kResultOk) std::abort();
        vst::ProcessSetup setup{vst::kRealtime, vst::kSample32, 64, 48000.0};
        p->setupProcessing(setup);
        p->setActive(true);
        return p;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteStream input;
    input.bytes.assign(reinterpret_cast<const char*>(data), size);
    jsfx::vst3::StateChunk chunk;
    const bool parsed = jsfx::vst3::parse_state_chunk(&input, chunk);
    if (parsed) {
        ByteStream copy;
        jsfx::vst3::write_state_chunk(&copy, chunk);
        jsfx::vst3::StateChunk back;
        if (!jsfx::vst3::parse_state_chunk(&copy, back) || !same(chunk, back)) std::abort();
    }

    input.position = 0;
    jsfx::vst3::Processor& p = processor();
    if ((p.setState(&input) == vst::kResultOk) != parsed) std::abort();

    std::vector<float> left(64, 0.25f), right(64, -0.25f), out_left(64), out_right(64);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {out_left.data(), out_right.data()};
    vst::AudioBusBuffers in{}, out{};
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = inputs;
    out.channelBuffers32 = outputs;
    vst::ProcessData block{};
    block.symbolicSampleSize = vst::kSample32;
    block.numSamples = 64;
    block.numInputs = block.numOutputs = 1;
    block.inputs = &in;
    block.outputs = &out;
    p.process(block);
    return 0;
}
