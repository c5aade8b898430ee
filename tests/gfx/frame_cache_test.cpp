/*
 * Checks that a per-frame drawing cache reproduces exactly what drawing without it would produce.
 * The cache is opened with gfx_hq_cache_begin and closed with gfx_hq_cache_end, and while it is
 * open it may keep and reuse a region. Each test drives two Canvas objects through the same
 * frames: one built with caching and one reference built with it disabled. draw_scene runs one
 * frame of a script shaped by a Scene, and compare_frame requires equal pixels, pen positions,
 * pixel reads and image contents afterwards. Most tests also match the lines the cache traces to
 * stderr, to follow its states: drawn live, kept, switched to live, or skipped.
 */
#include "gfx/frame_cache.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gfx/gfx_context.h"
#include "gfx/hq_primitives.h"
#include "gfx/images.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "runtime/platform.h"
#include "runtime/strings.h"
#include "support/test_program.h"

namespace jsfx {
namespace {

using raster::Pixel;

struct SceneProgram : test::TestProgram {
    SceneProgram() : TestProgram(4096) {}
};

using test::call_varargs;

// Sets only the colour channels; gfx_a is left alone, so callers that change alpha restore it
// themselves.
void set_pen(Program& p, double r, double g, double b) {
    p.gfx_r = r;
    p.gfx_g = g;
    p.gfx_b = b;
}

// A drawing context with its program; caching off builds the reference picture.
struct Canvas {
    explicit Canvas(bool caching) {
        // The setting only has to hold while the context is constructed: "0" disables caching for
        // the reference, and an unset variable leaves caching on. It is unset again right after so
        // later contexts are unaffected.
        platform::set_env("JSFX_GFX_CACHE", caching ? nullptr : "0");
        ctx = std::make_unique<GfxContext>();
        platform::set_env("JSFX_GFX_CACHE", nullptr);
        p.gfx_context = ctx.get();
        p.gfx_hq = 1;
        p.gfx_clear = 0;
    }
    SceneProgram p;
    std::unique_ptr<GfxContext> ctx;

