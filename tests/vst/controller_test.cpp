#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/component_handler.h"
#include "host/host_application.h"
#include "host/memory_stream.h"
#include "host/message.h"
#include "host_doubles.h"
#include "shared_program.h"
#include "vst/controller.h"
#include "vst/controller_factory.h"
#include "vst/processor.h"

namespace {

using jsfx::host::MemoryStream;
using jsfx::test::make_message;
using jsfx::test::sculpt_info;
using jsfx::vst3::Controller;
using jsfx::vst3::EditController;

// The processor's state chunk, written out byte by byte (little-endian).
std::string state_chunk_bytes(const std::vector<std::pair<int32_t, double>>& sliders,
                              const std::string& script, int32_t bypass) {
    std::string out = "JSFXVST3";
    auto put = [&out](uint64_t bits, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    };
    put(1, 4);
    put(sliders.size(), 4);
    for (const auto& [number, value] : sliders) {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        put(static_cast<uint32_t>(number), 4);
        put(bits, 8);
    }
    put(script.size(), 4);
    out += script;
    put(static_cast<uint32_t>(bypass), 4);
    return out;
}

vst::Ptr<MemoryStream> stream_of(std::string bytes) {
    return vst::Ptr<MemoryStream>::adopt(new MemoryStream(std::move(bytes)));
}

vst::Ptr<Controller> make_controller() {
    auto controller = vst::Ptr<Controller>::adopt(new Controller(sculpt_info()));
    EXPECT_EQ(controller->initialize(nullptr), vst::kResultOk);
    return controller;
}

std::string value_text(Controller& controller, vst::ParamID id, double normalized) {
    vst::String128 text{};
    EXPECT_EQ(controller.getParamStringByValue(id, normalized, text), vst::kResultOk);
    return EditController::to_utf8(text);
}

vst::tresult send_shared_id(Controller& controller, vst::int64 id) {
    auto message = make_message("jsfx.shared");
    message->getAttributes()->setInt("id", id);
    return controller.notify(message.get());
}

TEST(ControllerParameters, SliderTableBypassAndEditState) {
    struct Row {
        vst::ParamID id;
        const char16_t* title;
        const char16_t* units;
        vst::int32 steps;
        vst::int32 flags;
        double default_value;
    };
    const Row rows[] = {
        {1, u"Release Mode", u"", 2, 1 | 8, 0.5},
        {2, u"Attack", u"%", 0, 1, 0.5},
        {3, u"Decay", u"x", 0, 1, 0.2},
        {4, u"Sustain", u"dB", 0, 1, 0.5},
        {5, u"Release Sustain", u"%", 0, 1, 0.5},
        {6, u"Release Scale", u"x", 0, 1, 0.2},
        {7, u"Release Time", u"ms", 0, 1, 285.0 / 2985.0},
        {8, u"Output Gain", u"dB", 0, 1, 0.5},
        {9, u"Theme", u"", 2, 1 | 8, 0.0},
        {10, u"Input Gain", u"dB", 0, 1, 0.5},
        {1000, u"Bypass", u"", 1, 0x10001, 0.0},
        {1001, u"Edit state", u"", 65535, 0, 0.0},
    };
    auto controller = make_controller();
    ASSERT_EQ(controller->getParameterCount(), 12);
    for (vst::int32 i = 0; i < 12; ++i) {
        const Row& row = rows[i];
        vst::ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), vst::kResultOk);
        EXPECT_EQ(info.id, row.id) << i;
        EXPECT_EQ(std::u16string(info.title), row.title) << row.id;
        bool own = row.id >= 1000;
        EXPECT_EQ(std::u16string(info.shortTitle), own ? u"" : row.title) << row.id;
        EXPECT_EQ(std::u16string(info.units), row.units) << row.id;
        EXPECT_EQ(info.stepCount, row.steps) << row.id;
        EXPECT_EQ(info.flags, row.flags) << row.id;
        EXPECT_NEAR(info.defaultNormalizedValue, row.default_value, 1e-12) << row.id;
        EXPECT_EQ(info.unitId, 0) << row.id;
        EXPECT_NEAR(controller->getParamNormalized(row.id), row.default_value, 1e-12) << row.id;
    }
    vst::ParameterInfo info{};
    EXPECT_EQ(controller->getParameterInfo(12, info), vst::kResultFalse);
    EXPECT_EQ(controller->getParameterInfo(-1, info), vst::kResultFalse);
}

