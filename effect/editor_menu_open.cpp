// Opening the preset menu from the panel. Stand-in until the preset menu owns it: the
// menu opens, the category is not kept.
#include "effect/transient_sculpt_program.h"

void TransientSculpt_Program::open_preset_menu(double) {
    pm_open = 1;
}
