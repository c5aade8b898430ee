#include "gfx/frame_repeat.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gfx/draw_record.h"
#include "gfx/gfx_context.h"
#include "gfx/hq_primitives.h"
#include "gfx/images.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "runtime/strings.h"
#include "support/test_program.h"

namespace jsfx {
namespace {

using raster::Pixel;
using test::call_varargs;

// What a frame of the test script varies.
struct Scene {
    int width = 64, height = 48;
    double hq = 1;
    double clear = 0;
    double colour = 0.8;
    double disc_x = 20;
    double number = 7;
    const char* label = "Hi";
    bool extra = false;        // one more shape at the end
    bool short_frame = false;  // the last shapes left out
    bool image = false;        // an image drawn into
    bool blit = false;         // the image, as drawn in this or an earlier frame
    bool read_pixel = false;
    bool font_change = false;  // a font slot defined in the middle of the frame
    double font_size = 12;
    bool region = false;       // a cached region
};

// What the script saw while drawing.
struct Seen {
    std::vector<double> pens;
    double read[3] = {-1, -1, -1};
    size_t draw_records = 0;
};

struct Canvas {
    explicit Canvas(bool repeat) : repeating(repeat) {
        p.gfx_context = &ctx;
        ctx.draw_recorder = &records;
    }
    bool repeating;
    test::TestProgram p{4096};
    GfxContext ctx;
    DrawRecorder records;

