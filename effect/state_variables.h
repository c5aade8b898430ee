// Script variables of the A/B slots, the current preset, the state format and the user bank.
#pragma once

#include <array>

#include "effect/role_variable.h"

namespace ts {

struct StateVariables {
    // Filled in by the state code.
};

// The group's named variables (any order; the effect's table sorts them).
inline constexpr std::array<RoleVariable<StateVariables>, 0> kStateNames{};

}  // namespace ts
