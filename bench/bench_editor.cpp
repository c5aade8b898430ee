// Editor frame cost: one timer tick of the editor core (begin_frame, @gfx, coverage
// flush, change detection) over the real effect with hits on screen and the help line
// showing, at 550 x 440 and at content scale 2. "live": new audio before every tick and a
// pointer that moves, so every tick runs @gfx. "static": nothing changes (no audio, the
// pointer rests), so the idle throttle and change detection decide what a tick costs.
// Ends with "ratio <case> <time per tick / 16.67 ms>" lines and "ratio idle_cpu <CPU
// seconds per wall second>" of an editor ticked at 60 Hz that has nothing to show.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/editor_harness.h"
#include "run_collector.h"
#include "tools/demo_loop.h"
#include "vst/plugin_factory.h"

namespace {

using jsfx::host::EditorHarness;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kRepetitions = 5;
constexpr int kBlock = 800;  // one frame of audio at 48 kHz

struct Loop {
    jsfx::host::Audio audio = ts::demo_loop();
    size_t position = 0;
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    std::vector<float> out_left = left, out_right = right;

    // The next block of the demo loop through the plug-in, from its start again at the end.
    void play(EditorHarness& editor, int blocks = 1) {
        const size_t frames = audio.frames();
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < kBlock; ++i, position = (position + 1) % frames) {
                const auto& first = audio.channels.front();
                const auto& second = audio.channels.back();
                left[static_cast<size_t>(i)] = static_cast<float>(first[position]);
                right[static_cast<size_t>(i)] = static_cast<float>(second[position]);
            }
            const float* in[] = {left.data(), right.data()};
            float* out[] = {out_left.data(), out_right.data()};
            editor.process(in, out, kBlock);
        }
    }
};

std::unique_ptr<EditorHarness> open_editor(double content_scale) {
    jsfx::host::EditorHarnessOptions options;
    options.content_scale = content_scale;
    return EditorHarness::create(&jsfx::vst3::acquire_plugin_factory, options);
}

// The pointer rests on the Attack knob with the help line on. A live tick also moves it
// by a fraction of a pixel, so the idle throttle never skips the run being measured.
void run_frames(benchmark::State& state, double content_scale, bool live) {
    auto editor = open_editor(content_scale);
    if (!editor) {
        state.SkipWithError("cannot create the plug-in");
        return;
    }
    Loop loop;
    loop.play(*editor, 60 * 3);  // about eight hits in the capture rings
    editor->set_value("help_on", 1);
    editor->tick(3);
    const double scale = editor->controller().content_scale;
    const double x = (editor->value("cx0") + editor->value("slot_w") / 2) / scale;
    const double y = editor->value("knob_y") / scale;
    editor->mouse_move(x, y);
    editor->tick(3);
    bool odd = false;
    for (auto _ : state) {
        if (live) {
            state.PauseTiming();
            loop.play(*editor);
            state.ResumeTiming();
        }
        if (live) {
            odd = !odd;
            editor->mouse_move(x + (odd ? 0.25 : 0.0), y);
        }
        editor->tick();
    }
    state.counters["gfx_runs"] = static_cast<double>(editor->view()->gfx_runs());
}

struct Case {
    const char* name;
    double content_scale;
    bool live;
};
constexpr Case kCases[] = {
    {"live_550x440", 1.0, true},
    {"static_550x440", 1.0, false},
    {"live_1100x880", 2.0, true},
    {"static_1100x880", 2.0, false},
};

// CPU seconds per wall second of an editor ticked at 60 Hz for about three seconds with
// a still pointer and a still picture.
double idle_cpu() {
    auto editor = open_editor(1.0);
    if (!editor) return -1.0;
    editor->mouse_move(10, 10);
    editor->tick(10);
    const auto period = std::chrono::milliseconds(editor->view()->timer_period_ms());
    const std::clock_t cpu_start = std::clock();
    const auto wall_start = std::chrono::steady_clock::now();
    auto next = wall_start;
    for (int i = 0; i < 180; ++i) {
        next += period;
        std::this_thread::sleep_until(next);
        editor->tick();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    return wall > 0 ? cpu / wall : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path state =
        std::filesystem::temp_directory_path() / ("bench_editor-" + std::to_string(stamp));
    jsfx::host::use_private_folders(state.string());
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark(c.name, [c](benchmark::State& s) {
            run_frames(s, c.content_scale, c.live);
        })->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
    }
    RunCollector reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    const auto real_time = [](const RunCollector::Run& r) { return r.GetAdjustedRealTime(); };
    for (const Case& c : kCases) {
        const double ms = median_of(reporter.values(c.name, real_time));
        if (ms > 0) std::printf("ratio %s %.4f\n", c.name, ms / kFrameBudgetMs);
    }
    std::printf("ratio idle_cpu %.4f\n", idle_cpu());
    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
    return 0;
}