    Pixel at(int x, int y) const { return ctx->framebuffer.at(x, y); }
    // Row-major copy of an image slot; a slot holding no bitmap gives an empty vector, so two
    // canvases that never set up the image still compare equal.
    std::vector<Pixel> image_pixels(size_t index) const {
        std::vector<Pixel> out;
        if (const raster::Bitmap* image = ctx->images[index].get())
            for (int y = 0; y < image->height(); ++y)
                for (int x = 0; x < image->width(); ++x)
                    out.push_back(image->at(x, y));
        return out;
    }
    std::vector<Pixel> pixels() const {
        std::vector<Pixel> out;
        for (int y = 0; y < ctx->framebuffer.height(); ++y)
            for (int x = 0; x < ctx->framebuffer.width(); ++x)
                out.push_back(at(x, y));
        return out;
    }
};

// What a frame of the test script varies.
struct Scene {
    // The defaults form the unchanged frame; tests alter one field at a time to see whether the
    // cache notices.
    int width = 64, height = 48;
    // Copied into gfx_hq at the start of each frame; 0 is the "exact drawing" variant in the
    // change list.
    double hq = 1;
    // Grey level of the full-frame rectangle; 0.25 ends up as channel value 63, the backdrop the
    // tests look for under the disc.
    double backdrop = 0.25;
    double colour = 0.8;
    double disc_x = 20;
    // Passed to gfx_hq_cache_end as x, y, w, h; the default covers x 8 to 38 and y 8 to 32.
    double region_x = 8, region_y = 8, region_w = 30, region_h = 24;
    bool read_pixel = false;
    double read_y = 20;
    bool read_outside = false; // a framebuffer read the kept frame cannot answer
    bool outside = false;      // a disc beyond the region's rectangle
    bool image = false;        // an image drawn into and blitted inside the region
    // Image index handed to gfx_blit; 2 is the image the scene draws into, and 3 is another slot.
    double blit_source = 2;
    double blit_angle = 0;
    bool image_cleared = true; // filled before the disc, or drawn over last frame's picture
    bool read_image = false;   // a pixel read from that image
    bool text = false;         // strings and a number at the pen
    bool clipped_text = false;
};

struct FrameResult {
    // -1 marks a call that never happened; otherwise these hold what the cache begin and end calls
    // returned.
    double begun = -1, ended = -1;
    // Starts at -1 so channels a frame never reads still compare equal between the two canvases.
    double read[3] = {-1, -1, -1};
    std::vector<double> image_read;
    double pen_x = 0, pen_y = 0;
};

// Counts the two discs, the outlined rectangle, the two lineto calls and the circle. The outside
// disc adds 1, and the pixel read adds 2 (the read and the rectangle drawn from it), as the trace
// counts in the tests expect.
constexpr int kSceneCalls = 6; // calls of the region without the optional ones

// One frame of the test script: a backdrop, the cached region, a shape after it.
// mid runs inside the region, right before its end.
using Mid = std::function<void(Canvas&)>;
// Order within a frame: start the frame, draw the backdrop outside the region, open region 1, make
// the optional and fixed calls, run mid, then close the region with its rectangle. After that the
// pen is recorded, one more rectangle is drawn outside the region, and the coverage batch is
// flushed.
FrameResult draw_scene(Canvas& c, const Scene& s, const Mid& mid = {}) {
    Program& p = c.p;
    FrameResult r;
    p.gfx_hq = s.hq;
    c.ctx->begin_frame(p, s.width, s.height, 1.0);
    set_pen(p, s.backdrop, s.backdrop, s.backdrop);
    // Drawn before the region opens, so a kept region must leave it untouched; the tests read this
    // backdrop under the disc.
    call_varargs(gfx_rect, p, {0, 0, static_cast<double>(s.width), static_cast<double>(s.height)});
    r.begun = call_varargs(gfx_hq_cache_begin, p, {1});
    if (s.outside) {
        p.gfx_x = 3;
        p.gfx_y = 4;
        // Lies beyond the region's rectangle; the pen is set to 3,4 first so the trace line shows
        // "at 3,4".
        call_varargs(gfx_hq_disc, p, {50, 40, 5});
    }
    if (s.image) {
        double index = 2, w = 8, h = 6;
        // Image 2 is resized to 8 by 6 every frame; resizing it to another size while a region is
        // kept switches that region to live drawing.
        gfx_setimgdim(p, &index, &w, &h);
        p.gfx_dest = 2;
        // Without this fill, the discs below composite over the image's previous contents, so the
        // result depends on earlier frames.
        if (s.image_cleared) {
            set_pen(p, 0, 0, 0.5);
            call_varargs(gfx_rect, p, {0, 0, 8, 6});
        }
        set_pen(p, 0.1, 0.9, 0.4);
        // Half alpha makes the image discs blend with what is already in the image rather than
        // overwrite it.
        p.gfx_a = 0.5;
        call_varargs(gfx_hq_disc, p, {3, 3, 3});
        // A shape elsewhere in between: the two image discs are composited one by one.
        p.gfx_dest = -1;
        call_varargs(gfx_hq_disc, p, {30, 25, 2});
        p.gfx_dest = 2;
        call_varargs(gfx_hq_disc, p, {5, 3, 3});
        p.gfx_a = 1;
        p.gfx_dest = -1;
        p.gfx_x = 26;
        p.gfx_y = 12;
        // Blits the image at pen 26,12 with scale 1; a nonzero angle makes the region not
        // cacheable.
        call_varargs(gfx_blit, p, {s.blit_source, 1, s.blit_angle});
        if (s.read_image) {
            p.gfx_dest = 2;
            p.gfx_x = 4;
            p.gfx_y = 3;
            double rgb[3];
            // Reads image 2 at 4,3 while it is the destination; the destination goes back to the
            // framebuffer afterwards.
            gfx_getpixel(p, &rgb[0], &rgb[1], &rgb[2]);
            r.image_read.assign(rgb, rgb + 3);
            p.gfx_dest = -1;
        }
    }
    if (s.text) {
        *write_string(p, 5) = "Hi";
        set_pen(p, 0.9, 0.9, 0.9);
        p.gfx_x = 12;
        p.gfx_y = 12;
        call_varargs(gfx_drawstr, p, {5});
        double number = 7, digits = 0;
        p.gfx_x = 12;
        p.gfx_y = 18;
        gfx_drawnumber(p, &number, &digits);
        // The same string again, with flags 0 and right and bottom bounds 33, 27.
        if (s.clipped_text) call_varargs(gfx_drawstr, p, {5, 0, 33, 27});
    }
    set_pen(p, s.colour, 0.3, 0.1);
    call_varargs(gfx_hq_disc, p, {s.disc_x, 20, 6});
    call_varargs(gfx_hq_disc, p, {s.disc_x + 5, 22, 6});
    // The fifth argument 0 gives an outline rather than a filled rectangle.
    call_varargs(gfx_rect, p, {10, 10, 6, 5, 0});
    p.gfx_x = 12;
    p.gfx_y = 12;
    call_varargs(gfx_lineto, p, {30, 28});
    call_varargs(gfx_lineto, p, {14, 26});
    p.gfx_a = 0.5;
    // Half alpha for the circle only; it is reset straight after so the later rectangles are
    // opaque.
    call_varargs(gfx_circle, p, {24, 18, 4});
    p.gfx_a = 1;
    if (s.read_pixel) {
        p.gfx_x = s.disc_x;
        p.gfx_y = s.read_y;
        // Reads at the disc's centre. In a kept frame nothing has been rasterized yet, so the
        // answer has to come from the kept picture.
        gfx_getpixel(p, &r.read[0], &r.read[1], &r.read[2]);
        // What the script draws next depends on what it read.
        set_pen(p, r.read[1], r.read[2], r.read[0]);
        call_varargs(gfx_rect, p, {30, 10, 4, 4});
    }
    if (s.read_outside) {
        p.gfx_x = 60;
        p.gfx_y = 44;
        double g, b;
        // The point 60,44 lies outside the region; only the red channel is kept for comparison,
        // and g and b are discarded.
        gfx_getpixel(p, &r.read[0], &g, &b);
    }
    // Runs after all the scene's calls but before the end call, so it can inspect the recorder or
    // add calls to the region.
    if (mid) mid(c);
    r.ended = call_varargs(gfx_hq_cache_end, p, {1, s.region_x, s.region_y, s.region_w, s.region_h});
    // Captured after the end call: a kept region must leave the pen where live drawing would.
    r.pen_x = p.gfx_x;
    r.pen_y = p.gfx_y;
    set_pen(p, 0.9, 0.9, 0.2);
    call_varargs(gfx_rect, p, {44, 36, 10, 6});
    // Makes any shapes still pending in the coverage batch reach the framebuffer before the
    // pictures are compared.
    c.ctx->flush_coverage();
    return r;
}

std::string traced(const std::function<void()>& run) {
    // The cache writes its trace lines to stderr when JSFX_GFX_CACHE_TRACE is set.
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

// Empty when equal, else where the pictures first differ.
std::string difference(const Canvas& got, const Canvas& want) {
    const raster::Bitmap& a = got.ctx->framebuffer;
    const raster::Bitmap& b = want.ctx->framebuffer;
    // Checked first because some scenes change the frame width.
    if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(a.at(x, y)) + " instead of " + std::to_string(b.at(x, y));
    return "";
}

// Draws the scene on a caching canvas and on the reference and compares the results.
FrameResult compare_frame(Canvas& cached, Canvas& reference, const Scene& s, const Mid& mid = {}) {
    // The cached canvas draws first and mid runs on both; the recorder must be gone after each
    // frame, meaning every region was closed.
    FrameResult got = draw_scene(cached, s, mid);
    FrameResult want = draw_scene(reference, s, mid);
    EXPECT_EQ(difference(cached, reference), "");
    EXPECT_EQ(got.pen_x, want.pen_x);
    EXPECT_EQ(got.pen_y, want.pen_y);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got.read[i], want.read[i]) << i;
    EXPECT_EQ(got.image_read, want.image_read);
    EXPECT_EQ(cached.image_pixels(2), reference.image_pixels(2));
    EXPECT_EQ(cached.ctx->recorder, nullptr);
    return got;
}

class FrameCache : public testing::Test {
  protected:
    // Tracing is on for every fixture test; the random-sequence test turns it off for itself.
    void SetUp() override { platform::set_env("JSFX_GFX_CACHE_TRACE", "1"); }
    void TearDown() override { platform::set_env("JSFX_GFX_CACHE_TRACE", nullptr); }

