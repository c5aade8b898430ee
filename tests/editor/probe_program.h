// A small program for the editor core: its @gfx records what the view handed over
// (mouse, keys, drops, menu answers) and draws a still or a moving picture, and it has
// every host variable the view looks up by name.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/context_builtins.h"
#include "gfx/gfx_context.h"
#include "gfx/primitives.h"
#include "runtime/program.h"
#include "runtime/slider_access.h"

namespace jsfx::test {

struct ProbeSettings {
    enum class Picture { none, still, moving };
    Picture picture = Picture::still;
    std::string menu_text;     // shown once by the next run, then cleared
    bool drag_slider = false;  // slider1 follows the pointer while the left button is held
};

inline ProbeSettings& probe_settings() {
    static ProbeSettings settings;
    return settings;
}

struct ProbeRun {
    double mouse_x, mouse_y, mouse_cap, mouse_wheel, gfx_ext_retina;
    size_t drops;  // dropped files offered during this run
};

inline constexpr SliderInfo kProbeSliders[] = {
    {1, 0.5, 0.0, 1.0, 0.0, "", nullptr, "Amount"},
};

inline const ProgramInfo& probe_info() {
    static const ProgramInfo info{"Editor Probe v2 (test)", 2, 2, 400, 300, 60, kProbeSliders,
                                  1, true, "EditorProbeV1", 16, false, false};
    return info;
}

class ProbeProgram : public Program {
public:
    ProbeProgram() : Program(nullptr, 0, nullptr, 0, 0, 16) { reset_variables(); }

    double gfx_base_h, gfx_base_w, gfx_dragout_req, gfx_host_resize, gfx_open_req,
        gfx_site_req, gfx_zoom, gfx_zoom_os, gfx_zoom_req;

    std::vector<ProbeRun> runs;
    std::vector<int32_t> keys;
    std::vector<int32_t> menu_results;
    std::vector<std::string> drops_seen;

    void section_init() override {}
    void section_slider() override {}
    void section_block() override {}
    void section_sample() override {}
    void section_serialize() override {}
    void reset_variables() override {
        gfx_base_h = gfx_base_w = gfx_dragout_req = gfx_host_resize = gfx_open_req =
            gfx_site_req = gfx_zoom = gfx_zoom_os = gfx_zoom_req = 0;
    }
    void enumerate_variables(VariableVisitor, void*) override {}

    double* lookup_variable(const char* name) override {
        static const NamedVariable<ProbeProgram> table[] = {
            {"gfx_base_h", &ProbeProgram::gfx_base_h},
            {"gfx_base_w", &ProbeProgram::gfx_base_w},
            {"gfx_dragout_req", &ProbeProgram::gfx_dragout_req},
            {"gfx_host_resize", &ProbeProgram::gfx_host_resize},
            {"gfx_open_req", &ProbeProgram::gfx_open_req},
            {"gfx_site_req", &ProbeProgram::gfx_site_req},
            {"gfx_zoom", &ProbeProgram::gfx_zoom},
            {"gfx_zoom_os", &ProbeProgram::gfx_zoom_os},
            {"gfx_zoom_req", &ProbeProgram::gfx_zoom_req},
        };
        return lookup_in_table(*this, table, std::size(table), name);
    }

    void section_gfx() override {
        ProbeSettings& settings = probe_settings();
        GfxContext& ctx = *gfx_context;
        for (double zero = 0; int32_t code = static_cast<int32_t>(gfx_getchar(*this, &zero));)
            keys.push_back(code);
        runs.push_back({mouse_x, mouse_y, mouse_cap, mouse_wheel, gfx_ext_retina,
                        ctx.dropped_files.size()});
        for (const std::string& file : ctx.dropped_files) drops_seen.push_back(file);
        ctx.dropped_files.clear();

        if (settings.drag_slider && (static_cast<int>(mouse_cap) & 1) && gfx_w > 0) {
            slider[0] = std::fmin(std::fmax(mouse_x / gfx_w, 0.0), 1.0);
            double* which = &slider[0];
            slider_automate(*this, 1, &which);
        }
        if (!settings.menu_text.empty()) {
            if (!slots[0]) slots[0] = std::make_unique<std::string>();
            *slots[0] = settings.menu_text;
            settings.menu_text.clear();
            double handle = 0;
            double* argv[] = {&handle};
            menu_results.push_back(static_cast<int32_t>(gfx_showmenu(*this, 1, argv)));
        }
        if (settings.picture == ProbeSettings::Picture::none) return;
        gfx_clear = 0x102030;
        double moving = settings.picture == ProbeSettings::Picture::moving
                            ? static_cast<double>(runs.size() % 50)
                            : 0.0;
        gfx_r = 1, gfx_g = 0.5, gfx_b = 0, gfx_a = 1;
        double x = 10 + moving, y = 10, w = 20, h = 20;
        double* argv[] = {&x, &y, &w, &h};
        gfx_rect(*this, 4, argv);
    }
};

}  // namespace jsfx::test
