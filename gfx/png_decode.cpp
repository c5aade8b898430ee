/*
 * Decodes PNG bytes held in memory through stb_image, built here for PNG only, without stdio and
 * with static linkage, and repacks its RGBA output into 32-bit pixels with alpha in the top byte.
 */
#include "gfx/png_decode.h"

#include <cstring>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC // no stbi_ symbols leak into the plug-in
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#include <stb_image.h>

namespace jsfx {

bool decode_png(const unsigned char* data, int size, int& width, int& height,
                std::vector<uint32_t>& pixels) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Null data, fewer than eight bytes or a wrong signature fail here, before stb_image sees the
    // buffer.
    if (!data || size < 8 || std::memcmp(data, kSignature, sizeof kSignature) != 0) return false;
    int channels = 0;
    struct Free {
        void operator()(stbi_uc* p) const { stbi_image_free(p); }
    };
    // Asking for 4 channels makes stb_image return RGBA whatever the file holds; the unique_ptr
    // frees that buffer on every return path.
    const std::unique_ptr<stbi_uc, Free> decoded(
        stbi_load_from_memory(data, size, &width, &height, &channels, 4));
    if (!decoded) return false;
    const stbi_uc* rgba = decoded.get();
    // Multiplying in size_t keeps a large width x height from overflowing int.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const stbi_uc* px = rgba + 4 * i;
        // RGBA bytes (10, 20, 30, 255) become 0xFF0A141E.
        pixels[i] = (static_cast<uint32_t>(px[3]) << 24) | (static_cast<uint32_t>(px[0]) << 16) |
                    (static_cast<uint32_t>(px[1]) << 8) | px[2];
    }
    return true;
}

} // namespace jsfx
