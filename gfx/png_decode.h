// PNG data held in memory to 32-bit pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace jsfx {

// Decodes PNG bytes (they must start with the PNG signature) into width x height pixels,
// top row first, alpha in the top byte then red, green, blue, alpha kept straight (not
// premultiplied). False, with the outputs unspecified, for anything that is not a
// readable PNG.
bool decode_png(const unsigned char* data, int size, int& width, int& height,
                std::vector<uint32_t>& pixels);

} // namespace jsfx
