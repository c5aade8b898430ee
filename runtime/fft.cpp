#include "runtime/fft.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <utility>

#include "runtime/index.h"

namespace jsfx {

namespace {

constexpr int kMaxExponent = 15;
constexpr size_t kMaxPoints = size_t{1} << kMaxExponent;
// Script buffers may not straddle a page of this many doubles.
constexpr int64_t kPage = 65536;

// e^(-2 pi i j / 32768) for j < 16384; a size-N transform steps through it by 32768 / N.
// Static storage: the first call on an audio thread must not allocate.
double twiddle_re[kMaxPoints / 2];
double twiddle_im[kMaxPoints / 2];
// The 15-bit reversal of i; shifted right it serves every smaller size.
uint16_t reversed[kMaxPoints];
std::once_flag tables_built;

void build_tables() {
    for (size_t j = 0; j < kMaxPoints / 2; ++j) {
        double angle =
            -2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(kMaxPoints);
        twiddle_re[j] = std::cos(angle);
        twiddle_im[j] = std::sin(angle);
    }
    for (uint32_t i = 0; i < kMaxPoints; ++i) {
        uint32_t r = 0;
        for (int b = 0; b < kMaxExponent; ++b)
            r |= ((i >> b) & 1u) << (kMaxExponent - 1 - b);
        reversed[i] = static_cast<uint16_t>(r);
    }
}

void ensure_tables() {
    std::call_once(tables_built, build_tables);
}

size_t reverse_bits(size_t i, int exponent) {
    return reversed[i] >> (kMaxExponent - exponent);
}

// Decimation in frequency: natural order in, bit-reversed order out.
void forward_complex(double* x, int exponent) {
    size_t n = size_t{1} << exponent;
    size_t stride = kMaxPoints / n;
    for (size_t half = n / 2; half >= 1; half /= 2, stride *= 2) {
        for (size_t block = 0; block < n; block += 2 * half) {
            for (size_t j = 0; j < half; ++j) {
                double* a = x + 2 * (block + j);
                double* b = a + 2 * half;
                double wr = twiddle_re[j * stride], wi = twiddle_im[j * stride];
                double dr = a[0] - b[0], di = a[1] - b[1];
                a[0] += b[0];
                a[1] += b[1];
                b[0] = dr * wr - di * wi;
                b[1] = dr * wi + di * wr;
            }
        }
    }
}

// Decimation in time with conjugate twiddles: bit-reversed order in, natural order out.
void inverse_complex(double* x, int exponent) {
    size_t n = size_t{1} << exponent;
    size_t stride = kMaxPoints / 2;
    for (size_t half = 1; half < n; half *= 2, stride /= 2) {
        for (size_t block = 0; block < n; block += 2 * half) {
            for (size_t j = 0; j < half; ++j) {
                double* a = x + 2 * (block + j);
                double* b = a + 2 * half;
                double wr = twiddle_re[j * stride], wi = -twiddle_im[j * stride];
                double br = b[0] * wr - b[1] * wi, bi = b[0] * wi + b[1] * wr;
                b[0] = a[0] - br;
                b[1] = a[1] - bi;
                a[0] += br;
                a[1] += bi;
            }
        }
    }
}

void bit_reverse_permute(double* x, int exponent) {
    size_t n = size_t{1} << exponent;
    for (size_t i = 0; i < n; ++i) {
        size_t r = reverse_bits(i, exponent);
        if (r > i) {
            std::swap(x[2 * i], x[2 * r]);
            std::swap(x[2 * i + 1], x[2 * r + 1]);
        }
    }
}

// N reals are read as M = N / 2 complex values z[n] = x[2n] + i x[2n+1]; with Z their
// M-point transform, the even and odd halves of x have the spectra
// E[k] = (Z[k] + conj Z[M-k]) / 2 and O[k] = (Z[k] - conj Z[M-k]) / 2i, and
// X[k] = E[k] + W^k O[k] with W = e^(-2 pi i / N).
void forward_real(double* x, int exponent) {
    int half_exponent = exponent - 1;
    size_t m = size_t{1} << half_exponent;
    size_t stride = kMaxPoints >> exponent;
    forward_complex(x, half_exponent);

    double r0 = x[0], i0 = x[1];
    x[0] = r0 + i0; // X[0]
    x[1] = r0 - i0; // X[N/2]
    for (size_t k = 1; k <= m / 2; ++k) {
        double* a = x + 2 * reverse_bits(k, half_exponent);
        double* b = x + 2 * reverse_bits(m - k, half_exponent);
        double ar = a[0], ai = a[1], br = b[0], bi = b[1];
        double wr = twiddle_re[k * stride], wi = twiddle_im[k * stride];
        // Bin k.
        double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);
        double or_ = 0.5 * (ai + bi), oi = -0.5 * (ar - br);
        double xr = er + wr * or_ - wi * oi, xi = ei + wr * oi + wi * or_;
        // Bin M - k, whose twiddle is -conj W^k.
        double fr = 0.5 * (br + ar), fi = 0.5 * (bi - ai);
        double hr = 0.5 * (bi + ai), hi = -0.5 * (br - ar);
        double yr = fr - wr * hr - wi * hi, yi = fi - wr * hi + wi * hr;
        a[0] = xr;
        a[1] = xi;
        b[0] = yr;
        b[1] = yi;
    }
}

// The exact reverse of forward_real's split, without its halving, so that the M-point
// inverse yields N * x: 2 Z[k] = (X[k] + conj X[M-k]) + i conj(W^k) (X[k] - conj X[M-k]).
void inverse_real(double* x, int exponent) {
    int half_exponent = exponent - 1;
    size_t m = size_t{1} << half_exponent;
    size_t stride = kMaxPoints >> exponent;

    double dc = x[0], nyquist = x[1];
    x[0] = dc + nyquist;
    x[1] = dc - nyquist;
    for (size_t k = 1; k <= m / 2; ++k) {
        double* a = x + 2 * reverse_bits(k, half_exponent);
        double* b = x + 2 * reverse_bits(m - k, half_exponent);
        double ar = a[0], ai = a[1], br = b[0], bi = b[1];
        double wr = twiddle_re[k * stride], wi = -twiddle_im[k * stride]; // conj W^k
        // Bin k: sum S = A + conj B, difference D = A - conj B rotated by conj W^k.
        double sr = ar + br, si = ai - bi;
        double dr = ar - br, di = ai + bi;
        double tr = dr * wr - di * wi, ti = dr * wi + di * wr;
        double zr = sr - ti, zi = si + tr;
        // Bin M - k: the same with A and B exchanged and the twiddle conj(-conj W^k) = -W^k.
        double ur = br + ar, ui = bi - ai;
        double vr = br - ar, vi = bi + ai;
        double qr = -(vr * wr + vi * wi), qi = -(vi * wr - vr * wi);
        double yr = ur - qi, yi = ui + qr;
        a[0] = zr;
        a[1] = zi;
        b[0] = yr;
        b[1] = yi;
    }
    inverse_complex(x, half_exponent);
}

// The buffer an FFT call may touch, or null when the arguments rule the call out.
double* fft_buffer(Program& p, double start_value, double size_value, int min_exponent,
                   bool complex_values, int& exponent) {
    int32_t start = integer_arg(start_value);
    int32_t size = integer_arg(size_value);
    exponent = size >= 2 ? std::bit_width(static_cast<uint32_t>(size)) - 1 : 0;
    if (exponent > kMaxExponent) exponent = kMaxExponent;
    if (exponent < min_exponent) return nullptr;
    int64_t span = (int64_t{1} << exponent) * (complex_values ? 2 : 1);
    int64_t first = start;
    int64_t end = first + span;
    if (first < 0 || end > p.mem_size) return nullptr;
    if (first / kPage != (end - 1) / kPage) return nullptr;
    ensure_tables();
    return p.mem + first;
}

constexpr int kMinTransformExponent = 4;
constexpr int kMinPermuteExponent = 3;

} // namespace

