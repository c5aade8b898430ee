#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>

#include "runtime/memory.h"
#include "support/test_program.h"

namespace {

using jsfx::Program;

class MemoryProgram : public jsfx::test::TestProgram {
  public:
    explicit MemoryProgram(int64_t size) : TestProgram(nullptr, 0, nullptr, 0, 0, size) {}
};

constexpr int kSize = 8;
using Cells = std::array<double, kSize>;

Cells cells(const Program& p) {
    Cells c{};
    for (int i = 0; i < kSize; ++i)
        c[static_cast<size_t>(i)] = p.mem[i];
    return c;
}

TEST(LocalMemory, ElementAccessRounding) {
    MemoryProgram p(kSize);
    EXPECT_EQ(&jsfx::mem_at(p, 0 + -3), &p.mem[0]); // negative index reads element 0
    EXPECT_EQ(&jsfx::mem_at(p, NAN), &p.mem[0]);
    EXPECT_EQ(&jsfx::mem_at(p, 2.99999), &p.mem[3]); // 1e-5 lifts it over 3
    EXPECT_EQ(&jsfx::mem_at(p, 2.9999), &p.mem[2]);
    EXPECT_EQ(&jsfx::mem_at(p, 7.5), &p.mem[7]);
}

TEST(LocalMemory, OutOfRangeReachesSinkCell) {
    MemoryProgram p(kSize);
    jsfx::mem_at(p, kSize) = 42.0;
    EXPECT_EQ(jsfx::mem_at(p, 1e12), 42.0); // the next out-of-range read sees the write
    EXPECT_EQ(cells(p), Cells{});
    EXPECT_EQ(jsfx::__memtop(p), kSize);
}

TEST(LocalMemory, MemsetClipsToMemory) {
    struct Case {
        double dest, length;
        int first, last; // range expected to hold the value; first > last: none
    };
    const Case cases[] = {
        {-2, 5, 0, 2}, // a negative start shortens the count
        {-1.99999, 5, 0, 2},
        {3, 2, 3, 4},
        {2.9999, 2, 3, 4}, // integer argument adds 1e-4
        {6, 10, 6, 7},     // cut at the end
        {0, 2147483647.0, 0, 7},
        {7, 2147483647.0, 7, 7},
        {8, 1, 1, 0},   // start at the end
        {-10, 5, 1, 0}, // nothing left after the shift
        {2, 0, 1, 0},
        {-2147483648.0, 2147483647.0, 1, 0}, // both at their limits
    };
    for (const Case& c : cases) {
        MemoryProgram p(kSize);
        double dest = c.dest, value = 7, length = c.length;
        EXPECT_EQ(jsfx::memset(p, &dest, &value, &length), c.dest);
        for (int i = 0; i < kSize; ++i)
            EXPECT_EQ(p.mem[i], i >= c.first && i <= c.last ? 7.0 : 0.0)
                << "dest " << c.dest << " length " << c.length << " element " << i;
        EXPECT_EQ(p.sink, 0.0);
    }
}

TEST(LocalMemory, MemcpyClipsAndHandlesOverlap) {
    struct Case {
        double dest, src, length;
        Cells expected; // memory starts as 1..8
    };
    const Case cases[] = {
        {2, 0, 4, {1, 2, 1, 2, 3, 4, 7, 8}},  // overlap, copying upwards
        {0, 2, 4, {3, 4, 5, 6, 5, 6, 7, 8}},  // overlap, copying downwards
        {3, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8}},  // same place
        {-2, 0, 4, {3, 4, 3, 4, 5, 6, 7, 8}}, // negative dest moves the source on
        {0, -2, 4, {1, 2, 1, 2, 5, 6, 7, 8}}, // negative source moves the dest on
        {6, 0, 5, {1, 2, 3, 4, 5, 6, 1, 2}},  // dest runs off the end
        {0, 6, 5, {7, 8, 3, 4, 5, 6, 7, 8}},  // source runs off the end
        {0, 8, 1, {1, 2, 3, 4, 5, 6, 7, 8}},  // source at the end
        {2147483647.0, 0, 2147483647.0, {1, 2, 3, 4, 5, 6, 7, 8}}, // d + n must not wrap
        {0, -2147483648.0, 2147483647.0, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        MemoryProgram p(kSize);
        for (int i = 0; i < kSize; ++i)
            p.mem[i] = i + 1;
        double dest = c.dest, src = c.src, length = c.length;
        EXPECT_EQ(jsfx::memcpy(p, &dest, &src, &length), c.dest);
        EXPECT_EQ(cells(p), c.expected)
            << "dest " << c.dest << " src " << c.src << " length " << c.length;
    }
}

} // namespace
