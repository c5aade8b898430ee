// A program with a drawing context, and helpers to call variadic built-ins with values.
#pragma once

#include <initializer_list>
#include <vector>

#include "gfx/gfx_context.h"
#include "runtime/program.h"

namespace jsfx::test {

class GfxProgram : public Program {
public:
    GfxProgram() : Program(nullptr, 0, nullptr, 0, 0, 1 << 16) {
        gfx_context = &context;
        gfx_hq = 1;
    }
    void section_init() override {}
    void section_slider() override {}
    void section_block() override {}
    void section_sample() override {}
    void section_gfx() override {}
    void section_serialize() override {}
    void reset_variables() override {}
    void enumerate_variables(VariableVisitor, void*) override {}

    // A frame of w x h pixels that clears to black on first drawing.
    void frame(int w, int h, double scale = 1.0) {
        context.begin_frame(*this, w, h, scale);
    }
    raster::Pixel pixel(int x, int y) const { return context.framebuffer.at(x, y); }

    GfxContext context;
};

// Calls f(program, argc, argv) with the values as fresh variables.
template <class F>
auto call(Program& p, F f, std::initializer_list<double> values) {
    std::vector<double> vars(values);
    std::vector<double*> ptrs;
    for (double& v : vars) ptrs.push_back(&v);
    return f(p, static_cast<int>(ptrs.size()), ptrs.data());
}

}  // namespace jsfx::test