TEST(ControllerParameters, LabelSplitsIntoTitleAndUnits) {
    struct Case {
        const char* label;
        const char* title;
        const char* units;
    };
    const Case cases[] = {
        {"Attack (%)", "Attack", "%"},
        {"Theme", "Theme", ""},
        {"Gain (dB) trim", "Gain (dB) trim", ""},
        {"Mix (a) (b)", "Mix (a)", "b"},
        {"Width   (m)", "Width", "m"},
        {"(Hz)", "Slider 5", "Hz"},
        {"", "Slider 5", ""},
        {"Odd (", "Odd (", ""},
    };
    for (const Case& c : cases) {
        jsfx::SliderInfo slider{5, 0, 0, 1, 0, "", nullptr, c.label};
        std::string title, units;
        jsfx::vst3::split_slider_label(slider, title, units);
        EXPECT_EQ(title, c.title) << c.label;
        EXPECT_EQ(units, c.units) << c.label;
    }
}

TEST(ControllerParameters, ValueTexts) {
    struct Case {
        vst::ParamID id;
        double normalized;
        const char* text;
    };
    const Case cases[] = {
        {7, 0.5, "1507.5"},        // step 0.1: one decimal
        {4, 0.25, "-6.00"},        // step 0.01
        {3, 0.0, "0.250"},         // step 0.001
        {2, 0.5, "0.0"},           // no negative zero
        {9, 1.0, "Instrument"},    // item text
        {1, 0.5, "Scale"},
        {1, 0.0, "Sustain"},
        {1000, 0.5, "On"},
        {1000, 0.49, "Off"},
        {1001, 2.0 / 65535.0, "2"},  // the undo point's number
    };
    auto controller = make_controller();
    for (const Case& c : cases)
        EXPECT_EQ(value_text(*controller, c.id, c.normalized), c.text) << c.id << " " << c.normalized;
}

TEST(ControllerParameters, ValuesFromText) {
    struct Case {
        vst::ParamID id;
        const char16_t* text;
        bool accepted;
        double normalized;
    };
    const Case cases[] = {
        {1, u"sustain", true, 0.0},
        {1, u"SUSTAIN", true, 0.0},
        {1, u"Time", true, 1.0},
        {1, u"1.4", true, 0.7},  // the processor snaps it later
        {1, u"abc", false, 0},
        {1, u"", false, 0},
        {2, u"  -50 %", true, 0.25},
        {2, u"+1e3", true, 1.0},  // clamped to the range
        {2, u"-", false, 0},
        {7, u"1507.5ms", true, 0.5},
        {1000, u"on", true, 1.0},
    };
    auto controller = make_controller();
    for (const Case& c : cases) {
        std::u16string text = c.text;
        double normalized = -1;
        vst::tresult result = controller->getParamValueByString(c.id, text.data(), normalized);
        EXPECT_EQ(result, c.accepted ? vst::kResultOk : vst::kResultFalse) << c.id;
        if (c.accepted) {
            EXPECT_NEAR(normalized, c.normalized, 1e-12) << c.id;
        }
    }
}

TEST(ControllerParameters, PlainValueConversions) {
    auto controller = make_controller();
    EXPECT_EQ(controller->normalizedParamToPlain(2, 0.5), 0.0);
    EXPECT_EQ(controller->normalizedParamToPlain(3, 0.5), 2.125);
    EXPECT_EQ(controller->normalizedParamToPlain(1, 0.74), 1.0);
    EXPECT_NEAR(controller->plainParamToNormalized(7, 300), 285.0 / 2985.0, 1e-15);
    EXPECT_EQ(controller->plainParamToNormalized(4, 40), 1.0);
    // Own parameters count in steps.
    EXPECT_EQ(controller->normalizedParamToPlain(1001, 2.0 / 65535.0), 2.0);
    EXPECT_EQ(controller->plainParamToNormalized(1001, 3.0), 3.0 / 65535.0);
    EXPECT_EQ(controller->normalizedParamToPlain(1000, 0.7), 1.0);
}

