// Script variables of the editor (layout, themes, mouse, help, menus, name entry).
// Only those the state code already touches exist so far.
#pragma once

#include <array>

#include "effect/role_variable.h"

namespace ts {

struct EditorVariables {
    double pm_open;            // 0 no menu, 1 preset menu, 2 save menu, 3 delete confirmation
    double show_about;         // 1 while the About box is open
    double drag_id;            // control being dragged, 0 none
    double dblk_id, dblk_time; // control and time of the last drag start

    // Name entry.
    double name_edit_slot;  // user preset being named, -1 when the dialog is closed
    double name_saved_slot; // user preset named in this frame, else -1
    double name_edit_fresh; // 1 until the mouse button is first seen up
    double pt_pos, pt_view; // caret and first visible byte of the text
};

// The group's named variables (any order; the effect's table sorts them).
inline constexpr auto kEditorNames = std::to_array<RoleVariable<EditorVariables>>({
    {"pm_open", &EditorVariables::pm_open},
    {"show_about", &EditorVariables::show_about},
    {"drag_id", &EditorVariables::drag_id},
    {"dblk_id", &EditorVariables::dblk_id},
    {"dblk_time", &EditorVariables::dblk_time},
    {"name_edit_slot", &EditorVariables::name_edit_slot},
    {"name_saved_slot", &EditorVariables::name_saved_slot},
    {"name_edit_fresh", &EditorVariables::name_edit_fresh},
    {"pt_pos", &EditorVariables::pt_pos},
    {"pt_view", &EditorVariables::pt_view},
});

} // namespace ts
