#include "gfx/frame_cache.h"

#include "gfx/gfx_context.h"

namespace jsfx {

namespace {

FrameRecording* open_recording(Program& p) {
    return p.gfx_context ? p.gfx_context->recorder.get() : nullptr;
}

}  // namespace

bool cache_record_call(Program& p, int32_t, int, const double* const*, const std::string*,
                       const std::vector<double>*) {
    return open_recording(p) != nullptr && false;
}

bool cache_pixel_read(Program& p, double&, double&, double&) {
    return open_recording(p) != nullptr && false;
}

void cache_append_read(Program& p, double, double, double) { (void)open_recording(p); }

void cache_text_box(Program& p, int, const double* const*) { (void)open_recording(p); }

void cache_go_live(Program& p, const char*, bool) { (void)open_recording(p); }

double gfx_hq_cache_begin(Program& p, int, double* const*) {
    if (!p.gfx_context) return 0;
    p.gfx_context->flush_coverage();
    return 0;
}

double gfx_hq_cache_end(Program& p, int, double* const*) {
    if (!p.gfx_context) return 0;
    p.gfx_context->flush_coverage();
    return 0;
}

}  // namespace jsfx
