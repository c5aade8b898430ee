#include "runtime/slider_access.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#include "runtime/index.h"

namespace jsfx {

double* slider(Program& p, double* n) noexcept {
    // integer_arg saturates NaN to 0 and huge values to the 32-bit limits: all miss 1..256.
    double* v = p.slider_variable(integer_arg(*n));
    return v ? v : &p.sink;
}

double* spl(Program& p, double* n) noexcept {
    // NaN becomes 0 and so spl0, as scripts expect of an uninitialised index.
    double* v = p.spl_variable(integer_arg(*n));
    return v ? v : &p.sink;
}

namespace {

// |x| + 1e-4 as an unsigned 64-bit mask; NaN gives no bits, values past 2^64 all bits.
uint64_t automate_bits(double x) {
    double v = std::fabs(x) + 1e-4;
    if (std::isnan(v)) return 0;
    if (v >= 18446744073709551616.0) return ~uint64_t{0};
    return static_cast<uint64_t>(v);
}

} // namespace

double slider_automate(Program& p, int argc, double* const* argv) noexcept {
    if (argc < 1 || !argv[0]) return 0.0;
    // Release ordering: the controller that takes the bits must see the slider values
    // written before them.
    if (p.is_slider_variable(argv[0])) {
        auto k = static_cast<size_t>(argv[0] - p.slider);
        p.automate_mask[k / 64].fetch_or(uint64_t{1} << (k % 64), std::memory_order_release);
    } else {
        uint64_t bits = automate_bits(*argv[0]);
        if (bits) p.automate_mask[0].fetch_or(bits, std::memory_order_release);
    }
    return 0.0;
}

double sliderchange(Program& p, double* x) noexcept {
    if (std::trunc(*x) == -1.0) p.group_edit_request.store(true, std::memory_order_release);
    return 0.0;
}

} // namespace jsfx
