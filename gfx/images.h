// Script images (1024 slots) and copies between bitmaps.
#pragma once

#include "runtime/program.h"

namespace jsfx {

inline constexpr int kMaxImageSize = 8192;

double gfx_setimgdim(Program& p, double* image, double* w, double* h);
double* gfx_getimgdim(Program& p, double* image, double* w, double* h);
double gfx_loadimg(Program& p, double* image, double* file);
double gfx_blit(Program& p, int argc, double* const* argv);

}  // namespace jsfx
