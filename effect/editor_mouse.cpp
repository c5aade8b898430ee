// The mouse as the editor's parts read it this frame. It runs before the overlays take
// the mouse, so they and the panel see the same press.
#include <cmath>

#include "effect/transient_sculpt_program.h"

void TransientSculpt_Program::read_mouse() {
    mx = mouse_x;
    my = mouse_y;
    mb = std::fmod(std::floor(mouse_cap), 2);
    press = mb > 0 && !(std::fabs(mouse_was_down) >= 0.00001) ? 1 : 0;
}
