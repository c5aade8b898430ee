// The effect's audio sections (@block every 64 frames, @sample every frame) on a drum-like
// stereo signal at 48 kHz, for each release mode with Attack on and off, against a floor
// loop that makes only the transcendental calls the mode needs per frame, on the very
// arguments the effect has in that frame: two logarithms (level and peak), one more in
// Sustain mode (slow level), one more with Attack (follower), and one exponential (gain
// factor) in every frame where the effect's gain is not 0 dB.
//
// After the benchmark table: "ratio <case> <effect / floor>" per case, then
// "realtime <case> <audio seconds per second of processing>" at 48 kHz. Both use the
// median CPU time over the repetitions, which run interleaved so that a shared machine's
// changing load falls on both sides alike (--benchmark_repetitions=3 or more).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// The arguments of the transcendental calls the algorithm makes in each frame, taken from
// a run of the effect.
struct Arguments {
    std::vector<double> level, peak, slow, follower, gain;
    std::vector<char> gained;  // the gain is not 0 dB: the exponential is taken
};

Arguments arguments_of(const Case& c) {
    auto p = make_effect(c);
    Arguments a;
    for (auto* v : {&a.level, &a.peak, &a.slow, &a.follower, &a.gain}) v->resize(kFrames);
    a.gained.resize(kFrames);
    const Signal& s = drums();
    for (size_t n = 0; n < kFrames; ++n) {
        if (n % kBlock == 0) p->section_block();
        p->spl[0] = s.left[n];
        p->spl[1] = s.right[n];
        p->section_sample();
        a.level[n] = p->e + 1e-12;
        a.peak[n] = p->pk;
        a.slow[n] = p->es2 + 1e-12;
        a.follower[n] = p->ea + 1e-12;
        a.gain[n] = p->gg * p->ln10_20;
        a.gained[n] = std::fabs(p->gg) >= 0.00001;
    }
    return a;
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
    const Arguments a = arguments_of(c);
    const bool sustain = c.mode == 0, attack = c.attack != 0;
    std::vector<double> out(kFrames);
    for (auto _ : state) {
        for (size_t n = 0; n < kFrames; ++n) {
            double y = std::log(a.level[n]) + std::log(a.peak[n]);
            if (sustain) y += std::log(a.slow[n]);
            if (attack) y += std::log(a.follower[n]);
            // As in the effect, the exponential waits for the logarithms (y * 0 is 0).
            if (a.gained[n]) y = std::exp(a.gain[n] + y * 0.0) * s.left[n];
            out[n] = y;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(kFrames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Passes everything on to the console and keeps the CPU time per iteration of every
// repetition (the machine may be shared; CPU time is what the audio thread would spend).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            times_[run.benchmark_name()].push_back(run.GetAdjustedCPUTime());
        }
    }

    // Median over the repetitions; -1 when the benchmark did not run.
    double time_of(const std::string& name) const {
        auto it = times_.find(name);
        if (it == times_.end()) return -1.0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const size_t m = t.size() / 2;
        return t.size() % 2 ? t[m] : (t[m - 1] + t[m]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("effect/") + c.name).c_str(), effect_case, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("floor/") + c.name).c_str(), floor_case, c)
            ->Unit(benchmark::kMicrosecond);
    }
    // Repetitions run interleaved unless asked otherwise.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(), [](const char* a) {
            return std::strstr(a, "random_interleaving") != nullptr;
        }))
        args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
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
