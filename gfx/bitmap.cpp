#include "gfx/bitmap.h"

#include <algorithm>

namespace jsfx::raster {

Bitmap Bitmap::view(Bitmap& parent, int x, int y, int w, int h) {
    // 64-bit sums: x + w must not wrap for extreme arguments.
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 =
        std::min<long long>(static_cast<long long>(x) + std::max(w, 0), parent.width_);
    const long long y1 =
        std::min<long long>(static_cast<long long>(y) + std::max(h, 0), parent.height_);
    Bitmap v;
    v.view_ = true;
    v.bottom_up_ = parent.bottom_up_;
    v.row_span_ = parent.row_span_;
    if (x1 <= x0 || y1 <= y0) return v;
    v.width_ = static_cast<int>(x1 - x0);
    v.height_ = static_cast<int>(y1 - y0);
    // A bottom-up view starts at the stored row of its last picture row, so that row()
    // counts from there just as it does for the parent.
    const int first = static_cast<int>(parent.bottom_up_ ? y1 - 1 : y0);
    v.bits_ = parent.row(first) + x0;
    return v;
}

bool Bitmap::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (view_ || (width == width_ && height == height_)) return false;
    storage_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bits_ = storage_.empty() ? nullptr : storage_.data();
    width_ = width;
    height_ = height;
    row_span_ = width;
    return true;
}

void Bitmap::clear(Pixel colour) {
    for (int y = 0; y < height_; ++y)
        std::fill(row(y), row(y) + width_, colour);
}

} // namespace jsfx::raster
