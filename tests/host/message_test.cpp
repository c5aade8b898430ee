#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/message.h"
#include "host/utf16.h"

namespace {

TEST(AttributeList, ValuesKeepTheirTypes) {
    auto list = vst::Ptr<jsfx::host::AttributeList>::adopt(new jsfx::host::AttributeList);
    list->setInt("int", -5);
    list->setFloat("float", 2.5);
    const std::u16string text = u"Grüße";
    list->setString("text", text.c_str());
    const char blob[] = {1, 0, 2};
    list->setBinary("blob", blob, 3);
    list->setInt("int", 7);  // replaces

    vst::int64 i = 0;
    double f = 0.0;
    EXPECT_EQ(list->getInt("int", i), vst::kResultOk);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(list->getFloat("float", f), vst::kResultOk);
    EXPECT_EQ(f, 2.5);
    const void* data = nullptr;
    vst::uint32 size = 0;
    EXPECT_EQ(list->getBinary("blob", data, size), vst::kResultOk);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, blob, 3), 0);

    vst::TChar buffer[8];
    EXPECT_EQ(list->getString("text", buffer, sizeof buffer), vst::kResultOk);
    EXPECT_EQ(std::u16string(buffer), text);
    vst::TChar small[3];  // room for two characters and the zero
    EXPECT_EQ(list->getString("text", small, sizeof small), vst::kResultOk);
    EXPECT_EQ(std::u16string(small), u"Gr");

    // Missing names and other types are not found.
    EXPECT_EQ(list->getInt("float", i), vst::kResultFalse);
    EXPECT_EQ(list->getFloat("int", f), vst::kResultFalse);
    EXPECT_EQ(list->getInt("nothing", i), vst::kResultFalse);
    EXPECT_EQ(list->getBinary("text", data, size), vst::kResultFalse);
    EXPECT_EQ(list->setInt(nullptr, 1), vst::kInvalidArgument);
}

}  // namespace
