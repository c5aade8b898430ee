#include "host/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace jsfx::host {

vst::tresult PLUGIN_API MemoryStream::read(void* buffer, vst::int32 numBytes,
                                           vst::int32* numBytesRead) {
    if (numBytesRead) *numBytesRead = 0;
    if (numBytes < 0 || (numBytes > 0 && !buffer)) return vst::kInvalidArgument;
    const auto size = static_cast<vst::int64>(bytes_.size());
    const vst::int64 available = std::max<vst::int64>(size - position_, 0);
    const vst::int64 count = std::min<vst::int64>(numBytes, available);
    if (count > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(count));
    position_ += count;
    if (numBytesRead) *numBytesRead = static_cast<vst::int32>(count);
    return vst::kResultOk;
}

vst::tresult PLUGIN_API MemoryStream::write(void* buffer, vst::int32 numBytes,
                                            vst::int32* numBytesWritten) {
    if (numBytesWritten) *numBytesWritten = 0;
    if (numBytes < 0 || (numBytes > 0 && !buffer)) return vst::kInvalidArgument;
    const auto end = static_cast<size_t>(position_) + static_cast<size_t>(numBytes);
    if (end > bytes_.size()) {
        try {
            bytes_.resize(end, '\0');
        } catch (...) {
            return vst::kOutOfMemory;
        }
    }
    if (numBytes > 0)
        std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(numBytes));
    position_ = static_cast<vst::int64>(end);
    if (numBytesWritten) *numBytesWritten = numBytes;
    return vst::kResultOk;
}

vst::tresult PLUGIN_API MemoryStream::seek(vst::int64 pos, vst::int32 mode, vst::int64* result) {
    vst::int64 base = 0;
    switch (mode) {
    case vst::IBStream::kIBSeekSet:
        base = 0;
        break;
    case vst::IBStream::kIBSeekCur:
        base = position_;
        break;
    case vst::IBStream::kIBSeekEnd:
        base = static_cast<vst::int64>(bytes_.size());
        break;
    default:
        return vst::kInvalidArgument;
    }
    // A position before the start, or one no string could reach, is refused.
    if ((pos < 0 && base + pos < 0) || pos > (vst::int64{1} << 40) - base) return vst::kInvalidArgument;
    position_ = base + pos;
    if (result) *result = position_;
    return vst::kResultOk;
}

vst::tresult PLUGIN_API MemoryStream::tell(vst::int64* pos) {
    if (!pos) return vst::kInvalidArgument;
    *pos = position_;
    return vst::kResultOk;
}

}  // namespace jsfx::host
