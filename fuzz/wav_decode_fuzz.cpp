// libFuzzer target: any byte string must decode or be refused without reading out of
// bounds; a decoded file must satisfy the invariants its readers rely on, also after
// resampling it to a rate taken from the input's last bytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/audio_file.h"

namespace {

void check(const jsfx::AudioFile& file) {
    if (file.channels < 1 || file.channels > 64 || file.sample_rate < 1 ||
        file.samples.size() % static_cast<size_t>(file.channels) != 0 ||
        file.samples.size() > jsfx::kMaxAudioValues || file.read_pos != 0)
        std::abort();
}

// The largest magnitude; infinity when a sample is no number.
double peak(const jsfx::AudioFile& file) {
    double m = 0;
    for (double v : file.samples) m = std::isnan(v) ? HUGE_VAL : std::max(m, std::fabs(v));
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<jsfx::AudioFile> file = jsfx::decode_wav(bytes);
    if (!file) return 0;
    check(*file);
    if (size < 4) return 0;

    // Rates from 1 Hz to 384 kHz; the work is kept small for the fuzzer's pace.
    uint32_t tail = 0;
    for (int i = 0; i < 4; ++i) tail = tail << 8 | data[size - 4 + static_cast<size_t>(i)];
    const int32_t rate = static_cast<int32_t>(tail % 384000) + 1;
    const double frames = static_cast<double>(file->samples.size()) / file->channels;
    if (frames * rate / file->sample_rate > 200000 || frames > 200000) return 0;
    const double in_peak = peak(*file);
    const int32_t from = file->sample_rate;
    const int32_t channels = file->channels;
    if (jsfx::resample(*file, rate)) {
        check(*file);
        if (file->sample_rate != rate || file->channels != channels || rate == from) std::abort();
        // Sinc ringing may carry values near the single-precision limit to infinity
        // (by design); audio at ordinary levels stays within a small overshoot.
        if (in_peak <= 1.0 && !(peak(*file) <= 4.0)) std::abort();
    }
    return 0;
}
