/*
 * Tests CachedFont with a system Arial face: draw_text measures text (kTextCalcRect), draws it,
 * clips it, aligns it, and applies colour, opacity and the mono, shadow, invert and vertical
 * flags. The helpers build a handle with create_system_font, find the bounding box of inked
 * pixels, and measure text from a fixed origin of (5, 7), so callers subtract that origin from
 * measured extents. A last test checks how decode_utf8 replaces malformed bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/cached_font.h"

// Fontconfig keeps a few blocks of its parsed configuration for the life of the process;
// the leak checker of sanitizer builds is told so (the hook is unused elsewhere).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace jsfx::raster;

constexpr int kLine = kTextSingleLine | kTextNoPrefix;

// A negative height asks for the em size and a positive one for the whole cell, as
// CharacterHeightIsTheEmSize checks.
SystemFontHandle arial(int height, int weight = 400) {
    SystemFontRequest request;
    request.face = "Arial";
    request.height = height;
    request.weight = weight;
    return create_system_font(request);
}

// Start values lose to any real pixel, so with no ink, left stays 1 << 30 and right stays -1.
struct Ink {
    int pixels = 0, left = 1 << 30, top = 1 << 30, right = -1,
        bottom = -1; // right, bottom inclusive
};

Ink ink_of(const Bitmap& bmp, Pixel background = 0) {
    Ink ink;
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) {
            if (bmp.at(x, y) == background) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

// With kTextCalcRect, draw_text only extends r from (5, 7): width is right - 5 and height is
// bottom - 7.
Rect measure(CachedFont& font, const char* text, int flags = kLine) {
    Bitmap none;
    Rect r{5, 7, 5, 7};
    font.draw_text(none, text, -1, r, flags | kTextCalcRect);
    return r;
}

class CachedFontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every fixture test needs an Arial-compatible face and fails here without one.
        ASSERT_TRUE(font.set_from_system_font(arial(-20), 0)) << "no system font for Arial";
        font.set_text_color(make_pixel(255, 255, 255, 255));
    }
    CachedFont font;
};

TEST_F(CachedFontTest, MeasuresWidthAndLineHeight) {
    const Rect a = measure(font, "a"), ab = measure(font, "ab");
    EXPECT_GT(a.right - a.left, 0);
    EXPECT_GT(ab.right, a.right);
    EXPECT_EQ(a.bottom - a.top, font.line_height());
    Bitmap none;
    Rect r{0, 0, 0, 0};
    // With an explicit length of 2 and a zero rect, the return value is the laid-out height: one
    // line.
    EXPECT_EQ(font.draw_text(none, "ab", 2, r, kLine | kTextCalcRect), font.line_height());
    // Lines break at newlines unless the text is one line; an empty line still counts.
    EXPECT_EQ(measure(font, "ab\n\ncd", kTextNoPrefix).bottom - 7, 3 * font.line_height());
    // CR LF also breaks the line and the \r adds no width, so the widest line ends where "ab"
    // alone does.
    EXPECT_EQ(measure(font, "ab\r\ncd", kTextNoPrefix).right, measure(font, "ab").right);
    // A lone newline still measures one line height.
    EXPECT_EQ(measure(font, "\n").bottom - 7, font.line_height());
    // A mnemonic mark takes no room; "&&" shows one ampersand.
    EXPECT_EQ(measure(font, "&ab", 0).right, ab.right);
    EXPECT_EQ(measure(font, "a&&", 0).right, measure(font, "a&").right);

    CachedFont big;
    ASSERT_TRUE(big.set_from_system_font(arial(-40), 0));
    EXPECT_GT(big.line_height(), font.line_height());
    EXPECT_GT(measure(big, "ab").right, ab.right);
}

TEST_F(CachedFontTest, CharacterHeightIsTheEmSize) {
    // A capital of an Arial-compatible face is about 0.72 of the em; a positive height asks
    // for the whole cell (ascent + descent) instead.
    CachedFont big;
    ASSERT_TRUE(big.set_from_system_font(arial(-100), 0));
    big.set_text_color(make_pixel(255, 255, 255, 255));
    Bitmap bmp(200, 160);
    Rect r{10, 10, 0, 0};
    // kTextNoClip lets a zero-size rect draw. 0.72 of a 100-pixel em gives the expected cap height
    // of 72, within 3.
    big.draw_text(bmp, "H", -1, r, kLine | kTextNoClip);
    const Ink ink = ink_of(bmp);
    EXPECT_NEAR(ink.bottom - ink.top + 1, 72, 3);
    CachedFont cell;
    ASSERT_TRUE(cell.set_from_system_font(arial(50), 0));
    EXPECT_NEAR(cell.line_height(), 50, 1);
}

TEST_F(CachedFontTest, DrawsCyrillicAndLatin) {
    for (const char* text : {"\xD0\x96", "\xD1\x8F", "W"}) { // Zhe, ya, W
        Bitmap bmp(40, 40);
        Rect r{4, 4, 40, 40};
        // draw_text returns the line height when drawing one line, just as when measuring it.
        EXPECT_EQ(font.draw_text(bmp, text, -1, r, kLine), font.line_height());
        const Ink ink = ink_of(bmp);
        EXPECT_GT(ink.pixels, 20) << text;
    }
    // Different letters give different pictures.
    Bitmap a(40, 40), b(40, 40);
    Rect ra{4, 4, 40, 40}, rb = ra;
    font.draw_text(a, "\xD0\x96", -1, ra, kLine);
    font.draw_text(b, "\xD0\x94", -1, rb, kLine);
    int differ = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            differ += a.at(x, y) != b.at(x, y);
    // More than 10 differing pixels rules out both letters coming out as one shared shape.
    EXPECT_GT(differ, 10);
}

TEST_F(CachedFontTest, ClipsToTheRectangleUnlessTold) {
    Bitmap bmp(60, 40);
    // Right and bottom are exclusive, so clipped ink must stay within x 10..21 and y 10..17.
    Rect r{10, 10, 22, 18};
    font.draw_text(bmp, "WWW", -1, r, kLine);
    const Ink clipped = ink_of(bmp);
    EXPECT_GT(clipped.pixels, 0);
    EXPECT_GE(clipped.left, 10);
    EXPECT_GE(clipped.top, 10);
    EXPECT_LT(clipped.right, 22);
    EXPECT_LT(clipped.bottom, 18);
    bmp.clear(0);
    font.draw_text(bmp, "WWW", -1, r, kLine | kTextNoClip);
    const Ink free = ink_of(bmp);
    // Unclipped, three W's reach past x 30 and below y 20.
    EXPECT_GE(free.right, 30);
    EXPECT_GE(free.bottom, 20);
    // Text running off the bitmap is clipped to it.
    Rect edge{-15, -8, 0, 0};
    // There is no assertion here: drawing from (-15, -8) must simply stay inside the bitmap.
    font.draw_text(bmp, "WWWWWWWW", -1, edge, kLine | kTextNoClip);
}

TEST_F(CachedFontTest, AlignsInsideTheRectangle) {
    const int width = measure(font, "ab").right - 5;
    struct Case {
        int flags, x, y; // expected top left of the laid-out text
    };
    const Rect box{10, 20, 110, 80};
    const int lh = font.line_height();
    // Right alignment ends the text at 110. Centring splits the slack with integer division, so a
    // width of 20 gives 10 + 80 / 2 = 50. Bottom alignment puts the line's top lh above 80.
    const Case cases[] = {
        {0, 10, 20},
        {kTextRight, 110 - width, 20},
        {kTextCenter, 10 + (100 - width) / 2, 20},
        {kTextBottom, 10, 80 - lh},
        {kTextVCenter | kTextCenter, 10 + (100 - width) / 2, 20 + (60 - lh) / 2},
    };
    // The ink of the text drawn at the expected corner, unaligned, is the reference.
    for (const Case& c : cases) {
        Bitmap aligned(130, 100), reference(130, 100);
        Rect r = box;
        font.draw_text(aligned, "ab", -1, r, kLine | c.flags);
        Rect at{c.x, c.y, 130, 100};
        font.draw_text(reference, "ab", -1, at, kLine);
        const Ink a = ink_of(aligned), b = ink_of(reference);
        EXPECT_EQ(a.left, b.left) << c.flags;
        EXPECT_EQ(a.top, b.top) << c.flags;
        // Matching left, top and pixel count means the aligned text matches the reference drawn
        // unaligned at the expected corner.
        EXPECT_EQ(a.pixels, b.pixels) << c.flags;
    }
}

TEST_F(CachedFontTest, ColourOpacityAndEffects) {
    const Pixel red = make_pixel(255, 0, 0, 255);
    font.set_text_color(red);
    font.set_combine_mode(kBlendCopy, 0.5f);
    Bitmap bmp(40, 30);
    Rect r{2, 2, 40, 30};
    font.draw_text(bmp, "I", -1, r, kLine);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const Pixel p = bmp.at(x, y);
            EXPECT_EQ(pixel_g(p), 0);
            // A copy at 0.5 opacity keeps red at or below 128 and green at 0.
            EXPECT_LE(pixel_r(p), 128); // never more than half opacity
        }
    EXPECT_GT(ink_of(bmp).pixels, 0);

    // Mono: every drawn pixel is the full colour. Shadow: black appears beside it.
    CachedFont mono;
    mono.set_from_system_font(arial(-20), kFontMono | kFontShadow);
    mono.set_text_color(red);
    const Pixel grey = make_pixel(128, 128, 128, 255);
    bmp.clear(grey);
    Rect m{2, 2, 40, 30};
    mono.draw_text(bmp, "o", -1, m, kLine);
    int reds = 0, shades = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const Pixel p = bmp.at(x, y);
            // On grey, a pixel may be exact red (mono allows no partial coverage), a darker
            // neutral with r == g below 128 (the shadow), or untouched grey.
            if (p == red)
                ++reds;
            else if (pixel_r(p) < 128 && pixel_r(p) == pixel_g(p))
                ++shades;
            else
                EXPECT_EQ(p, grey) << x << "," << y;
        }
    EXPECT_GT(reds, 10);
    EXPECT_GT(shades, 3);

    // Invert fills the glyph cell (advance x line height) and cuts the glyph out of it.
    const Pixel white = make_pixel(255, 255, 255, 255);
    CachedFont plain, inverted;
    plain.set_from_system_font(arial(-20), 0);
    inverted.set_from_system_font(arial(-20), kFontInvert);
    plain.set_text_color(white);
    inverted.set_text_color(white);
    Bitmap a(40, 30), b(40, 30);
    Rect p1{2, 2, 40, 30}, p2 = p1;
    plain.draw_text(a, "o", -1, p1, kLine);
    inverted.draw_text(b, "o", -1, p2, kLine);
    const Ink cell = ink_of(b);
    EXPECT_EQ(cell.top, 2);
    // The inverted fill spans line_height rows from y = 2, and runs to x = 2 plus the advance of
    // "o" as measured from origin 5.
    EXPECT_EQ(cell.bottom, 2 + plain.line_height() - 1);
    EXPECT_EQ(cell.right + 1, measure(plain, "o").right - 5 + 2);
    for (int y = cell.top; y <= cell.bottom; ++y)
        for (int x = cell.left; x <= cell.right; ++x) {
            // Faint edge coverage rounds to nothing in the plain picture: allow a trace.
            if (a.at(x, y) == 0) {
                // Where the plain glyph has no ink, the inverted cell is near white; where it is
                // solid white, near zero. Partly covered pixels go unchecked.
                EXPECT_GE(pixel_r(b.at(x, y)), 250) << x << "," << y;
            } else if (a.at(x, y) == white) {
                EXPECT_LE(pixel_r(b.at(x, y)), 5) << x << "," << y;
            }
        }
}

TEST_F(CachedFontTest, VerticalTextRunsDown) {
    CachedFont down;
    ASSERT_TRUE(down.set_from_system_font(arial(-20), kFontVertical));
    const Rect horizontal = measure(font, "abc");
    const Rect vertical = measure(down, "abc");
    // Vertical text swaps the extents: its width is the horizontal height and its height is the
    // horizontal width.
    EXPECT_EQ(vertical.right - vertical.left, horizontal.bottom - horizontal.top);
    EXPECT_EQ(vertical.bottom - vertical.top, horizontal.right - horizontal.left);
    down.set_text_color(make_pixel(255, 255, 255, 255));
    Bitmap bmp(60, 90);
    Rect r{10, 10, 0, 0};
    down.draw_text(bmp, "abc", -1, r, kLine | kTextNoClip);
    const Ink ink = ink_of(bmp);
    EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
    EXPECT_GE(ink.left, 10);
    // The column starts at x 10 and is no wider than one line height.
    EXPECT_LE(ink.right, 10 + down.line_height());
}

TEST(CachedFont, WithoutAFontDoesNothing) {
    CachedFont font;
    EXPECT_FALSE(font.set_from_system_font(nullptr, 0));
    Bitmap bmp(10, 10);
    Rect r{1, 2, 30, 40};
    // With no font, measuring returns 0 and collapses the rect to its top-left corner (1, 2).
    EXPECT_EQ(font.draw_text(bmp, "abc", -1, r, kTextCalcRect), 0);
    EXPECT_EQ(r.right, 1);
    EXPECT_EQ(r.bottom, 2);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    struct Case {
        const char* text;
        std::vector<char32_t> expected;
    };
    const Case cases[] = {
        {"a\xD0\x96", {U'a', 0x416}},
        {"\xE2\x82\xAC\xF0\x9F\x8E\xB5", {0x20AC, 0x1F3B5}},
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // surrogate
        {"\xD0", {0xFFFD}},                         // cut short
        {"\xE2\x82x", {0xFFFD, 0xFFFD, U'x'}},
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // past U+10FFFF
        {"\xFF", {0xFFFD}},
    };
    // out is reused across cases and compared whole, so each call must replace its contents, not
    // append to them.
    std::vector<char32_t> out;
    for (const Case& c : cases) {
        // Each byte of a bad sequence becomes one U+FFFD: two for the overlong pair, three for the
        // surrogate, and two before 'x' in the cut-short "\xE2\x82x".
        decode_utf8(c.text, -1, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
    decode_utf8("abc", 2, out);
    EXPECT_EQ(out, (std::vector<char32_t>{U'a', U'b'}));
    // Null text with a positive length yields an empty result.
    decode_utf8(nullptr, 5, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
