#include "gfx/draw_record.h"

#include "gfx/gfx_context.h"

namespace jsfx {

void record_draw_call(const Program& p, const char* name, int argc, const double* const* argv,
                      const std::string* text) {
    const GfxContext* ctx = p.gfx_context;
    if (!ctx || !ctx->draw_recorder || ctx->replaying) return;
    DrawRecord& call = ctx->draw_recorder->calls.emplace_back();
    call.name = name;
    for (int i = 0; i < argc; ++i) call.args.push_back(*argv[i]);
    call.r = p.gfx_r;
    call.g = p.gfx_g;
    call.b = p.gfx_b;
    call.a = p.gfx_a;
    call.a2 = p.gfx_a2;
    call.mode = p.gfx_mode;
    call.dest = p.gfx_dest;
    call.x = p.gfx_x;
    call.y = p.gfx_y;
    call.hq = ctx->hq_enabled;
    if (text) call.text = *text;
    // A text call draws with the current font; a font selection names the slot, whose
    // definition may come from an earlier frame.
    int32_t font = ctx->current_font;
    if (call.name == "gfx_setfont") font = argc >= 1 ? static_cast<int32_t>(*argv[0]) - 1 : -1;
    if (font >= 0 && font < GfxContext::kFontCount) {
        const FontSlot& slot = ctx->fonts[static_cast<size_t>(font)];
        call.font_face = slot.face;
        call.font_size = slot.size;
        call.font_flags = slot.flags;
    }
}

}  // namespace jsfx
