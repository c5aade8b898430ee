// 32-bit raster bitmaps: alpha in bits 24..31, then red, green, blue.
// A bitmap owns its pixels or is a view onto a rectangle of another bitmap.
#pragma once

#include <cstdint>
#include <vector>

namespace jsfx::raster {

using Pixel = uint32_t;

constexpr Pixel make_pixel(int r, int g, int b, int a) {
    return (static_cast<Pixel>(a & 255) << 24) | (static_cast<Pixel>(r & 255) << 16) |
           (static_cast<Pixel>(g & 255) << 8) | static_cast<Pixel>(b & 255);
}
constexpr int pixel_a(Pixel p) { return static_cast<int>((p >> 24) & 255); }
constexpr int pixel_r(Pixel p) { return static_cast<int>((p >> 16) & 255); }
constexpr int pixel_g(Pixel p) { return static_cast<int>((p >> 8) & 255); }
constexpr int pixel_b(Pixel p) { return static_cast<int>(p & 255); }

class Bitmap {
public:
    Bitmap() = default;
    // An owning bitmap; bottom_up stores the last row first (as system bitmaps may).
    Bitmap(int width, int height, bool bottom_up = false) : bottom_up_(bottom_up) {
        resize(width, height);
    }
    // A view of the rectangle (x, y, w, h) of parent, limited to the parent.
    static Bitmap view(Bitmap& parent, int x, int y, int w, int h);

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    // Resizes an owning bitmap; pixels are zero afterwards when the size changed.
    // Returns whether the size changed. Negative sizes count as 0.
    bool resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int row_span() const { return row_span_; }  // pixels from one stored row to the next
    bool bottom_up() const { return bottom_up_; }
    bool is_view() const { return view_; }
    Pixel* bits() { return bits_; }  // first stored row
    const Pixel* bits() const { return bits_; }

    // Row y in picture order (0 at the top), whatever the storage order.
    Pixel* row(int y) {
        return bits_ + static_cast<long>(bottom_up_ ? height_ - 1 - y : y) * row_span_;
    }
    const Pixel* row(int y) const {
        return bits_ + static_cast<long>(bottom_up_ ? height_ - 1 - y : y) * row_span_;
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Pixel& at(int x, int y) { return row(y)[x]; }
    Pixel at(int x, int y) const { return row(y)[x]; }

    void clear(Pixel colour);
    // Clears every pixel outside the rectangle [x0, x1) x [y0, y1) (clipped), for a
    // caller about to paint that rectangle opaquely anyway.
    void clear_outside(Pixel colour, int x0, int y0, int x1, int y1);

private:
    std::vector<Pixel> storage_;
    Pixel* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int row_span_ = 0;
    bool bottom_up_ = false;
    bool view_ = false;
};

// Writes colour into n consecutive pixels.
void fill_pixels(Pixel* dest, long long n, Pixel colour);

}  // namespace jsfx::raster
