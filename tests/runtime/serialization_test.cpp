#include "runtime/serialization.h"
#include "support/test_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using jsfx::Program;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// @serialize stores a, four memory cells from 10, then b; it can be told to throw.
class SerialProgram : public jsfx::test::TestProgram {
  public:
    SerialProgram() : TestProgram(nullptr, 0, nullptr, 0, 0, 64) {}
    void section_serialize() override {
        double h = 0, offset = 10, count = 4;
        got_a = jsfx::file_var(*this, &h, &a);
        got_mem = jsfx::file_mem(*this, &h, &offset, &count);
        got_b = jsfx::file_var(*this, &h, &b);
        if (fail) throw std::runtime_error("section failed");
    }
    void reset_variables() override { a = b = 0; }

    double a = 0, b = 0;
    double got_a = 0, got_mem = 0, got_b = 0;
    bool fail = false;
};

std::string bytes_of(std::initializer_list<unsigned> list) {
    std::string s;
    for (unsigned b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

std::string item_bytes(uint32_t bits) {
    return bytes_of({bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF, bits >> 24});
}

// Puts the program in the middle of a save or a load on the given stream.
void attach(Program& p, std::string& stream, bool writing) {
    p.ser_stream = &stream;
    p.ser_writing = writing;
    p.ser_pos = 0;
}

TEST(Serialization, ItemsAreLittleEndianSinglesRoundedToNearest) {
    struct Case {
        double value;
        uint32_t bits;
    };
    const Case cases[] = {
        {0.1, 0x3DCCCCCDu}, // truncation would give ...CC
        {-0.1, 0xBDCCCCCDu},
        {1.0, 0x3F800000u},
        {0x1.fffffefffffffp127, 0x7F7FFFFFu}, // just under half an ulp above FLT_MAX
        {0x1.ffffffp127, 0x7F800000u},        // exactly half: ties to even, i.e. infinity
        {1e40, 0x7F800000u},
        {-1e40, 0xFF800000u},
    };
    SerialProgram p;
    std::string stream;
    attach(p, stream, true);
    double h = 0;
    for (const Case& c : cases) {
        double v = c.value;
        EXPECT_EQ(jsfx::file_var(p, &h, &v), 1.0);
        EXPECT_EQ(stream.substr(stream.size() - 4), item_bytes(c.bits)) << c.value;
    }
    double nan = kNaN;
    jsfx::file_var(p, &h, &nan);
    EXPECT_EQ(stream.size(), 4 * (std::size(cases) + 1));

    attach(p, stream, false);
    for (const Case& c : cases) {
        double v = 7;
        EXPECT_EQ(jsfx::file_var(p, &h, &v), 1.0);
        EXPECT_EQ(v, static_cast<double>(jsfx::to_single(c.value))) << c.value;
    }
    double v = 0;
    EXPECT_EQ(jsfx::file_var(p, &h, &v), 1.0);
    EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(jsfx::file_var(p, &h, &v), 0.0);
}

TEST(Serialization, ShortStreamReadsZerosAndAvailCountsSingleBytes) {
    SerialProgram p;
    std::string stream = item_bytes(0x3FC00000u) + bytes_of({1, 2}); // 1.5, then 2 stray bytes
    attach(p, stream, false);
    double h = 0, v = 9;
    EXPECT_EQ(jsfx::file_avail(p, &h), 1.0);
    EXPECT_EQ(jsfx::file_var(p, &h, &v), 1.0);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(jsfx::file_avail(p, &h), 1.0); // 2 bytes left: not a whole item, but not empty
    v = 9;
    EXPECT_EQ(jsfx::file_var(p, &h, &v), 0.0);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(p.ser_pos, 6u);
    EXPECT_EQ(jsfx::file_avail(p, &h), 0.0);
    v = 9;
    EXPECT_EQ(jsfx::file_var(p, &h, &v), 0.0);
    EXPECT_EQ(v, 0.0);
}

TEST(Serialization, AvailTellsDirection) {
    SerialProgram p;
    double h = 0, nan_handle = kNaN;
    EXPECT_EQ(jsfx::file_avail(p, &h), 0.0); // no stream
    std::string stream;
    attach(p, stream, true);
    EXPECT_EQ(jsfx::file_avail(p, &h), -1.0);
    EXPECT_EQ(jsfx::file_avail(p, &nan_handle), -1.0); // NaN selects the stream
    attach(p, stream, false);
    EXPECT_EQ(jsfx::file_avail(p, &h), 0.0);
}

TEST(Serialization, MemSavePastMemoryWritesZeros) {
    SerialProgram p;
    for (int i = 0; i < 64; ++i)
        p.mem[i] = i + 0.5;
    std::string stream = "xy";
    attach(p, stream, true);
    double h = 0, offset = 60, count = 8;
    EXPECT_EQ(jsfx::file_mem(p, &h, &offset, &count), 8.0);
    ASSERT_EQ(stream.size(), 2u + 32u);
    EXPECT_EQ(stream.substr(0, 2), "xy");
    EXPECT_EQ(stream.substr(2, 4), item_bytes(0x42720000u));  // 60.5
    EXPECT_EQ(stream.substr(14, 4), item_bytes(0x427E0000u)); // 63.5
    EXPECT_EQ(stream.substr(18), std::string(16, '\0'));
}

TEST(Serialization, MemLoadStopsAtShortTailAndDropsItemsPastMemory) {
    SerialProgram p;
    // Three items (1, 2, 3) and 2 stray bytes.
    std::string stream = item_bytes(0x3F800000u) + item_bytes(0x40000000u) +
                         item_bytes(0x40400000u) + bytes_of({0, 0});
    attach(p, stream, false);
    p.mem[3] = 42;
    double h = 0, offset = 0, count = 8;
    EXPECT_EQ(jsfx::file_mem(p, &h, &offset, &count), 3.0);
    EXPECT_EQ(p.mem[0], 1.0);
    EXPECT_EQ(p.mem[1], 2.0);
    EXPECT_EQ(p.mem[2], 3.0);
    EXPECT_EQ(p.mem[3], 42.0);
    EXPECT_EQ(p.ser_pos, stream.size());

    attach(p, stream, false);
    offset = 62;
    count = 3;
    EXPECT_EQ(jsfx::file_mem(p, &h, &offset, &count), 3.0);
    EXPECT_EQ(p.mem[62], 1.0);
    EXPECT_EQ(p.mem[63], 2.0);
    EXPECT_EQ(p.ser_pos, 12u); // the third item was consumed
    EXPECT_EQ(p.sink, 0.0);
}

TEST(Serialization, RejectedArgumentsLeaveStreamAlone) {
    struct Case {
        double h, offset, count;
    };
    // -1 + 1e-4 truncates toward zero to 0, so the first rejected values lie below -1.
    const Case cases[] = {{-2, 0, 4}, {-1.0002, 0, 4}, {0, -2, 4},
                          {0, 0, 0},  {0, 0, -3},      {0, 0, 0.5}};
    for (bool writing : {true, false}) {
        SerialProgram p;
        std::string stream(16, '\x40');
        attach(p, stream, writing);
        for (const Case& c : cases) {
            double h = c.h, offset = c.offset, count = c.count, v = 5;
            EXPECT_EQ(jsfx::file_mem(p, &h, &offset, &count), 0.0)
                << c.h << " " << c.offset << " " << c.count;
            if (c.h < 0) {
                EXPECT_EQ(jsfx::file_var(p, &h, &v), 0.0);
                EXPECT_EQ(jsfx::file_avail(p, &h), 0.0);
            }
            EXPECT_EQ(v, 5.0);
            EXPECT_EQ(stream.size(), 16u);
            EXPECT_EQ(p.ser_pos, 0u);
        }
    }
}

TEST(Serialization, NoStreamReturnsZero) {
    SerialProgram p;
    double h = 0, v = 3, offset = 0, count = 4;
    EXPECT_EQ(jsfx::file_avail(p, &h), 0.0);
    EXPECT_EQ(jsfx::file_var(p, &h, &v), 0.0);
    EXPECT_EQ(v, 3.0);
    EXPECT_EQ(jsfx::file_mem(p, &h, &offset, &count), 0.0);
}

TEST(Serialization, ProgramRoundTrip) {
    SerialProgram saved;
    saved.a = 0.1;
    saved.b = -2.75;
    const double cells[4] = {1.25, -1e40, 3.0, 1e-3};
    for (int i = 0; i < 4; ++i)
        saved.mem[10 + i] = cells[i];
    std::string bytes = jsfx::serialize_program(saved);
    EXPECT_EQ(bytes.size(), 24u);
    EXPECT_EQ(saved.ser_stream, nullptr);
    EXPECT_EQ(saved.got_mem, 4.0);

    SerialProgram loaded;
    jsfx::deserialize_program(loaded, bytes);
    EXPECT_EQ(loaded.ser_stream, nullptr);
    EXPECT_EQ(loaded.a, 0.100000001490116119384765625);
    EXPECT_EQ(loaded.b, -2.75);
    const double expected[4] = {1.25, -INFINITY, 3.0, static_cast<double>(0.001f)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loaded.mem[10 + i], expected[i]) << i;

    // A truncated state fills what it can and zeroes the rest.
    SerialProgram partial;
    partial.b = 8;
    jsfx::deserialize_program(partial, std::string_view(bytes).substr(0, 14));
    EXPECT_EQ(partial.got_a, 1.0);
    EXPECT_EQ(partial.got_mem, 2.0);
    EXPECT_EQ(partial.mem[11], -INFINITY);
    EXPECT_EQ(partial.mem[12], 0.0);
    EXPECT_EQ(partial.got_b, 0.0);
    EXPECT_EQ(partial.b, 0.0);
}

TEST(Serialization, StreamPointerClearedWhenSectionThrows) {
    SerialProgram p;
    p.fail = true;
    EXPECT_THROW(jsfx::serialize_program(p), std::runtime_error);
    EXPECT_EQ(p.ser_stream, nullptr);
    EXPECT_THROW(jsfx::deserialize_program(p, std::string(24, '\0')), std::runtime_error);
    EXPECT_EQ(p.ser_stream, nullptr);
}

} // namespace
