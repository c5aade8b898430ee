// Only web addresses are handed to the system's opener, which would also start
// programs and open files.
#pragma once

#include <string>

namespace jsfx {

// True for http:// and https:// addresses (scheme in any case) with something after it.
inline bool is_web_address(const std::string& url) {
    auto starts = [&](const char* scheme) {
        size_t i = 0;
        for (; scheme[i]; ++i) {
            if (i >= url.size()) return false;
            const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] + 32) : url[i];
            if (c != scheme[i]) return false;
        }
        return url.size() > i;
    };
    return starts("http://") || starts("https://");
}

}  // namespace jsfx
