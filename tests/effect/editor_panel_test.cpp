// The editor's main panel as drawn: layout at several sizes and scales, theme colours at
// known points, the value arcs and fader bars, the help line's topics and the cursor.
// With TS_EDITOR_PNG_DIR set, the frames are also written as pictures for review.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "runtime/memory.h"

namespace ts::test {
namespace {

constexpr const char* kThemeNames[] = {"graphite", "console", "instrument"};

uint32_t rgb(double colour) {
    return static_cast<uint32_t>(colour);
}

// Distance between two colours, the largest channel difference.
int colour_distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                 static_cast<int>((b >> shift) & 0xFF)));
    return d;
}

class EditorPanel : public EditorTest {
  protected:
    TransientSculpt_Program& p() { return *program; }

    // Pixels of colour (within a small tolerance) in the ring of radii lo..hi around a
    // knob's centre; knob centres are pixel corners shifted by half a pixel.
    int ring_pixels(int knob, double lo, double hi, uint32_t colour) {
        const double cx = std::floor((knob + 0.5) * p().slot_w + p().cx0) + 0.5;
        const double cy = p().knob_y + 0.5;
        int count = 0;
        for (int y = static_cast<int>(cy - hi) - 1; y <= static_cast<int>(cy + hi) + 1; ++y)
            for (int x = static_cast<int>(cx - hi) - 1; x <= static_cast<int>(cx + hi) + 1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d >= lo && d <= hi && colour_distance(pixel(x, y), colour) <= 8) ++count;
            }
        return count;
    }

    double topic_at(double x, double y) {
        frame(x, y);
        return p().tip;
    }
};

