// The mouse on the editor's main panel: knob and fader drags, the wheel, double-click
// reset, the header buttons, the mode selector, the theme dots and the help button.
// Every change must reach the host as a gesture: slider_automate marks the slider and
// the editor's touched flag is clear once the gesture is over.
#include <gtest/gtest.h>

#include <cmath>

#include "editor_fixture.h"
#include "runtime/memory.h"

namespace ts::test {
namespace {

constexpr int kShift = 8, kControl = 4, kLeft = 1;

class EditorInput : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        frame(); // lays the panel out
    }

    TransientSculpt_Program& p() { return *program; }
    double& slider(int n) { return program->slider[n - 1]; }
    bool touched(int n) { return jsfx::mem_at(p(), p().touched + n) != 0; }
    bool automated(int n) { return (program->automate_mask[0].load() >> (n - 1) & 1) != 0; }
    void clear_automation() {
        for (auto& word : program->automate_mask)
            word.store(0);
    }
    // A complete gesture: the slider was announced and no touched flag is left open.
    void expect_gesture_closed(int n) {
        EXPECT_TRUE(automated(n)) << "slider " << n;
        for (int i = 1; i <= 10; ++i)
            EXPECT_FALSE(touched(i)) << "slider " << i;
    }

    double knob_x(int k) { return std::floor((k + 0.5) * p().slot_w + p().cx0); }
    double knob_y() { return p().knob_y; }
    double fader_y(double db) { return p().fad_fb - (db + 24) / 48 * (p().fad_fb - p().fad_ft); }
    double header_y() { return p().pill_y + p().pill_h / 2; }
};

TEST_F(EditorInput, KnobDragCoversTheRangeIn200Pixels) {
    struct Case {
        int knob, slider, cap;
        double start, dy, expected;
    };
    const Case cases[] = {
        {0, 2, 0, 0, -50, 50},         // a quarter of the range up
        {0, 2, 0, 0, 50, -50},         // and down
        {0, 2, 0, 0, -300, 100},       // held at the end of the range
        {0, 2, kShift, 0, -100, 20},   // fine: 1000 pixels for the range
        {0, 2, kControl, 0, 100, -20}, // Control acts as Shift
        {1, 3, 0, 1, -50, 2},          // logarithmic: 0.25 x 16^0.75
        {2, 4, 0, 0, -20, 2.4},
    };
    for (const auto& c : cases) {
        slider(c.slider) = c.start;
        clear_automation();
        const double x = knob_x(c.knob), y = knob_y();
        frame(x, y, kLeft | c.cap);
        EXPECT_EQ(p().drag_id, c.knob + 1);
        frame(x + 7, y + c.dy, kLeft | c.cap);
        EXPECT_NEAR(slider(c.slider), c.expected, 1e-9) << c.slider << " " << c.dy;
        EXPECT_TRUE(touched(c.slider));
        if (c.knob == 0 && c.dy == -50) save_png("knob-drag");
        frame(x + 7, y + c.dy, c.cap);
        EXPECT_EQ(p().drag_id, 0);
        expect_gesture_closed(c.slider);
        now += 1; // no double-click with the next case
    }
}

TEST_F(EditorInput, FaderCapFollowsTheMouse) {
    const double x = p().fout_x + p().fw / 2;
    frame(x, fader_y(0), kLeft);
    EXPECT_EQ(p().drag_id, 42);
    frame(x, fader_y(6), kLeft);
    EXPECT_NEAR(slider(8), 6, 1e-9);
    save_png("fader-drag");
    frame(x, fader_y(6) - 37, kLeft | kShift); // fine: 6 dB of travel gives 1.2 dB
    EXPECT_NEAR(slider(8), 7.2, 1e-9);
    frame(x, -500, kLeft);
    EXPECT_NEAR(slider(8), 24, 1e-9);
    frame(x, -500, 0);
    expect_gesture_closed(8);

    now += 1;
    const double in_x = p().fin_x + p().fw / 2;
    frame(in_x, fader_y(0), kLeft);
    frame(in_x, fader_y(-12), kLeft);
    EXPECT_NEAR(slider(10), -12, 1e-9);
    frame(in_x, fader_y(-12), 0);
    expect_gesture_closed(10);
}

TEST_F(EditorInput, WheelSteps) {
    struct Case {
        const char* what;
        int slider;
        double start, mode;
        double x_of, wheel;
        int cap;
        double expected;
    };
    // x_of: knob slot 0..3, or -1 IN fader, -2 OUT fader.
    const Case cases[] = {
        {"Decay x1.00 up", 3, 1, 1, 1, 120, 0, 1.057},
        {"Attack 0 up", 2, 0, 1, 0, 120, 0, 4},
        {"Attack 0 down", 2, 0, 1, 0, -120, 0, -4},
        {"Attack 0 up, Shift", 2, 0, 1, 0, 120, kShift, 0.8},
        {"Attack, a fraction of a notch moves one step", 2, 0, 1, 0, 1, kShift, 0.1},
        {"Release Time 300 up", 7, 300, 2, 3, 120, 0, 333.5},
        {"Release Scale at the top", 6, 4, 1, 3, 120, 0, 4},
        {"OUT 0.0 dB up", 8, 0, 1, -2, 120, 0, 0.5},
        {"OUT 0.0 dB up, Shift", 8, 0, 1, -2, 120, kShift, 0.1},
        {"IN 0.0 dB two notches down", 10, 0, 1, -1, -240, 0, -1},
    };
    for (const auto& c : cases) {
        slider(1) = c.mode;
        slider(c.slider) = c.start;
        clear_automation();
        const double x = c.x_of >= 0    ? knob_x(static_cast<int>(c.x_of))
                         : c.x_of == -1 ? p().fin_x + 5
                                        : p().fout_x + 5;
        const double y = c.x_of >= 0 ? knob_y() : 200;
        frame(x, y, c.cap, c.wheel);
        EXPECT_NEAR(slider(c.slider), c.expected, 1e-9) << c.what;
        expect_gesture_closed(c.slider);
        EXPECT_EQ(program->mouse_wheel, 0) << c.what;
    }
    // Over no control the wheel is consumed and changes nothing.
    clear_automation();
    frame(p().wx + 30, p().wy + 30, 0, 120);
    EXPECT_EQ(program->mouse_wheel, 0);
    EXPECT_EQ(program->automate_mask[0].load(), 0u);
}

