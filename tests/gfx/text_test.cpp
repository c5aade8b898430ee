#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gfx/cached_font.h"
#include "gfx/context_builtins.h"
#include "gfx/frame_cache.h"
#include "gfx/primitives.h"
#include "gfx/raster.h"
#include "gfx/text.h"
#include "runtime/platform.h"
#include "text_test_program.h"

namespace {

using namespace jsfx;
using test::call;
using test::Ink;
using test::ink_of;
using test::TextTestProgram;

constexpr double kLiteral = 10000;
const raster::Pixel kWhite = raster::make_pixel(255, 255, 255, 255);

double drawstr(TextTestProgram& p, double handle, std::vector<double> extra = {}) {
    extra.insert(extra.begin(), handle);
    return call(gfx_drawstr, p, extra);
}

void measure(TextTestProgram& p, double handle, double& w, double& h) {
    gfx_measurestr(p, &handle, &w, &h);
}

TEST(SetFont, DefinesSelectsAndReusesSlots) {
    TextTestProgram p({"", "Arial", std::string(200, 'x')});
    p.frame(16, 16);
    EXPECT_EQ(call(gfx_setfont, p, {1, kLiteral, 14}), 1);
    const FontSlot& slot = p.ctx.fonts[0];
    EXPECT_EQ(slot.face, "Arial");
    EXPECT_EQ(slot.size, 14);
    EXPECT_EQ(slot.texth, 14);
    EXPECT_EQ(p.gfx_texth, 14);
    EXPECT_EQ(p.ctx.current_font, 0);
    EXPECT_EQ(p.ctx.font_generation, 1u);
    const raster::CachedFont* font = slot.font.get();
    ASSERT_TRUE(font && font->has_font());

    // The same definition again (the face now named) changes nothing.
    EXPECT_EQ(call(gfx_setfont, p, {1.9, kLiteral + 1, 14.7}), 1);
    EXPECT_EQ(p.ctx.font_generation, 1u);
    EXPECT_EQ(slot.font.get(), font);

    struct Selection {
        std::vector<double> args;
        int32_t font;
        double texth;
    };
    const Selection selections[] = {
        {{0}, -1, 8}, {{1}, 0, 14},    {{129}, -1, 8}, {{1.5}, 0, 14},          {{2}, -1, 8},
        {{1}, 0, 14}, {{0.99}, -1, 8}, {{1}, 0, 14},   {{std::nan("")}, -1, 8}, {{1}, 0, 14},
        {{}, -1, 8},
    };
    for (const Selection& s : selections) {
        EXPECT_EQ(call(gfx_setfont, p, s.args), 1) << s.args.size();
        EXPECT_EQ(p.ctx.current_font, s.font);
        EXPECT_EQ(p.gfx_texth, s.texth);
    }

    // A redefinition reuses the font object and counts as a change.
    EXPECT_EQ(call(gfx_setfont, p, {1, kLiteral, 20}), 1);
    EXPECT_EQ(p.ctx.font_generation, 2u);
    EXPECT_EQ(slot.font.get(), font);
    EXPECT_EQ(p.gfx_texth, 20);
    p.gfx_texth = 0;
    p.frame(16, 16);
    EXPECT_EQ(p.gfx_texth, 20); // the next frame still reports the selected font

    // Defaults: size 10; long faces are cut to 127 bytes.
    EXPECT_EQ(call(gfx_setfont, p, {3, kLiteral + 1}), 1);
    EXPECT_EQ(p.ctx.fonts[2].size, 10);
    EXPECT_EQ(call(gfx_setfont, p, {4, kLiteral + 2, 12}), 1);
    EXPECT_EQ(p.ctx.fonts[3].face, std::string(127, 'x'));

    p.gfx_context = nullptr;
    EXPECT_EQ(call(gfx_setfont, p, {1}), 0);
}

TEST(SetFont, FlagLetters) {
    TextTestProgram p({"Arial"});
    p.frame(16, 16);
    auto letters = [](const char* s) { // as a character constant: last letter lowest
        double v = 0;
        for (; *s; ++s)
            v = v * 256 + static_cast<unsigned char>(*s);
        return v;
    };
    struct Case {
        double value;
        int32_t flags;
    };
    const Case cases[] = {
        {letters("bi"), 0x3000000}, {letters("x"), 0},
        {letters("U"), 0x4000000},  {letters("zS"), 0x81},
        {letters("Y"), 0x3},        {letters("rvmo"), 0x170},
        {letters("bq"), 0x1000000}, {-5, 0},
        {std::nan(""), 0},          {1e20, 0}, // every byte 0xFF
    };
    int index = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(call(gfx_setfont, p, {static_cast<double>(index), kLiteral, 12, c.value}), 1);
        const FontSlot& slot = p.ctx.fonts[static_cast<size_t>(index - 1)];
        EXPECT_EQ(slot.flags, c.flags) << c.value;
        ASSERT_TRUE(slot.font);
        EXPECT_EQ(slot.font->flags(), c.flags & 0xFFFFFF) << c.value; // effects only
        ++index;
    }

