// The frame cache: regions a script brackets with gfx_hq_cache_begin/end are recorded
// instead of drawn and, when calls and background repeat, last frame's pixels are
// copied back. Hooks below are called by every drawing built-in.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "runtime/program.h"

namespace jsfx {

struct CacheRect {
    int32_t x0, y0, x1, y1; // x0 <= x < x1, y0 <= y < y1
    bool operator==(const CacheRect&) const = default;
};

// Call kinds, also the numbers hashed into a recording.
enum CallKind : int32_t {
    kCallRect = 0,
    kCallLine = 1,
    kCallLineTo = 2,
    kCallCircle = 3,
    kCallArc = 4,
    kCallTriangle = 5,
    kCallRoundRect = 6,
    kCallGradRect = 7,
    kCallDrawStr = 8,
    kCallDrawNumber = 9,
    kCallBlit = 10,
    kCallSetImgDim = 11,
    kCallHqLine = 12,
    kCallHqArc = 13,
    kCallHqRRect = 14,
    kCallHqDisc = 15,
    kCallHqArea = 16,
    kCallPixelRead = 17,
};

struct CallRecord {
    int32_t kind = 0;
    std::vector<double> args;
    std::vector<double> points; // x, y pairs (area fills)
    std::string text;           // text calls
    double state[10] =
        {}; // gfx_r, gfx_g, gfx_b, gfx_a, gfx_a2, gfx_mode, gfx_dest, gfx_x, gfx_y, gfx_texth
    int32_t font = -1;
};

struct PixelRead {
    uint64_t hash;
    double r, g, b;
};

struct CacheEntry {
    bool has_kept = false;
    int32_t kept_width = 0, kept_height = 0;
    uint64_t kept_hash = 0;
    std::vector<raster::Pixel> background;
    std::vector<CacheRect> kept_rects;
    std::vector<raster::Pixel> kept_pixels;
    std::vector<PixelRead> kept_reads;
    std::vector<CacheRect> rects;
    int32_t rects_width = 0, rects_height = 0;
    int32_t draw_streak = 0;
    int32_t cooldown = 0;
};

struct FrameRecording {
    int32_t id = 0;
    bool live = false;
    bool invalidated = false;
    bool touched_at_begin = false;
    bool has_background = false;
    bool background_unchanged = false;
    std::vector<raster::Pixel> background;
    std::vector<CacheRect> rects;
    std::vector<PixelRead> reads;
    std::vector<CallRecord> calls;
    std::vector<CacheRect> boxes;
    std::vector<uint64_t> box_owner;
    int32_t pending_text_box = -1;
    std::set<int32_t> images_touched;
    bool not_cacheable = false;
    uint64_t hash = 0x14650FB0739D0383ull;
};

// The integer box around two corner points, widened by margin; x1 and y1 are exclusive.
// A NaN anywhere gives a box larger than any bitmap, so it never fits a region.
CacheRect int_box(double a, double b, double c, double d, double margin);

// Hooks, each a no-op without an open recording.
// Offers a drawing call; true when the recording took it and the caller must not draw.
bool cache_record_call(Program& p, int32_t kind, int argc, const double* const* argv,
                       const std::string* text = nullptr,
                       const std::vector<double>* points = nullptr);
// Offers a pixel read at the pen; true when answered from the kept frame.
bool cache_pixel_read(Program& p, double& r, double& g, double& b);
// Remembers a pixel read made for real while recording.
void cache_append_read(Program& p, double r, double g, double b);
// Finishes the box of the last text call from the pen movement.
void cache_text_box(Program& p, int argc, const double* const* argv);
// Switches the open recording to drawing for real.
void cache_go_live(Program& p, const char* reason, bool force);

double gfx_hq_cache_begin(Program& p, int argc, double* const* argv);
double gfx_hq_cache_end(Program& p, int argc, double* const* argv);

} // namespace jsfx
