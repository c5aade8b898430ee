// A program with its own drawing context.
#pragma once

#include "gfx/gfx_context.h"
#include "runtime/program.h"
#include "support/test_program.h"

namespace jsfx::test {

class GfxProgram : public jsfx::test::TestProgram {
public:
    GfxProgram() : TestProgram(1 << 16) {
        gfx_context = &context;
        gfx_hq = 1;
    }

    // A frame of w x h pixels that clears to black on first drawing.
    void frame(int w, int h, double scale = 1.0) {
        context.begin_frame(*this, w, h, scale);
    }
    raster::Pixel pixel(int x, int y) const { return context.framebuffer.at(x, y); }

    GfxContext context;
};

}  // namespace jsfx::test
