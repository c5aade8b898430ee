#include "runtime/console.h"

#include <cstdio>

#include "runtime/formatter.h"
#include "runtime/strings.h"

namespace jsfx {

double printf(Program& p, int argc, double* const* argv) {
    if (argc < 1) return 0.0;
    const std::string* format = read_string(p, *argv[0]);
    if (!format) return 0.0;
    FormatBuffer buf;
    size_t length = 0;
    if (format_to_buffer(p, *format, argc - 1, argv + 1, buf, length) && length > 0) {
        std::fwrite(buf.data(), 1, length, stdout);
        // Scripts print to trace what they do; the lines should not wait in a buffer.
        std::fflush(stdout);
    }
    return 0.0;
}

}  // namespace jsfx
