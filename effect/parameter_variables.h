// Script variables set up by @init for everyone: shared constants and sizes, parameter metadata bases, factory preset rows, the memory map.
#pragma once

#include <array>

#include "effect/role_variable.h"

namespace ts {

struct ParameterVariables {
    // Filled in by the parameter code.
};

// The group's named variables (any order; the effect's table sorts them).
inline constexpr std::array<RoleVariable<ParameterVariables>, 0> kParameterNames{};

}  // namespace ts