    // Bold inks more than regular at the same size.
    auto ink_with = [&](double flags) {
        TextTestProgram q({"Arial", "HHHH"});
        q.frame(120, 40);
        call(gfx_setfont, q, {1, kLiteral, 24, flags});
        drawstr(q, kLiteral + 1);
        return ink_of(q.ctx.framebuffer).pixels;
    };
    EXPECT_GT(ink_with(letters("b")), ink_with(0));
}

TEST(SetFont, HeightFromSize) {
    TextTestProgram p({"Arial"});
    p.frame(16, 16);
    for (double size : {1.0, 0.0, -3.0}) {
        EXPECT_EQ(call(gfx_setfont, p, {1, kLiteral, size}), 1);
        EXPECT_EQ(p.ctx.fonts[0].texth, 1);
        EXPECT_EQ(p.gfx_texth, 1);
        EXPECT_LE(p.ctx.fonts[0].font->line_height(), 3) << size; // a one-pixel em
    }
    // The size sets the character height (0.95 of it), so a line is taller than the size.
    call(gfx_setfont, p, {1, kLiteral, 100});
    EXPECT_GT(p.ctx.fonts[0].font->line_height(), 100);
    EXPECT_LT(p.ctx.fonts[0].font->line_height(), 130);
}

// Expected picture: built-in glyphs at given places, clipped to a rectangle.
struct Glyph {
    char c;
    int x, y;
};

raster::Bitmap expected_glyphs(int w, int h, const std::vector<Glyph>& glyphs, int x0, int y0,
                               int x1, int y1) {
    raster::Bitmap all(w, h), clipped(w, h);
    for (const Glyph& g : glyphs)
        raster::draw_char(all, g.x, g.y, g.c, kWhite, 1.0f, 0);
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w); ++x)
            clipped.at(x, y) = all.at(x, y);
    return clipped;
}

