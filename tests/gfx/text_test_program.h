// A small program with string literals and numbered files, attached to its own drawing
// context, with helpers to call the gfx built-ins with plain values.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/gfx_context.h"
#include "runtime/program.h"

namespace jsfx::test {

class TextTestProgram : public Program {
  public:
    // Literal k has the string handle 10000 + k.
    explicit TextTestProgram(std::initializer_list<std::string_view> literal_texts = {})
        : TextTestProgram(to_literals(literal_texts)) {}

    void section_init() override {}
    void section_slider() override {}
    void section_block() override {}
    void section_sample() override {}
    void section_gfx() override {}
    void section_serialize() override {}
    void reset_variables() override {}
    void enumerate_variables(VariableVisitor, void*) override {}

    // Starts a frame of w x h pixels at scale 1 (pen colour white, opaque, copy mode).
    // A resize counts as drawing, so a second frame starts untouched: the framebuffer
    // is cleared (gfx_clear 0: black, alpha 0) at the first drawing.
    void frame(int w, int h) {
        ctx.begin_frame(*this, w, h, 1.0);
        ctx.begin_frame(*this, w, h, 1.0);
    }

    void set_files(const std::vector<NumberedFile>& files) {
        file_list = files;
        file_table = file_list.data();
        file_count = static_cast<int32_t>(file_list.size());
    }

    GfxContext ctx;
    std::vector<NumberedFile> file_list;

  private:
    explicit TextTestProgram(const std::vector<Literal>& literal_table)
        : Program(literal_table.data(), static_cast<int32_t>(literal_table.size()), nullptr, 0, 0,
                  16) {
        gfx_context = &ctx;
    }

    static std::vector<Literal> to_literals(std::initializer_list<std::string_view> texts) {
        std::vector<Literal> table;
        for (std::string_view t : texts)
            table.push_back({t.data(), t.size()});
        return table;
    }
};

// Calls a built-in that takes a count and an array of argument pointers.
template <class Fn> auto call(Fn fn, Program& p, std::vector<double> args) {
    std::vector<double*> pointers;
    for (double& a : args)
        pointers.push_back(&a);
    return fn(p, static_cast<int>(pointers.size()), pointers.data());
}

// Pixels that differ from background, with their bounding box (right, bottom exclusive).
struct Ink {
    int pixels = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

inline Ink ink_of(const raster::Bitmap& bmp, raster::Pixel background = 0) {
    Ink ink;
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) {
            if (bmp.at(x, y) == background) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
        }
    return ink;
}

inline bool same_pixels(const raster::Bitmap& a, const raster::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(a.row(y), a.row(y) + a.width(), b.row(y))) return false;
    return true;
}

} // namespace jsfx::test
