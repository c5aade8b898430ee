// The effect's audio sections (@block every 64 frames, @sample every frame) on a drum-like
// stereo signal at 48 kHz, for each release mode with Attack on and off, against a floor
// loop over the same data that makes only the transcendental calls the mode needs per
// frame: two logarithms, one more in Sustain mode, one more with Attack, and one
// exponential in every frame where the effect's gain is not 0 dB.
//
// After the benchmark table: "ratio <case> <effect / floor>" per case, then
// "realtime <case> <audio seconds per second of processing>" at 48 kHz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "effect/transient_sculpt_program.h"

namespace {

constexpr double kRate = 48000;
constexpr size_t kFrames = 96000;  // two seconds
constexpr size_t kBlock = 64;

struct Signal {
    std::vector<double> left, right;
};

// Kick, snare and hats with level changes: sine and noise bursts, different per channel.
const Signal& drums() {
    static const Signal signal = [] {
        Signal s{std::vector<double>(kFrames), std::vector<double>(kFrames)};
        std::mt19937 gen(1234);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        const struct {
            double every, offset, amp, freq, tau, noise;
        } voices[] = {
            {0.5, 0.0, 0.9, 55, 0.12, 0.1},      // kick
            {0.5, 0.25, 0.6, 190, 0.06, 0.8},    // snare
            {0.125, 0.06, 0.12, 0, 0.015, 1.0},  // hats
        };
        for (const auto& v : voices) {
            for (double t = v.offset; t < static_cast<double>(kFrames) / kRate; t += v.every) {
                const auto start = static_cast<size_t>(t * kRate);
                const auto length = static_cast<size_t>(kRate * v.tau * 8);
                for (size_t i = 0; start + i < kFrames && i < length; ++i) {
                    const double x = static_cast<double>(i) / kRate;
                    const double env = v.amp * std::exp(-x / v.tau);
                    const double tone = std::sin(2 * 3.141592653589793 * v.freq * x);
                    s.left[start + i] += env * ((1 - v.noise) * tone + v.noise * noise(gen));
                    s.right[start + i] += env * ((1 - v.noise) * tone + v.noise * noise(gen));
                }
            }
        }
        return s;
    }();
    return signal;
}

struct Case {
    const char* name;
    double mode, attack, release_slider, release_value;
};

const Case kCases[] = {
    {"sustain_plain", 0, 0, 5, 40},  {"sustain_attack", 0, 40, 5, 40},
    {"scale_plain", 1, 0, 6, 0.6},   {"scale_attack", 1, 40, 6, 0.6},
    {"time_plain", 2, 0, 7, 200},    {"time_attack", 2, 40, 7, 200},
};

std::unique_ptr<TransientSculpt_Program> make_effect(const Case& c) {
    auto p = std::make_unique<TransientSculpt_Program>();
    const jsfx::ProgramInfo& info = ts::program_info();
    for (int k = 0; k < info.slider_count; ++k)
        p->slider[info.sliders[k].index - 1] = info.sliders[k].default_value;
    p->slider[0] = c.mode;
    p->slider[1] = c.attack;
    p->slider[static_cast<size_t>(c.release_slider) - 1] = c.release_value;
    p->srate = kRate;
    p->samplesblock = kBlock;
    p->section_init();
    p->section_slider();
    return p;
}

void run_effect(TransientSculpt_Program& p, const Signal& s, std::vector<double>& out) {
    for (size_t n = 0; n < kFrames; ++n) {
        if (n % kBlock == 0) p.section_block();
        p.spl[0] = s.left[n];
        p.spl[1] = s.right[n];
        p.section_sample();
        out[n] = p.spl[0] + p.spl[1];
    }
}

// Frames in which the effect applies a gain (and so takes an exponential).
std::vector<char> gain_frames(const Case& c) {
    auto p = make_effect(c);
    std::vector<char> mask(kFrames);
    const Signal& s = drums();
    for (size_t n = 0; n < kFrames; ++n) {
        if (n % kBlock == 0) p->section_block();
        p->spl[0] = s.left[n];
        p->spl[1] = s.right[n];
        p->section_sample();
        mask[n] = std::fabs(p->gg) >= 0.00001;
    }
    return mask;
}

void effect_case(benchmark::State& state, const Case& c) {
    const Signal& s = drums();
    std::vector<double> out(kFrames);
    auto p = make_effect(c);
    for (auto _ : state) {
        run_effect(*p, s, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(kFrames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void floor_case(benchmark::State& state, const Case& c) {
    const Signal& s = drums();
    const std::vector<char> mask = gain_frames(c);
    const bool sustain = c.mode == 0, attack = c.attack != 0;
    std::vector<double> out(kFrames);
    for (auto _ : state) {
        for (size_t n = 0; n < kFrames; ++n) {
            const double a = std::fabs(s.left[n]), b = std::fabs(s.right[n]);
            double y = std::log(a + 1e-12) + std::log(b + 1e-9);
            if (sustain) y += std::log(a + b + 1e-12);
            if (attack) y += std::log(a * 0.5 + 1e-12);
            if (mask[n]) y = std::exp(y * 1e-3) * s.left[n];
            out[n] = y;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(kFrames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Passes everything on to the console and keeps the mean CPU time per iteration (the
// machine may be shared; CPU time is what the audio thread would spend).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            Mean& m = times_[run.benchmark_name()];
            m.sum += run.GetAdjustedCPUTime();
            ++m.count;
        }
    }

    double time_of(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? -1.0 : it->second.sum / it->second.count;
    }

private:
    struct Mean {
        double sum = 0;
        int count = 0;
    };
    std::map<std::string, Mean> times_;
};

}  // namespace

int main(int argc, char** argv) {
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("effect/") + c.name).c_str(), effect_case, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("floor/") + c.name).c_str(), floor_case, c)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    for (const Case& c : kCases) {
        const double ours = reporter.time_of(std::string("effect/") + c.name);
        const double floor = reporter.time_of(std::string("floor/") + c.name);
        if (ours > 0 && floor > 0) std::printf("ratio %s %.3f\n", c.name, ours / floor);
    }
    for (const Case& c : kCases) {
        const double ours_us = reporter.time_of(std::string("effect/") + c.name);
        if (ours_us > 0)
            std::printf("realtime %s %.0f\n", c.name,
                        static_cast<double>(kFrames) / kRate / (ours_us * 1e-6));
    }
    return 0;
}
