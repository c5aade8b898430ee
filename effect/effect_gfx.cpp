// @gfx: the editor frame. The first frame of a program object merges its presets into
// the shared user bank; every later frame picks up changes other instances made.
#include <cmath>

#include "effect/transient_sculpt_program.h"

void TransientSculpt_Program::section_gfx() {
    if (std::fabs(ub_gfx_seen) < 0.00001) {
        ub_gfx_seen = 1;
        merge_bank();
    } else {
        refresh_bank();
    }

    // A name committed in this frame is stored and published already.
    name_saved_slot = -1;
}
