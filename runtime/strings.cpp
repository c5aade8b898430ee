#include "runtime/strings.h"

#include <cmath>

namespace jsfx {

namespace {

const std::string kEmpty;

// Handle number: x + 0.5 truncated; NaN gives 0; saturates high; at or below -2^31 none.
bool handle_number(double x, int32_t& n) {
    if (std::isnan(x)) {
        n = 0;
        return true;
    }
    double v = x + 0.5;
    if (v >= 2147483647.0) {
        n = 2147483647;
        return true;
    }
    if (v <= -2147483648.0) return false;
    n = static_cast<int32_t>(v);
    return true;
}

}  // namespace

const std::string* read_string(Program& p, double handle) {
    int32_t n = 0;
    if (!handle_number(handle, n)) return nullptr;
    if (n >= 0 && n < kSlotCount) {
        const auto& slot = p.slots[static_cast<size_t>(n)];
        return slot ? slot.get() : &kEmpty;
    }
    auto in = [n](int32_t base, size_t count) {
        return n >= base && static_cast<int64_t>(n) - base < static_cast<int64_t>(count);
    };
    if (in(kLiteralBase, p.literals.size())) return &p.literals[static_cast<size_t>(n - kLiteralBase)];
    if (in(kNamedStringBase, p.named_strings.size()))
        return &p.named_strings[static_cast<size_t>(n - kNamedStringBase)];
    if (in(kTempStringBase, p.temp_strings.size()))
        return &p.temp_strings[static_cast<size_t>(n - kTempStringBase)];
    return nullptr;
}

std::string* write_string(Program& p, double handle) {
    int32_t n = 0;
    if (!handle_number(handle, n)) return nullptr;
    if (n >= 0 && n < kSlotCount) {
        auto& slot = p.slots[static_cast<size_t>(n)];
        if (!slot) slot = std::make_unique<std::string>();
        return slot.get();
    }
    auto in = [n](int32_t base, size_t count) {
        return n >= base && static_cast<int64_t>(n) - base < static_cast<int64_t>(count);
    };
    if (in(kNamedStringBase, p.named_strings.size()))
        return &p.named_strings[static_cast<size_t>(n - kNamedStringBase)];
    if (in(kTempStringBase, p.temp_strings.size()))
        return &p.temp_strings[static_cast<size_t>(n - kTempStringBase)];
    return nullptr;
}

}  // namespace jsfx
