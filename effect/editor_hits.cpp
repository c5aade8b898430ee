// Hit display (to be written).
#include "effect/transient_sculpt_program.h"

void TransientSculpt_Program::draw_hit_display() {}
