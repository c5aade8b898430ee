// Transient Sculpt, translated: the one class particular to this product. Its script
// variables live in role groups (audio path, parameters and state, editor), each a
// plain struct of doubles; the class joins them with the runtime's program model.
// Start reading here; one file per role holds the code.
#pragma once

#include <memory>

#include "effect/audio_variables.h"
#include "effect/editor_variables.h"
#include "effect/parameter_variables.h"
#include "effect/state_variables.h"
#include "runtime/program.h"

class TransientSculpt_Program : public jsfx::Program,
                                public ts::AudioVariables,
                                public ts::ParameterVariables,
                                public ts::StateVariables,
                                public ts::EditorVariables {
public:
    TransientSculpt_Program();
    ~TransientSculpt_Program() override;

    // Sections, in the order of the virtual table.
    void section_init() override;
    void section_slider() override;
    void section_block() override;
    void section_sample() override;
    void section_gfx() override;
    void section_serialize() override;
    void reset_variables() override;
    double* lookup_variable(const char* name) override;
    void enumerate_variables(jsfx::VariableVisitor visit, void* user) override;

    // --- parameters and value texts (effect_parameters.cpp) --------------------------
    void init_parameters();  // metadata, factory presets, literals copied into named strings
    void set_param(double i, double min, double max, double def, double log, double step);
    void format_knob_value(double i, double value);  // into the named string kv
    void format_fader_value(double value);           // into the named string fv

    // --- audio path (effect_audio.cpp) -----------------------------------------------
    void init_audio();  // rate constants, running state, delay lines

    // --- slots, presets, serialization and user bank (effect_state.cpp, user_bank.cpp,
    //     effect_serialize.cpp) ----------------------------------------------------------
    void init_state();  // first-run set-up and the user bank variables
    // State operations are declared here by the state code.
};

namespace ts {
// The effect's static description and factory.
const jsfx::ProgramInfo& program_info();
std::unique_ptr<jsfx::Program> create_program();
}  // namespace ts
