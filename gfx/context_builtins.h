// Built-ins of the drawing context: pen state, keys, dropped files, cursor, menus.
#pragma once

#include "runtime/program.h"

namespace jsfx {

double gfx_set(Program& p, int argc, double* const* argv);
double gfx_getchar(Program& p, double* c);
double gfx_getdropfile(Program& p, int argc, double* const* argv);
double gfx_setcursor(Program& p, int argc, double* const* argv);
double gfx_showmenu(Program& p, int argc, double* const* argv);

}  // namespace jsfx