TEST(ControllerParameters, Utf16TextsStayWholeWithinTheVst3Limit) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"dB", u"dB"},
        {"\xC2\xB5s", u"\u00B5s"},
        {"\xF0\x9F\x94\x8A", u"\U0001F50A"},
        {std::string(126, 'a') + "\xF0\x9F\x94\x8A", std::u16string(126, u'a')},  // no half pair
        {std::string(130, 'b'), std::u16string(127, u'b')},
        {"x\xFFy", u"x\uFFFDy"},
    };
    for (const Case& c : cases) {
        vst::String128 text;
        EditController::copy_to_string128(c.utf8, text);
        EXPECT_EQ(std::u16string(text), c.utf16) << c.utf8;
    }
    EXPECT_EQ(EditController::to_utf8(u"\u00B5\U0001F50A"), "\xC2\xB5\xF0\x9F\x94\x8A");
}

TEST(ControllerState, ComponentStateSetsSlidersAndBypass) {
    auto controller = make_controller();
    auto stream =
        stream_of(state_chunk_bytes({{1, 2.0}, {300, 1.0}, {2, 50.0}, {11, 4.0}}, "xyz", 1));
    ASSERT_EQ(controller->setComponentState(stream.get()), vst::kResultOk);
    EXPECT_EQ(controller->getParamNormalized(1), 1.0);
    EXPECT_EQ(controller->getParamNormalized(2), 0.75);
    EXPECT_EQ(controller->getParamNormalized(1000), 1.0);
    EXPECT_EQ(controller->getParamNormalized(3), 0.2);  // not in the state: untouched
    EXPECT_EQ(value_text(*controller, 1, controller->getParamNormalized(1)), "Time");

    // A state that does not parse changes nothing.
    std::string bytes = state_chunk_bytes({{2, -100.0}}, "", 0);
    for (std::string broken : {bytes.substr(0, 20), "JSFXVST4" + bytes.substr(8)}) {
        auto bad = stream_of(broken);
        EXPECT_EQ(controller->setComponentState(bad.get()), vst::kResultFalse);
        EXPECT_EQ(controller->getParamNormalized(2), 0.75);
        EXPECT_EQ(controller->getParamNormalized(1000), 1.0);
    }
    EXPECT_EQ(controller->setComponentState(nullptr), vst::kResultFalse);
    // Missing bypass field: off.
    auto short_chunk = stream_of(bytes.substr(0, bytes.size() - 4));
    ASSERT_EQ(controller->setComponentState(short_chunk.get()), vst::kResultOk);
    EXPECT_EQ(controller->getParamNormalized(2), 0.0);
    EXPECT_EQ(controller->getParamNormalized(1000), 0.0);
}

TEST(ControllerState, ComponentStateTakesEditStateFromTheSharedObject) {
    auto shared = jsfx::test::make_sculpt_shared();
    jsfx::vst3::register_shared(shared);
    auto controller = make_controller();
    ASSERT_EQ(send_shared_id(*controller, shared->instance_id), vst::kResultOk);
    shared->edit_state_id = 3;
    auto stream = stream_of(state_chunk_bytes({}, "", 0));
    ASSERT_EQ(controller->setComponentState(stream.get()), vst::kResultOk);
    EXPECT_EQ(controller->getParamNormalized(1001), 3.0 / 65535.0);
    jsfx::vst3::unregister_shared(*shared);
}

