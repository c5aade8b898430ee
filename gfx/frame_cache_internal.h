// Pieces the frame cache's files share: hashing, the drawing state a call is recorded
// with, the decision trace and replay.
#pragma once

#include <bit>
#include <cstdint>

#include "gfx/frame_cache.h"

namespace jsfx {

class GfxContext;

namespace cache {

inline constexpr uint64_t kFnvPrime = 0x100000001B3ull;
inline constexpr int kStateCount = 10;

inline void hash_u64(uint64_t& h, uint64_t v) {
    h = (h ^ v) * kFnvPrime;
}
inline void hash_double(uint64_t& h, double v) {
    hash_u64(h, std::bit_cast<uint64_t>(v));
}
inline void hash_int(uint64_t& h, int32_t v) {
    hash_u64(h, static_cast<uint64_t>(static_cast<int64_t>(v)));
}
inline void hash_byte(uint64_t& h, unsigned char v) {
    hash_u64(h, v);
}

// gfx_dest (or a blit source) naming the framebuffer.
inline bool addresses_framebuffer(double d) {
    return d > -2 && d < 0;
}

// Truncation toward zero; NaN gives 0, out-of-range values saturate.
int32_t trunc_int(double v);

// The ten drawing variables and the selected font, as a call record holds them.
struct DrawState {
    double values[kStateCount];
    int32_t font;
};
DrawState save_state(const Program& p);
void restore_state(Program& p, const double* values, int32_t font);
inline void restore_state(Program& p, const DrawState& s) {
    restore_state(p, s.values, s.font);
}

// A call as a record holds it: kind, arguments, text or points, and the drawing state.
CallRecord make_call_record(const Program& p, int32_t kind, int argc, const double* const* argv,
                            const std::string* text, const std::vector<double>* points);

// JSFX_GFX_CACHE_TRACE, looked up at every decision so it can be switched at run time.
bool trace_enabled();

// Runs a recorded call again for real. No recording may be attached while it runs.
void replay(Program& p, const CallRecord& call);

} // namespace cache
} // namespace jsfx
