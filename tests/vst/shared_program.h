// A program with the slider table of the product's effect and a little script state,
// for the shared instance state and the edit controller.
#pragma once

#include <memory>
#include <string_view>

#include "runtime/program.h"
#include "runtime/serialization.h"
#include "vst/shared.h"

namespace jsfx::test {

inline constexpr SliderInfo kSculptSliders[] = {
    {1, 1, 0, 2, 1, "", "Sustain\tScale\tTime", "Release Mode"},
    {2, 0, -100, 100, 0.1, "", nullptr, "Attack (%)"},
    {3, 1, 0.25, 4, 0.001, "", nullptr, "Decay (x)"},
    {4, 0, -12, 12, 0.01, "", nullptr, "Sustain (dB)"},
    {5, 0, -100, 100, 0.1, "", nullptr, "Release Sustain (%)"},
    {6, 1, 0.25, 4, 0.001, "", nullptr, "Release Scale (x)"},
    {7, 300, 15, 3000, 0.1, "", nullptr, "Release Time (ms)"},
    {8, 0, -24, 24, 0.1, "", nullptr, "Output Gain (dB)"},
    {9, 0, 0, 2, 1, "", "Graphite\tConsole\tInstrument", "Theme"},
    {10, 0, -24, 24, 0.1, "", nullptr, "Input Gain (dB)"},
};

inline const ProgramInfo& sculpt_info() {
    static const ProgramInfo info = {"Sculpt Test (by Tests)", 2, 2, 550, 440, 60,
                                     kSculptSliders, 10, true, "SculptTestV1", 16,
                                     false, false};
    return info;
}

// Serializes state_a and state_b; records what ser_quick held while it ran and how
// often @slider ran. with_quick = false leaves ser_quick undeclared.
class SculptProgram : public Program {
public:
    explicit SculptProgram(bool with_quick = true, bool* destroyed = nullptr)
        : Program(nullptr, 0, nullptr, 0, 0, 16), with_quick_(with_quick), destroyed_(destroyed) {
    }
    ~SculptProgram() override {
        if (destroyed_) *destroyed_ = true;
    }

    double quick_seen = -1, ser_quick = 0, slider_runs = 0, state_a = 0, state_b = 0;

    void section_init() override {}
    void section_slider() override { ++slider_runs; }
    void section_block() override {}
    void section_sample() override {}
    void section_gfx() override {}
    void section_serialize() override {
        quick_seen = ser_quick;
        double handle = 0;
        file_var(*this, &handle, &state_a);
        file_var(*this, &handle, &state_b);
    }
    void reset_variables() override {
        quick_seen = ser_quick = slider_runs = state_a = state_b = 0;
    }
    double* lookup_variable(const char* name) override {
        static const NamedVariable<SculptProgram> table[] = {
            {"quick_seen", &SculptProgram::quick_seen},
            {"ser_quick", &SculptProgram::ser_quick},
            {"slider_runs", &SculptProgram::slider_runs},
        };
        if (!with_quick_ && name && std::string_view(name) == "ser_quick")
            return Program::lookup_variable(name);
        return lookup_in_table(*this, table, 3, name);
    }
    void enumerate_variables(VariableVisitor, void*) override {}

private:
    bool with_quick_;
    bool* destroyed_;
};

// A shared object around a fresh SculptProgram that has run @init, not registered.
inline std::shared_ptr<vst3::Shared> make_sculpt_shared(bool with_quick = true,
                                                        bool* destroyed = nullptr) {
    auto shared = std::make_shared<vst3::Shared>(
        std::make_unique<SculptProgram>(with_quick, destroyed), &sculpt_info());
    shared->instance.setup(48000.0, 1024);
    shared->instance.init(false);
    return shared;
}

inline SculptProgram& sculpt_program(vst3::Shared& shared) {
    return static_cast<SculptProgram&>(shared.instance.program());
}

}  // namespace jsfx::test
