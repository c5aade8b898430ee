// Conversions from a script number to an index or integer, shared by every built-in.
#pragma once

#include <cmath>
#include <cstdint>

namespace jsfx {

// Memory index: x + 1e-5 truncated; non-positive or NaN gives 0; saturates at 2^32 - 1.
inline uint32_t memory_index(double x) {
    double v = x + 1e-5;
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(v);
}

// Plain saturating conversion: NaN gives 0, the 32-bit limits saturate, else truncation.
inline int32_t saturate_int(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(x);
}

// Unsigned 32-bit value (packed characters): NaN and non-positive give 0, saturates high.
inline uint32_t saturate_uint32(double x) {
    if (x >= 4294967295.0) return 4294967295u;
    return x > 0 ? static_cast<uint32_t>(x) : 0u;
}

// Integer argument: x + 1e-4, then the saturating conversion.
inline int32_t integer_arg(double x) { return saturate_int(x + 1e-4); }

}  // namespace jsfx
