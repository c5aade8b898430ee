#include "host/wav_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "runtime/audio_file.h"
#include "runtime/platform.h"

namespace jsfx::host {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;

void put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Full scale is 32768 so that the decoder's 1/32768 step reads every code back exactly.
int16_t to_pcm16(double x) {
    if (std::isnan(x)) return 0;
    const double scaled = std::round(x * 32768.0);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

}  // namespace

std::string encode_wav(const Audio& audio, WavEncoding encoding) {
    const size_t channel_count = audio.channels.size();
    const size_t frames = audio.frames();
    if (channel_count == 0 || channel_count > 0xFFFF || audio.sample_rate < 1) return {};
    for (const auto& channel : audio.channels)
        if (channel.size() != frames) return {};

    const bool is_float = encoding == WavEncoding::Float32;
    const uint32_t bytes_per_sample = is_float ? 4 : 2;
    const uint64_t block_align = channel_count * bytes_per_sample;
    const uint64_t data_bytes = frames * block_align;
    // Float files carry the extension size field and a fact chunk, as the format asks.
    const uint32_t fmt_bytes = is_float ? 18 : 16;
    const uint64_t header_bytes = 4 + (8 + fmt_bytes) + (is_float ? 12 : 0) + 8;
    if (block_align > 0xFFFF || header_bytes + data_bytes > 0xFFFFFFFFull) return {};

    std::string out;
    out.reserve(static_cast<size_t>(8 + header_bytes + data_bytes));
    out += "RIFF";
    put32(out, static_cast<uint32_t>(header_bytes + data_bytes));
    out += "WAVE";
    out += "fmt ";
    put32(out, fmt_bytes);
    put16(out, is_float ? kFormatFloat : kFormatPcm);
    put16(out, static_cast<uint32_t>(channel_count));
    put32(out, static_cast<uint32_t>(audio.sample_rate));
    put32(out, static_cast<uint32_t>(static_cast<uint64_t>(audio.sample_rate) * block_align));
    put16(out, static_cast<uint32_t>(block_align));
    put16(out, bytes_per_sample * 8);
    if (is_float) {
        put16(out, 0);
        out += "fact";
        put32(out, 4);
        put32(out, static_cast<uint32_t>(frames));
    }
    out += "data";
    put32(out, static_cast<uint32_t>(data_bytes));
    for (size_t t = 0; t < frames; ++t) {
        for (const auto& channel : audio.channels) {
            if (is_float)
                put32(out, std::bit_cast<uint32_t>(static_cast<float>(channel[t])));
            else
                put16(out, static_cast<uint16_t>(to_pcm16(channel[t])));
        }
    }
    return out;
}

bool write_wav(const std::string& path, const Audio& audio, WavEncoding encoding,
               std::string* error) {
    const std::string bytes = encode_wav(audio, encoding);
    if (bytes.empty()) {
        if (error) *error = "audio cannot be stored as WAV";
        return false;
    }
    std::FILE* file = platform::open_file(path, "wb");
    if (!file) {
        if (error) *error = "cannot create " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!(written && closed)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

std::optional<Audio> read_wav(const std::string& path, std::string* error) {
    const auto file = load_wav(path);
    if (!file) {
        if (error) *error = "cannot read " + path + " as a WAV file";
        return std::nullopt;
    }
    Audio audio;
    audio.sample_rate = file->sample_rate;
    const auto channel_count = static_cast<size_t>(file->channels);
    const size_t frames = file->samples.size() / channel_count;
    audio.channels.assign(channel_count, std::vector<double>(frames));
    for (size_t t = 0; t < frames; ++t)
        for (size_t c = 0; c < channel_count; ++c)
            audio.channels[c][t] = file->samples[t * channel_count + c];
    return audio;
}

}  // namespace jsfx::host
