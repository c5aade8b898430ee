#include <gtest/gtest.h>

#include <string>

#include "host/utf16.h"

namespace {

using jsfx::host::utf16_to_utf8;
using jsfx::host::utf8_to_utf16;

TEST(Utf16, ConversionsBothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"Attack", u"Attack"},
        {"Имя пресета", u"Имя пресета"},
        {"\xF0\x9F\xA5\x81 drum", u"\U0001F941 drum"},  // a surrogate pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf16_to_utf8(c.utf16.c_str(), c.utf16.size() + 1), c.utf8);
    }
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    EXPECT_EQ(utf8_to_utf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(utf8_to_utf16("\xC0\xAF"), u"\uFFFD");          // overlong
    EXPECT_EQ(utf8_to_utf16("\xED\xA0\x80"), u"\uFFFD");      // encoded surrogate
    EXPECT_EQ(utf8_to_utf16("\xE2\x82"), u"\uFFFD");          // cut short
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ(utf16_to_utf8(lone, 4), "x\xEF\xBF\xBDy");
}

TEST(Utf16, FixedFieldsAreCutWithTheirZeroAndNeverSplitAPair) {
    char16_t field[4];
    jsfx::host::utf8_to_utf16("abcdef", field, 4);
    EXPECT_EQ(std::u16string(field), u"abc");
    jsfx::host::utf8_to_utf16("ab\xF0\x9F\xA5\x81", field, 4);
    EXPECT_EQ(std::u16string(field), u"ab");
    // A field without a zero is read up to its capacity.
    const char16_t full[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(utf16_to_utf8(full, 3), "abc");
}

}  // namespace
