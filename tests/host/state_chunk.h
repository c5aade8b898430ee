// The plug-in state chunk taken apart and put back together, so tests can build damaged
// and unusual chunks from a real one.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jsfx::test {

struct Chunk {
    std::string magic = "JSFXVST3";
    uint32_t version = 1;
    std::vector<std::pair<int32_t, double>> entries;
    std::string script;
    std::optional<int32_t> bypass;
    std::string trailing;
};

inline std::optional<Chunk> parse_chunk(const std::string& bytes) {
    size_t at = 0;
    const auto take = [&](void* into, size_t n) {
        if (bytes.size() - at < n) return false;
        std::memcpy(into, bytes.data() + at, n);  // little-endian hosts only
        at += n;
        return true;
    };
    Chunk c;
    c.magic.resize(8);
    uint32_t count = 0, length = 0;
    if (!take(c.magic.data(), 8) || !take(&c.version, 4) || !take(&count, 4)) return std::nullopt;
    for (uint32_t k = 0; k < count; ++k) {
        std::pair<int32_t, double> e;
        if (!take(&e.first, 4) || !take(&e.second, 8)) return std::nullopt;
        c.entries.push_back(e);
    }
    if (!take(&length, 4) || bytes.size() - at < length) return std::nullopt;
    c.script = bytes.substr(at, length);
    at += length;
    int32_t bypass = 0;
    if (take(&bypass, 4)) c.bypass = bypass;
    c.trailing = bytes.substr(at);
    return c;
}

inline std::string encode_chunk(const Chunk& c) {
    std::string out = c.magic;
    const auto put = [&](const void* from, size_t n) { out.append(static_cast<const char*>(from), n); };
    const auto count = static_cast<uint32_t>(c.entries.size());
    const auto length = static_cast<uint32_t>(c.script.size());
    put(&c.version, 4);
    put(&count, 4);
    for (const auto& e : c.entries) {
        put(&e.first, 4);
        put(&e.second, 8);
    }
    put(&length, 4);
    out += c.script;
    if (c.bypass) put(&*c.bypass, 4);
    return out + c.trailing;
}

}  // namespace jsfx::test
