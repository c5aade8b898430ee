// The shell-side driver of one program object: owns it, keeps the rate and block size
// its sections see, and applies the effect language's re-initialisation rules. Every
// operation runs under the owning shared object's instance lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/program.h"

namespace jsfx {

class Instance {
public:
    Instance(std::unique_ptr<Program> program, const ProgramInfo* info);

    Program& program() { return *program_; }
    const ProgramInfo& info() const { return *info_; }

    void setup(double rate, int32_t block);  // stores both; @init runs before the next chunk
    void init(bool force);
    // Runs @slider when a slider changed or @init ran, so values @slider derives (the
    // latency among them) are known before the first block.
    void run_slider_if_dirty();
    void set_transport(double tempo, bool playing, double seconds, double beats,
                       double numerator, double denominator);
    // Writes slider<number> when it differs (or either is NaN) and marks @slider.
    void set_slider(int32_t number, double value, bool mark);
    void reset_sliders();
    // inputs/outputs: arrays of channel buffers of at least frames values; midi lists
    // may be null.
    void process_chunk(const double* const* inputs, int32_t input_count,
                       double* const* outputs, int32_t output_count, int32_t frames,
                       const std::vector<MidiEvent>* midi_in, std::vector<MidiEvent>* midi_out);

    // Runs @serialize writing; the bytes of the script state.
    std::string serialize();
    // Runs @serialize reading a copy of bytes, then marks @slider.
    void deserialize(std::string_view bytes);

    double rate = 48000.0;
    int32_t block = 512;
    bool first_init = true;
    bool init_pending = true;
    bool sliders_dirty = false;

private:
    std::unique_ptr<Program> program_;
    const ProgramInfo* info_;
};

}  // namespace jsfx
