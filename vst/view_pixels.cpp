// The framebuffer converted for the window's screen bitmap.
#include "vst/view_state.h"

namespace jsfx::vst3 {

void convert_pixels(const uint32_t* src, uint8_t* dst, int32_t count, PixelFormat format) {
    for (int32_t i = 0; i < count; ++i, dst += 4) {
        const uint32_t p = src[i];
        const auto r = static_cast<uint8_t>(p >> 16);
        const auto g = static_cast<uint8_t>(p >> 8);
        const auto b = static_cast<uint8_t>(p);
        switch (format) {
            case PixelFormat::argb: dst[0] = 255, dst[1] = r, dst[2] = g, dst[3] = b; break;
            case PixelFormat::rgba: dst[0] = r, dst[1] = g, dst[2] = b, dst[3] = 255; break;
            case PixelFormat::abgr: dst[0] = 255, dst[1] = b, dst[2] = g, dst[3] = r; break;
            case PixelFormat::bgra: dst[0] = b, dst[1] = g, dst[2] = r, dst[3] = 255; break;
        }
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
