#include "vst/state_chunk.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace jsfx::vst3 {

namespace {

constexpr char kMagic[8] = {'J', 'S', 'F', 'X', 'V', 'S', 'T', '3'};
constexpr uint32_t kVersion = 1;
// A script state is read piece by piece, so that a length field claiming far more than
// the stream holds costs no more memory than the stream itself.
constexpr uint32_t kReadPiece = 1u << 16;
constexpr uint32_t kWritePiece = 1u << 30;

bool read_exact(vst::IBStream* stream, void* buffer, uint32_t bytes) {
    vst::int32 got = 0;
    return stream->read(buffer, static_cast<vst::int32>(bytes), &got) == vst::kResultOk &&
           got == static_cast<vst::int32>(bytes);
}

bool read_u32(vst::IBStream* stream, uint32_t& value) {
    unsigned char b[4];
    if (!read_exact(stream, b, 4)) return false;
    value = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    return true;
}

bool read_f64(vst::IBStream* stream, double& value) {
    unsigned char b[8];
    if (!read_exact(stream, b, 8)) return false;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    value = std::bit_cast<double>(bits);
    return true;
}

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void put_f64(std::string& out, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
}

void write_all(vst::IBStream* stream, const char* data, size_t size) {
    while (size > 0) {
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(size, kWritePiece));
        vst::int32 written = 0;
        // A stream that claims more than it was given would send us past the data.
        if (stream->write(const_cast<char*>(data), static_cast<vst::int32>(piece), &written) !=
                vst::kResultOk ||
            written <= 0 || static_cast<uint32_t>(written) > piece)
            return;
        data += written;
        size -= static_cast<size_t>(written);
    }
}

}  // namespace

bool parse_state_chunk(vst::IBStream* stream, StateChunk& chunk) {
    if (!stream) return false;
    char magic[8];
    if (!read_exact(stream, magic, 8) || std::memcmp(magic, kMagic, 8) != 0) return false;
    uint32_t version = 0, count = 0;
    if (!read_u32(stream, version) || version == 0) return false;
    if (!read_u32(stream, count) || count > kMaxChunkSliders) return false;
    chunk.sliders.clear();
    chunk.sliders.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t number = 0;
        double value = 0.0;
        if (!read_u32(stream, number) || !read_f64(stream, value)) return false;
        chunk.sliders.emplace_back(static_cast<int32_t>(number), value);
    }
    uint32_t length = 0;
    if (!read_u32(stream, length) || length > kMaxScriptStateBytes) return false;
    chunk.script.clear();
    while (chunk.script.size() < length) {
        const size_t at = chunk.script.size();
        const uint32_t piece = std::min<uint32_t>(kReadPiece, length - static_cast<uint32_t>(at));
        chunk.script.resize(at + piece);
        if (!read_exact(stream, chunk.script.data() + at, piece)) return false;
    }
    uint32_t bypass = 0;
    chunk.bypass = read_u32(stream, bypass) && bypass != 0;
    return true;
}

void write_state_chunk(vst::IBStream* stream, const StateChunk& chunk) {
    if (!stream) return;
    std::string head(kMagic, sizeof kMagic);
    put_u32(head, kVersion);
    put_u32(head, static_cast<uint32_t>(chunk.sliders.size()));
    for (const auto& [number, value] : chunk.sliders) {
        put_u32(head, static_cast<uint32_t>(number));
        put_f64(head, value);
    }
    put_u32(head, static_cast<uint32_t>(chunk.script.size()));
    write_all(stream, head.data(), head.size());
    write_all(stream, chunk.script.data(), chunk.script.size());
    std::string tail;
    put_u32(tail, chunk.bypass ? 1u : 0u);
    write_all(stream, tail.data(), tail.size());
}

}  // namespace jsfx::vst3
