// Preset menu, save menu and delete confirmation (to be written).
#include "effect/transient_sculpt_program.h"

void TransientSculpt_Program::menu_input() {}
void TransientSculpt_Program::draw_menus() {}
