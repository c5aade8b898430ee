// gfx_hq_cache_begin and gfx_hq_cache_end: opening a recording and deciding, at the end,
// whether last frame's pixels can stand in for the region.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "gfx/frame_cache.h"
#include "gfx/frame_repeat.h"
#include "gfx/frame_cache_internal.h"
#include "gfx/gfx_context.h"

namespace jsfx {

using namespace cache;

namespace {

using raster::Bitmap;
using raster::Pixel;

int32_t region_id(int argc, double* const* argv) {
    return argc > 0 ? trunc_int(*argv[0]) : 0;
}

CacheEntry& entry_for(GfxContext& ctx, int32_t id) {
    std::unique_ptr<CacheEntry>& slot = ctx.cache_entries[id];
    if (!slot) slot = std::make_unique<CacheEntry>();
    return *slot;
}

CacheRect clip(CacheRect r, int32_t w, int32_t h) {
    return {std::clamp(r.x0, 0, w), std::clamp(r.y0, 0, h), std::clamp(r.x1, 0, w),
            std::clamp(r.y1, 0, h)};
}

bool empty(const CacheRect& r) {
    return r.x0 >= r.x1 || r.y0 >= r.y1;
}

bool contains(const CacheRect& outer, const CacheRect& inner) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
           inner.y1 <= outer.y1;
}

// The pixels inside rects, rectangle by rectangle, row by row. The rectangles lie
// inside the bitmap: they were clipped to a bitmap of the same size.
void capture(const Bitmap& fb, const std::vector<CacheRect>& rects, std::vector<Pixel>& out) {
    out.clear();
    for (const CacheRect& r : rects)
        for (int32_t y = r.y0; y < r.y1; ++y)
            out.insert(out.end(), fb.row(y) + r.x0, fb.row(y) + r.x1);
}

bool same_pixels(const Bitmap& fb, const std::vector<CacheRect>& rects,
                 const std::vector<Pixel>& pixels) {
    size_t k = 0;
    for (const CacheRect& r : rects) {
        const auto width = static_cast<size_t>(r.x1 - r.x0);
        for (int32_t y = r.y0; y < r.y1; ++y) {
            if (pixels.size() - k < width) return false;
            if (!std::equal(fb.row(y) + r.x0, fb.row(y) + r.x1,
                            pixels.begin() + static_cast<long>(k)))
                return false;
            k += width;
        }
    }
    return k == pixels.size();
}

void put_pixels(Bitmap& fb, const std::vector<CacheRect>& rects, const std::vector<Pixel>& pixels) {
    size_t k = 0;
    for (const CacheRect& r : rects) {
        const auto width = static_cast<size_t>(r.x1 - r.x0);
        for (int32_t y = r.y0; y < r.y1; ++y) {
            if (pixels.size() - k < width) return;
            std::copy_n(pixels.begin() + static_cast<long>(k), width, fb.row(y) + r.x0);
            k += width;
        }
    }
}

// Calls whose effects lie outside the kept pixels: image sizes and drawing into images.
// A flush stands in for each run of skipped calls, which would have composited any
// pending image shapes before the next one.
void replay_image_calls(Program& p, const FrameRecording& rec) {
    GfxContext& ctx = *p.gfx_context;
    bool skipped = false;
    for (const CallRecord& call : rec.calls) {
        bool wanted =
            call.kind == kCallSetImgDim || (call.kind != kCallPixelRead && call.state[6] >= 0);
        if (!wanted) {
            skipped = true;
            continue;
        }
        if (skipped) ctx.flush_coverage();
        skipped = false;
        replay(p, call);
    }
}

void trace_outside(const FrameRecording& rec, size_t box_index, const CacheRect& box) {
    const size_t index = static_cast<size_t>(rec.box_owner[box_index]);
    const CallRecord& call = rec.calls[index];
    auto arg = [&](size_t i) { return i < call.args.size() ? call.args[i] : 0.0; };
    std::fprintf(stderr,
                 "cache %d: drawing call %zu (kind %d '%s' %g %g %g %g at %g,%g) at "
                 "[%d,%d)-[%d,%d) is outside the rectangles\n",
                 rec.id, index, call.kind, call.text.c_str(), arg(0), arg(1), arg(2), arg(3),
                 call.state[7], call.state[8], box.x0, box.y0, box.x1, box.y1);
}

const char* drawn_reason(const FrameRecording& rec, const CacheEntry& entry, bool cacheable) {
    if (!cacheable) return "not cacheable";
    if (!entry.has_kept) return "nothing kept";
    if (rec.hash != entry.kept_hash) return "calls changed";
    if (!rec.background_unchanged) return "pixels under it changed";
    return "size changed";
}

} // namespace

