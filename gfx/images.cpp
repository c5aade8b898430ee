// Script images: creating, resizing, loading from embedded PNG data, and blits.
#include "gfx/images.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gfx/frame_cache.h"
#include "gfx/frame_repeat.h"
#include "gfx/gfx_context.h"
#include "gfx/png_decode.h"
#include "gfx/raster.h"
#include "runtime/index.h"

namespace jsfx {

namespace {

// The slot an index names, or null outside 0..1023.
std::unique_ptr<raster::Bitmap>* image_slot(GfxContext& ctx, double index) {
    const int32_t i = saturate_int(index);
    // Indices outside 0 to 1023 give null, so each caller checks the slot.
    if (i < 0 || i >= GfxContext::kImageCount) return nullptr;
    return &ctx.images[static_cast<size_t>(i)];
}

int32_t image_size(double v) {
    // Sizes above 8192 are limited to 8192.
    return std::min(saturate_int(v), kMaxImageSize);
}

} // namespace

double gfx_setimgdim(Program& p, double* image, double* w, double* h) {
    GfxContext* ctx = p.gfx_context;
    if (!ctx) return 0;
    if (ctx->recorder) {
        const double* args[3] = {image, w, h};
        cache_record_call(p, kCallSetImgDim, 3, args); // never taken: the size must change
    }
    // Pending coverage is composited before the bitmap changes size.
    ctx->flush_coverage();
    std::unique_ptr<raster::Bitmap>* slot = image_slot(*ctx, *image);
    // An existing image's generation is bumped whether or not the resize succeeds.
    if (slot && *slot) ++ctx->generations[slot->get()];
    int32_t wi = image_size(*w), hi = image_size(*h);
    // A width or height below 1 makes the image 0x0. Example: 100x0 becomes 0x0.
    if (wi < 1 || hi < 1) wi = hi = 0;
    if (!slot) return 0;
    if (!*slot) {
        *slot = std::make_unique<raster::Bitmap>(wi, hi);
        return 1;
    }
    // Returns resize's success as 1 or 0.
    return (*slot)->resize(wi, hi) ? 1 : 0;
}

double* gfx_getimgdim(Program& p, double* image, double* w, double* h) {
    const raster::Bitmap* bmp = nullptr;
    if (p.gfx_context)
        if (std::unique_ptr<raster::Bitmap>* slot = image_slot(*p.gfx_context, *image))
            bmp = slot->get();
    *w = bmp ? bmp->width() : 0;
    *h = bmp ? bmp->height() : 0;
    // A missing context, slot or image reports 0x0; the image argument is returned.
    return image;
}

double gfx_loadimg(Program& p, double* image, double* file) {
    GfxContext* ctx = p.gfx_context;
    if (!ctx) return -1;
    // Loading changes an image's pixels outside the recorded calls, so an open frame-cache
    // recording goes live.
    if (ctx->recorder) cache_go_live(p, "gfx_loadimg", true);
    const NumberedFile* entry = find_numbered_file(p, *file);
    if (!entry) return -1;
    ctx->flush_coverage();
    std::unique_ptr<raster::Bitmap>* slot = image_slot(*ctx, *image);
    // An unknown file, a bad slot or empty data all return -1.
    if (!slot || !entry->data || entry->size <= 0) return -1;

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!decode_png(entry->data, entry->size, width, height, pixels)) return -1;
    if (!*slot)
        *slot = std::make_unique<raster::Bitmap>(width, height);
    else
        (*slot)->resize(width, height);
    raster::Bitmap& bmp = **slot;
    // If the bitmap did not reach the decoded size, nothing is copied and -1 is returned.
    if (bmp.width() != width || bmp.height() != height) return -1;

    ++ctx->generations[&bmp];
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width, bmp.row(y));
    return saturate_int(*image);
}

double gfx_blit(Program& p, int argc, double* const* argv) {
    GfxContext* ctx = p.gfx_context;
    if (!ctx || argc < 3) return 0;
    const double source_value = *argv[0];
    // A blit reads pixels, so comparing with a recorded frame stops before anything is read.
    repeat_go_live(p);
    // When the frame cache takes the call, the built-in still returns the source index.
    if (cache_record_call(p, kCallBlit, argc, argv)) return source_value;
    raster::Bitmap* target = ctx->resolve_target(p);
    raster::Bitmap* source = ctx->resolve_source(p, source_value);
    if (!target || !source) return source_value;
    ctx->flush_coverage();

    // arg(n, fallback) is the n-th argument counting from 1, or the fallback when fewer were
    // passed.
    auto arg = [&](int number, double fallback) {
        return argc >= number ? *argv[number - 1] : fallback;
    };
    const double scale = *argv[1], angle = *argv[2];
    const double srcx = arg(4, 0), srcy = arg(5, 0);
    const double srcw = arg(6, source->width()), srch = arg(7, source->height());
    const double destx = arg(8, p.gfx_x), desty = arg(9, p.gfx_y);
    // Example: a 100x50 source at scale 2 draws 200x100 by default.
    const double destw = arg(10, srcw * scale), desth = arg(11, srch * scale);
    const double rotx = arg(12, 0), roty = arg(13, 0);

    // Touching runs the framebuffer's deferred clear, so a framebuffer-to-framebuffer blit reads
    // the cleared picture.
    ctx->touch_target(p, target);
    const int mode = blit_mode(p, *ctx, source); // judged on the real source

    // Overlapping copy within one bitmap: read from a copy of the source as it was.
    const raster::Bitmap* from = source;
    // Rectangles count as overlapping unless one lies strictly past the other on an axis; touching
    // edges overlap.
    const bool overlap = !(destx > srcx + srcw || srcx > destx + destw || desty > srcy + srch ||
                           srcy > desty + desth);
    if (source == target && argc >= 4 && overlap) {
        if (!ctx->blit_temp) ctx->blit_temp = std::make_unique<raster::Bitmap>();
        ctx->blit_temp->resize(source->width(), source->height());
        // The source rectangle is copied 1:1 with copy blending into the same place in blit_temp,
        // which has the source's size.
        raster::scaled_blit(*ctx->blit_temp, *source, saturate_int(srcx), saturate_int(srcy),
                            saturate_int(srcw), saturate_int(srch), static_cast<float>(srcx),
                            static_cast<float>(srcy), static_cast<float>(srcw),
                            static_cast<float>(srch), 1.0f, raster::kBlendCopy);
        from = ctx->blit_temp.get();
    }

    const int dx = saturate_int(destx), dy = saturate_int(desty);
    const int dw = saturate_int(destw), dh = saturate_int(desth);
    const auto sx = static_cast<float>(srcx), sy = static_cast<float>(srcy);
    const auto sw = static_cast<float>(srcw), sh = static_cast<float>(srch);
    const auto alpha = static_cast<float>(p.gfx_a);
    // Angles within 1e-9 of zero take the plain scaled blit.
    if (std::fabs(angle) > 1e-9)
        raster::rotated_blit(*target, *from, dx, dy, dw, dh, sx, sy, sw, sh,
                             static_cast<float>(angle), true, alpha, mode, static_cast<float>(rotx),
                             static_cast<float>(roty));
    else
        raster::scaled_blit(*target, *from, dx, dy, dw, dh, sx, sy, sw, sh, alpha, mode);
    return source_value;
}

} // namespace jsfx
