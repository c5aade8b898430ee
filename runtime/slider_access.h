// Indexed access to slider and sample variables, and the slider notices a script
// sends to the host (automation and group-edit requests).
#pragma once

#include "runtime/program.h"

namespace jsfx {

// slider(n): the variable slider<k>, k = n + 1e-4 truncated; outside 1..256 the sink cell.
double* slider(Program& p, double* n) noexcept;
// spl(n): the variable spl<k>, k = n + 1e-4 truncated toward zero; outside 0..63 the sink.
double* spl(Program& p, double* n) noexcept;

// slider_automate(x [, end]): marks sliders for automation. A slider variable passed
// itself marks that slider; any other value is a bit mask for sliders 1..64. Returns 0.
double slider_automate(Program& p, int argc, double* const* argv) noexcept;
// sliderchange(x): -1 (truncated toward zero) requests a group edit; others do nothing.
double sliderchange(Program& p, double* x) noexcept;

} // namespace jsfx
