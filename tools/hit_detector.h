// The effect's hit detection rule, run here on the input signal: the plug-in reports
// no hit count over VST3, so the renderer reproduces its detector to say how many hits
// the effect sees. Same envelopes, thresholds and re-arming as the effect's @sample,
// after its input gain; both channels drive one detector.
#pragma once

#include <cstdint>
#include <vector>

#include "host/wav_file.h"

namespace ts {

// Frames at which hits are detected, in order.
std::vector<int64_t> detect_hits(const jsfx::host::Audio& input, double input_gain_db = 0.0);

}  // namespace ts
