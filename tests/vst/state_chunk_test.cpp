#include "vst/state_chunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "host/memory_stream.h"
#include "host_doubles.h"

namespace jsfx::vst3 {
namespace {

using host::MemoryStream;

std::string u32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

// magic, version, entries, script bytes and (optionally) the bypass field.
std::string chunk_bytes(uint32_t version, uint32_t count, const std::string& entries,
                        uint32_t length, const std::string& script, const std::string& tail) {
    return "JSFXVST3" + u32(version) + u32(count) + entries + u32(length) + script + tail;
}

// Hosts answer a short read either with the bytes left or with kResultFalse.
bool parse(const std::string& bytes, StateChunk& chunk, bool short_read_fails = false) {
    MemoryStream stream(bytes);
    test::ShortReadRefusingStream refusing(bytes);
    return parse_state_chunk(short_read_fails ? &refusing : &stream, chunk);
}

TEST(StateChunk, WritesTheDocumentedLayout) {
    StateChunk chunk;
    chunk.sliders = {{2, 0.5}, {-1, -2.0}};
    chunk.script = std::string("a\0c", 3);
    chunk.bypass = true;
    MemoryStream stream;
    write_state_chunk(&stream, chunk);
    const unsigned char expected[] = {
        'J', 'S', 'F', 'X', 'V', 'S', 'T', '3', 1, 0, 0, 0, 2, 0, 0, 0,   //
        2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F,                          // 2: 0.5
        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0xC0,                 // -1: -2.0
        3, 0, 0, 0, 'a', 0, 'c', 1, 0, 0, 0};
    ASSERT_EQ(stream.bytes().size(), sizeof expected);
    EXPECT_EQ(std::memcmp(stream.bytes().data(), expected, sizeof expected), 0);
}

TEST(StateChunk, RoundTripKeepsEveryBit) {
    for (bool bypass : {false, true}) {
        StateChunk chunk;
        chunk.sliders = {{1, 0.1}, {256, -0.0}, {7, std::numeric_limits<double>::infinity()},
                         {3, 1e-310}};
        chunk.script = std::string(70000, '\x5A') + std::string(1, '\0');
        chunk.bypass = bypass;
        MemoryStream stream;
        write_state_chunk(&stream, chunk);
        ASSERT_EQ(stream.seek(0, vst::IBStream::kIBSeekSet, nullptr), vst::kResultOk);
        StateChunk back;
        ASSERT_TRUE(parse_state_chunk(&stream, back));
        ASSERT_EQ(back.sliders.size(), chunk.sliders.size());
        for (size_t i = 0; i < chunk.sliders.size(); ++i) {
            EXPECT_EQ(back.sliders[i].first, chunk.sliders[i].first);
            EXPECT_EQ(std::memcmp(&back.sliders[i].second, &chunk.sliders[i].second, 8), 0);
        }
        EXPECT_EQ(back.script, chunk.script);
        EXPECT_EQ(back.bypass, bypass);
    }
}

TEST(StateChunk, EveryTruncationBeforeTheBypassFieldIsRefused) {
    const std::string entries = u32(4) + std::string("\0\0\0\0\0\0\xF0\x3F", 8);  // 4: 1.0
    const std::string full = chunk_bytes(1, 1, entries, 5, "hello", u32(1));
    const size_t body = full.size() - 4;
    for (bool short_read_fails : {false, true}) {
        for (size_t n = 0; n < full.size(); ++n) {
            StateChunk chunk;
            const bool ok = parse(full.substr(0, n), chunk, short_read_fails);
            EXPECT_EQ(ok, n >= body) << n;
            if (ok) {
                EXPECT_FALSE(chunk.bypass) << n;  // a partial flag counts as missing
                EXPECT_EQ(chunk.script, "hello");
            }
        }
        StateChunk chunk;
        ASSERT_TRUE(parse(full, chunk, short_read_fails));
        EXPECT_TRUE(chunk.bypass);
        ASSERT_EQ(chunk.sliders.size(), 1u);
        EXPECT_EQ(chunk.sliders[0].first, 4);
        EXPECT_EQ(chunk.sliders[0].second, 1.0);
    }
}

TEST(StateChunk, HeaderAndCountChecks) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    std::string bad_magic = chunk_bytes(1, 0, "", 0, "", "");
    std::string four_thousand_entries;
    for (int i = 0; i < 4096; ++i) four_thousand_entries += u32(5) + std::string(8, '\0');
    const Case cases[] = {
        {"version 0", chunk_bytes(0, 0, "", 0, "", ""), false},
        {"any other version", chunk_bytes(7, 0, "", 0, "", ""), true},
        {"4097 entries", chunk_bytes(1, 4097, four_thousand_entries + u32(5) + std::string(8, '\0'),
                                     0, "", ""),
         false},
        {"4096 entries", chunk_bytes(1, 4096, four_thousand_entries, 0, "", ""), true},
        {"huge count", chunk_bytes(1, 0xFFFFFFFF, "", 0, "", ""), false},
        {"script too long", chunk_bytes(1, 0, "", 0x4000001, std::string(16, 'x'), ""), false},
        {"longest script, short stream", chunk_bytes(1, 0, "", 0x4000000, std::string(16, 'x'), ""),
         false},
        {"bypass 2 is on, trailing bytes ignored", chunk_bytes(1, 0, "", 0, "", u32(2) + "zz"), true},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        StateChunk chunk;
        EXPECT_EQ(parse(c.bytes, chunk), c.ok) << c.what;
    }
    for (size_t i = 0; i < 8; ++i) {
        std::string bytes = bad_magic;
        bytes[i] ^= 0x20;
        StateChunk chunk;
        EXPECT_FALSE(parse(bytes, chunk)) << "magic byte " << i;
    }
    StateChunk chunk;
    ASSERT_TRUE(parse(chunk_bytes(1, 0, "", 0, "", u32(2)), chunk));
    EXPECT_TRUE(chunk.bypass);
    EXPECT_FALSE(parse_state_chunk(nullptr, chunk));
}

}  // namespace
}  // namespace jsfx::vst3
