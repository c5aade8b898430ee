// draw_text: the one routine that lays text out for drawing and measuring, with a cached
// system font or with the built-in 8 x 8 face.
#include <algorithm>
#include <climits>
#include <cstring>

#include "gfx/builtin_font.h"
#include "gfx/cached_font.h"
#include "gfx/raster.h"
#include "gfx/text.h"

namespace jsfx {

namespace {

int32_t clamp_int(long long v) {
    return static_cast<int32_t>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

void write_measure(double* measure_w, double* measure_h, long long w, long long h) {
    if (measure_w) *measure_w = static_cast<double>(w);
    if (measure_h) *measure_h = static_cast<double>(h);
}

int32_t draw_with_font(raster::Bitmap& bitmap, TextRect rect, raster::CachedFont& font,
                       const char* text, int32_t length, raster::Pixel colour, int mode,
                       float opacity, int flags, double* y_out, double* measure_w,
                       double* measure_h) {
    const bool measuring = measure_w || measure_h;
    font.set_text_color(colour);
    font.set_combine_mode(mode, opacity);
    long long top = rect.top, x_end = rect.left, max_w = 0;
    while (length > 0) {
        const void* newline = std::memchr(text, '\n', static_cast<size_t>(length));
        const auto line =
            static_cast<int32_t>(newline ? static_cast<const char*>(newline) - text : length);
        // An empty line passes its newline, so it still advances by a line height.
        const int32_t n = line > 0 ? line : 1;
        raster::Rect extent{0, 0, 0, 0};
        int h =
            font.draw_text(bitmap, text, n, extent,
                           raster::kTextCalcRect | raster::kTextSingleLine | raster::kTextNoPrefix);
        if (measuring) {
            max_w = std::max<long long>(max_w, extent.right);
        } else {
            x_end = static_cast<long long>(rect.left) + extent.right;
            raster::Rect r{rect.left, clamp_int(top), rect.right, rect.bottom};
            h = font.draw_text(bitmap, text, n, r,
                               flags | raster::kTextSingleLine | raster::kTextNoPrefix);
            if (y_out) *y_out = static_cast<double>(clamp_int(top));
        }
        top += h;
        text += line;
        length -= line;
        if (length > 0) ++text, --length; // the newline
    }
    if (measuring) write_measure(measure_w, measure_h, max_w, top);
    return clamp_int(x_end);
}

// Walks the built-in face's layout from (x, y): glyph(x, y, byte) for every byte that
// has a glyph; x and y end after the last byte. Tabs, line breaks and blanks only move.
template <class Glyph>
void layout_builtin(const char* text, int32_t length, long long& x, long long& y, Glyph glyph) {
    const long long start_x = x;
    for (int32_t i = 0; i < length; ++i) {
        switch (text[i]) {
        case '\t':
            x += 40;
            break;
        case '\n':
            x = start_x, y += raster::kBuiltinGlyphSize;
            break;
        case '\r':
            x = start_x;
            break;
        case ' ':
            x += raster::kBuiltinGlyphSize;
            break;
        default:
            glyph(x, y, text[i]);
            x += raster::kBuiltinGlyphSize;
        }
    }
}

// Extent of text in the built-in face from (0, 0): width and height of the glyphs' cells;
// blanks and line breaks alone take no room.
void measure_builtin(const char* text, int32_t length, long long& w, long long& h) {
    long long x = 0, y = 0;
    w = h = 0;
    layout_builtin(text, length, x, y, [&](long long gx, long long gy, char) {
        w = std::max(w, gx + raster::kBuiltinGlyphSize);
        h = gy + raster::kBuiltinGlyphSize;
    });
}

int32_t draw_builtin(raster::Bitmap& bitmap, TextRect rect, const char* text, int32_t length,
                     raster::Pixel colour, int mode, float opacity, int flags, double* y_out,
                     double* measure_w, double* measure_h) {
    if (measure_w || measure_h) {
        long long w, h;
        measure_builtin(text, length, w, h);
        write_measure(measure_w, measure_h, w, h);
        return rect.left;
    }
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    raster::Bitmap* target = &bitmap;
    raster::Bitmap view;
    long long x = rect.left, y = rect.top, origin_x = 0, origin_y = 0;
    if (!(flags & kTextNoClip)) {
        if (width <= 0 || height <= 0) return 0;
        // The view starts at the rectangle's corner moved into the bitmap, keeping its size.
        origin_x = std::max(rect.left, 0);
        origin_y = std::max(rect.top, 0);
        view = raster::Bitmap::view(bitmap, static_cast<int>(origin_x), static_cast<int>(origin_y),
                                    clamp_int(width), clamp_int(height));
        target = &view;
        x = y = 0;
    }
    if (flags & (kTextCenter | kTextRight | kTextVCenter | kTextBottom)) {
        long long w, h;
        measure_builtin(text, length, w, h);
        if (flags & kTextRight)
            x += width - w;
        else if (flags & kTextCenter)
            x += width / 2 - w / 2;
        if (flags & kTextBottom)
            y += height - h;
        else if (flags & kTextVCenter)
            y += height / 2 - h / 2;
    }
    layout_builtin(text, length, x, y, [&](long long gx, long long gy, char c) {
        raster::draw_char(*target, clamp_int(gx), clamp_int(gy), c, colour, opacity, mode);
    });
    if (y_out) *y_out = static_cast<double>(clamp_int(y + origin_y));
    return clamp_int(x + origin_x);
}

} // namespace

int32_t draw_text(raster::Bitmap& bitmap, TextRect rect, raster::CachedFont* font, const char* text,
                  int32_t length, raster::Pixel colour, int mode, float opacity, int flags,
                  double* y_out, double* measure_w, double* measure_h) {
    if (font)
        return draw_with_font(bitmap, rect, *font, text, length, colour, mode, opacity, flags,
                              y_out, measure_w, measure_h);
    return draw_builtin(bitmap, rect, text, length, colour, mode, opacity, flags, y_out, measure_w,
                        measure_h);
}

} // namespace jsfx
