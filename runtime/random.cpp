#include "runtime/random.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <thread>

namespace jsfx {

namespace {

// The standard 32-bit Mersenne Twister: 624 words of state, one twist per 624 outputs.
class Mt19937 {
  public:
    constexpr explicit Mt19937(uint32_t seed) { reseed(seed); }

    constexpr void reseed(uint32_t seed) {
        state_[0] = seed;
        for (uint32_t i = 1; i < kWords; ++i) {
            uint32_t prev = state_[i - 1];
            state_[i] = 1812433253u * (prev ^ (prev >> 30)) + i;
        }
        index_ = kWords;
    }

    uint32_t next() {
        if (index_ >= kWords) twist();
        uint32_t y = state_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }

  private:
    static constexpr uint32_t kWords = 624;
    static constexpr uint32_t kShift = 397;

    void twist() {
        for (uint32_t i = 0; i < kWords; ++i) {
            uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % kWords] & 0x7FFFFFFFu);
            uint32_t v = state_[(i + kShift) % kWords] ^ (y >> 1);
            state_[i] = (y & 1u) ? v ^ 0x9908B0DFu : v;
        }
        index_ = 0;
    }

    uint32_t state_[kWords]{};
    uint32_t index_ = kWords;
};

// Seeded at compile time: no program can observe the difference from seeding on the
// first draw, and the audio path never pays for a first-use check.
constinit Mt19937 generator{kRandomSeed};

// Audio threads of several instances and the editor threads may draw at once. A draw
// holds the lock for a few dozen instructions (about a microsecond on the one draw in
// 624 that twists), so a spin lock costs next to nothing, whereas an OS mutex could
// put an audio thread to sleep. After a short spin the waiter yields, in case the
// holder was preempted; the sequence stays the single shared one either way.
std::atomic_flag generator_busy = ATOMIC_FLAG_INIT;

class SpinGuard {
  public:
    SpinGuard() {
        for (int spins = 0; generator_busy.test_and_set(std::memory_order_acquire);) {
            while (generator_busy.test(std::memory_order_relaxed)) {
                if (++spins > 64) std::this_thread::yield();
            }
        }
    }
    ~SpinGuard() { generator_busy.clear(std::memory_order_release); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;
};

uint32_t draw() {
    SpinGuard guard;
    return generator.next();
}

} // namespace

double rand(Program&, double* x) noexcept {
    double v = *x;
    if (std::isnan(v)) return v;
    double m = std::floor(v);
    if (!(m >= 1.0)) m = 1.0;
    return static_cast<double>(draw()) * (1.0 / 4294967295.0) * m;
}

void reseed_random_for_tests(uint32_t seed) noexcept {
    SpinGuard guard;
    generator.reseed(seed);
}

} // namespace jsfx
