#include "tools/hit_detector.h"

#include <algorithm>
#include <cmath>

namespace ts {

std::vector<int64_t> detect_hits(const jsfx::host::Audio& input, double input_gain_db) {
    std::vector<int64_t> hits;
    if (input.channels.empty() || input.sample_rate < 1) return hits;
    const double fs = input.sample_rate;
    const double gain = input_gain_db == 0.0 ? 1.0 : std::exp(input_gain_db * std::log(10.0) / 20.0);
    const double hold = std::floor(fs * 0.012 + 0.5);
    const double rel_f = std::exp(-1.0 / (fs * 0.02));
    const double c_slow = 1.0 - std::exp(-1.0 / (fs * 0.03));
    const double c_max = std::exp(-1.0 / (fs * 1.5));

    const auto& left = input.channels.front();
    const auto& right = input.channels.size() > 1 ? input.channels[1] : left;
    double e = 0.0, hc = 0.0, sl = 0.0, mxl = 1e-9;
    bool armed = true;
    for (size_t t = 0; t < input.frames(); ++t) {
        const double v = std::max(std::fabs(left[t] * gain), std::fabs(right[t] * gain));
        if (v >= e) {
            hc = hold;
            e = v;
        } else if (hc > 0.0) {
            hc -= 1.0;
        } else {
            e *= rel_f;
        }
        sl += (e - sl) * c_slow;
        mxl = std::max(mxl * c_max, e);
        const double jump = e / (sl + 1e-12);
        if (armed && jump > 2.0 && e > 0.001 && e > mxl * 0.0316) {
            hits.push_back(static_cast<int64_t>(t));
            armed = false;
        } else if (!armed && jump < 1.26) {
            armed = true;
        }
    }
    return hits;
}

}  // namespace ts
