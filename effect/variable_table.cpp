#include "effect/variable_table.h"

double* TransientSculpt_Program::lookup_variable(const char* name) {
    return jsfx::lookup_in_table(*this, ts::kVariableTable.data(), ts::kVariableTable.size(),
                                 name);
}

void TransientSculpt_Program::enumerate_variables(jsfx::VariableVisitor visit, void* user) {
    for (const auto& entry : ts::kVariableTable)
        visit(entry.name, &(this->*(entry.variable)), user);
}

void TransientSculpt_Program::reset_variables() {
    static_cast<ts::AudioVariables&>(*this) = {};
    static_cast<ts::ParameterVariables&>(*this) = {};
    static_cast<ts::StateVariables&>(*this) = {};
    static_cast<ts::EditorVariables&>(*this) = {};
    static_cast<ts::HitVariables&>(*this) = {};
    static_cast<ts::NameEntryVariables&>(*this) = {};
    static_cast<ts::MenuVariables&>(*this) = {};
}
