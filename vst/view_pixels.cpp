// The framebuffer converted for the window's screen bitmap.
#include <bit>
#include <cstring>

#include "vst/view_state.h"

namespace jsfx::vst3 {

namespace {

// Where alpha, red, green and blue go in the four bytes of each format.
struct ByteOrder {
    uint8_t a, r, g, b;
};
constexpr ByteOrder kOrders[] = {
    {0, 1, 2, 3},  // argb
    {3, 0, 1, 2},  // rgba
    {0, 3, 2, 1},  // abgr
    {3, 2, 1, 0},  // bgra
};

// One pixel as the 32-bit word whose bytes in memory, on a little-endian machine, are
// the format's bytes with alpha 255.
template <PixelFormat F> inline uint32_t to_word(uint32_t p) {
    if constexpr (F == PixelFormat::bgra) return p | 0xFF000000u;
    if constexpr (F == PixelFormat::abgr) return (p << 8) | 0xFFu;
    if constexpr (F == PixelFormat::argb)
        return 0xFFu | ((p >> 8) & 0xFF00u) | ((p << 8) & 0xFF0000u) | (p << 24);
    return 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}

// Whole words instead of single bytes: a frame is a few megabytes, converted on every
// change, and the compiler vectorises this form.
template <PixelFormat F> void convert_words(const uint32_t* src, uint8_t* dst, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t word = to_word<F>(src[i]);
        std::memcpy(dst + 4 * static_cast<ptrdiff_t>(i), &word, 4);
    }
}

}  // namespace

void convert_pixels(const uint32_t* src, uint8_t* dst, int32_t count, PixelFormat format) {
    if constexpr (std::endian::native == std::endian::little) {
        switch (format) {
        case PixelFormat::argb: return convert_words<PixelFormat::argb>(src, dst, count);
        case PixelFormat::rgba: return convert_words<PixelFormat::rgba>(src, dst, count);
        case PixelFormat::abgr: return convert_words<PixelFormat::abgr>(src, dst, count);
        default: return convert_words<PixelFormat::bgra>(src, dst, count);
        }
    }
    const ByteOrder order = kOrders[static_cast<size_t>(format)];
    for (int32_t i = 0; i < count; ++i, dst += 4) {
        const uint32_t p = src[i];
        dst[order.a] = 255;
        dst[order.r] = static_cast<uint8_t>(p >> 16);
        dst[order.g] = static_cast<uint8_t>(p >> 8);
        dst[order.b] = static_cast<uint8_t>(p);
    }
}

bool View::copy_pixels(PixelFormat format, uint8_t* dst, int32_t stride) {
    Impl& v = *impl_;
    if (!v.context || !dst) return false;
    const raster::Bitmap& fb = v.context->framebuffer;
    if (fb.width() < 1 || fb.height() < 1) return false;
    for (int y = 0; y < fb.height(); ++y)
        convert_pixels(fb.row(y), dst + static_cast<ptrdiff_t>(y) * stride, fb.width(), format);
    v.needs_copy = false;
    return true;
}

}  // namespace jsfx::vst3
