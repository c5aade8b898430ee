// Script variables of the editor (layout, themes, mouse, help, menus, name entry).
// Only those the state code already touches exist so far.
#pragma once

#include <array>

#include "effect/role_variable.h"

namespace ts {

struct EditorVariables {
    // Filled in by the editor code.
};

// The group's named variables (any order; the effect's table sorts them).
inline constexpr std::array<RoleVariable<EditorVariables>, 0> kEditorNames{};

}  // namespace ts
