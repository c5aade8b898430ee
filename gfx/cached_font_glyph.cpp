// Glyph preparation of the cached font: rasterize once, turn for vertical text, then apply
// the effects in a fixed order (mono, blur, invert, then shadow and outline underneath).
#include <algorithm>

#include "gfx/cached_font.h"

namespace jsfx::raster {

namespace {

// Coverage bytes, row-major, w * h of them, placed at (x, y) from the glyph origin.
struct Mask {
    int x = 0, y = 0, w = 0, h = 0; // placement from the glyph origin
    std::vector<uint8_t> v;

    // Reads outside return 0, so the kernels below may look past the edges; ref() does no such
    // check.
    uint8_t at(int i, int j) const { // 0 outside
        return (i < 0 || j < 0 || i >= w || j >= h) ? 0 : v[static_cast<size_t>(j) * w + i];
    }
    uint8_t& ref(int i, int j) { return v[static_cast<size_t>(j) * w + i]; }
};

// Negative sizes clamp to 0 and give an empty mask.
Mask blank(int x, int y, int w, int h) {
    Mask m{x, y, std::max(w, 0), std::max(h, 0), {}};
    m.v.assign(static_cast<size_t>(m.w) * m.h, 0);
    return m;
}

// Turned a quarter clockwise: a horizontal pixel row r lands in column line_height - 1 - r.
Mask turn_clockwise(const Mask& m, int line_height) {
    // Example: line_height 10, m.y 2, m.h 5: rows 2..6 land in columns 7..3, so t.x = 3.
    Mask t = blank(line_height - m.y - m.h, m.x, m.h, m.w);
    for (int j = 0; j < t.h; ++j)
        for (int i = 0; i < t.w; ++i)
            t.ref(i, j) = m.at(j, m.h - 1 - i);
    return t;
}

// Turned a quarter anticlockwise: row r lands in column r, the pen runs upwards.
Mask turn_anticlockwise(const Mask& m) {
    // The new y is -(m.x + m.w), so the glyph lies above the pen that moves upwards.
    Mask t = blank(m.y, -(m.x + m.w), m.h, m.w);
    for (int j = 0; j < t.h; ++j)
        for (int i = 0; i < t.w; ++i)
            t.ref(i, j) = m.at(m.w - 1 - j, i);
    return t;
}

Mask padded(const Mask& m, int p) {
    Mask t = blank(m.x - p, m.y - p, m.w + 2 * p, m.h + 2 * p);
    for (int j = 0; j < m.h; ++j)
        for (int i = 0; i < m.w; ++i)
            t.ref(i + p, j + p) = m.at(i, j);
    return t;
}

// Padding lets the blur spread one pixel outward. The 3 x 3 kernel sums to 16 and the +8 rounds,
// so a solid 255 area stays 255.
Mask blurred(const Mask& src) {
    const Mask m = padded(src, 1);
    Mask t = m;
    static constexpr int kKernel[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (int j = 0; j < m.h; ++j)
        for (int i = 0; i < m.w; ++i) {
            int sum = 0;
            for (int b = -1; b <= 1; ++b)
                for (int a = -1; a <= 1; ++a)
                    sum += kKernel[b + 1][a + 1] * m.at(i + a, j + b);
            t.ref(i, j) = static_cast<uint8_t>((sum + 8) / 16);
        }
    return t;
}

// The cell (cx0, cy0)..(cx1, cy1) filled, the glyph cut out of it.
Mask inverted(const Mask& m, int cx0, int cy0, int cx1, int cy1) {
    // Mask pixels outside the cell are dropped, and cell pixels the mask does not cover become
    // 255.
    Mask t = blank(cx0, cy0, cx1 - cx0, cy1 - cy0);
    for (int j = 0; j < t.h; ++j)
        for (int i = 0; i < t.w; ++i)
            t.ref(i, j) = static_cast<uint8_t>(255 - m.at(i + t.x - m.x, j + t.y - m.y));
    return t;
}

} // namespace

CachedFont::Glyph CachedFont::build_glyph(char32_t code_point) {
    Glyph g;
    GlyphMask raw;
    // A failed render gives an empty glyph with advance 0; glyph() caches it like any other, so it
    // is not retried.
    if (!font_ || !render_system_glyph(*font_, code_point, raw)) return g;
    g.advance = raw.advance;
    const int line = metrics_.line_height;
    Mask m{raw.left, metrics_.ascent - raw.top, raw.width, raw.height, std::move(raw.coverage)};

    const bool vertical = flags_ & kFontVertical;
    const bool bottom_up = vertical && (flags_ & kFontVerticalBottomUp);
    // Turning first means blur, invert and shadow work in screen orientation, so the shadow falls
    // right and down whatever the text direction.
    if (vertical) m = bottom_up ? turn_anticlockwise(m) : turn_clockwise(m, line);

    if (flags_ & kFontMono)
        for (uint8_t& c : m.v)
            c = c >= 128 ? 255 : 0;
    if (flags_ & kFontBlur) m = blurred(m);
    // The cell spans advance by line height. It is turned like the glyph: upward text's cell lies
    // from -advance to 0 above the pen.
    if (flags_ & kFontInvert) {
        if (!vertical)
            m = inverted(m, 0, 0, g.advance, line);
        else if (bottom_up)
            m = inverted(m, 0, -g.advance, line, 0);
        else
            m = inverted(m, 0, 0, line, g.advance);
    }

    const bool shadow = flags_ & kFontShadow, outline = flags_ & kFontOutline;
    if (shadow || outline) {
        // The padding gives the shadow and outline a pixel of room. The shadow reads the pixel up
        // and to the left, and the outline takes the maximum of the 3 x 3 neighbourhood.
        m = padded(m, 1);
        Mask u = blank(m.x, m.y, m.w, m.h);
        for (int j = 0; j < m.h; ++j)
            for (int i = 0; i < m.w; ++i) {
                int c = shadow ? m.at(i - 1, j - 1) : 0;
                if (outline)
                    for (int b = -1; b <= 1; ++b)
                        for (int a = -1; a <= 1; ++a)
                            c = std::max<int>(c, m.at(i + a, j + b));
                u.ref(i, j) = static_cast<uint8_t>(c);
            }
        // under has the same placement and size as mask, so draw_mask uses one x, y, width and
        // height for both.
        g.under = std::move(u.v);
    }
    g.x = m.x;
    g.y = m.y;
    g.width = m.w;
    g.height = m.h;
    g.mask = std::move(m.v);
    return g;
}

// Maps nodes stay put on rehash, so the ascii_ pointers remain valid until set_from_system_font
// empties both.
const CachedFont::Glyph& CachedFont::glyph(char32_t code_point) {
    if (code_point < ascii_.size() && ascii_[code_point]) return *ascii_[code_point];
    auto it = glyphs_.find(code_point);
    if (it == glyphs_.end()) it = glyphs_.emplace(code_point, build_glyph(code_point)).first;
    if (code_point < ascii_.size()) ascii_[code_point] = &it->second;
    return it->second;
}

} // namespace jsfx::raster
