#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "vst/api/vst3.h"

namespace {

using vst::Uid;
using vst::UidLayout;

struct DocumentedIid {
    const char* name;
    Uid iid;
    const char* text;  // as published, with dashes
};

const DocumentedIid kIids[] = {
    {"FUnknown", vst::FUnknown::iid, "00000000-0000-0000-C000-000000000046"},
    {"IPluginBase", vst::IPluginBase::iid, "22888DDB-156E-45AE-8358-B34808190625"},
    {"IPluginFactory", vst::IPluginFactory::iid, "7A4D811C-5211-4A1F-AED9-D2EE0B43BF9F"},
    {"IPluginFactory2", vst::IPluginFactory2::iid, "0007B650-F24B-4C0B-A464-EDB9F00B2ABB"},
    {"IPluginFactory3", vst::IPluginFactory3::iid, "4555A2AB-C123-4E57-9B12-291036878931"},
    {"IComponent", vst::IComponent::iid, "E831FF31-F2D5-4301-928E-BBEE25697802"},
    {"IAudioProcessor", vst::IAudioProcessor::iid, "42043F99-B7DA-453C-A569-E79D9AAEC33D"},
    {"IProcessContextRequirements", vst::IProcessContextRequirements::iid, "2A654303-EF76-4E3D-95B5-FE83730EF6D0"},
    {"IEditController", vst::IEditController::iid, "DCD7BBE3-7742-448D-A874-AACC979C759E"},
    {"IEditController2", vst::IEditController2::iid, "7F4EFE59-F320-4967-AC27-A3AEAFB63038"},
    {"IUnitInfo", vst::IUnitInfo::iid, "3D4BD6B5-913A-4FD2-A886-E768A5EB92C1"},
    {"IConnectionPoint", vst::IConnectionPoint::iid, "70A4156F-6E6E-4026-9891-48BFAA60D8D1"},
    {"IMessage", vst::IMessage::iid, "936F033B-C6C0-47DB-BB08-82F813C1E613"},
    {"IAttributeList", vst::IAttributeList::iid, "1E5F0AEB-CC7F-4533-A254-401138AD5EE4"},
    {"IHostApplication", vst::IHostApplication::iid, "58E595CC-DB2D-4969-8B6A-AF8C36A664E5"},
    {"IComponentHandler", vst::IComponentHandler::iid, "93A0BEA3-0BD0-45DB-8E89-0B0CC1E46AC6"},
    {"IComponentHandler2", vst::IComponentHandler2::iid, "F040B4B3-A360-45EC-ABCD-C045B4D5A2CC"},
    {"IParameterChanges", vst::IParameterChanges::iid, "A4779663-0BB6-4A56-B443-84A8466FEB9D"},
    {"IParamValueQueue", vst::IParamValueQueue::iid, "01263A18-ED07-4F6F-98C9-D3564686F9BA"},
    {"IEventList", vst::IEventList::iid, "3A2C4214-3463-49FE-B2C4-F397B9695A44"},
    {"IBStream", vst::IBStream::iid, "C3BF6EA2-3099-4752-9B6B-F9901EE33E9B"},
    {"IPlugView", vst::IPlugView::iid, "5BC32507-D060-49EA-A615-1B522B755B29"},
    {"IPlugFrame", vst::IPlugFrame::iid, "367FAF01-AFA9-4693-8D4D-A2A0ED0882A3"},
    {"IPlugViewContentScaleSupport", vst::IPlugViewContentScaleSupport::iid, "65ED9690-8AC4-4525-8AAD-EF7A72EA703F"},
    {"IRunLoop", vst::IRunLoop::iid, "18C35366-9776-4F1A-9C5B-83857A871389"},
    {"IEventHandler", vst::IEventHandler::iid, "561E65C9-13A0-496F-813A-2C35654D7983"},
    {"ITimerHandler", vst::ITimerHandler::iid, "10BDD94F-4142-4774-821F-AD8FECA72CA9"},
};

std::string hex_digits(const char* text) {
    std::string digits;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c != '-') {
            digits += *c;
        }
    }
    return digits;
}