    // mid runs on both canvases; checks inside it look at the caching one only.
    FrameResult frame(const Scene& s, const Mid& mid = {}) {
        return compare_frame(cached, reference, s, mid);
    }

    // Both canvases live as long as the test, so cache state builds up across successive frame
    // calls.
    Canvas cached{true};
    Canvas reference{false};
};

TEST(FrameCacheBox, IntBoxCornersMarginsAndLimits) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a, b, c, d, margin;
        CacheRect want;
    };
    // The minimum corner is floor(v - margin) and the exclusive maximum is ceil(v + margin) + 1.
    // For example, 3.5 + 2 = 5.5 rounds up to 6, giving the edge 7. A NaN corner gives the wide
    // box shown, and infinities and huge values are clamped.
    const Case cases[] = {
        {10, 20, 30, 40, 0, {10, 20, 31, 41}},
        {30, 40, 10, 20, 0, {10, 20, 31, 41}}, // corners in either order
        {1.5, 2.5, 3.5, 4.5, 2, {-1, 0, 7, 8}},
        {-0.5, 0, 0.25, 0, 0.5, {-1, -1, 2, 2}},
        {nan, 0, 1, 1, 2, {-1073741824, -1073741824, 1073741824, 1073741824}},
        {0, 0, 1, nan, 0, {-1073741824, -1073741824, 1073741824, 1073741824}},
        {-inf, 0, 3e12, 1, 0, {-1000000000, 0, 1000000000, 2}},
    };
    for (const Case& k : cases) {
        CacheRect got = int_box(k.a, k.b, k.c, k.d, k.margin);
        EXPECT_EQ(got, k.want) << k.a << " " << k.b << " " << k.c << " " << k.d << " " << k.margin;
    }
}

