// A console reporter that also keeps every repetition of every benchmark, so a
// benchmark program can print its "ratio <case> <value>" lines after the table.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

class RunCollector : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that piped output stays plain text.
    RunCollector() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                runs_[run.run_name.function_name].push_back(run);
    }

    // One figure per repetition of the benchmark registered as name; empty when it did
    // not run.
    std::vector<double> values(const std::string& name,
                               const std::function<double(const Run&)>& figure) const {
        std::vector<double> out;
        auto it = runs_.find(name);
        if (it != runs_.end())
            for (const Run& run : it->second) out.push_back(figure(run));
        return out;
    }

private:
    std::map<std::string, std::vector<Run>> runs_;
};

// Runs the registered benchmarks with the command line's options into collector; false
// when the command line holds options Google Benchmark does not know.
inline bool run_benchmarks(int argc, char** argv, RunCollector& collector) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::printf("\n");
    return true;
}

// Statistics over repetitions; -1 when there is nothing to summarise.
inline double mean_of(const std::vector<double>& v) {
    if (v.empty()) return -1.0;
    double sum = 0.0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}

inline double best_of(const std::vector<double>& v) {
    return v.empty() ? -1.0 : *std::min_element(v.begin(), v.end());
}

inline double median_of(std::vector<double> v) {
    if (v.empty()) return -1.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