TEST(DrawStr, BuiltinFaceLayout) {
    constexpr int W = 72, H = 40;
    struct Case {
        const char* text;
        double x, y;
        std::vector<double> extra; // flags, right, bottom
        std::vector<Glyph> glyphs;
        int clip[4];
        double x_after, y_after;
    };
    const Case cases[] = {
        {"ab", 4, 6, {}, {{'a', 4, 6}, {'b', 12, 6}}, {0, 0, W, H}, 20, 6},
        // Flags without their rectangle count for nothing.
        {"ab", 4.9, 6.2, {1}, {{'a', 4, 6}, {'b', 12, 6}}, {0, 0, W, H}, 20, 6},
        {"ab", 4, 6, {1, 50}, {{'a', 4, 6}, {'b', 12, 6}}, {0, 0, W, H}, 20, 6},
        {"ab\ncd",
         4,
         6,
         {},
         {{'a', 4, 6}, {'b', 12, 6}, {'c', 4, 14}, {'d', 12, 14}},
         {0, 0, W, H},
         20,
         14},
        {"a\tb\rc", 4, 6, {}, {{'a', 4, 6}, {'b', 52, 6}, {'c', 4, 6}}, {0, 0, W, H}, 12, 6},
        {"a b", 4, 6, {}, {{'a', 4, 6}, {'b', 20, 6}}, {0, 0, W, H}, 28, 6},
        // Centred in (4, 6)-(44, 30): 40 wide, the text 16.
        {"ab", 4, 6, {1, 44, 30}, {{'a', 16, 6}, {'b', 24, 6}}, {4, 6, 44, 30}, 32, 6},
        {"ab", 4, 6, {2 | 8, 44, 30}, {{'a', 28, 22}, {'b', 36, 22}}, {4, 6, 44, 30}, 44, 22},
        {"ab", 4, 6, {1 | 4, 44, 30}, {{'a', 16, 14}, {'b', 24, 14}}, {4, 6, 44, 30}, 32, 14},
        {"ab\ncd",
         4,
         6,
         {2 | 4, 44, 30},
         {{'a', 28, 10}, {'b', 36, 10}, {'c', 28, 18}, {'d', 36, 18}},
         {4, 6, 44, 30},
         44,
         18},
        // Unclipped alignment; unknown flag bits are dropped.
        {"ab", 4, 6, {0x100 | 1 | 0x20, 44, 30}, {{'a', 16, 6}, {'b', 24, 6}}, {0, 0, W, H}, 32, 6},
        // Clipped to the rectangle.
        {"abc",
         4,
         6,
         {0, 16, 30},
         {{'a', 4, 6}, {'b', 12, 6}, {'c', 20, 6}},
         {4, 6, 16, 30},
         28,
         6},
        // A rectangle reaching left of the bitmap keeps its size from the bitmap's edge.
        {"ab", -4, 6, {0, 12, 30}, {{'a', 0, 6}, {'b', 8, 6}}, {0, 6, 16, 30}, 16, 6},
        // An empty rectangle draws nothing and reports x = 0.
        {"ab", 4, 6, {0, 4, 30}, {}, {0, 0, 0, 0}, 0, 6},
    };
    for (const Case& c : cases) {
        TextTestProgram p({c.text});
        p.frame(W, H);
        p.gfx_x = c.x;
        p.gfx_y = c.y;
        EXPECT_EQ(drawstr(p, kLiteral, c.extra), kLiteral);
        const raster::Bitmap want =
            expected_glyphs(W, H, c.glyphs, c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        EXPECT_TRUE(test::same_pixels(p.ctx.framebuffer, want))
            << c.text << " flags " << (c.extra.empty() ? -1 : c.extra[0]);
        EXPECT_EQ(p.gfx_x, c.x_after) << c.text;
        EXPECT_EQ(p.gfx_y, c.y_after) << c.text;

        // The same into an image stored bottom-up.
        p.ctx.images[0] = std::make_unique<raster::Bitmap>(W, H, true);
        p.gfx_dest = 0;
        p.gfx_x = c.x;
        p.gfx_y = c.y;
        drawstr(p, kLiteral, c.extra);
        EXPECT_TRUE(test::same_pixels(*p.ctx.images[0], want)) << c.text << " bottom-up";
        EXPECT_EQ(p.gfx_y, c.y_after) << c.text;
    }
}

TEST(DrawStr, PenColourOpacityAndMode) {
    TextTestProgram p({"#"});
    p.frame(8, 8);
    call(gfx_set, p, {1, 0.5, 0.25, 0.5});
    p.gfx_clear = -1;
    p.ctx.framebuffer.clear(raster::make_pixel(0, 0, 200, 255));
    drawstr(p, kLiteral);
    raster::Bitmap want(8, 8);
    want.clear(raster::make_pixel(0, 0, 200, 255));
    raster::draw_char(want, 0, 0, '#', raster::make_pixel(255, 127, 63, 255), 0.5f, 0);
    EXPECT_TRUE(test::same_pixels(p.ctx.framebuffer, want));
}

TEST(DrawStr, NothingToDrawAndBadStrings) {
    TextTestProgram p({"", "<bad string>"});
    p.frame(120, 10);
    p.gfx_x = 3;
    p.gfx_y = 1;
    EXPECT_EQ(drawstr(p, kLiteral), kLiteral); // empty: the pen stays
    EXPECT_EQ(p.gfx_x, 3);
    EXPECT_FALSE(p.ctx.framebuffer_touched);
    p.gfx_dest = -2;
    EXPECT_EQ(drawstr(p, kLiteral + 1), kLiteral + 1); // no target
    EXPECT_EQ(p.gfx_x, 3);
    EXPECT_FALSE(p.ctx.framebuffer_touched);

    p.gfx_dest = -1;
    EXPECT_EQ(drawstr(p, 5000), 5000); // names no string
    EXPECT_EQ(p.gfx_x, 3 + 12 * 8);
    TextTestProgram q({"<bad string>"});
    q.frame(120, 10);
    q.gfx_x = 3;
    q.gfx_y = 1;
    drawstr(q, kLiteral);
    EXPECT_TRUE(test::same_pixels(p.ctx.framebuffer, q.ctx.framebuffer));

    p.gfx_context = nullptr;
    EXPECT_EQ(drawstr(p, kLiteral + 1), kLiteral + 1);
}

class FontText : public ::testing::Test {
  protected:
    void SetUp() override {
        p.frame(160, 120);
        ASSERT_EQ(call(gfx_setfont, p, {1, 10000, 20}), 1);
        ASSERT_EQ(p.ctx.current_font, 0);
    }
    void size_of(double handle, double& w, double& h) {
        w = h = -1;
        measure(p, handle, w, h);
    }
    // Literals: 0 face, 1 "ab\ncd", 2 "ab", 3 "cd", 4 "ab\n\ncd", 5 "WWWWWW".
    TextTestProgram p{{"Arial", "ab\ncd", "ab", "cd", "ab\n\ncd", "WWWWWW"}};
};

TEST_F(FontText, MeasuresLines) {
    double abw, abh, cdw, cdh, w, h;
    size_of(kLiteral + 2, abw, abh);
    size_of(kLiteral + 3, cdw, cdh);
    EXPECT_GT(abw, 0);
    EXPECT_EQ(abh, p.ctx.fonts[0].font->line_height());
    size_of(kLiteral + 1, w, h);
    EXPECT_EQ(w, std::max(abw, cdw));
    EXPECT_EQ(h, 2 * abh);
    size_of(kLiteral + 4, w, h); // an empty line takes a line height
    EXPECT_EQ(h, 3 * abh);
    EXPECT_FALSE(p.ctx.framebuffer_touched); // measuring draws nothing
}

TEST_F(FontText, TwoLinesMoveThePen) {
    double cdw, lh;
    size_of(kLiteral + 3, cdw, lh);
    p.gfx_x = 10.7;
    p.gfx_y = 20.2;
    drawstr(p, kLiteral + 1);
    EXPECT_EQ(p.gfx_y, 20 + lh);  // top of the last line
    EXPECT_EQ(p.gfx_x, 10 + cdw); // after the last line
    const Ink ink = ink_of(p.ctx.framebuffer);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 20);
    EXPECT_GT(ink.bottom, 20 + lh); // the second line is drawn below the first
    EXPECT_LE(ink.bottom, 20 + 2 * lh);

    p.gfx_x = 10;
    p.gfx_y = 20;
    drawstr(p, kLiteral + 4);
    EXPECT_EQ(p.gfx_y, 20 + 2 * lh);
}

