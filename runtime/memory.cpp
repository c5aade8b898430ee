#include "runtime/memory.h"

#include <algorithm>
#include <cstring>

namespace jsfx {

namespace {

// An integer argument whose 1e-4 tolerance works on the magnitude, so that -2 is -2 and
// not -1: memset(-2, v, 5) then covers elements -2..2, of which 0..2 exist. Positive
// values convert exactly as an integer argument.
int64_t offset_arg(double x) {
    return x < 0 ? -static_cast<int64_t>(integer_arg(-x)) : integer_arg(x);
}

} // namespace

// Ranges are worked out in 64 bits: an argument may be any 32-bit value and sums like
// n + d must not wrap.

double memset(Program& p, double* dest, double* value, double* length) {
    const double result = *dest;
    const double v = *value;
    int64_t d = offset_arg(*dest);
    int64_t n = offset_arg(*length);
    int64_t s = d;
    if (d < 0) {
        s = 0;
        n += d;
    }
    const int64_t size = p.mem_size;
    if (s >= size) return result;
    n = std::min(n, size - s);
    if (n < 1) return result;
    std::fill(p.mem + s, p.mem + s + n, v);
    return result;
}

double memcpy(Program& p, double* dest, double* src, double* length) {
    const double result = *dest;
    int64_t d = offset_arg(*dest);
    int64_t s = offset_arg(*src);
    int64_t n = offset_arg(*length);
    if (s < 0) {
        n += s;
        d -= s;
        s = 0;
    }
    if (d < 0) {
        n += d;
        s -= d;
        d = 0;
    }
    const int64_t size = p.mem_size;
    if (s + n > size) n = size - s;
    if (d + n > size) n = size - d;
    if (s == d || n < 1) return result;
    std::memmove(p.mem + d, p.mem + s, static_cast<size_t>(n) * sizeof(double));
    return result;
}

double __memtop(Program& p) {
    return p.mem_size;
}

} // namespace jsfx