TEST_F(EditorPanel, LayoutAtFullSize) {
    frame();
    const auto& e = p();
    const std::vector<std::pair<double, double>> expected = {
        {e.pad, 10},     {e.head_h, 36},    {e.cx0, 62},     {e.cx1, 488},     {e.foot_y, 406},
        {e.hb_cx, 26},   {e.hb_cy, 418},    {e.ht_x0, 44},   {e.ht_x1, 530},   {e.strip_y, 312},
        {e.mid_top, 44}, {e.scr_h, 262},    {e.wx, 74},      {e.ww, 402},      {e.wy, 76},
        {e.wh, 220},     {e.slot_w, 106.5}, {e.knob_y, 360}, {e.fad_bot, 400}, {e.fad_ft, 74},
        {e.fad_fb, 370}, {e.fin_x, 10},     {e.fout_x, 496}, {e.pill_y, 8},    {e.mode_x, 312},
        {e.mode_y, 52},  {e.td_x0, 503},
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(expected[i].first, expected[i].second) << "row " << i;
    // The header buttons are laid out right to left from the theme dots, 6 r apart.
    EXPECT_DOUBLE_EQ(e.save_x + e.save_w + 12 + e.td_r, e.td_x0);
    EXPECT_DOUBLE_EQ(e.preset_x + e.preset_w + 6, e.save_x);
    EXPECT_DOUBLE_EQ(e.copy_x + e.copy_w + 6, e.preset_x);
    EXPECT_DOUBLE_EQ(e.ab_x + 2 * e.ab_w + 6, e.copy_x);
    EXPECT_GT(e.title_x1, e.pad + 100);
    EXPECT_LT(e.title_x1, e.ab_x);
    save_png("panel-100");
}

TEST_F(EditorPanel, LayoutScalesWithZoomAndPixelScale) {
    struct Case {
        double zoom, pixel_scale, r;
        const char* picture;
    };
    for (const Case c : {Case{1.5, 1, 1.5, "panel-150"}, Case{1, 2, 2, "panel-retina"},
                         Case{0.5, 1, 0.5, "panel-50"}}) {
        zoom = c.zoom;
        pixel_scale = c.pixel_scale;
        width = 550 * c.zoom;
        height = 440 * c.zoom;
        frame();
        const auto& e = p();
        EXPECT_DOUBLE_EQ(e.r, c.r) << c.picture;
        EXPECT_EQ(e.gfx_w, 550 * c.r);
        EXPECT_EQ(e.gfx_h, 440 * c.r);
        EXPECT_DOUBLE_EQ(e.cx1, e.gfx_w - 62 * c.r);
        EXPECT_DOUBLE_EQ(e.foot_y, e.gfx_h - 34 * c.r);
        EXPECT_DOUBLE_EQ(e.knob_y, e.gfx_h - 80 * c.r);
        EXPECT_DOUBLE_EQ(e.slot_w, 106.5 * c.r);
        EXPECT_DOUBLE_EQ(e.td_x0, e.gfx_w - 47 * c.r);
        save_png(c.picture);
    }
}

TEST_F(EditorPanel, NarrowWindowKeepsTheHitDisplay) {
    width = 160;
    height = 200;
    frame();
    EXPECT_DOUBLE_EQ(p().scr_h, 60);
    EXPECT_DOUBLE_EQ(p().ww, 40);
    EXPECT_DOUBLE_EQ(p().wh, 40);
    save_png("panel-narrow");
}

TEST_F(EditorPanel, VersionIsLeftOutWhenItWouldReachTheAbPill) {
    // Rightmost header pixel between the title and the A/B pill that is not background.
    const auto version_end = [&] {
        int end = -1;
        for (int y = 0; y < static_cast<int>(p().head_h); ++y)
            for (int x = static_cast<int>(p().title_x1); x < static_cast<int>(p().ab_x); ++x)
                if (pixel(x, y) != rgb(p().tk_head)) end = std::max(end, x);
        return end;
    };
    width = 800;
    frame();
    const int end = version_end();
    ASSERT_GT(end, p().title_x1 + 10);
    // The pill moves with the window's right edge; place its margin around the version.
    const double room = p().ab_x - 12 - (end + 1);
    width = 800 - room - 6;
    frame();
    EXPECT_EQ(version_end(), -1);
    width = 800 - room + 6; // beyond the last glyph's side bearing
    frame();
    EXPECT_EQ(version_end(), end);
}

TEST_F(EditorPanel, ThemeColoursAtKnownPoints) {
    for (int theme = 0; theme < 3; ++theme) {
        program->slider[8] = theme;
        frame();
        const auto& e = p();
        const int knob0 = static_cast<int>(std::floor(0.5 * e.slot_w + e.cx0));
        struct Point {
            int x, y;
            double colour;
        };
        const Point points[] = {
            {static_cast<int>(e.cx0) - 4, 200, e.tk_bg},
            {275, 2, e.tk_head},
            {static_cast<int>(e.cx0) + 8, static_cast<int>(e.knob_y) - 4, e.tk_strip},
            {knob0 + 8, static_cast<int>(e.knob_y) + 8, e.tk_kbody},
            {static_cast<int>(e.fin_x) + 4, 200, e.tk_fadbg},
            {static_cast<int>(e.ht_x1) + 5, static_cast<int>(e.hb_cy), e.tk_strip},
            {static_cast<int>(e.hb_cx), static_cast<int>(e.hb_cy) - 6, e.tk_acc}, // help on
        };
        for (const auto& pt : points)
            EXPECT_EQ(pixel(pt.x, pt.y), rgb(pt.colour))
                << kThemeNames[theme] << " at " << pt.x << "," << pt.y;
        // The plate behind the title exists only in the lit themes.
        const uint32_t plate_corner = pixel(static_cast<int>(e.pad) - 3, 10);
        EXPECT_EQ(plate_corner == rgb(e.tk_head), theme == 0) << kThemeNames[theme];
        save_png(std::string("theme-") + kThemeNames[theme]);
    }
}

TEST_F(EditorPanel, ValueArcShowsOnlyAwayFromTheDefault) {
    frame();
    const double ring_lo = p().knob_r + 3, ring_hi = p().knob_r + 5.5;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ring_pixels(k, ring_lo, ring_hi, rgb(p().tk_more)), 0) << k;
        EXPECT_EQ(ring_pixels(k, ring_lo, ring_hi, rgb(p().tk_less)), 0) << k;
    }
    program->slider[1] = 50;  // Attack above its default: clockwise, tk_more
    program->slider[2] = 0.5; // Decay below: tk_less
    program->slider[0] = 2;   // Time mode: the release knob's arc runs from the start
    program->slider[6] = 120;
    frame();
    EXPECT_GT(ring_pixels(0, ring_lo, ring_hi, rgb(p().tk_more)), 20);
    EXPECT_EQ(ring_pixels(0, ring_lo, ring_hi, rgb(p().tk_less)), 0);
    EXPECT_GT(ring_pixels(1, ring_lo, ring_hi, rgb(p().tk_less)), 20);
    EXPECT_GT(ring_pixels(3, ring_lo, ring_hi, rgb(p().tk_acc)), 20);
    save_png("knob-arcs");
}

TEST_F(EditorPanel, OutBarOnlyAwayFromZeroDecibels) {
    const auto bar_pixels = [&] {
        const int xc = static_cast<int>(std::floor(p().fw / 2 + p().fout_x));
        int count = 0;
        for (int y = static_cast<int>(p().fad_ft); y < static_cast<int>(p().fad_fb); ++y)
            if (pixel(xc, y) == rgb(p().tk_out)) ++count;
        return count;
    };
    program->slider[7] = 0.04;
    frame();
    EXPECT_EQ(bar_pixels(), 0);
    program->slider[7] = 12; // a quarter of the travel above 0 dB, less the cap
    frame();
    EXPECT_NEAR(bar_pixels(), 296 / 4 - 5, 2);
    program->slider[7] = -6;
    frame();
    EXPECT_NEAR(bar_pixels(), 296 / 8 - 5, 2);
}

