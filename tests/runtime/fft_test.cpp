#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "runtime/fft.h"
#include "runtime/program.h"
#include "support/test_program.h"

namespace {

using Complex = std::complex<double>;
using Builtin = double (*)(jsfx::Program&, double*, double*) noexcept;

// Three pages less a little, so that running off the end and crossing a page differ.
constexpr size_t kWords = 3 * 65536 - 1000;

class BareProgram : public jsfx::test::TestProgram {
  public:
    BareProgram() : TestProgram(nullptr, 0, nullptr, 0, 0, kWords) {}
};

double call(jsfx::Program& p, Builtin f, double start, double size) {
    double result = f(p, &start, &size);
    EXPECT_EQ(result, start);
    return result;
}

void fill_random(double* x, size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (size_t i = 0; i < n; ++i)
        x[i] = dist(gen);
}

// X[k] = sum x[n] e^(-2 pi i k n / N), one bin at a time.
Complex dft_bin(const std::vector<Complex>& x, size_t k) {
    size_t n = x.size();
    Complex sum = 0;
    for (size_t j = 0; j < n; ++j) {
        double angle =
            -2.0 * std::numbers::pi * static_cast<double>((k * j) % n) / static_cast<double>(n);
        sum += x[j] * std::polar(1.0, angle);
    }
    return sum;
}

std::vector<Complex> as_complex(const double* x, size_t n) {
    std::vector<Complex> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = {x[2 * i], x[2 * i + 1]};
    return v;
}

TEST(Fft, ForwardThenPermuteIsTheDftAndInverseRestoresNTimes) {
    BareProgram p;
    // Starts inside a page, not at its beginning.
    const double start = 70000;
    for (size_t n : {16u, 64u, 512u}) {
        double* x = p.mem + 70000;
        fill_random(x, 2 * n, static_cast<unsigned>(n));
        std::vector<double> original(x, x + 2 * n);
        std::vector<Complex> input = as_complex(x, n);

        call(p, jsfx::fft, start, static_cast<double>(n));
        call(p, jsfx::fft_permute, start, static_cast<double>(n));
        for (size_t k = 0; k < n; ++k) {
            Complex expected = dft_bin(input, k);
            ASSERT_NEAR(x[2 * k], expected.real(), 1e-9) << "n " << n << " bin " << k;
            ASSERT_NEAR(x[2 * k + 1], expected.imag(), 1e-9) << "n " << n << " bin " << k;
        }

        call(p, jsfx::fft_ipermute, start, static_cast<double>(n));
        call(p, jsfx::ifft, start, static_cast<double>(n));
        for (size_t i = 0; i < 2 * n; ++i)
            ASSERT_NEAR(x[i], static_cast<double>(n) * original[i], 1e-9) << "n " << n;
    }
}

TEST(Fft, LargestSizeSpotChecked) {
    BareProgram p;
    const size_t n = 32768;
    double* x = p.mem + 65536;
    fill_random(x, 2 * n, 7);
    std::vector<double> original(x, x + 2 * n);
    std::vector<Complex> input = as_complex(x, n);

    call(p, jsfx::fft, 65536, 32768);
    call(p, jsfx::fft_permute, 65536, 32768);
    for (size_t k : {0u, 1u, 4097u, 16384u, 32767u}) {
        Complex expected = dft_bin(input, k);
        EXPECT_NEAR(x[2 * k], expected.real(), 1e-8) << k;
        EXPECT_NEAR(x[2 * k + 1], expected.imag(), 1e-8) << k;
    }
    call(p, jsfx::fft_ipermute, 65536, 32768);
    call(p, jsfx::ifft, 65536, 32768);
    for (size_t i = 0; i < 2 * n; ++i)
        ASSERT_NEAR(x[i], static_cast<double>(n) * original[i], 1e-8) << i;
}

TEST(Fft, RealTransformPacksHalfSpectrum) {
    BareProgram p;
    for (size_t n : {16u, 256u, 2048u}) {
        double* x = p.mem + 131072;
        fill_random(x, n, static_cast<unsigned>(n) + 1);
        std::vector<double> original(x, x + n);
        std::vector<Complex> input(original.begin(), original.end());

        call(p, jsfx::fft_real, 131072, static_cast<double>(n));
        call(p, jsfx::fft_permute, 131072, static_cast<double>(n / 2));
        EXPECT_NEAR(x[0], dft_bin(input, 0).real(), 1e-9) << n;
        EXPECT_NEAR(x[1], dft_bin(input, n / 2).real(), 1e-9) << n;
        for (size_t k = 1; k < n / 2; ++k) {
            Complex expected = dft_bin(input, k);
            ASSERT_NEAR(x[2 * k], expected.real(), 1e-9) << "n " << n << " bin " << k;
            ASSERT_NEAR(x[2 * k + 1], expected.imag(), 1e-9) << "n " << n << " bin " << k;
        }

        call(p, jsfx::fft_ipermute, 131072, static_cast<double>(n / 2));
        call(p, jsfx::ifft_real, 131072, static_cast<double>(n));
        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR(x[i], static_cast<double>(n) * original[i], 1e-9) << "n " << n;
    }
}

TEST(Fft, ArgumentRules) {
    struct Case {
        const char* what;
        Builtin f;
        double start;
        double size;
        double reference_size; // the size the call must act like; 0: must do nothing
    };
    const Case cases[] = {
        {"size 100 acts as 64", jsfx::fft, 1000, 100, 64},
        {"size 65536 acts as 32768", jsfx::fft, 0, 65536, 32768},
        {"real size 40 acts as 32", jsfx::fft_real, 1000, 40, 32},
        {"ends exactly at a page", jsfx::fft, 65472, 32, 32},
        {"real span stays in its page", jsfx::fft_real, 65500, 32, 32},
        {"complex span crosses a page", jsfx::fft, 65500, 32, 0},
        {"inverse crosses a page", jsfx::ifft, 65500, 32, 0},
        {"permutation crosses a page", jsfx::fft_permute, 65530, 8, 0},
        {"transform of 8 is too small", jsfx::fft, 1000, 8, 0},
        {"real transform of 15 is too small", jsfx::fft_real, 1000, 15, 0},
        {"permutation of 8 is allowed", jsfx::fft_permute, 1000, 8, 8},
        {"permutation of 4 is too small", jsfx::fft_ipermute, 1000, 4, 0},
        {"negative start", jsfx::fft, -2, 16, 0},
        {"beyond local memory", jsfx::fft, kWords - 16, 16, 0},
        {"NaN size", jsfx::fft, 1000, std::nan(""), 0},
    };
    const size_t words = kWords;
    std::vector<double> pristine(words);
    fill_random(pristine.data(), words, 3);
    for (const Case& c : cases) {
        BareProgram actual, reference;
        std::copy(pristine.begin(), pristine.end(), actual.mem);
        std::copy(pristine.begin(), pristine.end(), reference.mem);
        double start = c.start, size = c.size;
        EXPECT_EQ(c.f(actual, &start, &size), c.start) << c.what;
        if (c.reference_size > 0) {
            double reference_size = c.reference_size;
            c.f(reference, &start, &reference_size);
        }
        bool changed = !std::equal(pristine.begin(), pristine.end(), actual.mem);
        EXPECT_TRUE(std::equal(reference.mem, reference.mem + words, actual.mem)) << c.what;
        EXPECT_EQ(changed, c.reference_size > 0) << c.what;
    }
}

TEST(Fft, ConvolveMultipliesComplexValues) {
    BareProgram p;
    const size_t count = 64;
    double* dest = p.mem + 5000;
    double* src = p.mem + 9000;
    fill_random(dest, 2 * count + 2, 11);
    fill_random(src, 2 * count + 2, 12);
    std::vector<Complex> a = as_complex(dest, count + 1), b = as_complex(src, count + 1);

    // An odd count drops its last value.
    double d = 5000, s = 9000, size = count + 1;
    EXPECT_EQ(jsfx::convolve_c(p, &d, &s, &size), 5000.0);
    for (size_t i = 0; i < count; ++i) {
        Complex expected = a[i] * b[i];
        ASSERT_NEAR(dest[2 * i], expected.real(), 1e-15) << i;
        ASSERT_NEAR(dest[2 * i + 1], expected.imag(), 1e-15) << i;
    }
    EXPECT_EQ(dest[2 * count], a[count].real());
    EXPECT_EQ(dest[2 * count + 1], a[count].imag());
    for (size_t i = 0; i <= count; ++i)
        EXPECT_EQ(Complex(src[2 * i], src[2 * i + 1]), b[i]);
}

TEST(Fft, ConvolveRules) {
    struct Case {
        const char* what;
        double dest, src, size;
        bool acts;
    };
    const Case cases[] = {
        {"whole page", 65536, 0, 32768, true},
        {"more than a page", 0, 65536, 32770, false},
        {"dest crosses a page", 65530, 0, 4, false},
        {"src crosses a page", 0, 65530, 4, false},
        {"ends at a page", 65528, 0, 4, true},
        {"negative src", 0, -2, 4, false},
        {"negative dest", -2, 0, 4, false},
        {"dest beyond local memory", kWords - 4, 0, 4, false},
        {"src beyond local memory", 0, kWords - 4, 4, false},
        {"zero size", 0, 100, 0, false},
        {"size 1 rounds to nothing", 0, 100, 1, false},
    };
    const size_t words = kWords;
    std::vector<double> pristine(words);
    fill_random(pristine.data(), words, 5);
    for (const Case& c : cases) {
        BareProgram p;
        std::copy(pristine.begin(), pristine.end(), p.mem);
        double d = c.dest, s = c.src, size = c.size;
        EXPECT_EQ(jsfx::convolve_c(p, &d, &s, &size), c.dest) << c.what;
        EXPECT_EQ(!std::equal(pristine.begin(), pristine.end(), p.mem), c.acts) << c.what;
    }
}

} // namespace