double gfx_hq_cache_begin(Program& p, int argc, double* const* argv) {
    GfxContext* ctx = p.gfx_context;
    if (!ctx) return 0;
    // Calls inside a region go to its recording first.
    repeat_go_live(p);
    ctx->flush_coverage();
    if (ctx->recorder) {
        // Regions do not nest: the outer one can no longer be trusted.
        ctx->recorder->invalidated = true;
        return 0;
    }
    const int32_t id = region_id(argc, argv);
    CacheEntry& entry = entry_for(*ctx, id);
    if (ctx->cache_disabled || !ctx->hq_enabled) return 0;
    if (entry.cooldown > 0) {
        --entry.cooldown;
        return 0;
    }

    auto rec = std::make_unique<FrameRecording>();
    rec->id = id;
    rec->touched_at_begin = ctx->framebuffer_touched;
    const Bitmap& fb = ctx->framebuffer;
    const int32_t w = fb.width(), h = fb.height();
    if (!entry.rects.empty() && entry.rects_width == w && entry.rects_height == h) {
        rec->rects = entry.rects;
        rec->has_background = true;
        if (entry.has_kept && entry.kept_width == w && entry.kept_height == h &&
            entry.kept_rects == rec->rects && same_pixels(fb, rec->rects, entry.background))
            rec->background_unchanged = true;
        else
            capture(fb, rec->rects, rec->background);
    }
    // Without an unchanged background nothing can be saved: draw while recording.
    rec->live = !rec->background_unchanged;
    ctx->recorder = std::move(rec);
    return 1;
}

double gfx_hq_cache_end(Program& p, int argc, double* const* argv) {
    GfxContext* ctx = p.gfx_context;
    if (!ctx) return 0;
    const int32_t id = region_id(argc, argv);
    if (!ctx->recorder || ctx->recorder->id != id) {
        ctx->flush_coverage();
        return 0;
    }
    ctx->flush_coverage();
    std::unique_ptr<FrameRecording> rec = std::move(ctx->recorder);
    const DrawState saved = save_state(p);
    CacheEntry& entry = entry_for(*ctx, id);
    Bitmap& fb = ctx->framebuffer;
    const int32_t w = fb.width(), h = fb.height();

    std::vector<CacheRect> list;
    for (int k = 1; k + 3 < argc; k += 4) {
        double x = std::floor(*argv[k]), y = std::floor(*argv[k + 1]);
        double rw = std::floor(*argv[k + 2]), rh = std::floor(*argv[k + 3]);
        CacheRect r = clip(int_box(x, y, x + rw - 1, y + rh - 1, 0), w, h);
        if (!empty(r)) list.push_back(r);
    }
    entry.rects = list;
    entry.rects_width = w;
    entry.rects_height = h;

    bool cacheable = rec->touched_at_begin && !rec->not_cacheable && !rec->invalidated &&
                     !list.empty() && rec->has_background && rec->rects == list;
    if (cacheable) {
        for (size_t i = 0; i < rec->boxes.size(); ++i) {
            const CacheRect box = clip(rec->boxes[i], w, h);
            if (empty(box)) continue;
            if (std::none_of(list.begin(), list.end(),
                             [&](const CacheRect& r) { return contains(r, box); })) {
                cacheable = false;
                if (trace_enabled()) trace_outside(*rec, i, box);
                break;
            }
        }
    }

    if (!rec->live) {
        const bool kept = cacheable && entry.has_kept && w == entry.kept_width &&
                          h == entry.kept_height && entry.kept_rects == list &&
                          rec->hash == entry.kept_hash && rec->background_unchanged;
        if (kept) {
            replay_image_calls(p, *rec);
            ctx->flush_coverage();
            ctx->touch_target(p, &fb);
            put_pixels(fb, list, entry.kept_pixels);
            restore_state(p, saved);
            entry.draw_streak = 0;
            if (trace_enabled())
                std::fprintf(stderr, "cache %d: kept (%zu calls, %zu pixel reads)\n", id,
                             rec->calls.size(), rec->reads.size());
            return 1;
        }
        for (const CallRecord& call : rec->calls)
            replay(p, call);
        ctx->flush_coverage();
        restore_state(p, saved);
    }

    if (trace_enabled())
        std::fprintf(stderr, "cache %d: drawn %s(%zu calls, %s)\n", id, rec->live ? "live " : "",
                     rec->calls.size(), drawn_reason(*rec, entry, cacheable));

    if (cacheable) {
        entry.has_kept = true;
        entry.kept_width = w;
        entry.kept_height = h;
        entry.kept_rects = list;
        entry.kept_hash = rec->hash;
        if (!rec->background_unchanged) entry.background = std::move(rec->background);
        entry.kept_reads = std::move(rec->reads);
        capture(fb, list, entry.kept_pixels);
    } else {
        entry.has_kept = false;
    }
    if (++entry.draw_streak >= 3) {
        entry.cooldown = 30;
        entry.draw_streak = 0;
    }
    return 0;
}

} // namespace jsfx
