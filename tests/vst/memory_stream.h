// A byte stream over a string, as hosts hand them for state data.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "vst/api/vst3.h"

namespace jsfx::test {

class MemoryStream : public vst::Implements<vst::IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string data) : bytes(std::move(data)) {}

    std::string bytes;
    size_t position = 0;
    // Some hosts answer a short read with kResultFalse, others with kResultOk and a
    // smaller count.
    bool short_read_fails = false;

    vst::tresult PLUGIN_API read(void* buffer, vst::int32 count, vst::int32* done) override {
        if (done) *done = 0;
        if (count < 0 || !buffer) return vst::kInvalidArgument;
        const size_t left = bytes.size() - std::min(position, bytes.size());
        const size_t n = std::min(left, static_cast<size_t>(count));
        if (n < static_cast<size_t>(count) && short_read_fails) return vst::kResultFalse;
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        if (done) *done = static_cast<vst::int32>(n);
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API write(void* buffer, vst::int32 count, vst::int32* done) override {
        if (done) *done = 0;
        if (count < 0 || !buffer) return vst::kInvalidArgument;
        const size_t n = static_cast<size_t>(count);
        if (bytes.size() < position + n) bytes.resize(position + n);
        std::memcpy(bytes.data() + position, buffer, n);
        position += n;
        if (done) *done = count;
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API seek(vst::int64 pos, vst::int32 mode, vst::int64* result) override {
        vst::int64 base = mode == kIBSeekSet   ? 0
                          : mode == kIBSeekCur ? static_cast<vst::int64>(position)
                                               : static_cast<vst::int64>(bytes.size());
        if (base + pos < 0) return vst::kInvalidArgument;
        position = static_cast<size_t>(base + pos);
        if (result) *result = static_cast<vst::int64>(position);
        return vst::kResultOk;
    }
    vst::tresult PLUGIN_API tell(vst::int64* pos) override {
        if (!pos) return vst::kInvalidArgument;
        *pos = static_cast<vst::int64>(position);
        return vst::kResultOk;
    }
};

}  // namespace jsfx::test