TEST_F(FontText, ClipsAndAligns) {
    double w, h;
    size_of(kLiteral + 5, w, h);
    p.gfx_x = 10;
    p.gfx_y = 10;
    drawstr(p, kLiteral + 5, {0, 30, 100});
    Ink ink = ink_of(p.ctx.framebuffer);
    EXPECT_GT(ink.pixels, 0);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 30);

    p.frame(161, 120); // a new, cleared framebuffer
    p.gfx_x = 0;
    p.gfx_y = 0;
    drawstr(p, kLiteral + 5, {1 | 4, 161, 120});
    ink = ink_of(p.ctx.framebuffer);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 80.5, 3.0);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 60, h / 2);
    EXPECT_EQ(p.gfx_x, w); // the left edge plus the width, whatever the alignment
}

TEST(MeasureStr, BuiltinFace) {
    TextTestProgram p({"", "   ", "ab", "ab\ncd ", "a\tb", " \n\t", "x\n"});
    p.frame(16, 16);
    struct Case {
        double handle;
        double w, h;
    };
    const Case cases[] = {
        {kLiteral, -7, -7}, // empty: untouched
        {kLiteral + 1, 0, 0}, {kLiteral + 2, 16, 8}, {kLiteral + 3, 16, 16}, {kLiteral + 4, 56, 8},
        {kLiteral + 5, 0, 0}, {kLiteral + 6, 8, 8},  {5000, 96, 8}, // "<bad string>"
    };
    p.gfx_x = 5;
    for (const Case& c : cases) {
        double handle = c.handle, w = -7, h = -7;
        EXPECT_EQ(gfx_measurestr(p, &handle, &w, &h), &handle);
        EXPECT_EQ(w, c.w) << c.handle;
        EXPECT_EQ(h, c.h) << c.handle;
    }
    EXPECT_EQ(p.gfx_x, 5);
    EXPECT_FALSE(p.ctx.framebuffer_touched);

    double handle = kLiteral + 2, w = -7, h = -7;
    p.gfx_dest = 1024; // no target: nothing written
    gfx_measurestr(p, &handle, &w, &h);
    EXPECT_EQ(w, -7);
    p.gfx_dest = -1;
    p.gfx_context = nullptr;
    EXPECT_EQ(gfx_measurestr(p, &handle, &w, &h), &handle);
    EXPECT_EQ(w, -7);
}

