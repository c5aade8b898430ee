#pragma once
// Interface and class IDs: 16 bytes built from four 32-bit words.

#include <cstring>
#include <string>

#include "vst/api/types.h"

namespace vst {

struct Uid {
    char bytes[16];
};

constexpr Uid make_uid(UidLayout layout, uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    Uid uid{};
    auto put = [&uid](int at, uint32 word, int shift) {
        uid.bytes[at] = static_cast<char>(static_cast<uint8>((word >> shift) & 0xFFu));
    };
    if (layout == UidLayout::com) {
        put(0, l1, 0), put(1, l1, 8), put(2, l1, 16), put(3, l1, 24);
        put(4, l2, 16), put(5, l2, 24), put(6, l2, 0), put(7, l2, 8);
    } else {
        put(0, l1, 24), put(1, l1, 16), put(2, l1, 8), put(3, l1, 0);
        put(4, l2, 24), put(5, l2, 16), put(6, l2, 8), put(7, l2, 0);
    }
    put(8, l3, 24), put(9, l3, 16), put(10, l3, 8), put(11, l3, 0);
    put(12, l4, 24), put(13, l4, 16), put(14, l4, 8), put(15, l4, 0);
    return uid;
}

constexpr Uid make_uid(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    return make_uid(kPlatformUidLayout, l1, l2, l3, l4);
}

inline bool uid_equal(const char* tuid, const Uid& uid) {
    return tuid != nullptr && std::memcmp(tuid, uid.bytes, sizeof uid.bytes) == 0;
}

inline bool operator==(const Uid& a, const Uid& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

// The 32 upper-case hex digits of the four words, the same text on every platform.
inline std::string uid_to_string(const Uid& uid, UidLayout layout = kPlatformUidLayout) {
    // Byte positions of the words' digits, most significant first.
    static constexpr int com_order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (int i = 0; i < 16; ++i) {
        const int at = layout == UidLayout::com ? com_order[i] : i;
        const auto byte = static_cast<uint8>(uid.bytes[at]);
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

}  // namespace vst
