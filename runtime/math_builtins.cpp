#include "runtime/math_builtins.h"

#include <bit>
#include <cstdint>

namespace jsfx {

double invsqrt(Program&, double* x) noexcept {
    float xf = static_cast<float>(*x);
    // Arithmetic shift of the signed bits; the subtraction wraps in unsigned arithmetic
    // so negative inputs give the same bits without signed overflow.
    int32_t bits = std::bit_cast<int32_t>(xf);
    uint32_t guess = 0x5F3759DFu - static_cast<uint32_t>(bits >> 1);
    double y = static_cast<double>(std::bit_cast<float>(guess));
    double xd = static_cast<double>(xf);
    return y * (1.5 - 0.5 * xd * y * y);
}

} // namespace jsfx
