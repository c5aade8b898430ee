// The About box: language and window size buttons, the web site line, closing, and the
// note shown when the host sizes the window itself.
#include "overlay_fixture.h"

namespace ts::test {
namespace {

using AboutBox = OverlayAtScale;

// Centre of size button i.
double size_x(TransientSculpt_Program& p, int i) {
    return p.alang_x + i * (p.asw + 6 * p.r) + p.asw / 2;
}
double size_y(TransientSculpt_Program& p) {
    return p.asize_y + p.alang_h / 2;
}
double language_x(TransientSculpt_Program& p, int i) {
    return p.alang_x + i * (p.alang_w + 6 * p.r) + p.alang_w / 2;
}
double language_y(TransientSculpt_Program& p) {
    return p.alang_y + p.alang_h / 2;
}

TEST_P(AboutBox, LanguageButtonsSwitchTheHelpLanguageAndKeepTheBoxOpen) {
    p().show_about = 1;
    frame();
    click(language_x(p(), 1), language_y(p()));
    EXPECT_EQ(p().help_lang, 1);
    EXPECT_EQ(p().show_about, 1);
    frame(language_x(p(), 0), language_y(p()));
    EXPECT_EQ(p().alang_hot, 0);
    save_png("about_ru" + suffix());

    click(language_x(p(), 0), language_y(p()));
    EXPECT_EQ(p().help_lang, 0);
    EXPECT_EQ(p().show_about, 1);
    frame(p().asite_x + 3, p().asite_y + 3);
    EXPECT_EQ(p().asite_hot, 1);
    save_png("about_en" + suffix());
}

TEST_P(AboutBox, SizeAndSiteRequestsGoToTheEditorHost) {
    p().show_about = 1;
    frame();
    click(size_x(p(), 3), size_y(p()));
    EXPECT_EQ(p().gfx_zoom_req, 1.25);
    EXPECT_EQ(p().show_about, 1);

    click(p().asite_x + 3, p().asite_y + 3);
    EXPECT_EQ(p().gfx_site_req, 1);
    EXPECT_EQ(p().show_about, 1);
}

TEST_P(AboutBox, APressElsewhereClosesItAndTheMouseNeverReachesThePanel) {
    p().show_about = 1;
    frame();
    frame(size_x(p(), 1), p().abox_y + 5, 0, 120);
    EXPECT_EQ(p().mx, -10000);
    EXPECT_EQ(p().my, -10000);
    EXPECT_EQ(p().mouse_wheel, 0);

    frame(size_x(p(), 1), p().abox_y + 5, 1); // inside the box, on no button
    EXPECT_EQ(p().show_about, 0);
    EXPECT_EQ(p().press, 0);
    EXPECT_EQ(p().gfx_zoom_req, 0);
    EXPECT_EQ(p().help_lang, 0);
}

TEST_P(AboutBox, WithoutHostResizingANoteReplacesTheSizeButtons) {
    host_resize = 0;
    p().show_about = 1;
    frame(size_x(p(), 3), size_y(p()));
    EXPECT_EQ(p().asize_hot, -1);
    for (int i = 0; i < 5; ++i) // the row's top, above the note: no button face
        EXPECT_EQ(
            pixel(static_cast<int>(size_x(p(), i)), static_cast<int>(p().asize_y + 2 * p().r)),
            p().tk_head)
            << i;
    EXPECT_GT(count_near(p().alang_x, p().asize_y, 300 * p().r, p().alang_h, p().tk_cdim), 0);
    save_png("about_host_sizes" + suffix());

    click(p().asite_x + 3, p().asite_y + 3); // the web site line is not a link here
    EXPECT_EQ(p().gfx_site_req, 0);
    EXPECT_EQ(p().show_about, 0);

    p().show_about = 1;
    frame();
    click(size_x(p(), 3), size_y(p()));
    EXPECT_EQ(p().gfx_zoom_req, 0);
    EXPECT_EQ(p().show_about, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, AboutBox, ::testing::Values(1.0, 2.0), scale_name);

// The button of the zoom in force is marked, whatever the screen's content scale.
TEST_F(OverlayTest, AboutBoxMarksTheZoomInForce) {
    const struct {
        double zoom, content_scale;
        int marked;
    } cases[] = {{1, 1, 2}, {1.25, 1, 3}, {0.5, 1, 0}, {1.25, 2, 3}, {1.5, 1.5, 4}};
    for (const auto& c : cases) {
        zoom = c.zoom;
        content_scale = c.content_scale;
        width = 550 * c.zoom * c.content_scale;
        height = 440 * c.zoom * c.content_scale;
        p().show_about = 1;
        frame();
        for (int i = 0; i < 5; ++i) {
            const int x = static_cast<int>(p().alang_x + i * (p().asw + 6 * p().r) + 3 * p().r);
            const int y = static_cast<int>(size_y(p()));
            EXPECT_EQ(pixel(x, y), i == c.marked ? p().tk_acc : p().tk_key)
                << c.zoom << " x " << c.content_scale << ", button " << i;
        }
    }
    zoom = 1.25;
    content_scale = 1;
    width = 550 * 1.25;
    height = 440 * 1.25;
    frame();
    save_png("about_125");
}

} // namespace
} // namespace ts::test