TEST_F(FrameCache, DisabledCacheNeverRecordsAndEndStillFlushes) {
    Canvas off(false);
    Scene s;
    for (int i = 0; i < 3; ++i) {
        FrameResult r;
        // With caching disabled, begin and end both return 0 on every frame and nothing is traced.
        std::string trace = traced([&] { r = draw_scene(off, s); });
        EXPECT_EQ(r.begun, 0);
        EXPECT_EQ(r.ended, 0);
        EXPECT_EQ(trace, "");
    }
    // A shape pending in the coverage batch reaches the pixels at the end call.
    off.ctx->begin_frame(off.p, 64, 48, 1.0);
    set_pen(off.p, 1, 0, 0);
    call_varargs(gfx_hq_disc, off.p, {20, 20, 6});
    // The disc still sits in the coverage batch, so its centre stays unwritten until the end call
    // flushes it.
    EXPECT_EQ(off.at(20, 20), 0u);
    call_varargs(gfx_hq_cache_end, off.p, {1, 0, 0, 64, 48});
    EXPECT_EQ(off.at(20, 20), raster::make_pixel(255, 0, 0, 255));
}

TEST_F(FrameCache, RepeatedRegionIsKeptFromTheThirdFrame) {
    Scene s;
    const std::string n = std::to_string(kSceneCalls);
    struct Step {
        double begun, ended;
        std::string trace;
    };
    // Frame 1 has nothing earlier to compare with, frame 2 keeps nothing yet, and from frame 3 the
    // unchanged calls are kept.
    const Step steps[] = {
        {1, 0, "cache 1: drawn live (" + n + " calls, not cacheable)\n"},
        {1, 0, "cache 1: drawn live (" + n + " calls, nothing kept)\n"},
        {1, 1, "cache 1: kept (" + n + " calls, 0 pixel reads)\n"},
        {1, 1, "cache 1: kept (" + n + " calls, 0 pixel reads)\n"},
    };
    const Pixel backdrop = raster::make_pixel(63, 63, 63, 255);
    int index = 0;
    for (const Step& step : steps) {
        ++index;
        Pixel under_disc = 0;
        FrameResult r;
        std::string trace = traced([&] {
            r = frame(s, [&](Canvas& c) {
                // Read inside the region, before its end, and only on the caching canvas.
                if (&c == &cached) under_disc = c.at(20, 20);
            });
        });
        EXPECT_EQ(r.begun, step.begun) << "frame " << index;
        EXPECT_EQ(r.ended, step.ended) << "frame " << index;
        EXPECT_EQ(trace, step.trace) << "frame " << index;
        // A kept region rasterizes nothing while it records.
        if (step.ended == 1)
            EXPECT_EQ(under_disc, backdrop);
        else
            EXPECT_NE(under_disc, backdrop);
    }
}

