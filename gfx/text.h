// Text: font slots, drawing and measuring strings with a system font or the built-in
// 8 x 8 face, at the pen position, which text advances.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/bitmap.h"
#include "runtime/program.h"

namespace jsfx {

namespace raster {
class CachedFont;
}

// Text flags (the Win32 DrawText values the scripts use).
inline constexpr int kTextCenter = 0x1;
inline constexpr int kTextRight = 0x2;
inline constexpr int kTextVCenter = 0x4;
inline constexpr int kTextBottom = 0x8;
inline constexpr int kTextNoClip = 0x100;

struct TextRect {
    int32_t left, top, right, bottom;
};

// Draws (or, with measure_w/measure_h, only measures) text into bitmap; returns the x
// after the text. y_out receives the top of the last line drawn.
int32_t draw_text(raster::Bitmap& bitmap, TextRect rect, raster::CachedFont* font,
                  const char* text, int32_t length, raster::Pixel colour, int mode, float opacity,
                  int flags, double* y_out, double* measure_w, double* measure_h);

double gfx_setfont(Program& p, int argc, double* const* argv);
double gfx_drawstr(Program& p, int argc, double* const* argv);
// gfx_drawstr from target resolution on, with the text already resolved; the frame
// cache replays recorded text calls through it.
void drawstr_text(Program& p, const std::string& text, int argc, double* const* argv);
double* gfx_measurestr(Program& p, double* string, double* w, double* h);
double* gfx_drawnumber(Program& p, double* n, double* digits);

}  // namespace jsfx
