// Main panel: scale, fonts, theme, layout, input, drawing, cursor (to be written).
#include "effect/transient_sculpt_program.h"

void TransientSculpt_Program::panel_input() {}
void TransientSculpt_Program::draw_header() {}
void TransientSculpt_Program::draw_mode_selector() {}
void TransientSculpt_Program::draw_knobs() {}
void TransientSculpt_Program::draw_faders() {}
void TransientSculpt_Program::draw_footer() {}
void TransientSculpt_Program::choose_cursor() {}