    std::vector<Pixel> pixels() const {
        std::vector<Pixel> out;
        for (int y = 0; y < ctx.framebuffer.height(); ++y)
            for (int x = 0; x < ctx.framebuffer.width(); ++x)
                out.push_back(ctx.framebuffer.at(x, y));
        return out;
    }
};

void set_pen(Program& p, double r, double g, double b) {
    p.gfx_r = r;
    p.gfx_g = g;
    p.gfx_b = b;
}

// One frame of the script, as the editor's frame function runs it.
Seen draw(Canvas& c, const Scene& s, bool wanted) {
    Program& p = c.p;
    Seen seen;
    c.records.calls.clear();
    p.gfx_hq = s.hq;
    p.gfx_clear = s.clear;
    c.ctx.repeat.wanted = c.repeating && wanted;
    c.ctx.begin_frame(p, s.width, s.height, 1.0);
    // Slot 2 as the last frame left it: the built-in face at first.
    call_varargs(gfx_setfont, p, {2});
    set_pen(p, 0.2, 0.25, 0.3);
    call_varargs(gfx_rect, p, {0, 0, 40, 30});
    set_pen(p, s.colour, 0.3, 0.1);
    call_varargs(gfx_hq_disc, p, {s.disc_x, 20, 6});
    p.gfx_a = 0.5;
    call_varargs(gfx_line, p, {2, 40, 60, 31});
    p.gfx_a = 1;
    *write_string(p, 5) = s.label;
    p.gfx_x = 12;
    p.gfx_y = 12;
    call_varargs(gfx_drawstr, p, {5});
    seen.pens.push_back(p.gfx_x);
    seen.pens.push_back(p.gfx_y);
    // The script goes on from where the text left the pen.
    call_varargs(gfx_lineto, p, {p.gfx_x + 10, 40});
    seen.pens.push_back(p.gfx_x);
    double number = s.number, digits = 1;
    gfx_drawnumber(p, &number, &digits);
    seen.pens.push_back(p.gfx_x);
    if (s.font_change) {
        *write_string(p, 6) = "Arial";
        call_varargs(gfx_setfont, p, {2, 6, s.font_size});
        call_varargs(gfx_drawstr, p, {5});
        seen.pens.push_back(p.gfx_x);
    }
    if (s.image) {
        double index = 3, w = 8, h = 6;
        gfx_setimgdim(p, &index, &w, &h);
        p.gfx_dest = 3;
        set_pen(p, 0.1, 0.9, s.colour);
        call_varargs(gfx_rect, p, {0, 0, 8, 6});
        p.gfx_dest = -1;
    }
    if (s.blit) {
        p.gfx_x = 44;
        p.gfx_y = 4;
        call_varargs(gfx_blit, p, {3, 1, 0});
    }
    if (s.read_pixel) {
        p.gfx_x = s.disc_x;
        p.gfx_y = 20;
        gfx_getpixel(p, &seen.read[0], &seen.read[1], &seen.read[2]);
        set_pen(p, seen.read[1], seen.read[2], seen.read[0]);
        call_varargs(gfx_rect, p, {30, 10, 4, 4});
    }
    if (s.region) call_varargs(gfx_hq_cache_begin, p, {4});
    if (!s.short_frame) {
        set_pen(p, 0.9, 0.9, 0.2);
        call_varargs(gfx_circle, p, {50, 36, 5, 1});
        call_varargs(gfx_hq_rrect, p, {36, 30, 20, 12, 3});
    }
    if (s.region) call_varargs(gfx_hq_cache_end, p, {4, 30, 20, 30, 26});
    if (s.extra) call_varargs(gfx_triangle, p, {4, 44, 20, 46, 10, 34});
    repeat_end_frame(p);
    c.ctx.flush_coverage();
    seen.draw_records = c.records.calls.size();
    return seen;
}

// Draws the scene on a repeating canvas and on a plain one and compares what each shows
// and what the script saw; returns whether the repeating canvas touched its pixels.
bool compare(Canvas& repeating, Canvas& plain, const Scene& s, bool wanted = true) {
    const Seen got = draw(repeating, s, wanted);
    const Seen want = draw(plain, s, wanted);
    EXPECT_EQ(repeating.pixels(), plain.pixels());
    EXPECT_EQ(got.pens, want.pens);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got.read[i], want.read[i]) << i;
    // Calls drawn again after a difference are not reported twice.
    EXPECT_EQ(got.draw_records, want.draw_records);
    return repeating.ctx.framebuffer_touched;
}

TEST(FrameRepeat, StillFramesStopDrawingOnceTheirCallsAreRecorded) {
    Canvas repeating(true), plain(false);
    Scene s;
    EXPECT_TRUE(compare(repeating, plain, s));   // a new framebuffer
    EXPECT_TRUE(compare(repeating, plain, s));   // recorded while drawn
    EXPECT_FALSE(compare(repeating, plain, s));  // the same calls: nothing drawn
    EXPECT_FALSE(compare(repeating, plain, s));
    s.disc_x = 21;                               // a difference: drawn again
    EXPECT_TRUE(compare(repeating, plain, s));
    // Without the owner's word nothing is recorded or skipped.
    EXPECT_TRUE(compare(repeating, plain, s, false));
    EXPECT_TRUE(compare(repeating, plain, s, false));
}

TEST(FrameRepeat, WhatPreventsRepeatingDrawsEveryFrame) {
    struct Case {
        const char* what;
        Scene scene;
    };
    Scene no_clear, image, blit, read, region;
    no_clear.clear = -1;
    image.image = true;
    blit.blit = true;
    read.read_pixel = true;
    region.region = true;
    const Case cases[] = {{"no clear", no_clear}, {"image", image},           {"blit", blit},
                          {"pixel read", read},    {"cached region", region}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas repeating(true), plain(false);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(compare(repeating, plain, c.scene)) << "frame " << i;
    }
}

// Whatever the sequence of frames, repeating changes no pixel and nothing the script sees.
TEST(FrameRepeat, AnySequenceOfFramesMatchesDrawingDirectly) {
    std::mt19937 random(20261215u);
    Canvas repeating(true), plain(false);
    Scene s;
    int hold = 0, untouched = 0;
    for (int i = 0; i < 800; ++i) {
        // Scenes last a few frames, so that frames get repeated between the changes.
        if (--hold < 0) {
            hold = static_cast<int>(2 + random() % 12);
            // What keeps a frame from repeating lasts one scene only.
            s.image = s.blit = s.read_pixel = s.region = false;
            switch (random() % 15) {
            case 0: s.colour = s.colour == 0.8 ? 0.6 : 0.8; break;
            case 1: s.disc_x = s.disc_x == 20 ? 18 : 20; break;
            case 2: s.number = s.number == 7 ? 8 : 7; break;
            case 3: s.label = s.label[1] == 'i' ? "Ho" : "Hi"; break;
            case 4: s.extra = !s.extra; break;
            case 5: s.short_frame = !s.short_frame; break;
            case 6: s.clear = s.clear == 0 ? 0x203040 : 0; break;
            case 7: s.hq = s.hq == 1 ? 0 : 1; break;
            case 8: s.width = s.width == 64 ? 60 : 64; break;
            case 9: s.image = true; break;
            case 10: s.read_pixel = true; break;
            case 11: s.font_change = !s.font_change; break;
            case 12: s.font_size = s.font_size == 12 ? 11 : 12; break;
            case 13: s.blit = true; break;
            default: s.region = true; break;
            }
        }
        if (!compare(repeating, plain, s, random() % 10 != 0)) ++untouched;
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "first difference at frame " << i;
            break;
        }
    }
    EXPECT_GT(untouched, 100);
}

}  // namespace
}  // namespace jsfx
