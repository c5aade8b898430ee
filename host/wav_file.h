// WAV files for the offline renderer and the tests: 32-bit float or 16-bit PCM out,
// any format the runtime's decoder reads in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jsfx::host {

// Planar audio: one sample vector per channel, all of one length.
struct Audio {
    int32_t sample_rate = 48000;
    std::vector<std::vector<double>> channels;

    size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

enum class WavEncoding { Float32, Pcm16 };

// The bytes of a WAV file; empty when the audio has no channels, ragged channels,
// a rate below 1 or more data than a RIFF file can hold.
std::string encode_wav(const Audio& audio, WavEncoding encoding);
// Writes encode_wav's bytes to path; false (and why, in error) on any failure.
bool write_wav(const std::string& path, const Audio& audio, WavEncoding encoding,
               std::string* error = nullptr);
// PCM 16/24/32-bit or float 32/64-bit; nothing (and why, in error) when unreadable.
std::optional<Audio> read_wav(const std::string& path, std::string* error = nullptr);

}  // namespace jsfx::host
