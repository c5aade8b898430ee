// The drawing context of one plug-in instance: framebuffer, images, fonts, key input,
// the coverage batch and the frame-cache memory. Start reading the graphics engine here.
// Used only on the editor thread; no locks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/coverage_batch.h"
#include "gfx/frame_repeat.h"
#include "gfx/path.h"
#include "runtime/program.h"

namespace jsfx {

namespace raster {
class CachedFont;
}

struct FrameRecording;  // an open frame-cache recording
struct DrawRecorder;    // plain records of the drawing calls, when attached
struct CacheEntry;      // frame-cache memory of one region

struct FontSlot {
    std::unique_ptr<raster::CachedFont> font;  // null until first defined
    std::string face;                          // at most 127 bytes
    int32_t size = 0;
    int32_t flags = 0;
    int32_t texth = 0;  // 0 after a failed definition

    FontSlot();
    ~FontSlot();
    FontSlot(FontSlot&&) noexcept;
    FontSlot& operator=(FontSlot&&) noexcept;
};

// Pixel colour and opacity of the pen, from the gfx_ variables.
struct PenStyle {
    raster::Pixel colour;
    float alpha;
    int mode;
};

class GfxContext {
public:
    GfxContext();
    ~GfxContext();
    GfxContext(const GfxContext&) = delete;
    GfxContext& operator=(const GfxContext&) = delete;

    std::function<int32_t(const std::string& text, int32_t x, int32_t y)> menu_callback;
    bool texth_follows_font = true;
    std::unique_ptr<FrameRecording> recorder;
    DrawRecorder* draw_recorder = nullptr;  // not owned
    FrameRepeat repeat;
    // Recorded calls drawn again: the trace and the draw recorder saw them already.
    bool replaying = false;
    raster::Bitmap scratch{1, 1};
    std::map<int32_t, std::unique_ptr<CacheEntry>> cache_entries;
    std::map<const raster::Bitmap*, uint64_t> generations;
    uint64_t font_generation = 0;
    bool cache_disabled = false;
    raster::Bitmap framebuffer;
    std::unique_ptr<raster::Bitmap> blit_temp;
    bool framebuffer_touched = false;
    bool first_frame_done = false;
    std::vector<std::unique_ptr<raster::Bitmap>> images;  // kImageCount slots
    std::vector<FontSlot> fonts;                          // kFontCount slots
    int32_t current_font = -1;
    std::deque<int32_t> key_queue;
    std::vector<std::string> dropped_files;
    std::set<int32_t> keys_held;
    int32_t window_state = 7;
    bool hq_enabled = false;
    double retina_scale = 1.0;
    // The coverage accumulator with the style of the batch waiting to be composited.
    CoverageBatch coverage;
    // Reused by the primitives for the shape they build, so drawing does not allocate.
    Path shape;

    static constexpr int kImageCount = 1024;
    static constexpr int kFontCount = 128;
    static constexpr size_t kKeyQueueLimit = 256;

    // Frame protocol (editor thread). An owner that sets repeat.wanted calls
    // repeat_end_frame after @gfx.
    void begin_frame(Program& p, int32_t width, int32_t height, double scale);
    void flush_coverage();

    // Framebuffer access for the editor.
    int32_t framebuffer_width() const { return framebuffer.width(); }
    int32_t framebuffer_height() const { return framebuffer.height(); }
    int32_t framebuffer_row_span() const { return framebuffer.row_span(); }
    const raster::Pixel* framebuffer_pixels() const { return framebuffer.bits(); }

    // Input from the editor.
    void push_key(int32_t code);
    void set_key_held(int32_t code, bool down);
    void set_window_state(bool a, bool b, bool c);

    // Shared engine rules used by every primitive.
    raster::Bitmap* resolve_target(const Program& p);       // drawing rule
    raster::Bitmap* resolve_source(const Program& p, double index);  // reading rule
    raster::Bitmap* resolve_read_target(const Program& p);  // gfx_dest, reading rule
    void touch_target(Program& p, raster::Bitmap* bitmap);
    // touch_target for a caller about to cover [x0, x1) x [y0, y1) with opaque pixels:
    // a clear it triggers skips that rectangle.
    void touch_target_covering(Program& p, raster::Bitmap* bitmap, int x0, int y0, int x1, int y1);
    uint64_t generation(const raster::Bitmap* bitmap) const;
    // Adds a path to the coverage batch with the pen style, compositing a batch of
    // another style or target first.
    void fill_path(Program& p, raster::Bitmap* target, const Path& path);
    void fill_polygon(Program& p, raster::Bitmap* target, std::span<const PathPoint> polygon);
};

raster::Pixel pen_colour(const Program& p);
int blend_mode(const Program& p);
int blit_mode(const Program& p, const GfxContext& ctx, const raster::Bitmap* source);
raster::Pixel clear_colour(double gfx_clear);

}  // namespace jsfx
