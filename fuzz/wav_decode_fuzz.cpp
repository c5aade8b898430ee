// libFuzzer target: any byte string must decode or be refused without reading out of
// bounds; a decoded file must satisfy the invariants its readers rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/audio_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<jsfx::AudioFile> file = jsfx::decode_wav(bytes);
    if (file) {
        if (file->channels < 1 || file->channels > 64 || file->sample_rate < 1 ||
            file->samples.size() % static_cast<size_t>(file->channels) != 0 ||
            file->samples.size() > jsfx::kMaxAudioValues || file->read_pos != 0)
            std::abort();
    }
    return 0;
}