TEST(DrawNumber, Precision) {
    struct Case {
        double n, digits;
        const char* text;
    };
    const Case cases[] = {
        {3.14159, 2.4, "3.14"}, {3.14159, 2.5, "3.142"},
        {3.14159, -3, "3"},     {3.14159, 40, "3.1415899999999999"},
        {-0.5, 0, "-0"},        {1e20, 1, "100000000000000000000.0"},
    };
    for (const Case& c : cases) {
        TextTestProgram p({c.text});
        p.frame(200, 12);
        p.gfx_x = 2.5;
        p.gfx_y = 3.5;
        double n = c.n, digits = c.digits;
        EXPECT_EQ(gfx_drawnumber(p, &n, &digits), &n);
        const double len = static_cast<double>(std::string(c.text).size());
        EXPECT_EQ(p.gfx_x, 2 + 8 * len) << c.text;
        EXPECT_EQ(p.gfx_y, 3.5); // not moved

        TextTestProgram q({c.text});
        q.frame(200, 12);
        q.gfx_x = 2;
        q.gfx_y = 3;
        drawstr(q, kLiteral);
        EXPECT_TRUE(test::same_pixels(p.ctx.framebuffer, q.ctx.framebuffer)) << c.text;
    }
    TextTestProgram p;
    double n = 1, digits = 0;
    p.gfx_context = nullptr;
    EXPECT_EQ(gfx_drawnumber(p, &n, &digits), &n);
}

