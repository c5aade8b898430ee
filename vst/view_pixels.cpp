// The framebuffer converted for the window's screen bitmap.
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

}  // namespace

void convert_pixels(const uint32_t* src, uint8_t* dst, int32_t count, PixelFormat format) {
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