TEST_F(FrameCache, ChangingRegionIsDrawnThreeTimesThenSkippedForThirtyBegins) {
    Scene s;
    const std::string n = std::to_string(kSceneCalls);
    const std::string reasons[] = {"live (" + n + " calls, not cacheable)",
                                   "live (" + n + " calls, nothing kept)",
                                   "(" + n + " calls, calls changed)"};
    // Colour changes on every frame. Frames 1 to 3 draw live, begins 4 to 33 return 0 with no
    // trace (thirty skipped), and begin 34 opens the region again.
    for (int i = 1; i <= 34; ++i) {
        s.colour = 0.5 + 0.01 * i;
        FrameResult r;
        std::string trace = traced([&] { r = frame(s); });
        if (i <= 3) {
            EXPECT_EQ(r.begun, 1) << i;
            EXPECT_EQ(trace, "cache 1: drawn " + reasons[i - 1] + "\n") << i;
        } else if (i <= 33) {
            EXPECT_EQ(r.begun, 0) << i;
            EXPECT_EQ(trace, "") << i;
        } else {
            EXPECT_EQ(r.begun, 1) << i;
        }
    }
}

TEST_F(FrameCache, CallOutsideTheRectanglesIsNeverKept) {
    Scene s;
    s.outside = true;
    const std::string outside =
        "cache 1: drawing call 0 (kind 15 '' 50 40 5 0 at 3,4) at [43,33)-[58,48) is outside the "
        "rectangles\n";
    const std::string n = std::to_string(kSceneCalls + 1);
    // The first frame gives no outside line; later frames report the disc's box before the drawn
    // line.
    EXPECT_EQ(traced([&] { frame(s); }), "cache 1: drawn live (" + n + " calls, not cacheable)\n");
    for (int i = 0; i < 2; ++i) {
        FrameResult r;
        std::string trace = traced([&] { r = frame(s); });
        EXPECT_EQ(r.ended, 0);
        EXPECT_EQ(trace, outside + "cache 1: drawn live (" + n + " calls, not cacheable)\n");
    }
}

// A text call's box is finished from where the pen went: text running past the
// region's right edge (x 38) spoils it.
TEST_F(FrameCache, TextRunningOutOfTheRectanglesIsNeverKept) {
    Scene s;
    const Mid text = [](Canvas& c) {
        *write_string(c.p, 5) = "Hi";
        c.p.gfx_x = 30;
        c.p.gfx_y = 12;
        call_varargs(gfx_drawstr, c.p, {5});
    };
    // The first frame only records; the box check shows up on the second.
    frame(s, text);
    std::string trace = traced([&] { EXPECT_EQ(frame(s, text).ended, 0); });
    // Pen from 30 to 46 over a line of 8: (26, 8) to (51, 25) with the margin of 4.
    EXPECT_NE(trace.find("(kind 8 'Hi' 5 0 0 0 at 30,12) at [26,8)-[51,25) is outside"),
              std::string::npos)
        << trace;
}

TEST_F(FrameCache, TakenLineToMovesThePenOnlyWhereALineCouldBeDrawn) {
    Scene s;
    frame(s);
    frame(s);
    double pen[4] = {};
    // Third frame: the region records without drawing, while the added lineto calls must still
    // move the pen as live drawing would.
    FrameResult r = frame(s, [&](Canvas& c) {
        Program& p = c.p;
        if (&c == &cached) {
            ASSERT_FALSE(c.ctx->recorder->live);
        }
        p.gfx_x = 1;
        p.gfx_y = 2;
        call_varargs(gfx_lineto, p, {5, 6});
        if (&c == &cached) pen[0] = p.gfx_x, pen[1] = p.gfx_y;
        p.gfx_dest = 7; // no such image: a real call would not move the pen either
        call_varargs(gfx_lineto, p, {9, 9});
        if (&c == &cached) pen[2] = p.gfx_x, pen[3] = p.gfx_y;
        p.gfx_dest = -1;
        // Restores the pen to the end of the scene's last lineto, so the pen is where the scene
        // leaves it.
        p.gfx_x = 14;
        p.gfx_y = 26;
    });
    EXPECT_EQ(pen[0], 5);
    EXPECT_EQ(pen[1], 6);
    EXPECT_EQ(pen[2], 5);
    EXPECT_EQ(pen[3], 6);
    EXPECT_EQ(r.ended, 0); // the extra calls changed the region
}

