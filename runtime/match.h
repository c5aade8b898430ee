// Wildcard matching for the match and matchi built-ins.
#pragma once

#include <string_view>

namespace jsfx {

// True when the whole text matches the pattern: '?' matches one byte, '*' any run of
// bytes, '+' a run of at least one byte; "*?" and "+?" are their shortest-first forms.
// Every other pattern byte matches itself, ignoring ASCII case when asked.
bool wildcard_match(std::string_view pattern, std::string_view text, bool ignore_case) noexcept;

}  // namespace jsfx
