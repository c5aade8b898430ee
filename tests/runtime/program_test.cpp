#include <gtest/gtest.h>

#include "runtime/program.h"
#include "support/test_program.h"

namespace {

using jsfx::Program;

// A minimal effect with two named variables, one of them shadowing a built-in.
class TinyProgram : public jsfx::test::TestProgram {
public:
    explicit TinyProgram(int64_t request) : TestProgram(nullptr, 0, nullptr, 0, 0, request) {}
    void reset_variables() override { gain = srate_shadow = 0; }
    double* lookup_variable(const char* name) override {
        static const jsfx::NamedVariable<TinyProgram> table[] = {
            {"gain", &TinyProgram::gain}, {"srate", &TinyProgram::srate_shadow}};
        return jsfx::lookup_in_table(*this, table, 2, name);
    }
    double gain = 0, srate_shadow = 0;
};

TEST(ProgramModel, ConstructionDefaults) {
    TinyProgram p(1000);
    EXPECT_EQ(p.tempo, 120);
    EXPECT_EQ(p.play_state, 1);
    EXPECT_EQ(p.ts_num, 4);
    EXPECT_EQ(p.ts_denom, 4);
    for (const auto& b : jsfx::kBuiltinVariables) {
        std::string n = b.name;
        if (n != "tempo" && n != "play_state" && n != "ts_num" && n != "ts_denom") {
            EXPECT_EQ(p.*(b.variable), 0.0) << n;
        }
    }
    EXPECT_EQ(p.mem_size, 1000);
    EXPECT_EQ(p.slots.size(), 1024u);
    EXPECT_EQ(p.mem[999], 0.0);
}

TEST(ProgramModel, MemorySizeFallsBackOutsideRange) {
    for (int64_t request : {int64_t{0}, int64_t{-5}, int64_t{33554433}}) {
        TinyProgram p(request);
        EXPECT_EQ(p.mem_size, 8388608) << request;
    }
}

TEST(ProgramModel, LookupRules) {
    TinyProgram p(16);
    EXPECT_EQ(p.lookup_variable("gain"), &p.gain);
    EXPECT_EQ(p.lookup_variable("srate"), &p.srate_shadow);  // effect variable hides built-in
    EXPECT_EQ(p.lookup_variable("tempo"), &p.tempo);
    EXPECT_EQ(p.lookup_variable("spl05"), &p.spl[5]);
    EXPECT_EQ(p.lookup_variable("spl63"), &p.spl[63]);
    EXPECT_EQ(p.lookup_variable("slider3x"), &p.slider[2]);
    EXPECT_EQ(p.lookup_variable("slider256"), &p.slider[255]);
    for (const char* missing : {"spl64", "slider0", "slider257", "nope", "spl", "spl-1"})
        EXPECT_EQ(p.lookup_variable(missing), nullptr) << missing;
}

}  // namespace
