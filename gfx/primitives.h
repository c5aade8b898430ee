// The classic shape primitives and the pixel read. Each draws through the raster
// library, or through the coverage rasterizer when high-quality drawing is on.
#pragma once

#include <cstdint>

#include "runtime/program.h"

namespace jsfx {

// The start every drawing built-in shares: trace, draw recorder, frame cache and frame
// repeat see the call. False when it must not draw (no context, or a hook took it).
bool offer_drawing_call(Program& p, const char* name, int32_t kind, int argc,
                        double* const* argv);

double gfx_rect(Program& p, int argc, double* const* argv);
double gfx_line(Program& p, int argc, double* const* argv);
double* gfx_lineto(Program& p, int argc, double* const* argv);
double gfx_circle(Program& p, int argc, double* const* argv);
double gfx_arc(Program& p, int argc, double* const* argv);
double gfx_roundrect(Program& p, int argc, double* const* argv);
double gfx_triangle(Program& p, int argc, double* const* argv);
double gfx_gradrect(Program& p, int argc, double* const* argv);
double* gfx_getpixel(Program& p, double* r, double* g, double* b);

}  // namespace jsfx
