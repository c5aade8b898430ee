// The FFT built-ins and complex multiplication, working in place in local memory.
//
// Layout and order:
// - Complex buffers hold size values as interleaved (re, im) pairs: 2 * size doubles.
// - fft takes natural order and leaves the spectrum in bit-reversed order: bin k sits at
//   position bitrev(k) (k's bits reversed over log2(size) bits). fft_permute turns that
//   into natural order, so fft then fft_permute gives X[k] = sum x[n] e^(-2 pi i k n / N).
// - ifft takes bit-reversed order (fft's output, or fft_ipermute of a natural spectrum)
//   and leaves natural order. Neither direction scales: ifft(fft(x)) = N * x.
// - Bit reversal is its own inverse, so fft_permute and fft_ipermute do the same swaps.
// - fft_real takes N real values and leaves N / 2 complex bins in the bit-reversed order
//   of an N / 2-point transform (fft_permute(start, N / 2) gives natural order). Bin 0
//   packs the two real bins: position 0 holds (X[0], X[N / 2]); the other positions
//   hold X[1] .. X[N / 2 - 1]. ifft_real takes that layout and is the unscaled inverse
//   DFT of the full conjugate-symmetric spectrum: ifft_real(fft_real(x)) = N * x.
//
// Argument rules: start and size are integer arguments; size is rounded down to a power
// of two of at most 32768 (at least 16 for transforms, 8 for permutations, else nothing
// happens); the buffer must lie in local memory and not cross a multiple of 65536
// doubles. Each built-in returns its first argument's value.
#pragma once

#include "runtime/program.h"

namespace jsfx {

double fft(Program& p, double* start, double* size) noexcept;
double ifft(Program& p, double* start, double* size) noexcept;
double fft_real(Program& p, double* start, double* size) noexcept;
double ifft_real(Program& p, double* start, double* size) noexcept;
double fft_permute(Program& p, double* start, double* size) noexcept;
double fft_ipermute(Program& p, double* start, double* size) noexcept;

// Multiplies size complex values of dest by those of src, element by element. size is
// taken in pairs (an odd size drops its last value); both spans of 2 * size doubles must
// lie in local memory within one 65536-double page, else nothing happens.
double convolve_c(Program& p, double* dest, double* src, double* size) noexcept;

} // namespace jsfx
