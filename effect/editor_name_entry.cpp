// Name entry dialog (to be written).
#include "effect/transient_sculpt_program.h"

void TransientSculpt_Program::name_entry_begin_frame() {}
void TransientSculpt_Program::name_entry_end_frame() {}
