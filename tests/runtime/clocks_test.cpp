#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "runtime/clocks.h"
#include "runtime/program.h"

namespace {

class BareProgram : public jsfx::Program {
  public:
    BareProgram() : Program(nullptr, 0, nullptr, 0, 0, 16) {}
    void section_init() override {}
    void section_slider() override {}
    void section_block() override {}
    void section_sample() override {}
    void section_gfx() override {}
    void section_serialize() override {}
    void reset_variables() override {}
    void enumerate_variables(jsfx::VariableVisitor, void*) override {}
};

TEST(Clocks, WallClockIsWholeUnixSeconds) {
    BareProgram p;
    auto unix_now = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    auto before = unix_now();
    double t = jsfx::time(p);
    auto after = unix_now();
    EXPECT_EQ(t, std::floor(t));
    EXPECT_GE(t, static_cast<double>(before));
    EXPECT_LE(t, static_cast<double>(after));
}

TEST(Clocks, PreciseTimeComesFromTheProgramsSource) {
    BareProgram p;
    double a = jsfx::time_precise(p);
    double b = jsfx::time_precise(p);
    EXPECT_GE(b, a);
    p.time_source = [] { return 42.25; };
    EXPECT_EQ(jsfx::time_precise(p), 42.25);
}

} // namespace
