#include "runtime/match.h"

#include <cstddef>

namespace jsfx {

namespace {

char fold(char c, bool ignore_case) {
    return ignore_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Whether a run is tried longest or shortest first decides only which split is found,
// not whether one exists, so both forms share one search. The search keeps only the
// last run seen: when a later part fails, that run takes one more byte and the rest
// is tried again. An earlier run never needs to be revisited, because whatever a
// longer earlier run would leave to the later parts the last run can absorb. This
// takes no stack and at most pattern length x text length steps.
bool wildcard_match(std::string_view pattern, std::string_view text, bool ignore_case) noexcept {
    const size_t m = pattern.size(), n = text.size();
    size_t p = 0, t = 0;
    bool have_run = false;
    size_t resume_p = 0;  // pattern position after the last run
    size_t resume_t = 0;  // text position where the part after that run starts
    for (;;) {
        if (p < m && (pattern[p] == '*' || pattern[p] == '+')) {
            size_t least = pattern[p] == '+' ? 1 : 0;
            size_t after = p + 1;
            if (after < m && pattern[after] == '?') ++after;  // shortest-first marker
            if (n - t >= least) {
                t += least;
                p = after;
                have_run = true;
                resume_p = p;
                resume_t = t;
                continue;
            }
        } else if (p < m) {
            if (t < n && (pattern[p] == '?' ||
                          fold(pattern[p], ignore_case) == fold(text[t], ignore_case))) {
                ++p;
                ++t;
                continue;
            }
        } else if (t == n) {
            return true;
        }
        // Mismatch: let the last run take one more byte.
        if (!have_run || resume_t >= n) return false;
        t = ++resume_t;
        p = resume_p;
    }
}

}  // namespace jsfx