TEST(ControllerConnection, SharedMessageAttachesTheRegisteredObject) {
    auto shared = jsfx::test::make_sculpt_shared();
    jsfx::vst3::register_shared(shared);
    jsfx::test::sculpt_program(*shared).slider[1] = 50;  // the script moved Attack

    auto controller = make_controller();
    auto handler = vst::Ptr<jsfx::host::ComponentHandler>::adopt(new jsfx::host::ComponentHandler);
    controller->setComponentHandler(handler.get());

    // Malformed messages leave the controller without a program.
    using jsfx::test::MessageWithoutAttributes;
    auto no_attributes = vst::Ptr<MessageWithoutAttributes>::adopt(new MessageWithoutAttributes);
    no_attributes->setMessageID("jsfx.shared");
    EXPECT_EQ(controller->notify(no_attributes.get()), vst::kResultOk);
    auto no_id = make_message("jsfx.shared");
    EXPECT_EQ(controller->notify(no_id.get()), vst::kResultOk);
    EXPECT_EQ(send_shared_id(*controller, shared->instance_id + 1000), vst::kResultOk);
    EXPECT_EQ(controller->shared(), nullptr);
    EXPECT_TRUE(handler->calls().empty());

    // Attaching mirrors the program quietly.
    EXPECT_EQ(send_shared_id(*controller, shared->instance_id), vst::kResultOk);
    EXPECT_EQ(controller->shared(), shared);
    EXPECT_EQ(controller->getParamNormalized(2), 0.75);
    EXPECT_EQ(jsfx::test::call_texts(*handler), std::vector<std::string>{"restartComponent(0x4)"});

    // Other messages go to the default handler: text is accepted, the rest refused.
    auto text = make_message("TextMessage");
    text->getAttributes()->setString("Text", u"hello");
    EXPECT_EQ(controller->notify(text.get()), vst::kResultOk);
    auto other = make_message("other");
    EXPECT_EQ(controller->notify(other.get()), vst::kResultFalse);
    EXPECT_EQ(controller->shared(), shared);

    controller->terminate();
    EXPECT_EQ(controller->shared(), nullptr);
    jsfx::vst3::unregister_shared(*shared);
}

TEST(ControllerConnection, ProcessorInTheSameProcessSharesItsProgram) {
    auto host = vst::Ptr<jsfx::host::HostApplication>::adopt(new jsfx::host::HostApplication);
    vst::IHostApplication* context = host.get();
    auto processor = vst::Ptr<jsfx::vst3::Processor>::adopt(new jsfx::vst3::Processor);
    ASSERT_EQ(processor->initialize(context), vst::kResultOk);
    auto controller_unknown = vst::Ptr<vst::FUnknown>::adopt(jsfx::vst3::create_controller());
    auto controller = vst::query<vst::IEditController>(controller_unknown);
    ASSERT_TRUE(controller);
    auto connection = vst::query<vst::IConnectionPoint>(controller_unknown);
    ASSERT_EQ(controller->initialize(context), vst::kResultOk);
    ASSERT_EQ(processor->connect(connection.get()), vst::kResultOk);
    auto& attached = static_cast<Controller&>(*controller.get());
    EXPECT_EQ(attached.shared(), processor->shared());

    // The processor's saved state shows up in the controller's parameters.
    jsfx::Program& program = processor->shared()->instance.program();
    program.slider[0] = 2;     // Mode: High
    program.slider[2] = 0.25;  // Amount
    auto stream = vst::Ptr<MemoryStream>::adopt(new MemoryStream);
    ASSERT_EQ(processor->getState(stream.get()), vst::kResultOk);
    ASSERT_EQ(stream->seek(0, vst::IBStream::kIBSeekSet, nullptr), vst::kResultOk);
    ASSERT_EQ(controller->setComponentState(stream.get()), vst::kResultOk);
    EXPECT_EQ(controller->getParamNormalized(1), 1.0);
    EXPECT_EQ(controller->getParamNormalized(3), 0.25);
    controller->terminate();
    processor->terminate();
}

