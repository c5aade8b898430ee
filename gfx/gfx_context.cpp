/*
 * Implements the per-instance drawing context: construction of its slots, the start-of-frame
 * reset, input queues, and the shared rules primitives use to turn gfx_ variables into colours,
 * blend modes and target bitmaps. begin_frame runs before a frame's drawing; it sizes the
 * framebuffer, resets per-frame variables and ends with repeat_begin_frame. The framebuffer clear
 * is deferred: framebuffer_touched stays false until the first draw, and touch_target_covering
 * then clears with gfx_clear. generations counts writes per bitmap.
 */
#include "gfx/gfx_context.h"

#include <cmath>

#include "gfx/cached_font.h"
#include "gfx/frame_cache.h"
#include "runtime/platform.h"

namespace jsfx {

FontSlot::FontSlot() = default;
FontSlot::~FontSlot() = default;
FontSlot::FontSlot(FontSlot&&) noexcept = default;
FontSlot& FontSlot::operator=(FontSlot&&) noexcept = default;

GfxContext::GfxContext() : images(kImageCount), fonts(kFontCount) {
    auto cache = platform::get_env("JSFX_GFX_CACHE");
    // Caching is off only when JSFX_GFX_CACHE is set and begins with '0'; unset or empty leaves it
    // on.
    cache_disabled = cache && !cache->empty() && (*cache)[0] == '0';
}

GfxContext::~GfxContext() = default;

namespace {

// A byte of a 0..1 channel: truncated, limited to 0..255; NaN and huge values give 0.
int channel_byte(double v) {
    // Example: 0.5 gives 127.5, truncated to 127; 1.2 gives 306, limited to 255.
    double s = v * 255.0;
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined; the negated form also sends NaN to 0.
    if (!(s > -2147483648.0 && s < 2147483648.0)) return 0;
    int i = static_cast<int>(s);
    return i < 0 ? 0 : (i > 255 ? 255 : i);
}

int truncate_int(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return static_cast<int>(v);
}

}  // namespace

raster::Pixel pen_colour(const Program& p) {
    return raster::make_pixel(channel_byte(p.gfx_r), channel_byte(p.gfx_g), channel_byte(p.gfx_b),
                              channel_byte(p.gfx_a2));
}

int blend_mode(const Program& p) {
    int m = truncate_int(p.gfx_mode);
    // Bits 4 to 7 choose modes 1 to 5, otherwise bit 0 alone counts. Example: 0x21 gives 2, while
    // 0x61 gives k 6, out of range, so 1.
    int k = (m >> 4) & 15;
    return k >= 1 && k <= 5 ? k : (m & 1);
}

int blit_mode(const Program& p, const GfxContext& ctx, const raster::Bitmap* source) {
    int m = truncate_int(p.gfx_mode);
    int mode = blend_mode(p);
    // Bit 1 of gfx_mode turns off source alpha for images (the framebuffer as source never uses
    // it); bit 2 turns off bilinear filtering.
    if (source != &ctx.framebuffer && (m & 2) == 0) mode |= raster::kBlitUseAlpha;
    if ((m & 4) == 0) mode |= raster::kBlitFilterBilinear;
    return mode;
}

raster::Pixel clear_colour(double gfx_clear) {
    uint32_t c = static_cast<uint32_t>(truncate_int(gfx_clear));
    // The lowest and third bytes trade places and bits above 23 are dropped. Example: 0x123456
    // becomes 0x563412.
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

void GfxContext::begin_frame(Program& p, int32_t width, int32_t height, double scale) {
    // A region the script left open would otherwise send every later call to the
    // scratch bitmap, frame after frame: it ends with its frame.
    recorder.reset();
    // A batch left over from the last frame is composited before anything is reset.
    flush_coverage();
    hq_enabled = p.gfx_hq > 0.5;
    retina_scale = scale > 0 ? scale : 1.0;
    // Only the first frame sets colour, mode and input defaults; later frames keep what the script
    // set.
    if (!first_frame_done) {
        p.gfx_r = p.gfx_g = p.gfx_b = p.gfx_a = p.gfx_a2 = 1.0;
        p.gfx_dest = -1.0;
        p.gfx_mode = p.gfx_texth = p.mouse_cap = p.mouse_wheel = p.mouse_hwheel = 0.0;
        key_queue.clear();
        keys_held.clear();
        first_frame_done = true;
    }
    bool resized = false;
    if (framebuffer.width() != width || framebuffer.height() != height) {
        framebuffer.resize(width, height);
        framebuffer.clear(0);
        resized = true;
    }
    if (p.gfx_ext_retina > 0) p.gfx_ext_retina = scale;
    p.gfx_w = width;
    p.gfx_h = height;
    // gfx_clear of -1 or less means no clearing. A resized framebuffer has lost its content and is
    // cleared now; other frames clear at the first touch.
    if (resized && p.gfx_clear > -1) framebuffer.clear(clear_colour(p.gfx_clear));
    // A resized framebuffer is already cleared, so it counts as touched and is not cleared again.
    framebuffer_touched = resized;
    p.gfx_dest = -1.0;
    p.gfx_a = 1.0;
    p.gfx_a2 = 1.0;
    bool font_ok = current_font >= 0 && current_font < kFontCount &&
                   fonts[static_cast<size_t>(current_font)].texth > 0;
    // Falls back to 8 when no font is selected or its definition failed and left texth 0.
    p.gfx_texth = font_ok ? fonts[static_cast<size_t>(current_font)].texth : 8;
    // Last, so the repeat sees the resize and the reset variables.
    repeat_begin_frame(p, resized);
}

void GfxContext::flush_coverage() { coverage.flush(); }

void GfxContext::push_key(int32_t code) {
    while (key_queue.size() >= kKeyQueueLimit) key_queue.pop_front();
    key_queue.push_back(code);
}

void GfxContext::set_key_held(int32_t code, bool down) {
    if (down)
        keys_held.insert(code);
    else
        keys_held.erase(code);
}

void GfxContext::set_window_state(bool a, bool b, bool c) {
    // Bit 0 is always set: all false gives 1, all true gives 15.
    window_state = 1 + (a ? 2 : 0) + (b ? 4 : 0) + (c ? 8 : 0);
}

raster::Bitmap* GfxContext::resolve_source(const Program&, double d) {
    // NaN or -2 and below name nothing, values between -2 and 0 name the framebuffer, and 0 to
    // 1023 name an image slot, truncated, which may be empty. Example: 3.7 is slot 3.
    if (std::isnan(d) || d <= -2) return nullptr;
    if (d < 0) return &framebuffer;
    if (d >= kImageCount) return nullptr;
    return images[static_cast<size_t>(d)].get();
}

raster::Bitmap* GfxContext::resolve_read_target(const Program& p) {
    return resolve_source(p, p.gfx_dest);
}

raster::Bitmap* GfxContext::resolve_target(const Program& p) {
    raster::Bitmap* target = resolve_source(p, p.gfx_dest);
    // While a frame-cache recording is open and not live, drawing goes to the 1x1 scratch bitmap
    // and the real target is left unchanged.
    if (target && recorder && !recorder->live) return &scratch;
    return target;
}

void GfxContext::touch_target(Program& p, raster::Bitmap* bitmap) {
    touch_target_covering(p, bitmap, 0, 0, 0, 0);
}

void GfxContext::touch_target_covering(Program& p, raster::Bitmap* bitmap, int x0, int y0, int x1,
                                       int y1) {
    if (!bitmap) return;
    ++generations[bitmap];
    // The framebuffer's first touch in a frame carries out the deferred clear, sparing the given
    // rectangle; touch_target passes 0,0,0,0.
    if (bitmap == &framebuffer && !framebuffer_touched) {
        if (p.gfx_clear > -1) framebuffer.clear_outside(clear_colour(p.gfx_clear), x0, y0, x1, y1);
        framebuffer_touched = true;
    }
}

uint64_t GfxContext::generation(const raster::Bitmap* bitmap) const {
    auto it = generations.find(bitmap);
    // A bitmap that was never touched reports 0.
    return it == generations.end() ? 0 : it->second;
}

void GfxContext::fill_path(Program& p, raster::Bitmap* target, const Path& path) {
    // The batch gets a callback that touches the target; the batch decides when to call it.
    coverage.fill(target, pen_colour(p), static_cast<float>(p.gfx_a), blend_mode(p), path,
                  [&](raster::Bitmap* t) { touch_target(p, t); });
}

void GfxContext::fill_polygon(Program& p, raster::Bitmap* target,
                              std::span<const PathPoint> polygon) {
    coverage.fill_polygon(target, pen_colour(p), static_cast<float>(p.gfx_a), blend_mode(p),
                          polygon, [&](raster::Bitmap* t) { touch_target(p, t); });
}

}  // namespace jsfx
