// libFuzzer target: the string built-ins, the formatter and match/matchi driven by a
// sequence of calls with any texts, formats, handles and indexes (NaN, infinite, huge,
// negative). Nothing may read or write outside a string; the formatter never reports
// more output than its buffer; a text without wildcard bytes matches itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "runtime/formatter.h"
#include "runtime/match.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "tests/support/test_program.h"

namespace {

constexpr const char* kNames[] = {"#a", "#b"};
constexpr jsfx::Literal kLiterals[] = {{"%s=%d", 5}, {"*?+", 3}, {"", 0}};
constexpr int kMaxCalls = 48;

// A program with the strings the calls below address and sections that do nothing.
class StringProgram : public jsfx::test::TestProgram {
public:
    StringProgram() : TestProgram(kLiterals, 3, kNames, 2, 2, 16) {}
};

// Slots, literals, named and temporary strings, and handles that select nothing.
constexpr double kHandles[] = {0, 1, 2, 1023, 1024, -1, 10000, 10001, 10002, 10003,
                               90000, 90001, 90002, 190000, 190001, 190002, 0.5, 1e300};

double handle(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return in.ConsumeFloatingPoint<double>();
    case 1: return std::numeric_limits<double>::quiet_NaN();
    default: return in.PickValueInArray(kHandles);
    }
}

double number(FuzzedDataProvider& in) {
    constexpr double kSpecial[] = {0, -1, 1, 16383, 16384, 16385, -16385, 2147483648.0,
                                   -2147483649.0, 1e300, -1e300,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
    if (in.ConsumeBool()) return in.PickValueInArray(kSpecial);
    return in.ConsumeBool() ? in.ConsumeIntegralInRange(-40, 40) : in.ConsumeFloatingPoint<double>();
}

template <class Fn>
double varargs(Fn fn, jsfx::Program& p, std::vector<double> values) {
    std::vector<double*> pointers;
    for (double& v : values) pointers.push_back(&v);
    return fn(p, static_cast<int>(pointers.size()), pointers.data());
}

bool has_wildcard(const std::string& s) {
    return s.find_first_of("*?+") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static StringProgram* program = new StringProgram;
    StringProgram& p = *program;
    FuzzedDataProvider in(data, size);
    for (double h : {0.0, 1.0, 2.0, 90000.0, 90001.0, 190000.0, 190001.0})
        jsfx::write_string(p, h)->clear();

    for (int call = 0; call < kMaxCalls && in.remaining_bytes() > 0; ++call) {
        double a = handle(in), b = handle(in);
        switch (in.ConsumeIntegralInRange(0, 13)) {
        case 0:
            if (std::string* s = jsfx::write_string(p, a)) *s = in.ConsumeRandomLengthString(64);
            break;
        case 1: jsfx::strcpy(p, &a, &b); break;
        case 2: jsfx::strcat(p, &a, &b); break;
        case 3: {
            double n = number(in);
            in.ConsumeBool() ? jsfx::strncpy(p, &a, &b, &n) : jsfx::strncat(p, &a, &b, &n);
            break;
        }
        case 4: varargs(jsfx::strcpy_substr, p, {a, b, number(in), number(in)}); break;
        case 5: jsfx::strcmp(p, &a, &b); jsfx::stricmp(p, &a, &b); break;
        case 6: varargs(jsfx::str_getchar, p, {a, number(in), number(in)}); break;
        case 7: varargs(jsfx::str_setchar, p, {a, number(in), number(in), number(in)}); break;
        case 8: { double n = number(in); jsfx::str_setlen(p, &a, &n); break; }
        case 9: jsfx::strlen(p, &a); break;
        case 10: {
            // sprintf(dest, format, args...): format from a handle or the input.
            if (in.ConsumeBool()) {
                if (std::string* s = jsfx::write_string(p, 2)) *s = in.ConsumeRandomLengthString(48);
                b = 2;
            }
            std::vector<double> args{a, b};
            const int extra = in.ConsumeIntegralInRange(0, 6);
            for (int i = 0; i < extra; ++i) args.push_back(in.ConsumeBool() ? handle(in) : number(in));
            varargs(jsfx::sprintf, p, args);
            break;
        }
        case 11: {
            // The formatter directly, with its output bound.
            const std::string format = in.ConsumeRandomLengthString(48);
            std::vector<double> values;
            const int n = in.ConsumeIntegralInRange(0, 6);
            for (int i = 0; i < n; ++i) values.push_back(in.ConsumeBool() ? handle(in) : number(in));
            std::vector<double*> pointers;
            for (double& v : values) pointers.push_back(&v);
            static jsfx::FormatBuffer buffer;
            size_t length = 0;
            if (jsfx::format_to_buffer(p, format, n, pointers.data(), buffer, length) &&
                length > buffer.size())
                std::abort();
            break;
        }
        case 12: jsfx::match(p, &a, &b); jsfx::matchi(p, &a, &b); break;
        case 13: {
            const std::string pattern = in.ConsumeRandomLengthString(32);
            const std::string text = in.ConsumeRandomLengthString(64);
            const bool ignore_case = in.ConsumeBool();
            const bool matched = jsfx::wildcard_match(pattern, text, ignore_case);
            if (!has_wildcard(text) && !jsfx::wildcard_match(text, text, ignore_case)) std::abort();
            if (!jsfx::wildcard_match("*", text, ignore_case)) std::abort();
            if (pattern == "+" && matched != !text.empty()) std::abort();
            break;
        }
        }
    }
    // Every string stays within what the calls could have made of it.
    for (double h : {0.0, 1.0, 2.0, 90000.0, 90001.0, 190000.0, 190001.0}) {
        const std::string* s = jsfx::read_string(p, h);
        if (s && s->size() > (kMaxCalls + 2) * 2 * jsfx::kStringLengthLimit) std::abort();
    }
    return 0;
}
