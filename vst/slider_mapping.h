// Conversion record of one slider, built identically by processor and controller:
// normalized host values <-> plain slider values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/program.h"

namespace jsfx::vst3 {

struct SliderMapping {
    const SliderInfo* slider = nullptr;
    bool logarithmic = false;
    int32_t steps = 0;  // 0: continuous
    std::vector<std::string> items;

    double to_plain(double normalized) const;
    double to_normalized(double plain) const;
};

std::vector<SliderMapping> build_slider_mappings(const ProgramInfo& info);
// The mapping of slider number `number`, or null.
const SliderMapping* find_mapping(const std::vector<SliderMapping>& mappings, int32_t number);

// Rounds half away from zero.
double round_half_away(double x);

}  // namespace jsfx::vst3