// The 16 bytes a host compares, derived from the published text alone.
std::string expected_bytes(const char* text, UidLayout layout) {
    const std::string digits = hex_digits(text);
    std::string bytes;
    for (std::size_t i = 0; i < 32; i += 2) {
        bytes += static_cast<char>(std::stoul(digits.substr(i, 2), nullptr, 16));
    }
    if (layout == UidLayout::com) {
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
        std::swap(bytes[4], bytes[5]);
        std::swap(bytes[6], bytes[7]);
    }
    return bytes;
}

vst::uint32 word(const char* text, int index) {
    return static_cast<vst::uint32>(std::stoul(hex_digits(text).substr(static_cast<std::size_t>(index) * 8, 8),
                                               nullptr, 16));
}

std::string bytes_of(const Uid& uid) { return std::string(uid.bytes, sizeof uid.bytes); }

TEST(VstUid, InterfaceIdsMatchPublishedTextInBothLayouts) {
    for (const auto& row : kIids) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bytes_of(row.iid), expected_bytes(row.text, vst::kPlatformUidLayout));
        EXPECT_EQ(vst::uid_to_string(row.iid), hex_digits(row.text));
        for (UidLayout layout : {UidLayout::com, UidLayout::big_endian}) {
            const Uid built =
                vst::make_uid(layout, word(row.text, 0), word(row.text, 1), word(row.text, 2), word(row.text, 3));
            EXPECT_EQ(bytes_of(built), expected_bytes(row.text, layout));
            EXPECT_EQ(vst::uid_to_string(built, layout), hex_digits(row.text));
        }
    }
}

TEST(VstUid, InterfaceIdsAreDistinct) {
    for (const auto& a : kIids) {
        for (const auto& b : kIids) {
            if (&a != &b) {
                EXPECT_FALSE(a.iid == b.iid) << a.name << " " << b.name;
            }
        }
    }
}

TEST(VstUid, EqualityComparesAllSixteenBytes) {
    const Uid uid = vst::IAudioProcessor::iid;
    Uid last_differs = uid;
    last_differs.bytes[15] = static_cast<char>(last_differs.bytes[15] ^ 1);
    Uid first_differs = uid;
    first_differs.bytes[0] = static_cast<char>(first_differs.bytes[0] ^ 0x80);
    EXPECT_TRUE(vst::uid_equal(uid.bytes, uid));
    EXPECT_FALSE(vst::uid_equal(last_differs.bytes, uid));
    EXPECT_FALSE(vst::uid_equal(first_differs.bytes, uid));
    EXPECT_FALSE(vst::uid_equal(nullptr, uid));
}

TEST(VstUid, ResultCodesHaveThePlatformValues) {
    struct Code {
        vst::tresult value;
        long long com;
        long long other;
    };
    const Code codes[] = {
        {vst::kNoInterface, static_cast<vst::int32>(0x80004002u), -1},
        {vst::kResultOk, 0, 0},
        {vst::kResultTrue, 0, 0},
        {vst::kResultFalse, 1, 1},
        {vst::kInvalidArgument, static_cast<vst::int32>(0x80070057u), 2},
        {vst::kNotImplemented, static_cast<vst::int32>(0x80004001u), 3},
        {vst::kInternalError, static_cast<vst::int32>(0x80004005u), 4},
        {vst::kNotInitialized, static_cast<vst::int32>(0x8000FFFFu), 5},
        {vst::kOutOfMemory, static_cast<vst::int32>(0x8007000Eu), 6},
    };
    for (const auto& code : codes) {
        EXPECT_EQ(code.value, vst::kComResultCodes ? code.com : code.other);
    }
}

}  // namespace