TEST_F(FrameCache, PixelReadInsideAKeptRegionIsAnsweredFromTheKeptFrame) {
    Scene s;
    s.read_pixel = true;
    frame(s);
    frame(s);
    Pixel under_disc = 0;
    FrameResult r;
    std::string trace = traced([&] {
        // Checks the cached canvas before the end call: a kept region must not have drawn the disc
        // yet.
        r = frame(s, [&](Canvas& c) {
            if (&c == &cached) under_disc = c.at(20, 20);
        });
    });
    EXPECT_EQ(r.ended, 1);
    EXPECT_EQ(under_disc, raster::make_pixel(63, 63, 63, 255));
    // Colour 0.8 becomes channel 204, so the read returns the disc's red.
    EXPECT_NEAR(r.read[0], 204 / 255.0, 1e-12); // the disc's red, drawn nowhere this frame
    EXPECT_EQ(trace,
              "cache 1: kept (" + std::to_string(kSceneCalls + 2) + " calls, 1 pixel reads)\n");
}

TEST_F(FrameCache, PixelReadOutsideTheRegionSwitchesToLiveDrawing) {
    Scene s;
    s.read_outside = true;
    frame(s);
    frame(s);
    std::string trace = traced([&] { frame(s); });
    // rfind from position 0 tests that the trace starts with these two lines.
    EXPECT_EQ(trace.rfind("cache 1: live (a pixel read the kept frame cannot answer)\n"
                          "cache 1: drawn live (",
                          0),
              0u)
        << trace;
}

// What the kept frame cannot stand in for switches an unchanged region to drawing for
// real at once; the frame still comes out as drawn without the cache.
TEST_F(FrameCache, UntrustworthyCallsSwitchToLiveDrawing) {
    struct Case {
        const char* live_line;
        const char* reason; // of the drawn line, when it says more than the trace above
        Mid mid;
    };
    const Case cases[] = {
        {"cache 1: live (blit from the framebuffer)\n", "not cacheable",
         [](Canvas& c) {
             // Source -1 blits from the framebuffer, which the kept frame cannot stand in for.
             call_varargs(gfx_blit, c.p, {-1, 1, 0, 8, 8, 4, 4, 28, 20, 4, 4});
         }},
        {"cache 1: live (gfx_loadimg)\n", "not cacheable",
         [](Canvas& c) {
             double image = 3, file = 0;
             gfx_loadimg(c.p, &image, &file);
         }},
        {"cache 1: live (image resized after drawing into it)\n", nullptr,
         [](Canvas& c) {
             double image = 2, w = 9, h = 6;
             gfx_setimgdim(c.p, &image, &w, &h);
         }},
        {"cache 1: live (font defined)\n", nullptr,
         [](Canvas& c) {
             *write_string(c.p, 6) = "Sans";
             call_varargs(gfx_setfont, c.p, {1, 6, 11});
             call_varargs(gfx_setfont, c.p, {0});
         }},
    };
    // Each case uses fresh canvases and keeps the region for three frames before the extra call on
    // the fourth.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.live_line);
        Canvas a(true), b(false);
        Scene s;
        s.image = true;
        FrameResult r;
        for (int i = 0; i < 3; ++i)
            r = compare_frame(a, b, s);
        ASSERT_EQ(r.ended, 1);
        bool live_after = false;
        std::string trace = traced([&] {
            r = compare_frame(a, b, s, [&](Canvas& c) {
                k.mid(c);
                // Read straight after the extra call, on the caching canvas only.
                if (&c == &a) live_after = c.ctx->recorder->live;
            });
        });
        EXPECT_TRUE(live_after);
        EXPECT_EQ(r.ended, 0);
        EXPECT_EQ(trace.rfind(std::string(k.live_line) + "cache 1: drawn live (", 0), 0u) << trace;
        // Cases with a null reason only check the leading lines of the trace.
        if (k.reason) {
            EXPECT_NE(trace.find(std::string(" calls, ") + k.reason + ")\n"), std::string::npos)
                << trace;
        }
    }
}

TEST_F(FrameCache, RotatedBlitIsNeverKept) {
    Scene s;
    s.image = true;
    s.blit_angle = 0.5;
    frame(s);
    for (int i = 0; i < 2; ++i) {
        FrameResult r;
        std::string trace = traced([&] { r = frame(s); });
        EXPECT_EQ(r.ended, 0);
        EXPECT_NE(trace.find("not cacheable"), std::string::npos) << trace;
    }
}

