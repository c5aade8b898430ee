/*
 * Lets a frame skip drawing when it repeats the framebuffer calls of a recorded frame.
 * repeat_begin_frame gives each frame one of three modes. In record, each repeatable call is
 * stored with its arguments, drawing state, clear value, font generation and the pen it left. In
 * compare, incoming calls are matched in order and not drawn while they agree. In off, calls draw
 * directly. repeat_go_live ends comparing by drawing the matched prefix and lengthens the wait
 * before the next recording; repeat_end_frame accepts a fully matched frame or goes live.
 */
#include "gfx/frame_repeat.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gfx/frame_cache_internal.h"
#include "gfx/gfx_context.h"

namespace jsfx {

namespace {

using cache::addresses_framebuffer;
using cache::DrawState;
using cache::kStateCount;

// Recording waits 2, 4, ... up to 1 << kMostMisses frames after frames that did not repeat.
constexpr int32_t kMostMisses = 6;

// Calls whose pixels follow from their arguments and the drawing state alone.
bool repeatable(int32_t kind) {
    switch (kind) {
    case kCallRect:
    case kCallLine:
    case kCallLineTo:
    case kCallCircle:
    case kCallArc:
    case kCallTriangle:
    case kCallRoundRect:
    case kCallGradRect:
    case kCallDrawStr:
    case kCallDrawNumber:
    case kCallHqLine:
    case kCallHqArc:
    case kCallHqRRect:
    case kCallHqDisc:
    case kCallHqArea:
        return true;
    default:
        return false;
    }
}

// Bit for bit, so that NaNs match themselves and -0 differs from 0.
bool same_bits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool same_call(const RepeatedCall& r, const GfxContext& ctx, const DrawState& state, double clear,
               int32_t kind, int argc, const double* const* argv, const std::string* text,
               const std::vector<double>* points) {
    const CallRecord& c = r.call;
    // Scalar checks come first. A changed font generation means fonts were redefined since
    // recording, so the same font index may draw differently.
    if (c.kind != kind || c.args.size() != static_cast<size_t>(argc) || c.font != state.font ||
        r.font_generation != ctx.font_generation || !same_bits(r.clear, clear))
        return false;
    for (int i = 0; i < argc; ++i)
        if (!same_bits(c.args[static_cast<size_t>(i)], *argv[i])) return false;
    for (int i = 0; i < kStateCount; ++i)
        if (!same_bits(c.state[i], state.values[i])) return false;
    // A call without text matches only a record whose text is empty.
    if (text ? c.text != *text : !c.text.empty()) return false;
    // A null point list counts as empty, so it matches a record with no points.
    const size_t n = points ? points->size() : 0;
    if (c.points.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!same_bits(c.points[i], (*points)[i])) return false;
    return true;
}

void stop(FrameRepeat& r) {
    r.mode = FrameRepeat::Mode::off;
    r.valid = false;
    r.calls.clear();
}

} // namespace

void repeat_begin_frame(Program& p, bool resized) {
    GfxContext& ctx = *p.gfx_context;
    FrameRepeat& r = ctx.repeat;
    r.mode = FrameRepeat::Mode::off;
    // matched counts this frame's calls found equal to the recorded prefix, so it restarts at 0
    // each frame.
    r.matched = 0;
    // Without a clear every frame draws over the last one: the same calls need not
    // give the same picture.
    if (!r.wanted || resized || ctx.recorder || !(p.gfx_clear > -1)) {
        stop(r);
        return;
    }
    // A recording holds only for the size, retina scale and hq setting it was made with; any
    // change forces a new recording.
    const bool same_frame = r.width == ctx.framebuffer.width() &&
                            r.height == ctx.framebuffer.height() && r.scale == ctx.retina_scale &&
                            r.hq == ctx.hq_enabled;
    if (r.valid && same_frame) {
        r.mode = FrameRepeat::Mode::compare;
        return;
    }
    stop(r);
    // Back-off: after the third miss in a row, misses is 3 and wait is 8, so 8 frames draw
    // directly before recording resumes.
    if (r.wait > 0) {
        --r.wait;
        return;
    }
    r.mode = FrameRepeat::Mode::record;
    r.width = ctx.framebuffer.width();
    r.height = ctx.framebuffer.height();
    r.scale = ctx.retina_scale;
    r.hq = ctx.hq_enabled;
}

bool repeat_call(Program& p, int32_t kind, int argc, const double* const* argv,
                 const std::string* text, const std::vector<double>* points) {
    GfxContext& ctx = *p.gfx_context;
    FrameRepeat& r = ctx.repeat;
    if (r.mode == FrameRepeat::Mode::off) return false;
    // A call outside the repeatable set, one aimed at an image or one made while a frame-cache
    // recording is open cannot be matched, so the frame draws for real from here.
    if (!repeatable(kind) || !addresses_framebuffer(p.gfx_dest) || ctx.recorder) {
        repeat_go_live(p);
        return false;
    }
    // Recording returns false so the caller still draws, keeping the framebuffer and the list in
    // step.
    if (r.mode == FrameRepeat::Mode::record) {
        RepeatedCall& made = r.calls.emplace_back();
        made.call = cache::make_call_record(p, kind, argc, argv, text, points);
        made.clear = p.gfx_clear;
        made.font_generation = ctx.font_generation;
        // gfx_lineto moves the pen itself after drawing; text calls report theirs.
        const bool line_to = kind == kCallLineTo && argc >= 2;
        made.pen_x = line_to ? *argv[0] : p.gfx_x;
        made.pen_y = line_to ? *argv[1] : p.gfx_y;
        return false;
    }
    // Calls must come in recorded order; an extra call past the end of the list or a mismatch goes
    // live.
    if (r.matched < r.calls.size() &&
        same_call(r.calls[r.matched], ctx, cache::save_state(p), p.gfx_clear, kind, argc, argv, text, points)) {
        const RepeatedCall& same = r.calls[r.matched++];
        // The skipped call's effect on the pen is applied, so later script code sees the same
        // gfx_x and gfx_y.
        p.gfx_x = same.pen_x;
        p.gfx_y = same.pen_y;
        return true;
    }
    repeat_go_live(p);
    return false;
}

void repeat_text_drawn(Program& p) {
    FrameRepeat& r = p.gfx_context->repeat;
    // The call just drawn was appended by repeat_call before it drew, so it is the last record.
    if (r.mode != FrameRepeat::Mode::record || r.calls.empty()) return;
    r.calls.back().pen_x = p.gfx_x;
    r.calls.back().pen_y = p.gfx_y;
}

void repeat_go_live(Program& p) {
    GfxContext& ctx = *p.gfx_context;
    FrameRepeat& r = ctx.repeat;
    if (r.mode == FrameRepeat::Mode::compare) {
        r.mode = FrameRepeat::Mode::off;
        // The framebuffer still holds the last picture: the frame starts over from its
        // clear with the calls it made so far.
        const DrawState saved = cache::save_state(p);
        ctx.replaying = true;
        // The first replayed draw touches the framebuffer, and since nothing touched it this
        // frame, that touch clears it first.
        for (size_t i = 0; i < r.matched; ++i)
            cache::replay(p, r.calls[i].call);
        ctx.replaying = false;
        // Replayed calls set the drawing state from their records; the script's state is put back
        // afterwards.
        cache::restore_state(p, saved);
        // misses stops at 6, so wait never exceeds 64.
        r.misses = std::min(r.misses + 1, kMostMisses);
        r.wait = 1 << r.misses;
    }
    // From record or off mode, only the recording is dropped and no back-off is counted.
    stop(r);
}

void repeat_end_frame(Program& p) {
    GfxContext& ctx = *p.gfx_context;
    FrameRepeat& r = ctx.repeat;
    switch (r.mode) {
    case FrameRepeat::Mode::compare:
        // Every recorded call matched and none was left over, so the framebuffer already shows
        // this frame; the recording stays valid and the miss count resets.
        if (r.matched == r.calls.size()) {
            r.misses = 0;
            r.mode = FrameRepeat::Mode::off;
        } else {
            // Fewer calls than recorded: the matched prefix is drawn and the frame counts as a
            // miss.
            repeat_go_live(p);
        }
        break;
    case FrameRepeat::Mode::record:
        // The calls just drawn become the reference for the next frame's compare.
        r.valid = true;
        r.mode = FrameRepeat::Mode::off;
        break;
    case FrameRepeat::Mode::off:
        break;
    }
}

} // namespace jsfx
