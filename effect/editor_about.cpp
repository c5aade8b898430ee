// About box (to be written).
#include "effect/transient_sculpt_program.h"

void TransientSculpt_Program::about_input() {}
void TransientSculpt_Program::draw_about() {}
