// Editor frame cost: one timer tick of the editor core (begin_frame, @gfx, coverage
// flush, change detection) over the real effect with hits on screen and the help line
// showing, at 550 x 440 and at content scale 2. "live": new audio before every tick and a
// pointer that moves, so every tick runs @gfx. "static": nothing changes (no audio, the
// pointer rests), so the idle throttle and change detection decide what a tick costs.
// "cairo_live_1100x880": the drawing calls of one live frame at content scale 2, recorded
// as plain records, drawn again through our built-ins and through Cairo (same geometry,
// colours, opacity, fonts and sizes) on a same-size image.
// Ends with "ratio <case> <time per tick / 16.67 ms>" lines, "ratio cairo_live_1100x880
// <ours / Cairo>" and "ratio idle_cpu <CPU seconds per wall second>" that an editor with
// nothing to show adds to a 60 Hz timer (both figures are printed before it). Times are
// CPU times: the machine may be shared.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gfx/cached_font.h"
#include "gfx/draw_record.h"
#include "gfx/gfx_context.h"
#include "gfx/hq_primitives.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "host/editor_harness.h"
#include "run_collector.h"
#include "tests/support/test_program.h"
#include "tools/demo_loop.h"
#include "vst/plugin_factory.h"

namespace {

using jsfx::host::EditorHarness;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kRepetitions = 5;
constexpr int kBlock = 800;  // one frame of audio at 48 kHz

struct Loop {
    jsfx::host::Audio audio = ts::dense_sine_loop();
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

// Three seconds of the loop (about eight hits in the capture rings), the help line on and
// the pointer resting on the Attack knob; returns where the pointer rests.
std::pair<double, double> show_hits_with_help(EditorHarness& editor, Loop& loop) {
    loop.play(editor, 60 * 3);
    editor.set_value("help_on", 1);
    editor.tick(3);
    const double scale = editor.controller().content_scale;
    const double x = (editor.value("cx0") + editor.value("slot_w") / 2) / scale;
    const double y = editor.value("knob_y") / scale;
    editor.mouse_move(x, y);
    editor.tick(3);
    return {x, y};
}

// A live tick also moves the pointer by a fraction of a pixel, so the idle throttle never
// skips the run being measured.
void run_frames(benchmark::State& state, double content_scale, bool live) {
    auto editor = open_editor(content_scale);
    if (!editor) {
        state.SkipWithError("cannot create the plug-in");
        return;
    }
    Loop loop;
    const auto [x, y] = show_hits_with_help(*editor, loop);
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

// One live frame at content scale 2: its drawing calls, its clear colour and picture.
struct RecordedFrame {
    std::vector<jsfx::DrawRecord> calls;
    double gfx_clear = 0;
    int width = 0, height = 0;
    std::vector<jsfx::raster::Pixel> picture;
};

const RecordedFrame& live_frame() {
    static const RecordedFrame frame = [] {
        RecordedFrame f;
        auto editor = open_editor(2.0);
        if (!editor) return f;
        Loop loop;
        const auto [x, y] = show_hits_with_help(*editor, loop);
        jsfx::DrawRecorder recorder;
        loop.play(*editor);
        editor->mouse_move(x + 0.25, y);
        editor->context().draw_recorder = &recorder;
        editor->tick();
        editor->context().draw_recorder = nullptr;
        f.calls = std::move(recorder.calls);
        f.gfx_clear = editor->program().gfx_clear;
        const auto& fb = editor->framebuffer();
        f.width = fb.width();
        f.height = fb.height();
        for (int row = 0; row < fb.height(); ++row)
            f.picture.insert(f.picture.end(), fb.row(row), fb.row(row) + fb.width());
        return f;
    }();
    return frame;
}

// --- the recorded frame through our built-ins ------------------------------------------

using Builtin = double (*)(jsfx::Program&, int, double* const*);

const std::map<std::string, Builtin>& builtins() {
    static const std::map<std::string, Builtin> table = {
        {"gfx_rect", jsfx::gfx_rect},         {"gfx_line", jsfx::gfx_line},
        {"gfx_circle", jsfx::gfx_circle},     {"gfx_arc", jsfx::gfx_arc},
        {"gfx_roundrect", jsfx::gfx_roundrect}, {"gfx_triangle", jsfx::gfx_triangle},
        {"gfx_gradrect", jsfx::gfx_gradrect}, {"gfx_hq_line", jsfx::gfx_hq_line},
        {"gfx_hq_arc", jsfx::gfx_hq_arc},     {"gfx_hq_rrect", jsfx::gfx_hq_rrect},
        {"gfx_hq_disc", jsfx::gfx_hq_disc},   {"gfx_setfont", jsfx::gfx_setfont},
        {"gfx_drawstr", jsfx::gfx_drawstr},
    };
    return table;
}

// The letter code gfx_setfont takes for a definition's flags ('b' bold, 'i' italic, ...).
double flag_code(int32_t flags) {
    static constexpr std::pair<int32_t, char> kLetters[] = {
        {0x1000000, 'b'}, {0x2000000, 'i'}, {0x4000000, 'u'},
        {jsfx::raster::kFontBlur, 'r'}, {jsfx::raster::kFontInvert, 'v'},
        {jsfx::raster::kFontMono, 'm'}, {jsfx::raster::kFontShadow, 's'},
        {jsfx::raster::kFontOutline, 'o'}};
    uint32_t code = 0;
    int shift = 0;
    if (flags & jsfx::raster::kFontVertical) {
        code |= static_cast<uint32_t>(flags & jsfx::raster::kFontVerticalBottomUp ? 'y' : 'z');
        shift = 8;
    }
    for (const auto& [bit, letter] : kLetters)
        if ((flags & bit) && shift < 32) {
            code |= static_cast<uint32_t>(letter) << shift;
            shift += 8;
        }
    return code;
}

struct Replay {
    jsfx::test::TestProgram program{1024};
    jsfx::GfxContext context;
    std::vector<std::vector<double>> args;  // strings replaced by slots of the program
    std::vector<Builtin> calls;
    std::vector<size_t> kept;  // index into the recorded calls
    int skipped = 0;

    explicit Replay(const RecordedFrame& f) {
        program.gfx_context = &context;
        program.gfx_clear = f.gfx_clear;
        program.gfx_hq = 1;
        std::map<std::string, double> slots;
        const auto slot = [&](const std::string& text) {
            auto [it, added] = slots.emplace(text, static_cast<double>(slots.size()));
            if (added)
                program.slots[static_cast<size_t>(it->second)] =
                    std::make_unique<std::string>(text);
            return it->second;
        };
        for (size_t i = 0; i < f.calls.size(); ++i) {
            const jsfx::DrawRecord& c = f.calls[i];
            auto it = builtins().find(c.name);
            if (it == builtins().end()) {
                ++skipped;
                continue;
            }
            std::vector<double> a = c.args;
            if (c.name == "gfx_setfont" && a.size() >= 2) a[1] = slot(c.text);
            // A selection of a slot defined in an earlier frame: define it here.
            if (c.name == "gfx_setfont" && a.size() == 1 && c.font_size != 0)
                a = {a[0], slot(c.font_face), static_cast<double>(c.font_size),
                     flag_code(c.font_flags)};
            if (c.name == "gfx_drawstr" && !a.empty()) a[0] = slot(c.text);
            args.push_back(std::move(a));
            calls.push_back(it->second);
            kept.push_back(i);
        }
    }

    void draw(const RecordedFrame& f) {
        context.begin_frame(program, f.width, f.height, 2.0);
        std::vector<double*> pointers;
        for (size_t k = 0; k < calls.size(); ++k) {
            const jsfx::DrawRecord& c = f.calls[kept[k]];
            program.gfx_r = c.r;
            program.gfx_g = c.g;
            program.gfx_b = c.b;
            program.gfx_a = c.a;
            program.gfx_a2 = c.a2;
            program.gfx_mode = c.mode;
            program.gfx_dest = c.dest;
            program.gfx_x = c.x;
            program.gfx_y = c.y;
            context.hq_enabled = c.hq;
            std::vector<double> values = args[k];
            pointers.clear();
            for (double& v : values) pointers.push_back(&v);
            calls[k](program, static_cast<int>(pointers.size()), pointers.data());
        }
        context.flush_coverage();
    }
};

void ours_live(benchmark::State& state) {
    const RecordedFrame& f = live_frame();
    if (f.calls.empty()) {
        state.SkipWithError("no frame recorded");
        return;
    }
    Replay replay(f);
    replay.draw(f);
    // The replay must draw the editor's own picture, or the comparison means nothing.
    if (replay.context.framebuffer.row_span() == f.width &&
        std::memcmp(replay.context.framebuffer.bits(), f.picture.data(),
                    f.picture.size() * sizeof(jsfx::raster::Pixel)) != 0) {
        state.SkipWithError("the replayed frame differs from the editor's");
        return;
    }
    for (auto _ : state) {
        replay.draw(f);
        benchmark::DoNotOptimize(replay.context.framebuffer.bits());
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = static_cast<double>(replay.calls.size());
    state.counters["skipped"] = replay.skipped;
}

// --- the recorded frame through Cairo ----------------------------------------------------

constexpr double kPi = std::numbers::pi;

// A channel as our pen makes it: 0..1 truncated to a byte.
double channel(double v) {
    const double s = std::floor(std::clamp(v, 0.0, 1.0) * 255.0);
    return s / 255.0;
}

struct CairoReplay {
    cairo_surface_t* surface;
    cairo_t* cr;
    std::string face;
    int size = 0, flags = 0;

    CairoReplay(int w, int h) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }
    ~CairoReplay() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    CairoReplay(const CairoReplay&) = delete;
    CairoReplay& operator=(const CairoReplay&) = delete;

    void pen(const jsfx::DrawRecord& c, bool antialias) {
        cairo_set_source_rgba(cr, channel(c.r), channel(c.g), channel(c.b),
                              std::clamp(c.a, 0.0, 1.0));
        const int mode = static_cast<int>(c.mode);
        cairo_set_operator(cr, (mode & 1) ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
        cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    }
    double arg(const jsfx::DrawRecord& c, size_t i, double fallback) const {
        return i < c.args.size() ? c.args[i] : fallback;
    }
    void rounded(double x, double y, double w, double h, double r) {
        r = std::max(0.0, std::min(r, std::min(w, h) / 2));
        cairo_new_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
        cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
        cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
        cairo_close_path(cr);
    }
    void font(const jsfx::DrawRecord& c) {
        if (c.font_face == face && c.font_size == size && c.font_flags == flags) return;
        face = c.font_face;
        size = c.font_size;
        flags = c.font_flags;
        const bool bold = (flags & 0x1000000) != 0;
        cairo_select_font_face(cr, face.empty() ? "Arial" : face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, std::max(1.0, 0.95 * size));
    }
    void text(const jsfx::DrawRecord& c) {
        if (c.text.empty()) return;
        font(c);
        pen(c, true);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        cairo_text_extents_t te;
        cairo_text_extents(cr, c.text.c_str(), &te);
        double x = std::floor(c.x), y = std::floor(c.y);
        if (c.name == "gfx_drawstr" && c.args.size() >= 4) {
            const int f = static_cast<int>(c.args[1]);
            const double right = c.args[2], bottom = c.args[3];
            if (f & jsfx::kTextCenter) x = std::floor((x + right - te.x_advance) / 2);
            else if (f & jsfx::kTextRight) x = right - te.x_advance;
            const double height = fe.ascent + fe.descent;
            if (f & jsfx::kTextVCenter) y = std::floor((y + bottom - height) / 2);
            else if (f & jsfx::kTextBottom) y = bottom - height;
        }
        cairo_move_to(cr, x, y + std::round(fe.ascent));
        cairo_show_text(cr, c.text.c_str());
    }

    void draw(const RecordedFrame& f) {
        const uint32_t clear = static_cast<uint32_t>(f.gfx_clear);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, (clear & 255) / 255.0, ((clear >> 8) & 255) / 255.0,
                             ((clear >> 16) & 255) / 255.0);
        cairo_paint(cr);
        for (const jsfx::DrawRecord& c : f.calls) {
            const std::string& n = c.name;
            if (n == "gfx_drawstr" || n == "gfx_drawnumber") {
                text(c);
                continue;
            }
            if (n == "gfx_rect") {
                const double x = std::floor(arg(c, 0, 0)), y = std::floor(arg(c, 1, 0));
                const double w = std::floor(arg(c, 2, 0)), h = std::floor(arg(c, 3, 0));
                if (w <= 0 || h <= 0) continue;
                pen(c, false);
                cairo_new_path(cr);
                if (arg(c, 4, 1) > 0.5) {
                    cairo_rectangle(cr, x, y, w, h);
                    cairo_fill(cr);
                } else {
                    cairo_set_line_width(cr, 1.0);
                    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
                    cairo_stroke(cr);
                }
            } else if (n == "gfx_line") {
                const bool aa = c.hq && arg(c, 4, 1) > 0.5;
                double x1 = arg(c, 0, 0), y1 = arg(c, 1, 0), x2 = arg(c, 2, 0), y2 = arg(c, 3, 0);
                if (!aa) {
                    x1 = std::floor(x1), y1 = std::floor(y1), x2 = std::floor(x2),
                    y2 = std::floor(y2);
                }
                pen(c, aa);
                cairo_set_line_width(cr, 1.0);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
                cairo_new_path(cr);
                cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
                cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
                cairo_stroke(cr);
            } else if (n == "gfx_circle") {
                const double x = arg(c, 0, 0) + 0.5, y = arg(c, 1, 0) + 0.5, r = arg(c, 2, 0);
                pen(c, c.hq && arg(c, 4, 1) > 0.5);
                cairo_new_path(cr);
                if (arg(c, 3, 0) > 0.5) {
                    cairo_arc(cr, x, y, r + 0.45, 0, 2 * kPi);
                    cairo_fill(cr);
                } else {
                    cairo_set_line_width(cr, 1.0);
                    cairo_arc(cr, x, y, r, 0, 2 * kPi);
                    cairo_stroke(cr);
                }
            } else if (n == "gfx_arc") {
                const double x = arg(c, 0, 0) + 0.5, y = arg(c, 1, 0) + 0.5, r = arg(c, 2, 0);
                double a1 = arg(c, 3, 0) - kPi / 2, a2 = arg(c, 4, 0) - kPi / 2;
                if (a2 < a1) std::swap(a1, a2);
                pen(c, c.hq && arg(c, 5, 1) > 0.5);
                cairo_set_line_width(cr, 1.0);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
                cairo_new_path(cr);
                cairo_arc(cr, x, y, r, a1, a2);
                cairo_stroke(cr);
            } else if (n == "gfx_roundrect") {
                pen(c, c.hq && arg(c, 5, 1) > 0.5);
                cairo_set_line_width(cr, 1.0);
                rounded(arg(c, 0, 0) + 0.5, arg(c, 1, 0) + 0.5, arg(c, 2, 0), arg(c, 3, 0),
                        arg(c, 4, 0));
                cairo_stroke(cr);
            } else if (n == "gfx_triangle") {
                pen(c, c.hq);
                cairo_new_path(cr);
                for (size_t i = 0; i + 1 < c.args.size(); i += 2)
                    cairo_line_to(cr, c.args[i] + 0.5, c.args[i + 1] + 0.5);
                cairo_close_path(cr);
                cairo_fill(cr);
            } else if (n == "gfx_hq_rrect") {
                pen(c, true);
                rounded(arg(c, 0, 0), arg(c, 1, 0), arg(c, 2, 0), arg(c, 3, 0), arg(c, 4, 0));
                cairo_fill(cr);
            }
        }
        cairo_surface_flush(surface);
    }
};

void cairo_live(benchmark::State& state) {
    const RecordedFrame& f = live_frame();
    if (f.calls.empty()) {
        state.SkipWithError("no frame recorded");
        return;
    }
    CairoReplay replay(f.width, f.height);
    for (auto _ : state) {
        replay.draw(f);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(replay.surface));
        benchmark::ClobberMemory();
    }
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

// CPU seconds per wall second of about three seconds of 60 Hz ticks with a still pointer
// and a still picture; without an editor, what waking 60 times a second costs by itself.
double idle_cpu(bool with_editor) {
    std::unique_ptr<EditorHarness> editor;
    int period_ms = 16;
    if (with_editor) {
        editor = open_editor(1.0);
        if (!editor) return -1.0;
        editor->mouse_move(10, 10);
        editor->tick(10);
        period_ms = editor->view()->timer_period_ms();
    }
    const auto period = std::chrono::milliseconds(period_ms);
    const std::clock_t cpu_start = std::clock();
    const auto wall_start = std::chrono::steady_clock::now();
    auto next = wall_start;
    for (int i = 0; i < 180; ++i) {
        next += period;
        std::this_thread::sleep_until(next);
        if (editor) editor->tick();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    return wall > 0 ? cpu / wall : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const jsfx::host::PrivateFolders folders("bench_editor");
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark(c.name, [c](benchmark::State& s) {
            run_frames(s, c.content_scale, c.live);
        })->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
    }
    benchmark::RegisterBenchmark("ours/live_frame_1100x880", ours_live)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions);
    benchmark::RegisterBenchmark("cairo/live_frame_1100x880", cairo_live)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions);
    RunCollector reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    // CPU time: the machine may be shared, and waiting for it is not our cost.
    const auto cpu_time = [](const RunCollector::Run& r) { return r.GetAdjustedCPUTime(); };
    std::printf("ratios from CPU time\n");
    for (const Case& c : kCases) {
        const double ms = median_of(reporter.values(c.name, cpu_time));
        if (ms > 0) std::printf("ratio %s %.4f\n", c.name, ms / kFrameBudgetMs);
    }
    const double ours = median_of(reporter.values("ours/live_frame_1100x880", cpu_time));
    const double cairo = median_of(reporter.values("cairo/live_frame_1100x880", cpu_time));
    if (ours > 0 && cairo > 0) std::printf("ratio cairo_live_1100x880 %.4f\n", ours / cairo);
    // The timer's own wake-ups are the host's run loop in a real host: the editor's share
    // is what its ticks add to them.
    const double timer = idle_cpu(false), idle = idle_cpu(true);
    std::printf("idle_cpu_with_timer %.4f\nidle_timer_alone %.4f\n", idle, timer);
    std::printf("ratio idle_cpu %.4f\n", std::max(0.0, idle - timer));
    return 0;
}
