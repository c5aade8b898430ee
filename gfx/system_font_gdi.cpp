// System fonts through GDI: CreateFontW with the UTF-8 face converted, glyph masks from
// GetGlyphOutlineW (65-level grey), metrics from GetTextMetricsW.
#include <windows.h>

#include <algorithm>
#include <string>

#include "gfx/system_font.h"

namespace jsfx::raster {

struct SystemFont {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
    SystemFontMetrics metrics;
    bool mono = false;

    ~SystemFont() {
        if (dc && previous) SelectObject(dc, previous);
        if (font) DeleteObject(font);
        if (dc) DeleteDC(dc);
    }
};

void SystemFontDeleter::operator()(SystemFont* font) const noexcept {
    delete font;
}

namespace {

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

} // namespace

SystemFontHandle create_system_font(const SystemFontRequest& request) {
    std::wstring face = widen(request.face);
    if (face.size() >= LF_FACESIZE) face.resize(LF_FACESIZE - 1);
    SystemFontHandle font(new SystemFont);
    font->font =
        CreateFontW(request.height, 0, 0, 0, request.weight, request.italic ? TRUE : FALSE,
                    request.underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, static_cast<DWORD>(std::clamp(request.quality, 0, 6)),
                    DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    if (!font->font) return nullptr;
    font->dc = CreateCompatibleDC(nullptr);
    if (!font->dc) return nullptr;
    font->previous = SelectObject(font->dc, font->font);

    TEXTMETRICW tm{};
    if (!GetTextMetricsW(font->dc, &tm)) return nullptr;
    SystemFontMetrics& m = font->metrics;
    m.ascent = static_cast<int>(tm.tmAscent);
    m.descent = static_cast<int>(tm.tmDescent);
    m.line_height = static_cast<int>(tm.tmHeight);
    m.underline = request.underline;
    m.underline_thickness = std::max(1, m.line_height / 16);
    m.underline_offset = std::max(1, m.descent / 3);
    const UINT size = GetOutlineTextMetricsW(font->dc, 0, nullptr);
    if (size >= sizeof(OUTLINETEXTMETRICW)) {
        std::string buffer(size, '\0');
        auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
        if (GetOutlineTextMetricsW(font->dc, size, otm)) {
            // The underscore position is the stroke's centre, negative below the baseline.
            m.underline_thickness = std::max(1, static_cast<int>(otm->otmsUnderscoreSize));
            m.underline_offset = std::max(0, -static_cast<int>(otm->otmsUnderscorePosition) -
                                                 m.underline_thickness / 2);
        }
    }
    font->mono = request.quality == kFontQualityNonAntialiased;
    return font;
}

SystemFontMetrics system_font_metrics(const SystemFont& font) {
    return font.metrics;
}

bool render_system_glyph(SystemFont& font, char32_t code_point, GlyphMask& out) {
    out = GlyphMask{};
    // GetGlyphOutlineW takes one UTF-16 unit: characters beyond the basic plane show as U+FFFD.
    const UINT ch = code_point > 0xFFFF ? 0xFFFD : static_cast<UINT>(code_point);
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineW(font.dc, ch, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR) {
        // Blank glyphs may fail here; their metrics still give the advance.
        if (GetGlyphOutlineW(font.dc, ch, GGO_METRICS, &gm, 0, nullptr, &kIdentity) == GDI_ERROR)
            return false;
        out.advance = gm.gmCellIncX;
        return true;
    }
    out.advance = gm.gmCellIncX;
    out.left = gm.gmptGlyphOrigin.x;
    out.top = gm.gmptGlyphOrigin.y;
    if (size == 0) return true; // a blank glyph such as the space

    std::string buffer(size, '\0');
    if (GetGlyphOutlineW(font.dc, ch, GGO_GRAY8_BITMAP, &gm, size, buffer.data(), &kIdentity) ==
        GDI_ERROR)
        return false;
    out.width = static_cast<int>(gm.gmBlackBoxX);
    out.height = static_cast<int>(gm.gmBlackBoxY);
    const size_t pitch = (static_cast<size_t>(out.width) + 3) & ~static_cast<size_t>(3);
    if (pitch * static_cast<size_t>(out.height) > size) {
        out.width = out.height = 0;
        return true;
    }
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // 65 grey levels, 0..64.
            const int level = std::min(64, static_cast<int>(static_cast<unsigned char>(
                                               buffer[static_cast<size_t>(y) * pitch + x])));
            int v = (level * 255 + 32) / 64;
            if (font.mono) v = v >= 128 ? 255 : 0;
            out.coverage[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(v);
        }
    return true;
}

} // namespace jsfx::raster
