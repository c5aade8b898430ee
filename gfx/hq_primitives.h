// Built-ins that always draw through the coverage rasterizer.
#pragma once

#include <vector>

#include "runtime/program.h"

namespace jsfx {

double gfx_hq_line(Program& p, int argc, double* const* argv);
double gfx_hq_arc(Program& p, int argc, double* const* argv);
double gfx_hq_rrect(Program& p, int argc, double* const* argv);
double gfx_hq_disc(Program& p, int argc, double* const* argv);
double gfx_hq_area(Program& p, int argc, double* const* argv);

// The area fill of gfx_hq_area from points already read and offset (x, y pairs);
// also used to replay a recorded call.
void fill_area(Program& p, const std::vector<double>& xy, double baseline, double extend);

}  // namespace jsfx
