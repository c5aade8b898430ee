// Consecutive shapes of one style share the coverage buffer and are composited
// together, lazily: overlaps of one batch add up to full coverage instead of
// darkening, and many small shapes cost one composite pass.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/bitmap.h"
#include "gfx/coverage.h"
#include "gfx/path.h"

namespace jsfx {

struct CoverageBatch {
    CoverageAccumulator coverage;
    raster::Bitmap* pending_target = nullptr;
    raster::Pixel pending_colour = 0;
    float pending_alpha = 0.0f;
    int32_t pending_mode = 0;

    bool pending() const { return coverage.pending(); }

    // Alphas compare as floats, so a NaN never matches.
    bool same_style(const raster::Bitmap* target, raster::Pixel colour, float alpha,
                    int32_t mode) const {
        return target == pending_target && colour == pending_colour && alpha == pending_alpha &&
               mode == pending_mode;
    }

    // Adds a path to the batch, compositing the pending shapes first when their
    // style differs. touch(target) runs right before the coverage is added: the
    // owner marks the target as changed there (and clears a frame on its first
    // drawing), after any composite of the previous batch.
    template <class Touch>
    void fill(raster::Bitmap* target, raster::Pixel colour, float alpha, int32_t mode,
              const Path& path, Touch&& touch) {
        if (target == nullptr || path.empty()) {
            return;
        }
        take_style(target, colour, alpha, mode, touch);
        coverage.add_path(path, target->width(), target->height());
    }

    // The same for one polygon (at least one point) that is not in a Path.
    template <class Touch>
    void fill_polygon(raster::Bitmap* target, raster::Pixel colour, float alpha, int32_t mode,
                      std::span<const PathPoint> polygon, Touch&& touch) {
        if (target == nullptr || polygon.empty()) {
            return;
        }
        take_style(target, colour, alpha, mode, touch);
        coverage.add_polygon(polygon, target->width(), target->height());
    }

    template <class Touch>
    void take_style(raster::Bitmap* target, raster::Pixel colour, float alpha, int32_t mode,
                    Touch& touch) {
        if (pending() && !same_style(target, colour, alpha, mode)) {
            flush();
        }
        touch(target);
        pending_target = target;
        pending_colour = colour;
        pending_alpha = alpha;
        pending_mode = mode;
    }

    // Composites the pending shapes, if any, with their style.
    void flush() {
        if (pending()) {
            coverage.composite(pending_target, pending_colour, pending_alpha, pending_mode);
        }
    }
};

} // namespace jsfx
