#include "runtime/audio_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>

#include "runtime/index.h"
#include "runtime/platform.h"
#include "runtime/serialization.h"
#include "runtime/strings.h"

namespace jsfx {

namespace {

// Little-endian readers; callers have checked the range against the file size.
uint32_t read_le(const std::string& b, uint64_t at, int bytes) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + static_cast<uint64_t>(k)]))
             << (8 * k);
    return v;
}
uint16_t u16(const std::string& b, uint64_t at) {
    return static_cast<uint16_t>(read_le(b, at, 2));
}
uint32_t u32(const std::string& b, uint64_t at) {
    return read_le(b, at, 4);
}
uint64_t u64(const std::string& b, uint64_t at) {
    return static_cast<uint64_t>(u32(b, at)) | static_cast<uint64_t>(u32(b, at + 4)) << 32;
}

bool has_id(const std::string& b, uint64_t at, const char* id) {
    return b.compare(at, 4, id) == 0;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

struct WavFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sample_rate = 0;
    uint16_t block_align = 0;
    uint16_t bits = 0;
};

bool supported(const WavFormat& f) {
    if (f.tag == kFormatPcm) return f.bits == 16 || f.bits == 24 || f.bits == 32;
    if (f.tag == kFormatFloat) return f.bits == 32 || f.bits == 64;
    return false;
}

// The exact value of one sample; the caller rounds it to single precision.
double decode_value(const std::string& b, uint64_t at, const WavFormat& f) {
    if (f.tag == kFormatFloat) {
        if (f.bits == 32) return std::bit_cast<float>(u32(b, at));
        return std::bit_cast<double>(u64(b, at));
    }
    switch (f.bits) {
    case 16:
        return static_cast<int16_t>(u16(b, at)) * 0x1p-15;
    case 24: {
        int32_t v = static_cast<int32_t>(read_le(b, at, 3));
        if (v & 0x800000) v -= 0x1000000;
        return v * 0x1p-23;
    }
    default:
        return static_cast<int32_t>(u32(b, at)) * 0x1p-31;
    }
}

AudioFile* file_at(Program& p, int64_t handle) {
    if (handle < 1 || static_cast<uint64_t>(handle) >= p.open_files.size()) return nullptr;
    return p.open_files[static_cast<size_t>(handle)].get();
}

// file_close / file_riff handles: value + 1e-5 truncated; NaN, values below 1 and values
// beyond 32 bits give 0, which names no file.
int64_t handle_from_value(double value) {
    double v = value + 1e-5;
    if (!(v >= 1.0 && v < 2147483648.0)) return 0;
    return static_cast<int64_t>(v);
}

} // namespace