TEST_F(EditorPanel, HelpTopicFollowsTheMouse) {
    frame();
    const auto& e = p();
    const double header = e.head_h / 2;
    struct Case {
        double x, y, topic;
    };
    const Case cases[] = {
        {e.hb_cx, e.hb_cy, 135},
        {e.mode_x + 10, e.mode_y + 5, 1},
        {e.cx0 + 10, e.knob_y, 2},
        {e.cx0 + e.slot_w + 10, e.knob_y, 3},
        {e.cx0 + 2 * e.slot_w + 10, e.knob_y, 4},
        {e.cx0 + 3 * e.slot_w + 10, e.knob_y, 6}, // Scale mode
        {e.fin_x + 5, 200, 10},
        {e.fout_x + 5, 200, 8},
        {e.wx + 20, e.wy + 20, 120},
        {e.cx0 - 4, 200, 0},
        {-1, -1, 0},
        {e.pad + 20, header, 137},
        {e.ab_x + 5, header, 130},
        {e.copy_x + 5, header, 131},
        {e.preset_x + 40, header, 132},
        {e.save_x + 5, header, 133},
        {e.td_x0, header, 134},
        {e.ab_x - 9, header, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(topic_at(c.x, c.y), c.topic) << c.x << "," << c.y;
    // The longest lines take the small font.
    frame(e.mode_x + 10, e.mode_y + 5);
    save_png("help-long");
    program->help_lang = 1;
    frame(e.fin_x + 5, 200);
    save_png("help-long-russian");
    program->help_lang = 0;

    // A dragged knob keeps its topic wherever the mouse goes.
    frame(e.cx0 + 10, e.knob_y, 1);
    frame(e.cx0 + 300, e.knob_y - 250, 1);
    EXPECT_EQ(p().tip, 2);
    frame(e.cx0 + 300, e.knob_y - 250, 0);
}

TEST_F(EditorPanel, HelpLineLanguageAndSwitch) {
    const auto footer_text = [&] {
        std::vector<uint32_t> pixels;
        for (int y = static_cast<int>(p().foot_y); y < static_cast<int>(p().foot_y + p().foot_h);
             ++y)
            for (int x = static_cast<int>(p().ht_x0); x < static_cast<int>(p().ht_x1); ++x)
                pixels.push_back(pixel(x, y));
        return pixels;
    };
    const auto only = [&](const std::vector<uint32_t>& pixels, double colour) {
        for (auto c : pixels)
            if (c != rgb(colour)) return false;
        return true;
    };
    frame();
    const auto english = footer_text();
    EXPECT_FALSE(only(english, p().tk_strip));
    program->help_lang = 1;
    frame();
    EXPECT_NE(footer_text(), english);
    save_png("help-russian");
    // A topic without a Russian text falls back to the English one.
    jsfx::mem_at(*program, p().tip_r + 0) = 0;
    frame();
    EXPECT_EQ(footer_text(), english);
    program->help_on = 0;
    frame();
    EXPECT_TRUE(only(footer_text(), p().tk_strip));
}

TEST_F(EditorPanel, CursorFollowsHoverAndDrag) {
    frame();
    const auto& e = p();
    struct Case {
        double x, y;
        int cursor;
    };
    const Case cases[] = {
        {e.cx0 + 10, e.knob_y, 32645}, {e.fin_x + 5, 200, 32645},
        {e.hb_cx, e.hb_cy, 32649},     {e.mode_x + 10, e.mode_y + 5, 32649},
        {e.wx + 20, e.wy + 20, 32512}, {e.copy_x + 5, e.head_h / 2, 32512},
    };
    for (const auto& c : cases) {
        frame(c.x, c.y);
        EXPECT_EQ(program->cursor_id, c.cursor) << c.x << "," << c.y;
    }
    // A fader drag keeps its cursor away from the fader; the About box shows the arrow.
    frame(e.fout_x + 5, 200, 1);
    frame(e.wx + 20, e.wy + 20, 1);
    EXPECT_EQ(p().cur_t, 42);
    EXPECT_EQ(program->cursor_id, 32645);
    frame(e.wx + 20, e.wy + 20, 0);
    program->show_about = 1;
    frame(e.cx0 + 10, e.knob_y);
    EXPECT_EQ(program->cursor_id, 32512);
}

} // namespace
} // namespace ts::test
