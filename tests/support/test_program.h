// A program whose sections do nothing: tests drive the built-ins on it directly.
#pragma once

#include <vector>

#include "runtime/program.h"

namespace jsfx::test {

class TestProgram : public Program {
public:
    explicit TestProgram(int64_t mem_request = 16)
        : Program(nullptr, 0, nullptr, 0, 0, mem_request) {}
    TestProgram(const Literal* literal_table, int32_t literal_count,
                const char* const* string_names, int32_t named_count, int32_t temp_count,
                int64_t mem_request)
        : Program(literal_table, literal_count, string_names, named_count, temp_count,
                  mem_request) {}

    void section_init() override {}
    void section_slider() override {}
    void section_block() override {}
    void section_sample() override {}
    void section_gfx() override {}
    void section_serialize() override {}
    void reset_variables() override {}
    void enumerate_variables(VariableVisitor, void*) override {}
};

// Calls a built-in that takes a count and an array of argument pointers, with the
// values as fresh variables.
template <class Fn>
auto call_varargs(Fn fn, Program& p, std::vector<double> args) {
    std::vector<double*> pointers;
    for (double& a : args) pointers.push_back(&a);
    return fn(p, static_cast<int>(pointers.size()), pointers.data());
}

}  // namespace jsfx::test
