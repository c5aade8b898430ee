// The classic shape primitives and the pixel read. Each draws through the raster
// library, or through the coverage rasterizer when high-quality drawing is on.
#pragma once

#include "runtime/program.h"

namespace jsfx {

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
