/*
 * Exercises the drawing context and the gfx builtins through a GfxProgram, whose gfx_* fields hold
 * the script-visible drawing state and whose context member holds the framebuffer, image slots,
 * key queue, dropped files and menu callback. Builtins are called with argument lists through
 * call_varargs, and p.frame(w, h[, scale]) starts a frame, resetting some state and resizing the
 * framebuffer. Clearing is deferred from frame start to the first drawing call of the frame, and
 * framebuffer_touched records whether the framebuffer changed during the frame. A null gfx_context
 * leaves only the builtins that change script state working.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "gfx/context_builtins.h"
#include "gfx/primitives.h"
#include "gfx/raster.h"
#include "gfx_test_program.h"

namespace {

using jsfx::GfxContext;
using jsfx::raster::Bitmap;
using jsfx::test::call_varargs;
using jsfx::test::GfxProgram;

// The cases expect resolve_target to pick the framebuffer for -1, -1.5 and -0.1, and the image in
// slot 1023 for 1023.9. They expect null for -2, for 1024, for slot 5, which holds no image, and
// for NaN.
TEST(GfxContext, TargetResolution) {
    GfxProgram p;
    // Only slot 1023 is given a bitmap, so slot 5 stays empty and must resolve to null.
    p.context.images[1023] = std::make_unique<Bitmap>(4, 4);
    const Bitmap* fb = &p.context.framebuffer;
    const Bitmap* image = p.context.images[1023].get();
    struct Case {
        double dest;
        const Bitmap* expected;
    } cases[] = {{-1, fb},      {-1.5, fb},        {-0.1, fb},
                 {-2, nullptr}, {1023.9, image},   {1024, nullptr},
                 {5, nullptr},  {std::nan(""), nullptr}};
    for (const Case& c : cases) {
        p.gfx_dest = c.dest;
        EXPECT_EQ(p.context.resolve_target(p), c.expected) << c.dest;
    }
}

// With only r and g given, gfx_b is expected to take r's value of 0.5, alpha and a2 become 1, mode
// is reset to 0 and dest keeps 3. The seven-argument call below then also sets mode, dest and a2.
TEST(GfxContext, SetFillsDefaultsByArgumentCount) {
    GfxProgram p;
    p.gfx_dest = 3;
    p.gfx_mode = 5;
    call_varargs(jsfx::gfx_set, p, {0.5, 0.25});
    EXPECT_EQ(p.gfx_r, 0.5);
    EXPECT_EQ(p.gfx_g, 0.25);
    EXPECT_EQ(p.gfx_b, 0.5);
    EXPECT_EQ(p.gfx_a, 1);
    EXPECT_EQ(p.gfx_mode, 0);
    EXPECT_EQ(p.gfx_a2, 1);
    EXPECT_EQ(p.gfx_dest, 3);
    call_varargs(jsfx::gfx_set, p, {0.1, 0.2, 0.3, 0.4, 17, -1, 0.6});
    EXPECT_EQ(p.gfx_mode, 17);
    EXPECT_EQ(p.gfx_dest, -1);
    EXPECT_EQ(p.gfx_a2, 0.6);
}

TEST(GfxContext, PenColourBytes) {
    GfxProgram p;
    // Each case pairs a gfx_r value with the red byte expected at bits 16 to 23, above a 0xFF
    // alpha byte. 0.999 gives 254 and 0.5 gives 127, which fits truncating value × 255. 1.5 gives
    // 255, while -0.1, NaN and 1e300 all give 0.
    struct Case {
        double value;
        int byte;
    } cases[] = {{0.999, 254}, {1.5, 255}, {-0.1, 0}, {std::nan(""), 0}, {1e300, 0}, {0.5, 127}};
    for (const Case& c : cases) {
        p.gfx_r = c.value;
        p.gfx_g = p.gfx_b = 0;
        // a2 of 1 makes the alpha byte 0xFF in every expected colour.
        p.gfx_a2 = 1;
        EXPECT_EQ(jsfx::pen_colour(p), 0xFF000000u | (static_cast<uint32_t>(c.byte) << 16))
            << c.value;
    }
}

TEST(GfxContext, BlendAndBlitModes) {
    GfxProgram p;
    // Each case pairs a gfx_mode value with the blend mode that blend_mode must return.
    struct Case {
        double mode;
        int blend;
    } cases[] = {{0x31, 3}, {0x61, 1}, {0x60, 0}, {1, 1}, {0, 0}, {0x11, 1}, {0x51, 5}};
    for (const Case& c : cases) {
        p.gfx_mode = c.mode;
        EXPECT_EQ(jsfx::blend_mode(p), c.blend) << c.mode;
    }
    // With mode 0, an image source is expected to blit with alpha and bilinear filtering, while
    // the framebuffer as source gets filtering only. Mode 6 is expected to give no flags at all.
    Bitmap image(2, 2);
    p.gfx_mode = 0;
    EXPECT_EQ(jsfx::blit_mode(p, p.context, &image),
              jsfx::raster::kBlitUseAlpha | jsfx::raster::kBlitFilterBilinear);
    EXPECT_EQ(jsfx::blit_mode(p, p.context, &p.context.framebuffer),
              jsfx::raster::kBlitFilterBilinear);
    p.gfx_mode = 6;
    EXPECT_EQ(jsfx::blit_mode(p, p.context, &image), 0);
}

TEST(GfxContext, KeyQueueAndHeldKeys) {
    GfxProgram p;
    double c = 65536;
    EXPECT_EQ(jsfx::gfx_getchar(p, &c), 7);
    c = 0;
    // With an empty queue, a query of 0 returns 0.
    EXPECT_EQ(jsfx::gfx_getchar(p, &c), 0);
    // The queue is capped at 256, so pushing 300 keys drops the oldest 300 − 256 = 44, keys 0 to
    // 43. The next query of 0 then returns the oldest remaining key, 44.
    for (int i = 0; i < 300; ++i) p.context.push_key(i);
    EXPECT_EQ(p.context.key_queue.size(), 256u);
    EXPECT_EQ(jsfx::gfx_getchar(p, &c), 44);  // the oldest 44 were dropped
    // A query naming a character reports whether that key is held: 1 while 'a' is held and 0 after
    // its release.
    p.context.set_key_held('a', true);
    c = 'a';
    EXPECT_EQ(jsfx::gfx_getchar(p, &c), 1);
    p.context.set_key_held('a', false);
    EXPECT_EQ(jsfx::gfx_getchar(p, &c), 0);
}

TEST(GfxContext, FirstFrameResetsDrawingStateOnce) {
    GfxProgram p;
    p.gfx_r = 0.2;
    p.gfx_mode = 3;
    p.gfx_texth = 30;
    p.context.push_key('x');
    // The first frame resets colour, mode and text height and empties the key queue. A later frame
    // keeps the colour and mode the script set, but still resets gfx_a to 1 and gfx_dest to -1 and
    // stores the frame size in gfx_w and gfx_h.
    p.frame(8, 8);
    EXPECT_EQ(p.gfx_r, 1);
    EXPECT_EQ(p.gfx_mode, 0);
    EXPECT_EQ(p.gfx_texth, 8);
    EXPECT_TRUE(p.context.key_queue.empty());
    p.gfx_r = 0.2;
    p.gfx_mode = 3;
    p.gfx_a = 0.3;
    p.gfx_dest = 4;
    p.frame(8, 8);
    EXPECT_EQ(p.gfx_r, 0.2);
    EXPECT_EQ(p.gfx_mode, 3);
    EXPECT_EQ(p.gfx_a, 1);
    EXPECT_EQ(p.gfx_dest, -1);
    EXPECT_EQ(p.gfx_w, 8);
    EXPECT_EQ(p.gfx_h, 8);
}

TEST(GfxContext, ClearHappensAtFirstDrawingOfAFrame) {
    GfxProgram p;
    // A gfx_clear of -1 asks for no clearing, so the first frame changes only by the resize, which
    // leaves transparent black.
    p.gfx_clear = -1;
    p.frame(4, 4);
    EXPECT_TRUE(p.context.framebuffer_touched);  // a resize counts as a change
    EXPECT_EQ(p.pixel(0, 0), 0u);               // resize clears to transparent black
    call_varargs(jsfx::gfx_rect, p, {0, 0, 4, 4});
    // The pen is opaque white after the first-frame reset, so the whole rectangle becomes
    // 0xFFFFFFFF.
    EXPECT_EQ(p.pixel(3, 3), 0xFFFFFFFFu);

    // Same size, no clearing: the old picture stays under new drawing.
    p.frame(4, 4);
    EXPECT_FALSE(p.context.framebuffer_touched);
    p.gfx_r = 0;
    // With red at 0 the pixel is expected to be 0xFF00FFFF, so red sits in bits 16 to 23. Pixel
    // (3, 3) keeps the previous frame's white.
    call_varargs(jsfx::gfx_rect, p, {0, 0, 1, 1});
    EXPECT_EQ(p.pixel(0, 0), 0xFF00FFFFu);
    EXPECT_EQ(p.pixel(3, 3), 0xFFFFFFFFu);

    // Clearing to a colour happens at the first drawing, not at frame start.
    p.gfx_clear = 0x0000FF;  // red byte first
    p.frame(4, 4);
    EXPECT_EQ(p.pixel(3, 3), 0xFFFFFFFFu);
    call_varargs(jsfx::gfx_rect, p, {0, 0, 1, 1});
    // The clear value 0x0000FF appears as 0x00FF0000: its low byte moves to bits 16 to 23 and the
    // alpha byte is zero.
    EXPECT_EQ(p.pixel(3, 3), 0x00FF0000u);
    EXPECT_TRUE(p.context.framebuffer_touched);
}

// The first rectangle of a frame triggers the clear; an opaque filled one may keep the
// clear out of its own pixels, so every kind must show exactly clear-then-draw.
TEST(GfxContext, FirstRectangleDrawsOverTheClear) {
    struct Case {
        double x, y, w, h, filled, alpha, mode;
    };
    const Case cases[] = {
        {1, 1, 4, 3, 1, 1, 0},      {-3, -2, 20, 4, 1, 1, 0}, {2, 3, 9, 9, 1, 1, 0},
        {1, 1, 4, 3, 1, 0.5, 0},    {1, 1, 4, 3, 1, 1, 1},    {1, 1, 4, 3, 0, 1, 0},
        {1, 1, 4, 3, 1, 1.5, 0x60}, // mode 0x60 is copy
    };
    // clear is gfx_clear 0x102040 with its low byte moved to bits 16 to 23 and its high byte to
    // bits 0 to 7, with zero alpha. pen is the colour set below.
    const jsfx::raster::Pixel clear = 0x00402010u, pen = 0xFF80C0E0u;
    for (const Case& c : cases) {
        GfxProgram p;
        p.gfx_clear = 0x102040; // red byte first
        p.frame(7, 5);
        // The first frame fills everything with white, so any pixel the second frame's clear
        // misses would show as white.
        call_varargs(jsfx::gfx_rect, p, {0, 0, 7, 5}); // an old picture everywhere
        p.frame(7, 5);
        // Each component is a byte plus one half, over 255. For example 0x80.8p0 is 128.5, so
        // truncating value × 255 still gives exactly 0x80 despite float rounding.
        p.gfx_r = 0x80.8p0 / 255, p.gfx_g = 0xC0.8p0 / 255, p.gfx_b = 0xE0.8p0 / 255;
        p.gfx_a = c.alpha;
        p.gfx_mode = c.mode;
        call_varargs(jsfx::gfx_rect, p, {c.x, c.y, c.w, c.h, c.filled});
        // The expected picture is a fresh clear followed by the same rectangle drawn with the
        // raster routines. For the outline case, width and height minus one are passed.
        Bitmap want(7, 5);
        want.clear(clear);
        if (c.filled > 0.5)
            jsfx::raster::fill_rect(want, static_cast<int>(c.x), static_cast<int>(c.y),
                                    static_cast<int>(c.w), static_cast<int>(c.h), pen,
                                    static_cast<float>(c.alpha), jsfx::blend_mode(p));
        else
            jsfx::raster::draw_rect(want, static_cast<int>(c.x), static_cast<int>(c.y),
                                    static_cast<int>(c.w) - 1, static_cast<int>(c.h) - 1, pen,
                                    static_cast<float>(c.alpha), jsfx::blend_mode(p));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(p.pixel(x, y), want.at(x, y))
                    << "rect " << c.x << "," << c.y << " at " << x << "," << y;
    }
}

// Setting gfx_ext_retina to 1 before a frame at scale 2 opts in: it becomes 2 and the context
// scale becomes 2. Without the opt-in it stays 0, and a scale of -1 leaves the context scale at 1.
TEST(GfxContext, RetinaScaleOptIn) {
    GfxProgram p;
    p.gfx_ext_retina = 1;
    p.frame(4, 4, 2.0);
    EXPECT_EQ(p.gfx_ext_retina, 2);
    EXPECT_EQ(p.context.retina_scale, 2.0);
    GfxProgram q;
    q.frame(4, 4, 2.0);
    EXPECT_EQ(q.gfx_ext_retina, 0);
    q.frame(4, 4, -1);
    EXPECT_EQ(q.context.retina_scale, 1.0);
}

TEST(GfxContext, DroppedFilesCursorAndMenu) {
    GfxProgram p;
    p.context.dropped_files = {"/a.wav", "/b.wav"};
    // Index 1 copies the second path into string slot 5 and returns 1. Index 2, past the end,
    // returns 0, and a negative index returns 0 and empties the list.
    EXPECT_EQ(call_varargs(jsfx::gfx_getdropfile, p, {1, 5}), 1);
    EXPECT_EQ(*p.slots[5], "/b.wav");
    EXPECT_EQ(call_varargs(jsfx::gfx_getdropfile, p, {2}), 0);
    EXPECT_EQ(call_varargs(jsfx::gfx_getdropfile, p, {-1}), 0);
    EXPECT_TRUE(p.context.dropped_files.empty());

    // The cursor id is clamped to the int32 maximum for 3e10, and -7.9 is truncated toward zero to
    // -7.
    call_varargs(jsfx::gfx_setcursor, p, {3e10});
    EXPECT_EQ(p.cursor_id, 2147483647);
    call_varargs(jsfx::gfx_setcursor, p, {-7.9});
    EXPECT_EQ(p.cursor_id, -7);

    *p.slots[5] = "One|Two";
    EXPECT_EQ(call_varargs(jsfx::gfx_showmenu, p, {5}), 0);  // no callback installed
    std::string seen;
    // The callback receives the menu text and gfx_x, gfx_y truncated to 10 and 20. gfx_showmenu
    // returns whatever the callback returns.
    p.context.menu_callback = [&](const std::string& text, int32_t x, int32_t y) {
        seen = text + "@" + std::to_string(x) + "," + std::to_string(y);
        return 2;
    };
    p.gfx_x = 10.7;
    p.gfx_y = 20.2;
    EXPECT_EQ(call_varargs(jsfx::gfx_showmenu, p, {5}), 2);
    EXPECT_EQ(seen, "One|Two@10,20");
    EXPECT_EQ(call_varargs(jsfx::gfx_showmenu, p, {6}), 0);  // empty string
}

TEST(GfxContext, NullContextLeavesOnlyStateBuiltins) {
    GfxProgram p;
    // Without a context, gfx_set and gfx_setcursor still change script state. gfx_rect returns 0,
    // and gfx_getpixel returns its first argument and leaves the colour untouched.
    p.gfx_context = nullptr;
    call_varargs(jsfx::gfx_set, p, {0.5});
    EXPECT_EQ(p.gfx_g, 0.5);
    call_varargs(jsfx::gfx_setcursor, p, {4});
    EXPECT_EQ(p.cursor_id, 4);
    EXPECT_EQ(call_varargs(jsfx::gfx_rect, p, {0, 0, 4, 4}), 0);
    double r = 9, g = 9, b = 9;
    EXPECT_EQ(jsfx::gfx_getpixel(p, &r, &g, &b), &r);
    EXPECT_EQ(r, 9);
}

}  // namespace
