/*
 * Single-pixel access: put_pixel blends a colour into one pixel with an opacity weight, and
 * get_pixel reads one, giving 0 outside the bitmap.
 */
#include "gfx/raster.h"

namespace jsfx::raster {

void put_pixel(Bitmap& bmp, int x, int y, Pixel colour, float alpha, int mode) {
    const int w = opacity_weight(alpha);
    if (w == 0 || !bmp.contains(x, y)) return;
    Pixel& p = bmp.at(x, y);
    p = blend(p, colour, w, mode);
}

Pixel get_pixel(const Bitmap& bmp, int x, int y) {
    return bmp.contains(x, y) ? bmp.at(x, y) : 0;
}

} // namespace jsfx::raster
