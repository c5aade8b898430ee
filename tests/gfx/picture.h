// A bitmap as text, one line per row: '#' where a pixel differs from 0, '.' elsewhere.
#pragma once

#include <string>

#include "gfx/bitmap.h"

namespace jsfx::test {

inline std::string picture(const raster::Bitmap& bmp) {
    std::string s;
    for (int y = 0; y < bmp.height(); ++y) {
        for (int x = 0; x < bmp.width(); ++x) s += bmp.at(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

}  // namespace jsfx::test
