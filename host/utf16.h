// UTF-8 <-> UTF-16 for the fixed-size string fields of the VST3 interfaces.
#pragma once

#include <cstddef>
#include <string>

namespace jsfx::host {

// The text up to the first zero or `capacity` units; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(const char16_t* text, size_t capacity);
// Copies text into a field of `capacity` units, cut to leave room for the terminating
// zero (never inside a surrogate pair); invalid UTF-8 bytes become U+FFFD.
void utf8_to_utf16(const std::string& text, char16_t* field, size_t capacity);
std::u16string utf8_to_utf16(const std::string& text);

}  // namespace jsfx::host
