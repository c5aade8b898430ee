#include "vst/instance.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/gmem.h"
#include "runtime/midi.h"
#include "runtime/serialization.h"

namespace jsfx {

namespace {

constexpr int32_t kSplCount = 64;

int32_t channel_limit(int32_t channels) { return std::clamp(channels, 0, kSplCount); }

// The per-frame loop for small fixed channel counts, every program input provided: the
// channel pointers stay in registers across the @sample call.
template <int Inputs, int Outputs>
void run_frames(Program& p, const double* const* inputs, double* const* outputs, int32_t frames,
                double guard) {
    const double* in[Inputs > 0 ? Inputs : 1] = {};
    double* out[Outputs > 0 ? Outputs : 1] = {};
    for (int k = 0; k < Inputs; ++k) in[k] = inputs[k];
    for (int k = 0; k < Outputs; ++k) out[k] = outputs[k];
    for (int32_t t = 0; t < frames; ++t) {
        for (int k = 0; k < Inputs; ++k) p.spl[k] = in[k][t] + guard;
        p.section_sample();
        for (int k = 0; k < Outputs; ++k) out[k][t] = p.spl[k];
    }
}

using FrameLoop = void (*)(Program&, const double* const*, double* const*, int32_t, double);

constexpr FrameLoop kFrameLoops[3][3] = {
    {run_frames<0, 0>, run_frames<0, 1>, run_frames<0, 2>},
    {run_frames<1, 0>, run_frames<1, 1>, run_frames<1, 2>},
    {run_frames<2, 0>, run_frames<2, 1>, run_frames<2, 2>},
};

}  // namespace

Instance::Instance(std::unique_ptr<Program> program, const ProgramInfo* info)
    : program_(std::move(program)), info_(info) {
    reset_sliders();
    attach_gmem(*program_, info_->gmem_name ? info_->gmem_name : "");
    Program& p = *program_;
    p.play_state = 1.0;
    p.tempo = 120.0;
    p.ts_num = 0.0;
    p.ts_denom = 4.0;
}

void Instance::setup(double new_rate, int32_t new_block) {
    rate = new_rate;
    block = new_block;
    init_pending = true;
}

void Instance::init(bool force) {
    Program& p = *program_;
    const bool skip = p.ext_noinit != 0.0 && !force;
    p.samplesblock = block;
    p.srate = rate;
    if (first_init) {
        p.pdc_delay = 0.0;
        p.pdc_bot_ch = 0.0;
        p.pdc_top_ch = 0.0;
        p.pdc_midi = 0.0;
        first_init = false;
        // Only @init itself can ask to be held back, so the first one always runs.
        p.section_init();
    } else if (info_->keep_vars_on_reinit) {
        if (!skip) p.section_init();
    } else if (!skip) {
        p.reset_variables();
        p.section_init();
    }
    init_pending = false;
    sliders_dirty = true;
}

void Instance::set_transport(double new_tempo, bool playing, double seconds, double beats,
                             double numerator, double denominator) {
    Program& p = *program_;
    const bool was_playing = p.play_state == 1.0 || p.play_state == 5.0;
    if (p.ext_noinit == 0.0 && playing && !was_playing) init_pending = true;
    p.beat_position = beats;
    p.tempo = new_tempo;
    p.play_state = playing ? 1.0 : 0.0;
    p.play_position = seconds;
    p.ts_num = numerator;
    p.ts_denom = denominator;
}

void Instance::set_slider(int32_t number, double value, bool mark) {
    double* variable = program_->slider_variable(number);
    if (!variable) return;
    if (*variable == value && !std::isnan(value)) return;
    *variable = value;
    // A false mark never cancels a pending @slider run.
    if (mark) sliders_dirty = true;
}

void Instance::reset_sliders() {
    for (int32_t i = 0; i < info_->slider_count; ++i) {
        const SliderInfo& s = info_->sliders[i];
        if (double* variable = program_->slider_variable(s.index)) *variable = s.default_value;
    }
}

void Instance::run_slider_if_dirty() {
    if (!sliders_dirty) return;
    program_->section_slider();
    sliders_dirty = false;
}

void Instance::process_chunk(const double* const* inputs, int32_t input_count,
                             double* const* outputs, int32_t output_count, int32_t frames,
                             const std::vector<MidiEvent>* midi_in,
                             std::vector<MidiEvent>* midi_out) {
    Program& p = *program_;
    if (init_pending) init(false);
    const double guard = p.ext_nodenorm > 0.5 ? 0.0 : 1e-16;
    const int32_t in_channels = channel_limit(info_->in_channels);
    const int32_t a = std::clamp(input_count, 0, in_channels);
    const int32_t b = std::clamp(output_count, 0, channel_limit(info_->out_channels));
    frames = std::max(frames, 0);
    p.samplesblock = frames;
    p.num_ch = a;
    run_slider_if_dirty();
    if (midi_in)
        begin_midi_block(p, midi_in->data(), midi_in->size(), frames);
    else
        begin_midi_block(p, nullptr, 0, frames);
    p.section_block();

    if (a == in_channels && a <= 2 && b <= 2) {
        kFrameLoops[a][b](p, inputs, outputs, frames, guard);
    } else {
        for (int32_t t = 0; t < frames; ++t) {
            for (int32_t k = 0; k < a; ++k) p.spl[k] = inputs[k][t] + guard;
            for (int32_t k = a; k < in_channels; ++k) p.spl[k] = guard;
            p.section_sample();
            for (int32_t k = 0; k < b; ++k) outputs[k][t] = p.spl[k];
        }
    }

    const int32_t passed = std::max(b, std::min(output_count, input_count));
    for (int32_t k = b; k < passed; ++k) std::copy(inputs[k], inputs[k] + frames, outputs[k]);
    for (int32_t k = passed; k < output_count; ++k) std::fill(outputs[k], outputs[k] + frames, 0.0);

    if (midi_out) midi_out->assign(p.midi_out.begin(), p.midi_out.end());
}

std::string Instance::serialize() { return serialize_program(*program_); }

void Instance::deserialize(std::string_view bytes) {
    deserialize_program(*program_, bytes);
    sliders_dirty = true;
}

}  // namespace jsfx
