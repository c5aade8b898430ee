/*
 * Script built-ins for drawing state and input. Each reads its arguments through argv pointers and
 * writes into the Program or its GfxContext; the ones that need a context return 0 without one.
 */
#include "gfx/context_builtins.h"

#include <cmath>

#include "gfx/frame_repeat.h"
#include "gfx/gfx_context.h"
#include "runtime/index.h"
#include "runtime/strings.h"

namespace jsfx {

// A single argument sets a grey at alpha 1, mode 0 and gfx_a2 1; gfx_dest changes only when given.
double gfx_set(Program& p, int argc, double* const* argv) {
    if (argc < 1) return 0;
    double r = *argv[0];
    p.gfx_r = r;
    p.gfx_g = argc >= 2 ? *argv[1] : r;
    p.gfx_b = argc >= 3 ? *argv[2] : r;
    p.gfx_a = argc >= 4 ? *argv[3] : 1.0;
    p.gfx_mode = argc >= 5 ? *argv[4] : 0.0;
    if (argc >= 6) p.gfx_dest = *argv[5];
    p.gfx_a2 = argc >= 7 ? *argv[6] : 1.0;
    return 0;
}

double gfx_getchar(Program& p, double* c) {
    GfxContext* ctx = p.gfx_context;
    if (!ctx) return 0;
    double v = *c;
    // Values of 1 and up are queries (65536 the window state, others whether that key is held).
    // Anything below 1 pops the next queued key, or returns 0 when the queue is empty.
    if (v >= 1) {
        if (v == 65536) return ctx->window_state;
        return ctx->keys_held.count(saturate_int(v)) ? 1 : 0;
    }
    if (ctx->key_queue.empty()) return 0;
    int32_t code = ctx->key_queue.front();
    ctx->key_queue.pop_front();
    return code;
}

double gfx_getdropfile(Program& p, int argc, double* const* argv) {
    GfxContext* ctx = p.gfx_context;
    if (!ctx || argc < 1) return 0;
    int32_t i = saturate_int(*argv[0]);
    // A negative index clears the dropped files.
    if (i < 0) {
        ctx->dropped_files.clear();
        return 0;
    }
    if (static_cast<size_t>(i) >= ctx->dropped_files.size()) return 0;
    // Returns 1 for an existing index; the name is copied only when a writable string is given.
    if (argc >= 2) {
        if (std::string* s = write_string(p, *argv[1])) *s = ctx->dropped_files[static_cast<size_t>(i)];
    }
    return 1;
}

double gfx_setcursor(Program& p, int argc, double* const* argv) {
    if (argc >= 1) p.cursor_id = saturate_int(*argv[0]);
    return 0;
}

double gfx_showmenu(Program& p, int argc, double* const* argv) {
    GfxContext* ctx = p.gfx_context;
    if (!ctx || argc < 1 || !ctx->menu_callback) return 0;
    const std::string* text = read_string(p, *argv[0]);
    if (!text || text->empty()) return 0;
    // The menu may show over the picture drawn so far.
    repeat_go_live(p);
    return ctx->menu_callback(*text, saturate_int(p.gfx_x), saturate_int(p.gfx_y));
}

}  // namespace jsfx
