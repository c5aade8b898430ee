// A small editor script for the window tests: a knob (slider1, dragged vertically,
// reset by a double click, turned by the wheel), a text line fed by gfx_getchar, a
// pop-up menu on a right click and a list of dropped files. Everything it saw is kept
// in plain fields; its picture depends on all of it.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/context_builtins.h"
#include "gfx/gfx_context.h"
#include "gfx/primitives.h"
#include "runtime/platform.h"
#include "runtime/program.h"
#include "runtime/slider_access.h"
#include "runtime/strings.h"
#include "vst/controller.h"
#include "vst/shared.h"

namespace jsfx::test {

inline constexpr char kTestMenu[] = "First|!Second|>Sub|#Third|<Fourth||Fifth";

inline constexpr SliderInfo kWindowSliders[] = {
    {1, 50, 0, 100, 0, "", nullptr, "Level"},
};

inline const ProgramInfo& window_info() {
    static const ProgramInfo info = {"Window Test", 2, 2, 550, 440, 60, kWindowSliders, 1,
                                     true, "WindowTestV1", 16, false, false};
    return info;
}

class WindowProgram : public Program {
public:
    WindowProgram() : Program(nullptr, 0, nullptr, 0, 0, 16) { reset_variables(); }

    // Layout, read by the tests through lookup_variable.
    double knob_x, knob_y, knob_w, knob_h;
    // What the script saw.
    double menu_result, menu_runs, gfx_runs, last_cap, gfx_zoom_req;
    std::vector<char32_t> typed;
    std::vector<std::string> dropped;
    double drag_start_y = -1, drag_start_value = 0, last_click_time = -1, prev_cap = 0;

    void section_init() override {}
    void section_slider() override {}
    void section_block() override {}
    void section_sample() override {}
    void section_serialize() override {}
    void reset_variables() override {
        knob_x = 200, knob_y = 150, knob_w = 120, knob_h = 120;
        menu_result = -1, menu_runs = 0, gfx_runs = 0, last_cap = 0, gfx_zoom_req = 0;
    }
    double* lookup_variable(const char* name) override {
        static const NamedVariable<WindowProgram> table[] = {
            {"gfx_zoom_req", &WindowProgram::gfx_zoom_req},
            {"knob_h", &WindowProgram::knob_h},
            {"knob_w", &WindowProgram::knob_w},
            {"knob_x", &WindowProgram::knob_x},
            {"knob_y", &WindowProgram::knob_y},
            {"menu_result", &WindowProgram::menu_result},
        };
        return lookup_in_table(*this, table, 6, name);
    }
    void enumerate_variables(VariableVisitor, void*) override {}

    void section_gfx() override {
        ++gfx_runs;
        const int cap = static_cast<int>(mouse_cap);
        last_cap = mouse_cap;
        const bool pressed = (cap & 1) && !(static_cast<int>(prev_cap) & 1);
        const bool right_pressed = (cap & 2) && !(static_cast<int>(prev_cap) & 2);
        prev_cap = mouse_cap;
        const bool on_knob = mouse_x >= knob_x && mouse_x < knob_x + knob_w &&
                             mouse_y >= knob_y && mouse_y < knob_y + knob_h;
        double* level = &slider[0];
        if (pressed && on_knob) {
            double now = time_precise_seconds();
            if (last_click_time >= 0 && now - last_click_time < 0.4) {
                *level = 50;
                automate(level);
                drag_start_y = -1;
            } else {
                drag_start_y = mouse_y;
                drag_start_value = *level;
            }
            last_click_time = now;
        }
        if ((cap & 1) && drag_start_y >= 0) {
            double value = std::clamp(drag_start_value + (drag_start_y - mouse_y) * 0.5, 0.0, 100.0);
            if (value != *level) {
                *level = value;
                automate(level);
            }
        }
        if (!(cap & 1)) drag_start_y = -1;
        if (mouse_wheel != 0) {
            *level = std::clamp(*level + mouse_wheel / 120.0, 0.0, 100.0);
            mouse_wheel = 0;
            automate(level);
        }
        double next = 0, c = 0;
        while ((c = gfx_getchar(*this, &next)) > 0) typed.push_back(static_cast<char32_t>(c));
        double index = 0, handle = 1;
        for (double* args[] = {&index, &handle}; gfx_getdropfile(*this, 2, args) > 0; index += 1)
            dropped.push_back(*read_string(*this, 1));
        if (index > 0) {
            double clear = -1;
            double* clear_args[] = {&clear};
            gfx_getdropfile(*this, 1, clear_args);
        }
        if (right_pressed) {
            *write_string(*this, 0) = kTestMenu;
            gfx_x = mouse_x;
            gfx_y = mouse_y;
            double text = 0;
            double* args[] = {&text};
            ++menu_runs;
            menu_result = gfx_showmenu(*this, 1, args);
        }
        draw();
    }

private:
    static double time_precise_seconds();
    void automate(double* level) {
        double* args[] = {level};
        slider_automate(*this, 1, args);
    }
    void rect(double x, double y, double w, double h, double r, double g, double b) {
        gfx_r = r, gfx_g = g, gfx_b = b, gfx_a = 1;
        double args_v[] = {x, y, w, h};
        double* args[] = {&args_v[0], &args_v[1], &args_v[2], &args_v[3]};
        gfx_rect(*this, 4, args);
    }
    void draw() {
        rect(0, 0, gfx_w, gfx_h, 0.1, 0.12, 0.15);
        double level = slider[0] / 100.0;
        rect(knob_x, knob_y, knob_w, knob_h, 0.3, 0.3 + 0.6 * level, 0.9 - 0.6 * level);
        rect(knob_x, knob_y + knob_h * (1 - level), 8, 4, 1, 1, 1);
        for (size_t i = 0; i < typed.size() && i < 40; ++i)
            rect(10 + 12.0 * static_cast<double>(i), 10, 10, 10, (typed[i] % 7) / 7.0, 0.5, 0.5);
        for (size_t i = 0; i < dropped.size() && i < 20; ++i)
            rect(10 + 12.0 * static_cast<double>(i), 30, 10, 10, 0.9, 0.6, 0.1);
        if (mouse_x >= 0) rect(mouse_x - 2, mouse_y - 2, 5, 5, 1, 0.2, 0.2);
        rect(gfx_w - 30, gfx_h - 30, 20, 20, menu_result > 0 ? menu_result / 5.0 : 0, 0.2, 0.8);
    }
};

inline double WindowProgram::time_precise_seconds() {
    static const double start = platform::monotonic_seconds();
    return platform::monotonic_seconds() - start;
}

}  // namespace jsfx::test