// A recording that is not live takes no text call: the text is laid out into the scratch
// bitmap so the pen moves as if drawn, and the call's box covers that movement.
TEST(TextRecording, TextRunsAndFontChangesGoLive) {
    TextTestProgram p({"ab", "Arial"});
    p.frame(40, 20);
    p.ctx.recorder = std::make_unique<FrameRecording>();
    const FrameRecording& rec = *p.ctx.recorder;
    p.gfx_x = 4;
    p.gfx_y = 6;
    EXPECT_EQ(drawstr(p, kLiteral), kLiteral);
    EXPECT_EQ(p.gfx_x, 20);
    EXPECT_FALSE(p.ctx.framebuffer_touched);
    double n = 12.5, digits = 1;
    gfx_drawnumber(p, &n, &digits);
    EXPECT_EQ(p.gfx_x, 52);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].kind, kCallDrawStr);
    EXPECT_EQ(rec.calls[0].text, "ab");
    EXPECT_EQ(rec.calls[1].kind, kCallDrawNumber);
    EXPECT_EQ(rec.calls[1].args, (std::vector<double>{12.5, 1}));
    ASSERT_EQ(rec.boxes.size(), 2u);
    for (const CacheRect& box : rec.boxes) {
        EXPECT_LE(box.y0, 6);
        EXPECT_GE(box.y1, 14);
    }
    EXPECT_LE(rec.boxes[0].x0, 4);
    EXPECT_GE(rec.boxes[0].x1, 20);
    EXPECT_LE(rec.boxes[1].x0, 20);
    EXPECT_GE(rec.boxes[1].x1, 52);

    // Defining a font makes the recording draw for real; it replays what it holds.
    EXPECT_EQ(call(gfx_setfont, p, {1, kLiteral + 1, 12}), 1);
    EXPECT_TRUE(rec.live);
    EXPECT_FALSE(rec.invalidated);
    EXPECT_TRUE(p.ctx.framebuffer_touched);
    EXPECT_GT(ink_of(p.ctx.framebuffer).pixels, 0);
    EXPECT_EQ(p.gfx_x, 52); // the state after the replay is the script's
    EXPECT_EQ(p.ctx.current_font, 0);
}

// The trace switch is read once per process, so the traced calls run in a child process
// whose standard error is checked.
std::string escape_regex(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (std::string_view(".()[]{}*+?^$|\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

void traced_calls() {
    platform::set_env("JSFX_GFX_TRACE", "1");
    TextTestProgram p({"Hi"});
    p.frame(16, 16);
    p.gfx_x = 3;
    p.gfx_y = 4.5;
    call(gfx_rect, p, {1, 2, 3, 4});
    p.gfx_mode = 2;
    p.gfx_dest = 0.25;
    call(gfx_drawstr, p, {kLiteral, 1, 0.1, 1e300});
    double n = 1, digits = 2, w = 0, h = 0, s = kLiteral;
    gfx_drawnumber(p, &n, &digits); // not traced
    gfx_measurestr(p, &s, &w, &h);  // not traced
    p.gfx_context = nullptr;        // text traces even without a context
    call(gfx_drawstr, p, {7777});
    std::fflush(stderr);
    std::exit(0);
}

TEST(DrawingTrace, Lines) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string expected =
        "gfx_rect(1, 2, 3, 4) rgba=1,1,1,1 mode=0 dest=-1 x=3 y=4.5\n"
        "gfx_drawstr 'Hi' (10000, 1, 0.10000000000000001, 1.0000000000000001e+300) "
        "rgba=1,1,1,1 mode=2 dest=0.25 x=3 y=4.5\n"
        "gfx_drawstr '?' (7777) rgba=1,1,1,1 mode=2 dest=0.25 x=3 y=4.5\n";
    EXPECT_EXIT(traced_calls(), ::testing::ExitedWithCode(0), "^" + escape_regex(expected) + "$");
}

} // namespace
