#include <gtest/gtest.h>

#include <string>

#include "host/memory_stream.h"

namespace {

using jsfx::host::MemoryStream;

std::string read_all(MemoryStream& s, vst::int32 n, vst::int32* got) {
    std::string buffer(static_cast<size_t>(n), '?');
    EXPECT_EQ(s.read(buffer.data(), n, got), vst::kResultOk);
    buffer.resize(static_cast<size_t>(*got));
    return buffer;
}

TEST(MemoryStream, ReadsStopAtTheEndAndReportTheCount) {
    MemoryStream s(std::string("abcdef"));
    vst::int32 got = -1;
    EXPECT_EQ(read_all(s, 4, &got), "abcd");
    EXPECT_EQ(read_all(s, 4, &got), "ef");
    EXPECT_EQ(got, 2);
    EXPECT_EQ(read_all(s, 4, &got), "");
    EXPECT_EQ(got, 0);
}

TEST(MemoryStream, SeekModesAndRefusedPositions) {
    struct Case {
        vst::int64 from;  // position before the seek
        vst::int64 pos;
        vst::int32 mode;
        vst::tresult result;
        vst::int64 after;
    };
    const Case cases[] = {
        {3, 1, vst::IBStream::kIBSeekSet, vst::kResultOk, 1},
        {3, 2, vst::IBStream::kIBSeekCur, vst::kResultOk, 5},
        {3, -2, vst::IBStream::kIBSeekEnd, vst::kResultOk, 8},
        {3, 4, vst::IBStream::kIBSeekEnd, vst::kResultOk, 14},  // past the end
        {3, -4, vst::IBStream::kIBSeekCur, vst::kInvalidArgument, 3},
        {3, -11, vst::IBStream::kIBSeekEnd, vst::kInvalidArgument, 3},
        {3, 0, 7, vst::kInvalidArgument, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.pos << " mode " << c.mode);
        MemoryStream s(std::string("0123456789"));
        ASSERT_EQ(s.seek(c.from, vst::IBStream::kIBSeekSet, nullptr), vst::kResultOk);
        vst::int64 result = -1;
        EXPECT_EQ(s.seek(c.pos, c.mode, &result), c.result);
        vst::int64 told = -1;
        EXPECT_EQ(s.tell(&told), vst::kResultOk);
        EXPECT_EQ(told, c.after);
        if (c.result == vst::kResultOk) {
            EXPECT_EQ(result, c.after);
        }
    }
}

TEST(MemoryStream, WritesOverwriteExtendAndZeroFillAGap) {
    MemoryStream s(std::string("abc"));
    char xy[] = {'X', 'Y'};
    vst::int32 written = 0;
    ASSERT_EQ(s.seek(2, vst::IBStream::kIBSeekSet, nullptr), vst::kResultOk);
    EXPECT_EQ(s.write(xy, 2, &written), vst::kResultOk);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(s.bytes(), "abXY");
    ASSERT_EQ(s.seek(2, vst::IBStream::kIBSeekEnd, nullptr), vst::kResultOk);
    EXPECT_EQ(s.write(xy, 1, &written), vst::kResultOk);
    EXPECT_EQ(s.bytes(), std::string("abXY\0\0X", 7));
    EXPECT_EQ(s.write(nullptr, 1, &written), vst::kInvalidArgument);
    EXPECT_EQ(s.write(xy, -1, &written), vst::kInvalidArgument);
    EXPECT_EQ(written, 0);
}

}  // namespace
