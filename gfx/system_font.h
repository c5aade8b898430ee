// Fonts of the operating system: creation by face name and GDI-style height, glyph
// coverage masks and line metrics. FreeType with fontconfig matching on Linux
// (system_font_freetype.cpp), GDI on Windows (system_font_gdi.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jsfx::raster {

constexpr int kFontQualityNonAntialiased = 3; // GDI NONANTIALIASED_QUALITY: coverage is 0 or 255

struct SystemFontRequest {
    std::string face; // UTF-8 family name, e.g. "Arial"
    int height = 0;   // < 0: character (em) height in pixels; > 0: cell height; 0: a default
    int weight = 400; // 400 regular, 700 bold
    bool italic = false;
    bool underline = false; // drawn by the text renderer from the metrics' underline fields
    int quality = 4;        // GDI output quality
};

struct SystemFontMetrics {
    int ascent = 0;              // pixels above the baseline
    int descent = 0;             // pixels below it
    int line_height = 0;         // ascent + descent: the advance from one line to the next
    int underline_offset = 0;    // top of the underline, pixels below the baseline
    int underline_thickness = 1; // pixels
    bool underline = false;      // the font was asked to underline
};

// One glyph as an 8-bit coverage mask (0 empty .. 255 fully covered).
struct GlyphMask {
    int width = 0, height = 0;
    int left = 0;                  // from the pen position to the mask's left column
    int top = 0;                   // from the baseline up to the mask's first row
    int advance = 0;               // pen movement after the glyph
    std::vector<uint8_t> coverage; // width x height, row by row
};

struct SystemFont; // defined by the platform's font source

struct SystemFontDeleter {
    void operator()(SystemFont* font) const noexcept;
};
using SystemFontHandle = std::unique_ptr<SystemFont, SystemFontDeleter>;

// A font as near the request as the system has; null when none can be made.
SystemFontHandle create_system_font(const SystemFontRequest& request);

SystemFontMetrics system_font_metrics(const SystemFont& font);

// Rasterizes one code point (the face's missing-glyph shape when it has none). False only
// when nothing could be rendered; a blank glyph (a space) succeeds with an empty mask.
bool render_system_glyph(SystemFont& font, char32_t code_point, GlyphMask& out);

} // namespace jsfx::raster
