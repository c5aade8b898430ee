/*
 * Decodes UTF-8 into code points: length bytes, or up to the terminating zero when length is
 * negative; a null text gives an empty result.
 */
#include <cstring>

#include "gfx/cached_font.h"

namespace jsfx::raster {

void decode_utf8(const char* text, int length, std::vector<char32_t>& out) {
    out.clear();
    if (!text) return;
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < n;) {
        const unsigned lead = s[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        size_t extra = 0;
        char32_t cp = 0, least = 0;
        if ((lead & 0xE0) == 0xC0)
            extra = 1, cp = lead & 0x1F, least = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, cp = lead & 0x0F, least = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, cp = lead & 0x07, least = 0x10000;
        // The bound keeps every continuation byte inside the input; a sequence cut off by the end
        // is malformed. Lead bytes 0xF8 and above, and stray continuation bytes, have extra 0 and
        // are malformed too.
        bool ok = extra > 0 && i + extra < n;
        for (size_t k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are malformed too.
        if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Only the bad byte is consumed and the following bytes are decoded afresh: E2 82 41
            // gives U+FFFD, U+FFFD, 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
}

} // namespace jsfx::raster
