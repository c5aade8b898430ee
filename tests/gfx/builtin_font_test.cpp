/*
 * Checks the 8x8 builtin font: every glyph stays inside its cell when drawn, printable glyphs all
 * differ, and draw_char applies opacity and clips against a view.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "gfx/builtin_font.h"

namespace {

using namespace jsfx::raster;

const Pixel kInk = make_pixel(255, 255, 255, 255);

TEST(BuiltinFont, EveryGlyphStaysInItsCell) {
    for (int c = 1; c < 256; ++c) {
        Bitmap bmp(18, 18);
        // Drawn at (5, 5) in an 18x18 bitmap, every inked pixel must fall within 5..12 on both
        // axes.
        draw_char(bmp, 5, 5, static_cast<char>(c), kInk, 1.0f, kBlendCopy);
        int ink = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x) {
                if (!bmp.at(x, y)) continue;
                ++ink;
                EXPECT_TRUE(x >= 5 && x < 13 && y >= 5 && y < 13) << c << ": " << x << "," << y;
            }
        EXPECT_EQ(ink == 0, c == ' ') << c; // only the space is blank
    }
}

TEST(BuiltinFont, PrintableGlyphsAreDistinct) {
    std::set<std::string> shapes;
    for (int c = 32; c < 127; ++c)
        shapes.insert(
            std::string(reinterpret_cast<const char*>(builtin_glyph(static_cast<char>(c))), 8));
    EXPECT_EQ(shapes.size(), 95u);
    // Outside printable ASCII one shared glyph, unlike any printable one.
    EXPECT_EQ(std::memcmp(builtin_glyph('\x01'), builtin_glyph('\xd0'), 8), 0);
    EXPECT_EQ(shapes.count(std::string(reinterpret_cast<const char*>(builtin_glyph('\x7f')), 8)),
              0u);
}

TEST(BuiltinFont, DrawsWithOpacityAndClips) {
    Bitmap bmp(8, 8);
    draw_char(bmp, 0, 0, 'l', kInk, 0.5f, kBlendCopy);
    int half = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Pixel p = bmp.at(x, y);
            // White at opacity 0.5 over zero gives 127 in every channel, so each pixel is either
            // untouched or exactly that value.
            EXPECT_TRUE(p == 0 || p == make_pixel(127, 127, 127, 127));
            half += p != 0;
        }
    EXPECT_GT(half, 0);
    Bitmap parent(12, 12);
    Bitmap view = Bitmap::view(parent, 2, 2, 8, 8);
    // The positions include INT_MIN and INT_MAX, with y at half of x. The ring of parent pixels
    // around the 8x8 view at (2, 2) must stay zero.
    for (int at : {-7, -4, 4, 7, -2147483647 - 1, 2147483647})
        for (char c : {'W', '#', 'g'})
            draw_char(view, at, at / 2, c, kInk, 1.0f, kBlendCopy);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (x < 2 || y < 2 || x >= 10 || y >= 10) {
                EXPECT_EQ(parent.at(x, y), 0u) << x << "," << y;
            }
}

} // namespace
