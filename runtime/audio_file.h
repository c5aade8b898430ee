// Audio files a script reads into memory: the WAV decoder, the windowed-sinc
// resampler and the file_open / file_close / file_riff built-ins. file_avail,
// file_var and file_mem (serialization.h) come here for handles > 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/program.h"

namespace jsfx {

struct AudioFile {
    int32_t channels = 0;        // 1..64
    int32_t sample_rate = 0;     // frames per second, >= 1
    std::vector<double> samples; // interleaved, each a single-precision value
    uint64_t read_pos = 0;       // next value file_var returns
};

// Ceiling on frames x channels of one file (800 MB of doubles).
inline constexpr uint64_t kMaxAudioValues = 100000000;
// Larger files are refused before they are read: the densest useful file holds
// kMaxAudioValues 64-bit values; 16 MiB more leaves room for headers and metadata.
inline constexpr uint64_t kMaxWavFileBytes = kMaxAudioValues * 8 + (uint64_t{1} << 24);

// PCM 16/24/32-bit or IEEE float 32/64-bit WAV from its bytes; null when malformed,
// unsupported or over the ceiling.
std::shared_ptr<AudioFile> decode_wav(const std::string& bytes);
// Reads a whole file (at most kMaxWavFileBytes) and decodes it; null on any failure.
std::shared_ptr<AudioFile> load_wav(const std::string& path);
// Windowed-sinc conversion to rate; false (file unchanged) when rate < 1, equal to the
// file's rate, the file is empty, or the result would pass the ceiling.
bool resample(AudioFile& file, int32_t rate);

// Built-ins.
double file_open(Program& p, double* path); // handle >= 1, or -1
double file_close(Program& p, double* h);   // 0, or -1 for a handle not open
// nch = 'rqsr' (0x72717372) with srate > 0 resamples to srate first; returns the new nch.
double file_riff(Program& p, double* h, double* nch, double* srate);

// The handle > 0 side of file_avail / file_var / file_mem; offset >= 0, count >= 1.
double audio_file_avail(Program& p, int32_t handle);
double audio_file_var(Program& p, int32_t handle, double* var);
double audio_file_mem(Program& p, int32_t handle, int32_t offset, int32_t count);

} // namespace jsfx