TEST(ControllerState, EditStateValuesNeedAnUndoPoint) {
    auto shared = jsfx::test::make_sculpt_shared();
    jsfx::vst3::register_shared(shared);
    auto controller = make_controller();
    // Without the program every value is stored.
    EXPECT_EQ(controller->setParamNormalized(1001, 5.0 / 65535.0), vst::kResultOk);
    EXPECT_EQ(controller->getParamNormalized(1001), 5.0 / 65535.0);
    controller->setParamNormalized(1001, 0.0);

    send_shared_id(*controller, shared->instance_id);
    EXPECT_EQ(controller->setParamNormalized(1001, 5.0 / 65535.0), vst::kInvalidArgument);
    EXPECT_EQ(controller->getParamNormalized(1001), 0.0);
    EXPECT_EQ(controller->setParamNormalized(1001, 0.0), vst::kResultOk);  // the current one
    jsfx::vst3::unregister_shared(*shared);
}

TEST(ControllerView, SizeFromRememberedSizeBaseZoomAndScale) {
    struct Case {
        int32_t editor_w, editor_h, base_w, base_h;
        double zoom, scale;
        int32_t width, height;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1.0, 1.0, 550, 440},
        {0, 0, 0, 0, 1.25, 1.0, 688, 550},  // half away from zero
        {0, 0, 0, 0, 1.0, 2.0, 1100, 880},
        {0, 0, 600, 0, 1.0, 1.0, 600, 440},
        {700, 500, 0, 0, 2.0, 1.0, 700, 500},
        {700, 0, 0, 0, 1.0, 1.0, 550, 440},
    };
    for (const Case& c : cases) {
        auto controller = make_controller();
        controller->editor_width = c.editor_w;
        controller->editor_height = c.editor_h;
        controller->base_width = c.base_w;
        controller->base_height = c.base_h;
        controller->content_scale = c.scale;
        jsfx::vst3::EditorSize size = controller->view_size(c.zoom);
        EXPECT_EQ(size.width, c.width) << c.zoom << " " << c.scale;
        EXPECT_EQ(size.height, c.height) << c.zoom << " " << c.scale;
    }
    // An effect without a size falls back to 640 x 480.
    jsfx::ProgramInfo no_size = sculpt_info();
    no_size.gfx_width = no_size.gfx_height = 0;
    auto controller = vst::Ptr<Controller>::adopt(new Controller(no_size));
    EXPECT_EQ(controller->view_size(1.0).width, 640);
    EXPECT_EQ(controller->view_size(1.0).height, 480);
}

TEST(EditControllerDefaults, OneRootUnitAndNoOwnState) {
    auto controller = make_controller();
    EXPECT_EQ(controller->getUnitCount(), 1);
    vst::UnitInfo unit{};
    ASSERT_EQ(controller->getUnitInfo(0, unit), vst::kResultOk);
    EXPECT_EQ(unit.id, vst::kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, vst::kNoParentUnitId);
    EXPECT_EQ(unit.programListId, vst::kNoProgramListId);
    EXPECT_EQ(std::u16string(unit.name), u"Root");
    EXPECT_EQ(controller->getUnitInfo(1, unit), vst::kResultFalse);
    EXPECT_EQ(controller->getProgramListCount(), 0);
    EXPECT_EQ(controller->getState(nullptr), vst::kNotImplemented);
    EXPECT_EQ(controller->setState(nullptr), vst::kNotImplemented);
    EXPECT_EQ(controller->initialize(nullptr), vst::kResultFalse);  // twice
}

TEST(EditControllerDefaults, ConnectionPointKeepsOnePeer) {
    auto controller = make_controller();
    auto peer = make_controller();
    auto stranger = make_controller();
    EXPECT_EQ(controller->connect(nullptr), vst::kInvalidArgument);
    EXPECT_EQ(controller->connect(peer.get()), vst::kResultOk);
    EXPECT_EQ(controller->connect(stranger.get()), vst::kResultFalse);
    EXPECT_EQ(controller->disconnect(stranger.get()), vst::kResultFalse);
    EXPECT_EQ(controller->disconnect(peer.get()), vst::kResultOk);
    EXPECT_EQ(controller->peer(), nullptr);
}

}  // namespace