TEST_F(FrameCache, MismatchedEndLeavesTheRecordingOpen) {
    Program& p = cached.p;
    cached.ctx->begin_frame(p, 64, 48, 1.0);
    EXPECT_EQ(call_varargs(gfx_hq_cache_begin, p, {1}), 1);
    set_pen(p, 1, 0, 0);
    call_varargs(gfx_hq_disc, p, {20, 20, 6});
    // An end with another id returns 0 and leaves region 1 open with its one call recorded.
    EXPECT_EQ(call_varargs(gfx_hq_cache_end, p, {2, 0, 0, 64, 48}), 0);
    ASSERT_NE(cached.ctx->recorder, nullptr);
    EXPECT_EQ(cached.ctx->recorder->id, 1);
    EXPECT_EQ(cached.ctx->recorder->calls.size(), 1u);
    // The matching end closes the recording and flushes the pending disc.
    EXPECT_EQ(call_varargs(gfx_hq_cache_end, p, {1, 0, 0, 64, 48}), 0);
    EXPECT_EQ(cached.ctx->recorder, nullptr);
    EXPECT_EQ(cached.at(20, 20), raster::make_pixel(255, 0, 0, 255));
}

TEST_F(FrameCache, NestedBeginSpoilsTheOpenRegion) {
    Scene s;
    frame(s);
    frame(s);
    FrameResult r;
    std::string trace = traced([&] {
        r = frame(s, [&](Canvas& c) {
            // A second begin while region 1 is open returns 0 and marks the open region as
            // spoiled.
            EXPECT_EQ(call_varargs(gfx_hq_cache_begin, c.p, {2}), 0);
            if (&c == &cached) {
                EXPECT_TRUE(c.ctx->recorder->invalidated);
            }
            EXPECT_EQ(call_varargs(gfx_hq_cache_end, c.p, {2, 0, 0, 10, 10}), 0);
        });
    });
    EXPECT_EQ(r.ended, 0);
    // The line says "drawn" without "live", as for a region that began by recording without
    // drawing.
    EXPECT_EQ(trace, "cache 1: drawn (" + std::to_string(kSceneCalls) + " calls, not cacheable)\n");
}

TEST_F(FrameCache, CallHashFollowsTheListedOrder) {
    Program& p = cached.p;
    cached.ctx->begin_frame(p, 16, 16, 1.0);
    call_varargs(gfx_hq_cache_begin, p, {4});
    p.gfx_x = 7.25;
    call_varargs(gfx_rect, p, {1, 2, 3, 4});
    uint64_t h = 0x14650FB0739D0383ull;
    // Each 64-bit value is xored into the hash and then multiplied; doubles go in by their bit
    // pattern. The order below must match the order the recorder hashes a call.
    auto step = [&](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
    auto step_double = [&](double v) { step(std::bit_cast<uint64_t>(v)); };
    step(0); // kind
    step(4); // argument count
    for (double v : {1.0, 2.0, 3.0, 4.0})
        step_double(v);
    step(0); // text length
    // The ten state values in the recorder's order; 7.25 is the pen x set above.
    for (double v : {1.0, 1.0, 1.0, 1.0, 1.0, 0.0, -1.0, 7.25, 0.0, 8.0})
        step_double(v);
    step(0xFFFFFFFFFFFFFFFFull); // the built-in face, -1 sign-extended
    step(0);                     // font generation
    EXPECT_EQ(cached.ctx->recorder->hash, h);
    // The end call with only an id closes the recording.
    call_varargs(gfx_hq_cache_end, p, {4});
}

// Every change to a kept region is noticed: the frame after it matches drawing
// without the cache, and so do the frames that keep the changed region.
TEST(FrameCacheChanges, ChangesToAKeptRegionMatchDrawingWithoutTheCache) {
    struct Change {
        const char* what;
        std::function<void(Scene&)> apply;
    };
    const Change changes[] = {
        {"colour", [](Scene& s) { s.colour = 0.6; }},
        {"position", [](Scene& s) { s.disc_x = 18; }},
        {"backdrop", [](Scene& s) { s.backdrop = 0.5; }},
        {"rectangle", [](Scene& s) { s.region_w = 34; }},
        {"size", [](Scene& s) { s.width = 60; }},
        {"read position", [](Scene& s) { s.read_y = 30; }},
        {"no pixel read", [](Scene& s) { s.read_pixel = false; }},
        {"read outside", [](Scene& s) { s.read_outside = true; }},
        {"exact drawing", [](Scene& s) { s.hq = 0; }},
        {"image read", [](Scene& s) { s.read_image = true; }},
        {"blit source", [](Scene& s) { s.blit_source = 3; }},
        {"clipped text", [](Scene& s) { s.clipped_text = true; }},
        {"image drawn over", [](Scene& s) { s.image_cleared = false; }},
    };
    // Fresh canvases for each change. The change is applied after three frames that keep the
    // region, and the three frames after it are compared as well.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Canvas cached(true), reference(false);
        Scene s;
        s.read_pixel = true;
        s.image = true;
        s.text = true;
        FrameResult r;
        for (int i = 0; i < 3; ++i)
            r = compare_frame(cached, reference, s);
        EXPECT_EQ(r.ended, 1);
        change.apply(s);
        for (int i = 0; i < 3; ++i)
            compare_frame(cached, reference, s);
        // Stops at the first change that fails, so its message is not buried under later ones.
        if (testing::Test::HasFailure()) break;
    }
}