TEST_F(EditorInput, DoubleClickResetsAsOneGesture) {
    struct Case {
        int slider;
        double mode, start, x, y, expected;
    };
    const Case cases[] = {
        {2, 1, 40, knob_x(0), knob_y(), 0},
        {7, 2, 1000, knob_x(3), knob_y(), 300},
        {8, 1, 5, p().fout_x + 5, 200, 0},
    };
    for (const auto& c : cases) {
        slider(1) = c.mode;
        slider(c.slider) = c.start;
        now += 1;
        click(c.x, c.y);
        EXPECT_EQ(slider(c.slider), c.start);
        clear_automation();
        frame(c.x, c.y, kLeft);
        EXPECT_NEAR(slider(c.slider), c.expected, 1e-9) << c.slider;
        EXPECT_EQ(p().drag_id, 0);
        expect_gesture_closed(c.slider);
        frame(c.x, c.y, 0);
        // A third quick press starts a drag again.
        frame(c.x, c.y, kLeft);
        EXPECT_NE(p().drag_id, 0);
        frame(c.x, c.y, 0);
    }
    // Presses more than 0.35 s apart are two drags.
    slider(2) = 40;
    now += 1;
    click(knob_x(0), knob_y());
    now += 0.35;
    frame(knob_x(0), knob_y(), kLeft);
    EXPECT_EQ(p().drag_id, 1);
    EXPECT_EQ(slider(2), 40);
}

TEST_F(EditorInput, AbSlotsAndCopy) {
    slider(2) = 25;
    click(p().ab_x + 5, header_y()); // A is active: A switches to B
    EXPECT_EQ(p().ab_active, 1);
    slider(2) = -10;
    click(p().ab_x + p().ab_w + 5, header_y()); // B is active: back to A
    EXPECT_EQ(p().ab_active, 0);
    EXPECT_EQ(slider(2), 25);
    EXPECT_EQ(row_values(p(), 1)[1], -10);

    slider(3) = 2.5;
    click(p().copy_x + 5, header_y());
    EXPECT_EQ(p().ab_active, 0);
    EXPECT_EQ(row_values(p(), 1), sliders(p()));
}

TEST_F(EditorInput, PresetFieldStepsAndOpensTheMenu) {
    const double left = p().preset_x + 5, right = p().preset_x + p().preset_w - 5;
    p().preset_current = -1;
    slider(2) = 70;
    click(right, header_y());
    EXPECT_EQ(p().preset_current, 100); // "Default"
    EXPECT_EQ(slider(2), 0);
    click(left, header_y());
    EXPECT_EQ(p().preset_current, 106);
    EXPECT_EQ(slider(1), 2);
    EXPECT_EQ(slider(7), 120);
    click(right, header_y());
    EXPECT_EQ(p().preset_current, 100);
    save_png("preset-default");
    click(p().preset_x + p().preset_w / 2, header_y());
    EXPECT_EQ(p().pm_open, 1);
}

TEST_F(EditorInput, SaveNamesTheFirstFreeUserPresetOrOpensTheSaveMenu) {
    set_row(p(), 2, kFirst);
    set_row(p(), 3, kSecond);
    p().preset_current = 101;
    click(p().save_x + 5, header_y());
    EXPECT_EQ(p().name_edit_slot, 2);
    EXPECT_EQ(p().pm_open, 0);

    p().name_edit_slot = -1;
    p().preset_current = 3; // user preset 1
    click(p().save_x + 5, header_y());
    EXPECT_EQ(p().pm_open, 2);
    EXPECT_EQ(p().name_edit_slot, -1);
}

TEST_F(EditorInput, ModeSelectorThemeDotsHelpAndTitle) {
    for (int mode : {0, 2, 1}) {
        clear_automation();
        click(p().mode_x + (mode + 0.5) * p().mode_w, p().mode_y + p().mode_h / 2);
        EXPECT_EQ(slider(1), mode);
        expect_gesture_closed(1);
    }
    for (int theme : {2, 1, 0}) {
        clear_automation();
        click(p().td_x0 + theme * p().td_step + 3, p().head_h / 2 + 2);
        EXPECT_EQ(slider(9), theme);
        expect_gesture_closed(9);
    }
    click(p().hb_cx, p().hb_cy);
    EXPECT_EQ(p().help_on, 0);
    click(p().hb_cx + 9, p().hb_cy); // within 3 r of the button's edge
    EXPECT_EQ(p().help_on, 1);

    click(p().pad + 30, header_y());
    EXPECT_EQ(p().show_about, 1);
}

TEST_F(EditorInput, HoverLightsTheKnob) {
    frame(knob_x(1), knob_y() - 5);
    EXPECT_EQ(p().hover_knob, 1);
    const int rim_y = static_cast<int>(knob_y() + p().knob_r);
    EXPECT_EQ(pixel(static_cast<int>(knob_x(1)), rim_y), static_cast<uint32_t>(p().tk_kringhot));
    EXPECT_EQ(pixel(static_cast<int>(knob_x(2)), rim_y), static_cast<uint32_t>(p().tk_kring));
    save_png("knob-hover");
}

} // namespace
} // namespace ts::test
