// Script variables of the audio path: slider-derived values, rate constants,
// detector, hit and gain state, delay and display capture.
#pragma once

#include <array>

#include "effect/role_variable.h"

namespace ts {

struct AudioVariables {
    // Filled in by the audio code.
};

// The group's named variables (any order; the effect's table sorts them).
inline constexpr std::array<RoleVariable<AudioVariables>, 0> kAudioNames{};

}  // namespace ts
