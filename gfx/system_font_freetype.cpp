// System fonts through fontconfig (which face file answers a family name, with its
// metric-compatible substitutes such as Liberation Sans for "Arial") and FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "gfx/system_font.h"

namespace jsfx::raster {

struct SystemFont {
    FT_Library library = nullptr; // one per font: FreeType objects are not shared across threads
    FT_Face face = nullptr;
    SystemFontMetrics metrics;
    FT_Pos embolden = 0; // synthetic bold strength (26.6) when the face has no bold
    bool slant = false;  // synthetic italic when the face has no italic
    bool mono = false;

    ~SystemFont() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

void SystemFontDeleter::operator()(SystemFont* font) const noexcept {
    delete font;
}

namespace {

struct Match {
    std::string file;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

bool match_face(const SystemFontRequest& request, Match& out) {
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    const std::string family = request.face.empty() ? std::string("sans-serif") : request.face;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        FcWeightFromOpenType(std::clamp(request.weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        out.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &out.weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &out.slant);
    }
    FcPatternDestroy(match);
    return found;
}

int scaled(long units, int ppem, int units_per_em) {
    return static_cast<int>(std::lround(static_cast<double>(units) * ppem / units_per_em));
}

} // namespace

SystemFontHandle create_system_font(const SystemFontRequest& request) {
    Match match;
    if (!match_face(request, match)) return nullptr;
    SystemFontHandle font(new SystemFont);
    if (FT_Init_FreeType(&font->library) != 0) {
        font->library = nullptr;
        return nullptr;
    }
    if (FT_New_Face(font->library, match.file.c_str(), match.index, &font->face) != 0) {
        font->face = nullptr;
        return nullptr;
    }
    FT_Face face = font->face;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // Windows measures cells with the OS/2 "win" metrics; use them where the face has them.
    const int upem = FT_IS_SCALABLE(face) && face->units_per_EM ? face->units_per_EM : 1000;
    long ascender = face->ascender, descender = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascender = os2->usWinAscent;
        descender = os2->usWinDescent;
    }
    if (ascender + descender <= 0) ascender = upem, descender = 0;

    int ppem = 12;
    if (request.height < 0) {
        ppem = -request.height;
    } else if (request.height > 0) {
        ppem = static_cast<int>(std::lround(static_cast<double>(request.height) * upem /
                                            static_cast<double>(ascender + descender)));
    }
    ppem = std::clamp(ppem, 1, 2048);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return nullptr;

    SystemFontMetrics& m = font->metrics;
    m.ascent = scaled(ascender, ppem, upem);
    m.descent = scaled(descender, ppem, upem);
    m.line_height = m.ascent + m.descent;
    const int thickness = std::max(1, scaled(face->underline_thickness, ppem, upem));
    m.underline_thickness = thickness;
    // underline_position is the centre of the stroke, negative below the baseline.
    m.underline_offset = std::max(0, scaled(-face->underline_position, ppem, upem) - thickness / 2);
    if (face->underline_position == 0) m.underline_offset = std::max(1, m.descent / 3);
    m.underline = request.underline;

    if (request.weight >= 600 && match.weight < FC_WEIGHT_DEMIBOLD) font->embolden = ppem * 64 / 24;
    font->slant = request.italic && match.slant == FC_SLANT_ROMAN;
    font->mono = request.quality == kFontQualityNonAntialiased;
    return font;
}

SystemFontMetrics system_font_metrics(const SystemFont& font) {
    return font.metrics;
}

bool render_system_glyph(SystemFont& font, char32_t code_point, GlyphMask& out) {
    FT_Face face = font.face;
    out = GlyphMask{};
    const FT_UInt index = FT_Get_Char_Index(face, code_point);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    FT_Pos extra_advance = 0;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (font.embolden) {
            FT_Outline_Embolden(&slot->outline, font.embolden);
            extra_advance = font.embolden;
        }
        if (font.slant) {
            FT_Matrix shear = {0x10000, 0x3800, 0, 0x10000}; // about 12 degrees
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.advance = static_cast<int>((slot->advance.x + extra_advance + 32) >> 6);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return true;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        // A negative pitch stores the rows bottom-up from the start of the buffer.
        const long stride = std::abs(bitmap.pitch);
        const long stored = bitmap.pitch >= 0 ? y : out.height - 1 - y;
        const unsigned char* src = bitmap.buffer + stored * stride;
        uint8_t* dst =
            out.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width);
        for (int x = 0; x < out.width; ++x) {
            int v = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                        ? ((src[x >> 3] >> (7 - (x & 7))) & 1) * 255
                        : src[x];
            if (font.mono) v = v >= 128 ? 255 : 0;
            dst[x] = static_cast<uint8_t>(v);
        }
    }
    return true;
}

} // namespace jsfx::raster
