// A system font whose glyphs are rendered once (cached per code point, with the font's
// effects applied) and then drawn with a colour, an opacity and a blend mode.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/blend.h"
#include "gfx/system_font.h"

namespace jsfx::raster {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Effect flags of a cached font.
constexpr int kFontVertical = 0x1;         // text runs downwards, glyphs turned clockwise
constexpr int kFontVerticalBottomUp = 0x2; // with kFontVertical: runs upwards, turned the other way
constexpr int kFontBlur = 0x10;            // soften the glyphs
constexpr int kFontInvert = 0x20;          // fill each glyph cell and cut the glyph out of it
constexpr int kFontMono = 0x40;            // no antialiasing: coverage 0 or full
constexpr int kFontShadow = 0x80;          // black shadow one pixel right and down
constexpr int kFontOutline = 0x100;        // black one-pixel outline around the glyphs

// Layout flags of draw_text (the Win32 DrawText values).
constexpr int kTextCenter = 0x1;
constexpr int kTextRight = 0x2;
constexpr int kTextVCenter = 0x4;
constexpr int kTextBottom = 0x8;
constexpr int kTextSingleLine = 0x20; // newlines do not break lines
constexpr int kTextNoClip = 0x100;    // draw outside the rectangle too
constexpr int kTextCalcRect = 0x400;  // measure only
constexpr int kTextNoPrefix = 0x800;  // without it '&' marks a mnemonic: "&&" shows one '&'

class CachedFont {
  public:
    CachedFont() = default;
    CachedFont(const CachedFont&) = delete;
    CachedFont& operator=(const CachedFont&) = delete;

    // Takes ownership of font (replacing any previous one) and sets the effect flags.
    // False, and no font, when font is null.
    bool set_from_system_font(SystemFontHandle font, int flags);
    void set_text_color(Pixel colour) { colour_ = colour; }
    // Blend mode (blend.h; kBlitUseAlpha makes the colour's alpha scale the opacity) and opacity.
    void set_combine_mode(int mode, float alpha) {
        mode_ = mode;
        weight_ = opacity_weight(alpha);
    }

    // UTF-8 text of length bytes (a negative length: up to the terminating zero) laid out in
    // rect. With kTextCalcRect sets rect.right and rect.bottom to the text's extent from its
    // left and top and returns the height; otherwise draws, clipped to rect unless
    // kTextNoClip, and returns the height drawn. Without a font nothing happens and it
    // returns 0.
    int draw_text(Bitmap& bmp, const char* text, int length, Rect& rect, int flags);

    bool has_font() const { return font_ != nullptr; }
    int line_height() const { return metrics_.line_height; }
    int flags() const { return flags_; }

  private:
    // A glyph ready to draw: masks placed at (x, y) from the glyph's origin (horizontal
    // text: pen position and line top; vertical: column left and pen position).
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        int advance = 0;
        std::vector<uint8_t> mask;  // coverage in the text colour
        std::vector<uint8_t> under; // shadow and outline coverage in black; empty when none
    };

    const Glyph& glyph(char32_t code_point);
    Glyph build_glyph(char32_t code_point);
    void draw_mask(Bitmap& bmp, const Rect& clip, long long x, long long y, int width, int height,
                   const std::vector<uint8_t>& mask, Pixel colour, int weight) const;

    SystemFontHandle font_;
    SystemFontMetrics metrics_;
    int flags_ = 0;
    Pixel colour_ = make_pixel(255, 255, 255, 255);
    int mode_ = kBlendCopy;
    int weight_ = kFullWeight;
    std::unordered_map<char32_t, Glyph> glyphs_;
    // Plain ASCII glyphs by code, so labels skip the hash look-up (map nodes never move).
    std::array<const Glyph*, 128> ascii_{};
    std::vector<char32_t> text_; // the decoded text of the current call, kept for its capacity
};

// Decodes UTF-8 into code points; every byte of a malformed sequence becomes U+FFFD.
void decode_utf8(const char* text, int length, std::vector<char32_t>& out);

} // namespace jsfx::raster