// Whatever the sequence of frames, caching changes no pixel, pen position or read value.
TEST_F(FrameCache, AnySequenceOfFramesMatchesDrawingWithoutTheCache) {
    // Tracing is off here, since six hundred frames would fill stderr.
    platform::set_env("JSFX_GFX_CACHE_TRACE", nullptr);
    // A fixed seed makes every run draw the same sequence of frames.
    std::mt19937 random(20240611u);
    Scene s;
    int kept = 0;
    int hold = 0;
    for (int i = 0; i < 600; ++i) {
        // Scenes last a few frames, so that regions get kept between the changes.
        if (--hold < 0) {
            // hold runs 2 to 6 and the change fires once --hold goes below 0, so each scene lasts
            // 3 to 7 frames. With hold 2, for example, the change frame is followed by two
            // unchanged frames.
            hold = static_cast<int>(2 + random() % 5);
            // Fourteen outcomes: cases 0 to 12 each flip one field, and the default flips
            // read_outside.
            switch (random() % 14) {
            case 0:
                s.colour = s.colour == 0.8 ? 0.6 : 0.8;
                break;
            case 1:
                s.disc_x = s.disc_x == 20 ? 18 : 20;
                break;
            case 2:
                s.backdrop = s.backdrop == 0.25 ? 0.5 : 0.25;
                break;
            case 3:
                s.region_w = s.region_w == 30 ? 34 : 30;
                break;
            case 4:
                s.read_pixel = !s.read_pixel;
                break;
            case 5:
                s.width = s.width == 64 ? 60 : 64;
                break;
            case 6:
                s.hq = s.hq == 1 ? 0 : 1;
                break;
            case 7:
                s.read_y = s.read_y == 20 ? 30 : 20;
                break;
            case 8:
                s.image = !s.image;
                break;
            case 9:
                s.text = !s.text;
                break;
            case 10:
                s.clipped_text = !s.clipped_text;
                break;
            case 11:
                s.read_image = !s.read_image;
                break;
            case 12:
                s.image_cleared = !s.image_cleared;
                break;
            default:
                s.read_outside = !s.read_outside;
                break;
            }
        }
        FrameResult r = frame(s);
        if (r.ended == 1) ++kept;
        // Reports the index of the first frame that differed and stops there.
        if (HasFailure()) {
            ADD_FAILURE() << "first difference at frame " << i;
            break;
        }
    }
    EXPECT_GT(kept, 0); // the sequence did exercise the restoring path
}

} // namespace
} // namespace jsfx

namespace jsfx {
namespace {

TEST(FrameCacheRegion, RegionLeftOpenEndsWithItsFrame) {
    Canvas c(true);
    Scene s;
    draw_scene(c, s);
    draw_scene(c, s);
    // Third frame: the region records without drawing, and the script never ends it.
    c.ctx->begin_frame(c.p, s.width, s.height, 1.0);
    set_pen(c.p, s.backdrop, s.backdrop, s.backdrop);
    call_varargs(gfx_rect, c.p, {0, 0, static_cast<double>(s.width), static_cast<double>(s.height)});
    // Third frame: the region is opened and records without drawing, and no end call follows.
    ASSERT_EQ(call_varargs(gfx_hq_cache_begin, c.p, {1}), 1);
    ASSERT_FALSE(c.ctx->recorder->live);
    // Starting the next frame has to end the open recording, so this rectangle reaches the
    // framebuffer as white.
    c.ctx->begin_frame(c.p, s.width, s.height, 1.0);
    set_pen(c.p, 1, 1, 1);
    call_varargs(gfx_rect, c.p, {2, 2, 4, 4});
    EXPECT_EQ(c.at(3, 3), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace jsfx
