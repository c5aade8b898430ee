// The frame function: one timer tick of the editor. Idle throttle, script variables,
// @gfx, the script's requests, undo points and the mirror, change detection.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gfx/frame_repeat.h"
#include "runtime/index.h"
#include "runtime/platform.h"
#include "vst/editor/view_state.h"
#include "vst/plugin_descriptor.h"

namespace jsfx::vst3 {

namespace {

// 64-bit FNV-1a over raw bytes.
class Digest {
public:
    template <class T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 0x100000001b3ull;
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

uint64_t View::Impl::digest(int32_t w, int32_t h, double s) {
    Digest d;
    d.add(mouse_x);
    d.add(mouse_y);
    d.add(wheel_sum);
    d.add(buttons);
    d.add(clicks);
    d.add(key_seen);
    d.add(w);
    d.add(h);
    d.add(s);
    d.add(controller.current_zoom());
    for (double slider : program->slider) d.add(slider);
    return d.value();
}

void View::Impl::frame() {
    if (!shared || shared->rate_change_active.load()) return;
    Program& p = *program;

    double s = 1.0;
    if (p.gfx_ext_retina > 0) s = std::max(std::round(host.platform_scale()), 1.0);
    const double w_exact = std::round(width * s), h_exact = std::round(height * s);
    if (!(w_exact >= 1 && h_exact >= 1)) return;
    const auto w = static_cast<int32_t>(w_exact), h = static_cast<int32_t>(h_exact);
    retina_scale = s;

    // Idle throttle: a still picture with still inputs runs on every k-th tick only.
    const int32_t k = std::max(std::min(frame_rate, 120) / 10, 1);
    if (!run_now && idle_frames >= 3 && digest(w, h, s) == input_digest) {
        if (++ticks_since_run < k) return;
    }
    run_now = false;
    ticks_since_run = 0;
    const bool trace = view_trace_enabled();
    const double started = trace ? platform::monotonic_seconds() : 0.0;

    p.mouse_x = std::floor(s * mouse_x);
    p.mouse_y = std::floor(s * mouse_y);
    p.mouse_cap = buttons | clicks | host.modifiers();
    if (trace && (buttons || clicks))
        std::fprintf(stderr, "frame cap %g at %g %g\n", p.mouse_cap, p.mouse_x, p.mouse_y);

    controller.apply_requested_edit_state();
    if ((buttons || clicks || wheel_sum != 0 || key_seen) && !interaction_open) {
        controller.interaction_start();
        interaction_open = true;
    }
    key_seen = false;
    clicks = 0;
    p.mouse_wheel += wheel_sum;
    wheel_sum = 0;

    const double zoom = controller.current_zoom();
    if (gfx_host_resize) *gfx_host_resize = 1;
    if (gfx_zoom) *gfx_zoom = zoom * controller.content_scale;
    if (gfx_zoom_os) *gfx_zoom_os = controller.content_scale;

    // A picture that did not change last time is likely drawn by the same calls again.
    context->repeat.wanted = idle_frames > 0;
    context->begin_frame(p, w, h, s);
    p.section_gfx();
    repeat_end_frame(p);
    context->flush_coverage();
    ++gfx_runs;

    script_requests();

    if (interaction_open && (integer_arg(p.mouse_cap) & 0x43) == 0) {
        controller.commit_interaction();
        interaction_open = false;
        controller.mirror(true);
    } else {
        controller.mirror(interaction_open || p.group_edit_request.load());
    }

    const bool changed = detect_change();
    if (changed) {
        idle_frames = 0;
        ++frames_changed;
    } else {
        ++idle_frames;
    }
    input_digest = digest(w, h, s);

    if (trace) trace_gfx_run(started, platform::monotonic_seconds() - started);
    if (changed) {
        needs_copy = true;
        host.invalidate();
    }
}

void View::Impl::script_requests() {
    if (gfx_base_w && *gfx_base_w > 0) controller.set_base_width(*gfx_base_w);
    if (gfx_base_h && *gfx_base_h > 0) controller.set_base_height(*gfx_base_h);
    if (gfx_zoom_req && *gfx_zoom_req > 0) {
        const double requested = *gfx_zoom_req;
        *gfx_zoom_req = 0;
        controller.set_zoom(requested);
    }
    if (gfx_site_req && *gfx_site_req != 0) {
        *gfx_site_req = 0;
        if (const char* site = plugin_descriptor().site_url) host.open_url(site);
    }
    if (gfx_open_req && *gfx_open_req != 0) {
        const bool folder = *gfx_open_req > 1.5;
        *gfx_open_req = 0;
        std::vector<std::string> paths = host.choose_files(folder);
        if (!paths.empty()) context->dropped_files = std::move(paths);
    }
}

bool View::Impl::detect_change() {
    if (!context->framebuffer_touched) return false;
    const raster::Bitmap& fb = context->framebuffer;
    const int32_t w = fb.width(), h = fb.height();
    const auto row_bytes = static_cast<size_t>(w) * sizeof(uint32_t);
    bool changed = false;
    if (w != copied_width || h != copied_height || pixel_copy.empty()) {
        pixel_copy.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        copied_width = w;
        copied_height = h;
        changed = true;
        all_changed = true;
    }
    int32_t first = h, last = -1;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* copy = pixel_copy.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        const uint32_t* row = fb.row(y);
        if (std::memcmp(copy, row, row_bytes) != 0) {
            std::memcpy(copy, row, row_bytes);
            changed = true;
            first = std::min(first, y);
            last = y;
        }
    }
    // The screen needs only the band of changed rows, added to any band not yet copied.
    if (last >= first) {
        if (changed_bottom > changed_top) {
            changed_top = std::min(changed_top, first);
            changed_bottom = std::max(changed_bottom, last + 1);
        } else {
            changed_top = first;
            changed_bottom = last + 1;
        }
    }
    return changed;
}

}  // namespace jsfx::vst3
