/*
 * CachedFont draws text onto a Bitmap from glyph masks that are built once per code point and then
 * blended with the current colour, weight and mode. set_from_system_font replaces the font, flags
 * and metrics and empties both glyph caches, so no glyph built under an older font or set of flags
 * survives. draw_text decodes the UTF-8 into text_ and removes mnemonic marks. It then splits the
 * text into lines and measures them, and either reports the extent or draws each line: shadow and
 * outline masks first, text masks second, then the underline. draw_mask clips one mask to the clip
 * rectangle and blends it pixel by pixel with a weight scaled by coverage.
 */
#include "gfx/cached_font.h"

#include <algorithm>
#include <climits>

#include "gfx/raster_span.h"

namespace jsfx::raster {

// glyphs_ must be emptied together with ascii_, because ascii_ holds pointers into glyphs_ nodes
// that clear() destroys.
bool CachedFont::set_from_system_font(SystemFontHandle font, int flags) {
    glyphs_.clear();
    ascii_.fill(nullptr);
    font_ = std::move(font);
    flags_ = flags;
    metrics_ = font_ ? system_font_metrics(*font_) : SystemFontMetrics{};
    // With a font the line height is at least 1, so consecutive lines (top + k * lh) never share
    // one position. Without a font it is 0.
    metrics_.line_height = font_ ? std::max(metrics_.line_height, 1) : 0;
    return font_ != nullptr;
}

void CachedFont::draw_mask(Bitmap& bmp, const Rect& clip, long long x, long long y, int width,
                           int height, const std::vector<uint8_t>& mask, Pixel colour,
                           int weight) const {
    // The column and row ranges of the mask that fall inside clip, in mask coordinates. For
    // example, x = -3 with clip.left = 0 starts at column 3. A mask wholly outside gives an empty
    // range, and the loops do nothing.
    const long long i0 = std::max(0LL, clip.left - x),
                    i1 = std::min<long long>(width, clip.right - x);
    const long long j0 = std::max(0LL, clip.top - y),
                    j1 = std::min<long long>(height, clip.bottom - y);
    // Copy (and the unknown modes, which copy) is what labels use: its own loop without
    // branches, which glyph edges would mispredict. mix_pixel gives back the pixel
    // unchanged at weight 0 and the colour at full weight.
    const int mode = mode_ & kBlendModeMask;
    const bool copy = mode < kBlendAdd || mode > kBlendHsvAdjust;
    for (long long j = j0; j < j1; ++j) {
        // x may be negative; only indices from i0 on are used, so every access lands at or right
        // of clip.left, inside the bitmap.
        Pixel* row = bmp.row(static_cast<int>(y + j)) + x;
        const uint8_t* cov = mask.data() + j * width;
        if (copy) {
            for (long long i = i0; i < i1; ++i) {
                const int c = cov[i];
                // c + (c >> 7) maps coverage 255 to 256, so full coverage keeps the whole weight:
                // 256 * 256 >> 8 = 256.
                row[i] = blend_detail::mix_pixel(row[i], colour, (weight * (c + (c >> 7))) >> 8);
            }
            continue;
        }
        for (long long i = i0; i < i1; ++i) {
            const int c = cov[i];
            // The scaled weight can still round to 0 (weight 1, coverage 100 gives 100 >> 8 = 0),
            // hence the second check.
            if (c == 0) continue;
            const int w = (weight * (c + (c >> 7))) >> 8;
            Pixel& p = row[i];
            if (w > 0) p = blend(p, colour, w, mode_);
        }
    }
}

int CachedFont::draw_text(Bitmap& bmp, const char* text, int length, Rect& rect, int flags) {
    if (!font_) {
        // Measuring without a font gives an empty extent at the rectangle's corner.
        if (flags & kTextCalcRect) rect.right = rect.left, rect.bottom = rect.top;
        return 0;
    }
    decode_utf8(text, length, text_);
    if (!(flags & kTextNoPrefix)) {
        // "&x" shows x (the mnemonic mark is not drawn), "&&" shows '&'.
        size_t out = 0;
        for (size_t i = 0; i < text_.size(); ++i) {
            // A lone '&' at the very end is dropped. For "a&&b" the index steps over the first '&'
            // and copies the second, giving "a&b".
            if (text_[i] == U'&' && ++i >= text_.size()) break;
            text_[out++] = text_[i];
        }
        text_.resize(out);
    }

    // Lines end at newlines unless the text is a single line; "\r\n" counts as one break.
    const bool single = flags & kTextSingleLine;
    // The scan runs up to i == size so the last line is reported too; a trailing newline yields an
    // extra empty line. For "ab\r\ncd" the lines are [0, 2) and [4, 6). In single-line mode only
    // the end of the text ends a line.
    auto for_each_line = [&](auto&& f) {
        size_t start = 0;
        for (size_t i = 0; i <= text_.size(); ++i) {
            if (i < text_.size() && (single || text_[i] != U'\n')) continue;
            size_t end = i;
            if (!single && end > start && text_[end - 1] == U'\r') --end;
            f(start, end);
            start = i + 1;
        }
    };
    // Code points below 32 take no width, so a stray '\r' or tab is invisible. The sum is capped
    // at 2^30 to stay an int.
    auto line_length = [&](size_t a, size_t b) {
        long long len = 0;
        for (size_t i = a; i < b; ++i)
            if (text_[i] >= 32) len += glyph(text_[i]).advance;
        return static_cast<int>(std::min<long long>(len, 1 << 30));
    };

    const int lh = metrics_.line_height;
    const bool vertical = flags_ & kFontVertical;
    const bool bottom_up = vertical && (flags_ & kFontVerticalBottomUp);
    int lines = 0, longest = 0;
    if (!text_.empty())
        for_each_line([&](size_t a, size_t b) {
            ++lines;
            longest = std::max(longest, line_length(a, b));
        });
    const int across =
        static_cast<int>(std::min<long long>(static_cast<long long>(lines) * lh, 1 << 30));
    const int tw = vertical ? across : longest;
    const int th = vertical ? longest : across;
    if (flags & kTextCalcRect) {
        rect.right =
            static_cast<int>(std::min<long long>(static_cast<long long>(rect.left) + tw, INT_MAX));
        rect.bottom =
            static_cast<int>(std::min<long long>(static_cast<long long>(rect.top) + th, INT_MAX));
        return th;
    }
    // Reached only when the text is empty after prefix removal.
    if (lines == 0) return 0;

    // clip starts as the bitmap's bounds, so draw_mask never writes outside the bitmap even with
    // kTextNoClip.
    Rect clip{0, 0, bmp.width(), bmp.height()};
    if (!(flags & kTextNoClip)) {
        clip.left = std::max(clip.left, rect.left);
        clip.top = std::max(clip.top, rect.top);
        clip.right = std::min(clip.right, rect.right);
        clip.bottom = std::min(clip.bottom, rect.bottom);
    }
    // The end alignment wins over centring. A block larger than the space gives a centred start
    // before lo.
    auto align = [](long long lo, long long hi, long long size, bool centre, bool end) {
        if (end) return hi - size;
        if (centre) return lo + (hi - lo - size) / 2;
        return lo;
    };
    const long long top =
        align(rect.top, rect.bottom, th, flags & kTextVCenter, flags & kTextBottom);
    const long long block_left =
        align(rect.left, rect.right, tw, flags & kTextCenter, flags & kTextRight);

    // A colour alpha of 255 keeps the weight whole.
    const int weight = (mode_ & kBlitUseAlpha) ? weight_with_alpha(weight_, colour_) : weight_;
    // Shadows and outlines are black but keep the text colour's alpha byte.
    const Pixel shade = make_pixel(0, 0, 0, pixel_a(colour_));
    int k = 0;
    for_each_line([&](size_t a, size_t b) {
        const int length_px = line_length(a, b);
        // Glyph origin of the line: pen and line top, or column left and pen.
        long long ox, oy;
        if (!vertical) {
            ox = align(rect.left, rect.right, length_px, flags & kTextCenter, flags & kTextRight);
            oy = top + static_cast<long long>(k) * lh;
        } else {
            ox = block_left + static_cast<long long>(k) * lh;
            // Upward text starts its pen at the bottom of the block and moves it up by each
            // advance.
            oy = bottom_up ? top + th : top;
        }
        // Every under mask of the line is drawn before any text mask, so a glyph's shadow or
        // outline never covers its neighbour's text.
        for (int pass = 0; pass < 2; ++pass) {
            long long pen = vertical ? oy : ox;
            for (size_t i = a; i < b; ++i) {
                if (text_[i] < 32) continue;
                const Glyph& g = glyph(text_[i]);
                const long long gx = (vertical ? ox : pen) + g.x, gy = (vertical ? pen : oy) + g.y;
                if (pass == 0 && !g.under.empty())
                    draw_mask(bmp, clip, gx, gy, g.width, g.height, g.under, shade, weight);
                if (pass == 1)
                    draw_mask(bmp, clip, gx, gy, g.width, g.height, g.mask, colour_, weight);
                pen += bottom_up ? -g.advance : g.advance;
            }
        }
        if (metrics_.underline && length_px > 0) {
            const int near = metrics_.ascent + metrics_.underline_offset;
            const int far = near + metrics_.underline_thickness;
            long long x0, y0, x1, y1;
            if (!vertical) {
                x0 = ox, x1 = ox + length_px, y0 = oy + near, y1 = oy + far;
            } else {
                // Clockwise glyphs put row r in column lh - 1 - r, so the underline band is
                // mirrored across the column. Anticlockwise glyphs keep it at near..far.
                x0 = bottom_up ? ox + near : ox + lh - far;
                x1 = x0 + metrics_.underline_thickness;
                y0 = bottom_up ? oy - length_px : oy;
                y1 = bottom_up ? oy : oy + length_px;
            }
            // The band is clamped to clip before filling.
            fill_area(bmp, std::max<long long>(x0, clip.left), std::max<long long>(y0, clip.top),
                      std::min<long long>(x1, clip.right), std::min<long long>(y1, clip.bottom),
                      colour_, weight, mode_);
        }
        ++k;
    });
    // The height of the whole block, whatever part of it was clipped.
    return th;
}

} // namespace jsfx::raster
