// The hooks a recording answers while a cached region is open: drawing calls, pixel
// reads, text boxes and the switch to live drawing.
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "gfx/frame_cache.h"
#include "gfx/frame_cache_internal.h"
#include "gfx/gfx_context.h"

namespace jsfx {

using namespace cache;

namespace {

FrameRecording* open_recording(Program& p) {
    return p.gfx_context ? p.gfx_context->recorder.get() : nullptr;
}

// max and min that keep a NaN, so the box built from them covers everything.
double max_nan(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN()
                                          : (a > b ? a : b);
}
double min_nan(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN()
                                          : (a < b ? a : b);
}

// Extremes of a set of points.
struct Extent {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    void add_x(double x) {
        x0 = min_nan(x0, x);
        x1 = max_nan(x1, x);
    }
    void add_y(double y) {
        y0 = min_nan(y0, y);
        y1 = max_nan(y1, y);
    }
    CacheRect box(double margin) const { return int_box(x0, y0, x1, y1, margin); }
};

// The screen box of a framebuffer-targeted call; text boxes are finished later.
CacheRect call_box(GfxContext& ctx, const Program& p, FrameRecording& rec, const CallRecord& call,
                   bool& text_like) {
    const std::vector<double>& a = call.args;
    auto arg = [&](size_t i) { return i < a.size() ? a[i] : 0.0; };
    const double pen_x = call.state[7], pen_y = call.state[8];
    text_like = false;
    switch (call.kind) {
    case kCallRect:
    case kCallGradRect: {
        double x = std::floor(arg(0)), y = std::floor(arg(1));
        return int_box(x, y, x + std::floor(arg(2)), y + std::floor(arg(3)), 1);
    }
    case kCallLine:
        return int_box(arg(0), arg(1), arg(2), arg(3), 2);
    case kCallLineTo:
        return int_box(arg(0), arg(1), pen_x, pen_y, 2);
    case kCallCircle:
    case kCallArc:
    case kCallHqDisc: {
        double x = arg(0), y = arg(1), r = arg(2);
        return int_box(x - r, y - r, x + r, y + r, 2);
    }
    case kCallTriangle: {
        Extent e;
        size_t n = (a.size() + 1) / 2;
        if (n == 0) n = 1;
        for (size_t i = 0; i < n; ++i) {
            e.add_x(arg(2 * i));
            e.add_y(arg(2 * i + 1));
        }
        return e.box(2);
    }
    case kCallRoundRect:
    case kCallHqRRect:
        return int_box(arg(0), arg(1), arg(0) + arg(2), arg(1) + arg(3), 2);
    case kCallBlit: {
        const size_t n = a.size();
        const raster::Bitmap* source = ctx.resolve_source(p, arg(0));
        double sw = source ? source->width() : 0, sh = source ? source->height() : 0;
        double scale = n >= 2 ? arg(1) : 1.0;
        double angle = n >= 3 ? arg(2) : 0.0;
        if (std::fabs(angle) > 1e-9) {
            // Where a rotated blit lands is not worth working out.
            rec.not_cacheable = true;
            return {0, 0, 0, 0};
        }
        double srcw = n >= 6 ? arg(5) : sw, srch = n >= 7 ? arg(6) : sh;
        double dx = n >= 8 ? arg(7) : pen_x, dy = n >= 9 ? arg(8) : pen_y;
        double dw = n >= 10 ? arg(9) : srcw * scale, dh = n >= 11 ? arg(10) : srch * scale;
        return int_box(dx, dy, dx + dw, dy + dh, 2);
    }
    case kCallHqLine:
        return int_box(arg(0), arg(1), arg(2), arg(3), arg(4) / 2 + 3);
    case kCallHqArc: {
        double x = arg(0), y = arg(1), r = arg(2);
        return int_box(x - r, y - r, x + r, y + r, arg(5) / 2 + 3);
    }
    case kCallHqArea: {
        Extent e;
        for (size_t i = 0; i + 1 < call.points.size(); i += 2) {
            e.add_x(call.points[i]);
            e.add_y(call.points[i + 1]);
        }
        if (call.points.size() < 2) e.add_x(0);
        e.add_y(arg(3));
        return e.box(std::fabs(arg(4)) + 3);
    }
    default:
        text_like = true;
        return int_box(pen_x, pen_y, pen_x, pen_y, 0);
    }
}

void hash_call(GfxContext& ctx, const Program& p, const FrameRecording& rec, const CallRecord& call,
               uint64_t& h) {
    hash_int(h, call.kind);
    hash_int(h, static_cast<int32_t>(call.args.size()));
    for (double v : call.args)
        hash_double(h, v);
    for (char c : call.text)
        hash_byte(h, static_cast<unsigned char>(c));
    hash_u64(h, call.text.size());
    for (double v : call.points)
        hash_double(h, v);
    for (double v : call.state)
        hash_double(h, v);
    hash_int(h, call.font);
    hash_u64(h, ctx.font_generation);
    if (call.kind == kCallBlit && !call.args.empty()) {
        double index = call.args[0];
        const raster::Bitmap* source = ctx.resolve_source(p, index);
        // An image drawn into during this recording has not been drawn yet when the
        // recording is not live; its calls are in the hash already.
        bool drawn_here = index >= 0 && rec.images_touched.count(trunc_int(index)) != 0;
        hash_u64(h, source && !drawn_here ? ctx.generation(source) : 0);
        if (source)
            hash_u64(h, (static_cast<uint64_t>(static_cast<uint32_t>(source->width())) << 32) |
                            static_cast<uint32_t>(source->height()));
    }
}

// An image joins images_touched. From here on its generation says nothing about what
// the recorded calls drew (not drawn at all while the recording is not live), so blits
// and reads from it rely on the hash: what the calls draw over counts as much as the
// calls, or a region that draws over its own last picture would be kept stale.
void touch_image(GfxContext& ctx, FrameRecording& rec, int32_t index) {
    if (!rec.images_touched.insert(index).second) return;
    if (index < 0 || index >= GfxContext::kImageCount) return;
    const raster::Bitmap* image = ctx.images[static_cast<size_t>(index)].get();
    if (!image) return;
    uint64_t& h = rec.hash;
    hash_int(h, image->width());
    hash_int(h, image->height());
    for (int y = 0; y < image->height(); ++y) {
        const raster::Pixel* row = image->row(y);
        for (int x = 0; x < image->width(); ++x)
            hash_u64(h, row[x]);
    }
}

} // namespace

bool cache_record_call(Program& p, int32_t kind, int argc, const double* const* argv,
                       const std::string* text, const std::vector<double>* points) {
    FrameRecording* rec = open_recording(p);
    if (!rec) return false;
    GfxContext& ctx = *p.gfx_context;
    const int count = argc > 0 ? argc : 0;
    const double first = count > 0 ? *argv[0] : 0.0;

    if (kind == kCallBlit && addresses_framebuffer(first))
        cache_go_live(p, "blit from the framebuffer", true);
    else if (kind == kCallSetImgDim && rec->images_touched.count(trunc_int(first)) != 0)
        cache_go_live(p, "image resized after drawing into it", false);

    CallRecord call = make_call_record(p, kind, count, argv, text, points);

    hash_call(ctx, p, *rec, call, rec->hash);

    const double dest = call.state[6];
    if (kind == kCallSetImgDim) {
        touch_image(ctx, *rec, trunc_int(first));
    } else if (addresses_framebuffer(dest)) {
        bool text_like = false;
        CacheRect box = call_box(ctx, p, *rec, call, text_like);
        if (text_like) rec->pending_text_box = static_cast<int32_t>(rec->boxes.size());
        rec->boxes.push_back(box);
        rec->box_owner.push_back(rec->calls.size());
    } else if (dest >= 0) {
        touch_image(ctx, *rec, trunc_int(dest));
    }
    rec->calls.push_back(std::move(call));

    const bool taken =
        !rec->live && kind != kCallDrawStr && kind != kCallDrawNumber && kind != kCallSetImgDim;
    // The pen moves as if the line had been drawn; a line without a target would not
    // have moved it.
    if (taken && kind == kCallLineTo && count >= 2 && ctx.resolve_source(p, p.gfx_dest)) {
        p.gfx_x = *argv[0];
        p.gfx_y = *argv[1];
    }
    return taken;
}

bool cache_pixel_read(Program& p, double& r, double& g, double& b) {
    FrameRecording* rec = open_recording(p);
    if (!rec) return false;
    GfxContext& ctx = *p.gfx_context;
    uint64_t& h = rec->hash;
    hash_double(h, -1.0);
    hash_double(h, p.gfx_dest);
    hash_double(h, p.gfx_x);
    hash_double(h, p.gfx_y);
    bool inside = true;
    if (addresses_framebuffer(p.gfx_dest)) {
        inside = false;
    } else if (p.gfx_dest >= 0) {
        int32_t index = trunc_int(p.gfx_dest);
        if (rec->images_touched.count(index) == 0) {
            const raster::Bitmap* image = ctx.resolve_source(p, p.gfx_dest);
            hash_double(h, static_cast<double>(image ? ctx.generation(image) : 0));
        }
    }

    rec->calls.push_back(make_call_record(p, kCallPixelRead, 0, nullptr, nullptr, nullptr));

    if (rec->live) return false;

    const CacheEntry& entry = *ctx.cache_entries.at(rec->id);
    const int32_t x = trunc_int(p.gfx_x), y = trunc_int(p.gfx_y);
    for (const CacheRect& k : entry.kept_rects)
        if (x >= k.x0 && x < k.x1 && y >= k.y0 && y < k.y1) inside = true;
    const size_t n = rec->reads.size();
    if (entry.has_kept && inside && n < entry.kept_reads.size() && entry.kept_reads[n].hash == h) {
        const PixelRead& read = entry.kept_reads[n];
        r = read.r;
        g = read.g;
        b = read.b;
        rec->reads.push_back(read);
        return true;
    }
    cache_go_live(p, "a pixel read the kept frame cannot answer", false);
    return false;
}

void cache_append_read(Program& p, double r, double g, double b) {
    FrameRecording* rec = open_recording(p);
    if (rec) rec->reads.push_back({rec->hash, r, g, b});
}

void cache_text_box(Program& p, int argc, const double* const* argv) {
    FrameRecording* rec = open_recording(p);
    if (!rec || rec->pending_text_box < 0 || rec->calls.empty()) return;
    const CallRecord& last = rec->calls.back();
    const double x0 = last.state[7], y0 = last.state[8], texth = last.state[9];
    const double x1 = p.gfx_x, y1 = p.gfx_y;
    double right = max_nan(x1, x0);
    double bottom = max_nan(1.0, texth) + max_nan(y1, y0);
    if (last.kind == kCallDrawStr && argc >= 4) {
        right = max_nan(right, *argv[2]);
        bottom = max_nan(bottom, *argv[3]);
    }
    rec->boxes[static_cast<size_t>(rec->pending_text_box)] =
        int_box(min_nan(x0, x1), min_nan(y0, y1), right, bottom, 4);
    rec->pending_text_box = -1;
}

void cache_go_live(Program& p, const char* reason, bool force) {
    GfxContext* ctx = p.gfx_context;
    if (!ctx || !ctx->recorder) return;
    FrameRecording& rec = *ctx->recorder;
    if ((!rec.live || force) && trace_enabled())
        std::fprintf(stderr, "cache %d: live (%s)\n", rec.id, reason);
    if (force) rec.invalidated = true;
    if (rec.live) return;
    // Replay draws for real only while no recording is attached.
    std::unique_ptr<FrameRecording> detached = std::move(ctx->recorder);
    ctx->flush_coverage();
    DrawState saved = save_state(p);
    for (const CallRecord& call : detached->calls)
        replay(p, call);
    restore_state(p, saved);
    detached->live = true;
    ctx->recorder = std::move(detached);
}

} // namespace jsfx
