// A small program with string literals, named and temporary strings, and helpers
// to call the string built-ins with plain values.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/program.h"
#include "runtime/strings.h"
#include "support/test_program.h"

namespace jsfx::test {

inline constexpr const char* kStringNames[] = {"#first", "#second", "#third"};

class StringTestProgram : public jsfx::test::TestProgram {
  public:
    // Literals may hold zero bytes (pass them as std::string_view with their length).
    explicit StringTestProgram(std::initializer_list<std::string_view> literal_texts = {},
                               int32_t named = 2, int32_t temps = 2)
        : StringTestProgram(to_literals(literal_texts), named, temps) {}


    // Sets a writable string; false when the handle selects nothing writable.
    bool set(double handle, std::string_view text) {
        std::string* s = write_string(*this, handle);
        if (s) s->assign(text);
        return s != nullptr;
    }
    // The text a handle reads, or "<none>" when it selects nothing.
    std::string get(double handle) {
        const std::string* s = read_string(*this, handle);
        return s ? *s : std::string("<none>");
    }

  private:
    StringTestProgram(const std::vector<Literal>& literal_table, int32_t named, int32_t temps)
        : TestProgram(literal_table.data(), static_cast<int32_t>(literal_table.size()), kStringNames,
                  named, temps, 16) {}

    static std::vector<Literal> to_literals(std::initializer_list<std::string_view> texts) {
        std::vector<Literal> table;
        for (std::string_view t : texts)
            table.push_back({t.data(), t.size()});
        return table;
    }
};

}  // namespace jsfx::test