// Runs one transform over the buffer the arguments select; returns the start value.
template <class Transform>
double run_on_buffer(Program& p, double* start, double* size, int min_exponent, bool complex,
                     Transform transform) noexcept {
    double result = *start;
    int e = 0;
    if (double* x = fft_buffer(p, result, *size, min_exponent, complex, e)) transform(x, e);
    return result;
}

double fft(Program& p, double* start, double* size) noexcept {
    return run_on_buffer(p, start, size, kMinTransformExponent, true, forward_complex);
}

double ifft(Program& p, double* start, double* size) noexcept {
    return run_on_buffer(p, start, size, kMinTransformExponent, true, inverse_complex);
}

double fft_real(Program& p, double* start, double* size) noexcept {
    return run_on_buffer(p, start, size, kMinTransformExponent, false, forward_real);
}

double ifft_real(Program& p, double* start, double* size) noexcept {
    return run_on_buffer(p, start, size, kMinTransformExponent, false, inverse_real);
}

// Bit reversal is its own inverse, so both reorders are the same swaps.
double fft_permute(Program& p, double* start, double* size) noexcept {
    return run_on_buffer(p, start, size, kMinPermuteExponent, true, bit_reverse_permute);
}

double fft_ipermute(Program& p, double* start, double* size) noexcept {
    return run_on_buffer(p, start, size, kMinPermuteExponent, true, bit_reverse_permute);
}

double convolve_c(Program& p, double* dest, double* src, double* size) noexcept {
    double result = *dest;
    int64_t d = integer_arg(*dest);
    int64_t s = integer_arg(*src);
    int64_t count = integer_arg(*size);
    int64_t n = 2 * (count - count % 2);
    if (n <= 0 || n > kPage || d < 0 || s < 0) return result;
    if (d + n > p.mem_size || s + n > p.mem_size) return result;
    if (d % kPage + n > kPage || s % kPage + n > kPage) return result;
    double* a = p.mem + d;
    const double* b = p.mem + s;
    for (int64_t i = 0; i < n; i += 2) {
        double ar = a[i], ai = a[i + 1], br = b[i], bi = b[i + 1];
        a[i] = ar * br - ai * bi;
        a[i + 1] = ar * bi + ai * br;
    }
    return result;
}

} // namespace jsfx
