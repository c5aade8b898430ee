// Frame repeat: an editor whose picture stands still still runs @gfx about ten times a
// second, and each run makes the same drawing calls as the one before. While the owner
// of the frames expects that, one frame's framebuffer calls are recorded as they are
// drawn; the next frame compares its calls with those as they come and draws nothing
// while they match, so a repeated frame leaves the framebuffer, which already holds that
// picture, untouched. At the first difference, or at a call whose result depends on
// more than its arguments (reading pixels, images, a font being defined), the matched
// calls are drawn for real and the frame goes on drawing directly: pixels are always
// those the calls draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/frame_cache.h"
#include "runtime/program.h"

namespace jsfx {

struct RepeatedCall {
    CallRecord call;          // arguments and drawing state when it was made
    double clear = 0;         // gfx_clear, which the frame's first drawing clears with
    uint64_t font_generation = 0;
    double pen_x = 0, pen_y = 0; // the pen as the call left it
};

struct FrameRepeat {
    enum class Mode { off, record, compare };

    // Set by the owner of the frames before begin_frame: the last frame changed no pixel,
    // so this one is likely to make the same calls.
    bool wanted = false;
    Mode mode = Mode::off;
    // calls describe the framebuffer's picture exactly.
    bool valid = false;
    std::vector<RepeatedCall> calls;
    size_t matched = 0;
    // Frames the recorded calls were made for.
    int32_t width = 0, height = 0;
    double scale = 0;
    bool hq = false;
    // After a frame that did not repeat, recording waits a while, longer each time.
    int32_t misses = 0;
    int32_t wait = 0;
};

// Chooses the frame's mode; begin_frame calls it last.
void repeat_begin_frame(Program& p, bool resized);
// Offered every framebuffer drawing call after its recording hooks. True when the call
// repeats the recorded one: the caller draws nothing and returns, the pen already where
// the call left it.
bool repeat_call(Program& p, int32_t kind, int argc, const double* const* argv,
                 const std::string* text = nullptr, const std::vector<double>* points = nullptr);
// After a text call drew: where it left the pen.
void repeat_text_drawn(Program& p);
// Before anything that depends on the pixels drawn so far or changes what later calls
// draw without being one of them: draws the matched calls and stops comparing.
void repeat_go_live(Program& p);
// After @gfx: a frame that made fewer calls draws those it made.
void repeat_end_frame(Program& p);

} // namespace jsfx
