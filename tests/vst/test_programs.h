// Small programs that exercise the generic shell: they log every section run with the
// values the shell handed over, and take their behaviour from a settings record the
// test fills in before the shell creates them.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "runtime/program.h"
#include "runtime/serialization.h"

namespace jsfx::test {

// What the next programs do in their sections.
struct ShellSettings {
    double noinit = 0.0;      // ext_noinit set by @init
    double nodenorm = 0.0;    // ext_nodenorm set by @init
    double latency = 0.0;     // pdc_delay set by @init
    double slider_latency = -1.0;  // when not negative, pdc_delay set by @slider
    double tail = 0.0;        // ext_tail_size set by @init
    double sample_gain = 1.0; // @sample multiplies spl0 and spl1 by it
    std::vector<MidiEvent> midi_to_send;  // queued by every @block
    std::function<void()> on_serialize;   // called at the start of every @serialize
};

inline ShellSettings& shell_settings() {
    static ShellSettings settings;
    return settings;
}

struct SectionRun {
    char section;  // 'I' init, 'S' slider, 'B' block
    double samplesblock;
    double srate;
    double slider1, slider2, slider3;
};

class ShellProgram : public Program {
public:
    ShellProgram() : Program(nullptr, 0, nullptr, 0, 0, 16), settings_(shell_settings()) {
        reset_variables();
    }

    // Effect variables (cleared by reset_variables).
    double init_runs, frames_seen, first_spl0, last_spl0, last_spl1, state_a, state_b;

    // Shell-visible record, never reset by the script's own rules.
    std::array<SectionRun, 512> runs{};
    size_t run_count = 0;
    std::vector<MidiEvent> midi_received;

    void section_init() override {
        ++init_runs;
        ext_noinit = settings_.noinit;
        ext_nodenorm = settings_.nodenorm;
        pdc_delay = settings_.latency;
        ext_tail_size = settings_.tail;
        log('I');
    }
    void section_slider() override {
        if (settings_.slider_latency >= 0.0) pdc_delay = settings_.slider_latency;
        log('S');
    }
    void section_block() override {
        log('B');
        first_spl0 = std::numeric_limits<double>::quiet_NaN();
        for (const MidiEvent& e : midi_in) midi_received.push_back(e);
        for (const MidiEvent& e : settings_.midi_to_send) midi_out.push_back(e);
    }
    void section_sample() override {
        if (std::isnan(first_spl0)) first_spl0 = spl[0];
        last_spl0 = spl[0];
        last_spl1 = spl[1];
        ++frames_seen;
        spl[0] *= settings_.sample_gain;
        spl[1] *= settings_.sample_gain;
    }
    void section_gfx() override {}
    void section_serialize() override {
        if (settings_.on_serialize) settings_.on_serialize();
        double handle = 0.0;
        file_var(*this, &handle, &state_a);
        file_var(*this, &handle, &state_b);
    }
    void reset_variables() override {
        init_runs = frames_seen = first_spl0 = last_spl0 = last_spl1 = state_a = state_b = 0.0;
    }
    void enumerate_variables(VariableVisitor, void*) override {}

    // The section letters logged so far, e.g. "ISBSB".
    std::string sections() const {
        std::string s;
        for (size_t i = 0; i < run_count; ++i) s += runs[i].section;
        return s;
    }
    void clear_log() {
        run_count = 0;
        midi_received.clear();
    }

private:
    void log(char section) {
        if (run_count == runs.size()) return;
        runs[run_count++] = {section, samplesblock, srate, slider[0], slider[1], slider[2]};
    }

    const ShellSettings& settings_;
};

// Sliders: 1 stepped 0..2 with items, 2 decimal step 0.25..4, 3 continuous 0..1,
// 4 logarithmic 20..20000.
inline constexpr SliderInfo kShellSliders[] = {
    {1, 0.0, 0.0, 2.0, 1.0, "", "Low\tMid\tHigh", "Mode"},
    {2, 1.0, 0.25, 4.0, 0.001, "", nullptr, "Ratio (x)"},
    {3, 0.5, 0.0, 1.0, 0.0, "", nullptr, "Amount"},
    {4, 100.0, 20.0, 20000.0, 0.0, "log", nullptr, "Frequency (Hz)"},
};

inline ProgramInfo make_shell_info(int32_t in, int32_t out, bool keep_vars, bool midi) {
    return {"Shell Test", in, out, 300, 200, 30, kShellSliders, 4, keep_vars, "ShellTestV1",
            16, midi, midi};
}

inline const ProgramInfo& shell_info() {  // keeps variables on re-init
    static const ProgramInfo info = make_shell_info(2, 2, true, false);
    return info;
}
inline const ProgramInfo& shell_info_clearing() {  // clears them
    static const ProgramInfo info = make_shell_info(2, 2, false, false);
    return info;
}
inline const ProgramInfo& shell_info_midi() {
    static const ProgramInfo info = make_shell_info(2, 2, true, true);
    return info;
}

inline std::unique_ptr<Program> create_shell_program() { return std::make_unique<ShellProgram>(); }

// The info the plug-in descriptor of the test binary hands out; shell_info() by default.
inline const ProgramInfo*& current_shell_info() {
    static const ProgramInfo* info = &shell_info();
    return info;
}

}  // namespace jsfx::test
