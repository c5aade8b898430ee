// An IBStream over a byte string, for state chunks passed to and from a plug-in.
#pragma once

#include <string>

#include "vst/api/implements.h"
#include "vst/api/vst3.h"

namespace jsfx::host {

class MemoryStream : public vst::Implements<vst::IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

    // Reads stop at the end (a short read reports the bytes read); writes at the position
    // overwrite and extend; seeking past the end is allowed and a later write zero-fills.
    vst::tresult PLUGIN_API read(void* buffer, vst::int32 numBytes, vst::int32* numBytesRead) override;
    vst::tresult PLUGIN_API write(void* buffer, vst::int32 numBytes,
                                  vst::int32* numBytesWritten) override;
    vst::tresult PLUGIN_API seek(vst::int64 pos, vst::int32 mode, vst::int64* result) override;
    vst::tresult PLUGIN_API tell(vst::int64* pos) override;

    const std::string& bytes() const { return bytes_; }
    vst::int64 position() const { return position_; }

private:
    std::string bytes_;
    vst::int64 position_ = 0;
};

}  // namespace jsfx::host
