// The antialiasing rasterizer: path edges add signed area to a float buffer the
// size of the target bitmap; a running sum along each row turns it into pixel
// coverage when the buffer is composited.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/path.h"

namespace jsfx {

// Coordinates that are NaN, infinite or of magnitude 1e150 or more make add_path
// refuse the whole path: such a shape has no sensible picture, and below that
// bound no product or difference of coordinates can overflow. Any other finite
// coordinate is safe because rows and columns are clamped to the buffer.
constexpr double kMaxPathCoordinate = 1e150;

struct CoverageAccumulator {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;       // cells per row: width + 3
    std::vector<float> cells; // zero outside the pending row spans; never shrinks
    // Per row (at least height entries, never shrinking): the first and last touched
    // cell, INT32_MAX and -1 for an untouched row.
    std::vector<int32_t> row_min;
    std::vector<int32_t> row_max;
    int32_t row_lo = INT32_MAX; // first and last touched row;
    int32_t row_hi = -1;        // row_hi < row_lo: nothing pending
    // Per row, one bit per block of 1 << block_shift cells that may hold a non-zero
    // value: composite jumps over the other blocks without reading them.
    std::vector<uint64_t> row_blocks;
    int32_t block_shift = 5;

    bool pending() const { return row_hi >= row_lo; }

    // Lays the buffer out for a w x h bitmap if needed and adds every edge of the
    // path, with the sign chosen so that the inside always counts positive.
    void add_path(const Path& path, int w, int h);
    // The same for a path of this one polygon, without building it.
    void add_polygon(std::span<const PathPoint> polygon, int w, int h);
    // Clips an edge horizontally to 0..width; parts outside run along the border
    // column so that they still carry their coverage into the row.
    // Both keep every index inside the buffer whatever the input; a NaN position
    // lands on column 0 and a NaN row adds nothing.
    void accumulate_polygon(std::span<const PathPoint> poly, float dir); // closed
    void accumulate_edge(double x0, double y0, double x1, double y1, float dir);
    void accumulate_line(double x0, double y0, double x1, double y1, float d);

    // Blends colour into bitmap with the pending coverage times alpha, then
    // clears. Modes 0 (copy) and 1 (add) are blended here; the others go through
    // raster::put_pixel. Nothing is drawn for a null bitmap, a bitmap of another
    // size or an alpha that is not positive.
    void composite(raster::Bitmap* bitmap, raster::Pixel colour, float alpha, int mode);
    // Zeroes the touched cells only.
    void clear();

  private:
    // Lays the buffer out for a w x h bitmap; false when no buffer fits.
    bool fit(int w, int h);
};

} // namespace jsfx