std::shared_ptr<AudioFile> decode_wav(const std::string& bytes) {
    const uint64_t size = bytes.size();
    if (size < 44 || !has_id(bytes, 0, "RIFF") || !has_id(bytes, 8, "WAVE")) return nullptr;

    WavFormat fmt;
    bool have_data = false;
    uint64_t data_at = 0, data_size = 0;
    // Every position stays at most one past the file end, so pos + 8 cannot wrap.
    for (uint64_t pos = 12; pos + 8 <= size;) {
        const uint32_t chunk_size = u32(bytes, pos + 4);
        const uint64_t body = pos + 8;
        const uint64_t end = body + chunk_size;
        if (end > size) return nullptr;
        if (has_id(bytes, pos, "fmt ") && chunk_size >= 16) {
            fmt.tag = u16(bytes, body);
            fmt.channels = u16(bytes, body + 2);
            fmt.sample_rate = u32(bytes, body + 4);
            fmt.block_align = u16(bytes, body + 12);
            fmt.bits = u16(bytes, body + 14);
            if (fmt.tag == kFormatExtensible && chunk_size >= 40) fmt.tag = u16(bytes, body + 24);
        } else if (has_id(bytes, pos, "data")) {
            have_data = true;
            data_at = body;
            data_size = chunk_size;
        }
        pos = end + (chunk_size & 1u); // odd chunks carry a pad byte
    }

    const uint64_t sample_bytes = fmt.bits / 8u;
    // A rate beyond 2^31 - 1 has no place in the file's 32-bit signed rate.
    if (!have_data || fmt.channels < 1 || fmt.channels > 64 || fmt.sample_rate == 0 ||
        fmt.sample_rate > 2147483647u || fmt.block_align == 0 ||
        fmt.block_align < sample_bytes * fmt.channels || !supported(fmt))
        return nullptr;

    const uint64_t channels = fmt.channels;
    const uint64_t frames = data_size / fmt.block_align;
    if (frames * channels > kMaxAudioValues) return nullptr;

    std::shared_ptr<AudioFile> file;
    try {
        file = std::make_shared<AudioFile>();
        file->samples.resize(frames * channels);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    file->channels = fmt.channels;
    file->sample_rate = static_cast<int32_t>(fmt.sample_rate);
    // The frame and channel bounds keep every read inside the data chunk.
    for (uint64_t f = 0; f < frames; ++f)
        for (uint64_t c = 0; c < channels; ++c)
            file->samples[f * channels + c] = to_single(
                decode_value(bytes, data_at + f * fmt.block_align + c * sample_bytes, fmt));
    file->read_pos = 0;
    return file;
}

std::shared_ptr<AudioFile> load_wav(const std::string& path) {
    std::FILE* f = platform::open_file(path, "rb");
    if (!f) return nullptr;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, &std::fclose);
    try {
        std::string bytes;
        // The size is only a hint (ftell may fail on huge files); the cap holds while reading.
        if (std::fseek(f, 0, SEEK_END) == 0) {
            long hint = std::ftell(f);
            if (hint > 0 && static_cast<uint64_t>(hint) > kMaxWavFileBytes) return nullptr;
            if (hint > 0) bytes.reserve(static_cast<size_t>(hint));
        }
        std::rewind(f);
        std::vector<char> buffer(size_t{1} << 16);
        for (;;) {
            size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
            if (got == 0) break;
            if (bytes.size() + got > kMaxWavFileBytes) return nullptr;
            bytes.append(buffer.data(), got);
        }
        if (std::ferror(f)) return nullptr;
        return decode_wav(bytes);
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool resample(AudioFile& file, int32_t rate) {
    if (rate < 1 || rate == file.sample_rate || file.sample_rate < 1 || file.channels < 1 ||
        file.channels > 64 || file.samples.empty() || file.samples.size() > kMaxAudioValues)
        return false;
    const uint64_t channels = static_cast<uint64_t>(file.channels);
    const uint64_t source_rate = static_cast<uint64_t>(file.sample_rate);
    const uint64_t target_rate = static_cast<uint64_t>(rate);
    const int64_t frames = static_cast<int64_t>(file.samples.size() / channels);
    // frames <= 10^8 and rates < 2^31: the product fits in 64 bits.
    const uint64_t new_frames =
        (static_cast<uint64_t>(frames) * target_rate + source_rate - 1) / source_rate;
    if (new_frames > kMaxAudioValues / channels) return false;

    std::vector<double> out;
    try {
        out.resize(new_frames * channels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const double step = static_cast<double>(source_rate) / static_cast<double>(target_rate);
    const double cutoff =
        std::min(static_cast<double>(target_rate) / static_cast<double>(source_rate), 1.0);
    constexpr double pi = std::numbers::pi;
    double acc[64];

    for (uint64_t i = 0; i < new_frames; ++i) {
        const double pos = static_cast<double>(i) * step;
        const int64_t centre = static_cast<int64_t>(std::floor(pos));
        const int64_t first = std::max<int64_t>(centre - 15, 0);
        const int64_t last = std::min<int64_t>(centre + 16, frames - 1);
        std::fill(acc, acc + channels, 0.0);
        double sum = 0.0;
        for (int64_t j = first; j <= last; ++j) {
            const double d = pos - static_cast<double>(j);
            const double window = 0.5 + 0.5 * std::cos(d * pi / 16.0);
            const double a = cutoff * pi * d;
            const double sinc = std::fabs(a) < 1e-12 ? 1.0 : std::sin(a) / a;
            const double weight = sinc * cutoff * window;
            const double* frame = &file.samples[static_cast<uint64_t>(j) * channels];
            for (uint64_t c = 0; c < channels; ++c)
                acc[c] += weight * frame[c];
            sum += weight;
        }
        for (uint64_t c = 0; c < channels; ++c)
            out[i * channels + c] = to_single(sum != 0.0 ? acc[c] / sum : acc[c]);
    }
    file.samples = std::move(out);
    file.sample_rate = rate;
    file.read_pos = 0;
    return true;
}

double file_open(Program& p, double* path) {
    const std::string* text = read_string(p, *path);
    if (!text || text->empty()) return -1.0;
    std::shared_ptr<AudioFile> file = load_wav(*text);
    if (!file) return -1.0;
    try {
        if (p.open_files.empty()) p.open_files.emplace_back(); // entry 0 is the stream's
        for (size_t h = 1; h < p.open_files.size(); ++h) {
            if (!p.open_files[h]) {
                p.open_files[h] = std::move(file);
                return static_cast<double>(h);
            }
        }
        p.open_files.push_back(std::move(file));
    } catch (const std::bad_alloc&) {
        return -1.0;
    }
    return static_cast<double>(p.open_files.size() - 1);
}

double file_close(Program& p, double* h) {
    int64_t handle = handle_from_value(*h);
    if (!file_at(p, handle)) return -1.0;
    p.open_files[static_cast<size_t>(handle)].reset();
    return 0.0;
}

double file_riff(Program& p, double* h, double* nch, double* srate) {
    AudioFile* file = file_at(p, handle_from_value(*h));
    if (!file) {
        *nch = 0.0;
        *srate = 0.0;
        return 0.0;
    }
    constexpr int32_t kResampleRequest = 0x72717372; // 'rqsr'
    if (integer_arg(*nch) == kResampleRequest && *srate > 0.0) resample(*file, integer_arg(*srate));
    *nch = file->channels;
    *srate = file->sample_rate;
    return *nch;
}

double audio_file_avail(Program& p, int32_t handle) {
    const AudioFile* file = file_at(p, handle);
    if (!file) return 0.0;
    uint64_t left = file->samples.size() - file->read_pos;
    return static_cast<double>(std::min<uint64_t>(left, 2147483647u));
}

double audio_file_var(Program& p, int32_t handle, double* var) {
    AudioFile* file = file_at(p, handle);
    if (!file || file->read_pos >= file->samples.size()) return 0.0;
    *var = file->samples[file->read_pos++];
    return 1.0;
}

double audio_file_mem(Program& p, int32_t handle, int32_t offset, int32_t count) {
    AudioFile* file = file_at(p, handle);
    if (!file || offset < 0 || count < 1) return 0.0;
    const uint64_t mem_size = static_cast<uint64_t>(p.mem_size);
    int32_t stored = 0;
    while (stored < count && file->read_pos < file->samples.size()) {
        const uint64_t e = static_cast<uint64_t>(offset) + static_cast<uint64_t>(stored);
        (e < mem_size ? p.mem[e] : p.sink) = file->samples[file->read_pos++];
        ++stored;
    }
    return stored;
}

} // namespace jsfx
