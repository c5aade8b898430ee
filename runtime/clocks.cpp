#include "runtime/clocks.h"

#include "runtime/platform.h"

namespace jsfx {

double time(Program&) noexcept {
    return static_cast<double>(platform::wall_clock_seconds());
}

double time_precise(Program& p) noexcept {
    // Tests and hosts may replace the source; an empty one falls back to the OS clock.
    return p.time_source ? p.time_source() : platform::monotonic_seconds();
}

} // namespace jsfx
