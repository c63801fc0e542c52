#include "FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>

namespace Platform::Detail {

namespace {

std::string FamilyFor(const char* face)
{
    std::string name = face ? face : "";
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.find("courier") != std::string::npos || name.find("consolas") != std::string::npos ||
        name.find("mono") != std::string::npos)
        return "DejaVu Sans Mono";
    if (name.find("times") != std::string::npos || name.find("serif") == 0)
        return "DejaVu Serif";
    // The screens are laid out for the common proportional UI face; Liberation Sans has its widths, where DejaVu
    // Sans draws about a tenth wider and wraps or cuts labels out of their boxes.
    return "Liberation Sans";
}

// Decodes UTF-8; a byte that starts no valid sequence stands for itself (Latin-1).
std::u32string Decode(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
        char32_t code = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        for (int k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid || length == 0) {
            out.push_back(byte);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(length);
    }
    return out;
}

// Control characters (tabs, line ends, ...) have no glyph: measured and drawn alike, they take no room and show no
// missing-glyph box. Text functions that lay them out (tab stops, line breaks) do so before they get here.
bool IsControl(char32_t code)
{
    return code < 0x20 || code == 0x7F;
}

// Code page 1252 from 0x80 to 0x9F; its five unused bytes stand for themselves.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOf(UINT character, BYTE charSet)
{
    if (charSet != SYMBOL_CHARSET && character >= 0x80 && character <= 0x9F)
        return kWindows1252High[character - 0x80];
    return character;
}

constexpr FT_Pos kWholePixel = 64;

FT_Pos PixelFloor(FT_Pos value)
{
    return value & ~(kWholePixel - 1);
}

FT_Pos PixelCeil(FT_Pos value)
{
    return PixelFloor(value + kWholePixel - 1);
}

// A blank glyph is one clear pixel at the pen position, as GDI gives it.
void BlankGlyph(GLYPHMETRICS& metrics)
{
    metrics.gmBlackBoxX = 1;
    metrics.gmBlackBoxY = 1;
    metrics.gmptGlyphOrigin = POINT{0, 0};
}

// GDI's grey levels 0..64 from FreeType's 0..255.
BYTE GreyLevel(unsigned char coverage)
{
    return static_cast<BYTE>((coverage * 64 + 127) / 255);
}

}  // namespace

struct FontEngine::Impl {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    std::map<std::tuple<std::string, bool, bool>, FT_Face> faces;
    // The pixel size each face is set to, so that a face asked again at its size is not set (and hinted) anew.
    std::map<FT_Face, int> sizes;
    // Metrics by face and height: controls ask for them with every row they measure.
    std::map<std::tuple<FT_Face, LONG>, FontMetrics> metrics;

    FT_Face Face(const LOGFONTA& font)
    {
        return Face(FamilyFor(font.lfFaceName), font.lfWeight >= 600, font.lfItalic != 0);
    }

    FT_Face Face(const std::string& family, bool bold, bool italic)
    {
        auto key = std::make_tuple(family, bold, italic);
        auto found = faces.find(key);
        if (found != faces.end())
            return found->second;
        FT_Face face = nullptr;
        std::string file = FileFor(config, family, bold, italic);
        if (library && FT_New_Face(library, file.c_str(), 0, &face) != 0)
            face = nullptr;
        faces[key] = face;
        return face;
    }

    static std::string FileFor(FcConfig* config, const std::string& family, bool bold, bool italic)
    {
        std::string file = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = config ? FcFontMatch(config, pattern, &result) : nullptr) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return file;
    }

    // Character height (negative) or cell height (positive) to the em size in pixels.
    static int PixelSize(FT_Face face, LONG height)
    {
        if (height < 0)
            return static_cast<int>(-height);
        if (height == 0)
            return 13;
        double cell = static_cast<double>(face->ascender - face->descender) / face->units_per_EM;
        return std::max(1, static_cast<int>(std::lround(height / cell)));
    }

    FT_Face Sized(const LOGFONTA& font, int& pixelSize)
    {
        FT_Face face = Face(font);
        if (!face)
            return nullptr;
        pixelSize = PixelSize(face, font.lfHeight);
        SetSize(face, pixelSize);
        return face;
    }

    void SetSize(FT_Face face, int pixelSize)
    {
        int& current = sizes[face];
        if (current != pixelSize) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
            current = pixelSize;
        }
    }

    // The face to take a code from: the font's own, or where it lacks the code (check marks, arrows, ...) DejaVu
    // Sans of its style and size, which covers far more of Unicode, so that the code shows as itself and not as a
    // missing-glyph box.
    FT_Face WithGlyph(FT_Face face, const LOGFONTA& font, int pixelSize, char32_t code)
    {
        if (FT_Get_Char_Index(face, code) != 0)
            return face;
        FT_Face fallback = Face("DejaVu Sans", font.lfWeight >= 600, font.lfItalic != 0);
        if (!fallback || fallback == face || FT_Get_Char_Index(fallback, code) == 0)
            return face;
        SetSize(fallback, pixelSize);
        return fallback;
    }

    static int Advance(FT_Face face, char32_t code)
    {
        if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0)
            return 0;
        return static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
};

FontEngine& FontEngine::Instance()
{
    static FontEngine* instance = new FontEngine();
    return *instance;
}

FontEngine::FontEngine() : m_impl(new Impl)
{
    m_impl->config = FcInitLoadConfigAndFonts();
    if (FT_Init_FreeType(&m_impl->library) != 0)
        m_impl->library = nullptr;
}

FontMetrics FontEngine::Metrics(const LOGFONTA& font)
{
    FontMetrics metrics;
    FT_Face face = m_impl->Face(font);
    if (!face)
        return metrics;
    const auto key = std::make_tuple(face, font.lfHeight);
    if (auto known = m_impl->metrics.find(key); known != m_impl->metrics.end())
        return known->second;
    m_impl->Sized(font, metrics.pixelSize);
    metrics.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    metrics.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    metrics.averageWidth = Impl::Advance(face, 'x');
    metrics.maxWidth = Impl::Advance(face, 'W');
    m_impl->metrics[key] = metrics;
    return metrics;
}

int FontEngine::Width(const LOGFONTA& font, const std::string& text)
{
    int pixelSize;
    FT_Face face = m_impl->Sized(font, pixelSize);
    if (!face)
        return 0;
    int width = 0;
    for (char32_t code : Decode(text))
        if (!IsControl(code))
            width += Impl::Advance(m_impl->WithGlyph(face, font, pixelSize, code), code);
    return width;
}

DWORD FontEngine::GlyphOutline(const LOGFONTA& font, UINT character, UINT format, GLYPHMETRICS& metrics, DWORD size,
                               void* buffer)
{
    const bool bitmap = format == GGO_GRAY8_BITMAP;
    if (!bitmap && format != GGO_METRICS)
        return GDI_ERROR;
    int pixelSize;
    FT_Face face = m_impl->Sized(font, pixelSize);
    if (!face)
        return GDI_ERROR;
    const char32_t code = CodePointOf(character, font.lfCharSet);
    face = m_impl->WithGlyph(face, font, pixelSize, code);
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0)
        return GDI_ERROR;
    FT_GlyphSlot glyph = face->glyph;
    metrics.gmCellIncX = static_cast<short>((glyph->advance.x + 32) >> 6);
    metrics.gmCellIncY = 0;
    if (!bitmap) {
        // The box the renderer would cover: the outline's control box widened to whole pixels.
        FT_BBox box{};
        if (glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Get_CBox(&glyph->outline, &box);
        const FT_Pos left = PixelFloor(box.xMin), bottom = PixelFloor(box.yMin);
        const FT_Pos right = PixelCeil(box.xMax), top = PixelCeil(box.yMax);
        if (right <= left || top <= bottom) {
            BlankGlyph(metrics);
            return 0;
        }
        metrics.gmBlackBoxX = static_cast<UINT>((right - left) >> 6);
        metrics.gmBlackBoxY = static_cast<UINT>((top - bottom) >> 6);
        metrics.gmptGlyphOrigin = POINT{static_cast<LONG>(left >> 6), static_cast<LONG>(top >> 6)};
        return 0;
    }
    if (FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0)
        return GDI_ERROR;
    const FT_Bitmap& rendered = glyph->bitmap;
    const bool blank = rendered.width == 0 || rendered.rows == 0;
    if (blank)
        BlankGlyph(metrics);
    else {
        metrics.gmBlackBoxX = rendered.width;
        metrics.gmBlackBoxY = rendered.rows;
        metrics.gmptGlyphOrigin = POINT{glyph->bitmap_left, glyph->bitmap_top};
    }
    const DWORD pitch = (metrics.gmBlackBoxX + 3) & ~DWORD(3);
    const DWORD needed = pitch * metrics.gmBlackBoxY;
    if (!buffer || size == 0)
        return needed;
    if (size < needed)
        return GDI_ERROR;
    auto* out = static_cast<BYTE*>(buffer);
    std::fill(out, out + needed, BYTE(0));
    if (blank)
        return needed;
    for (unsigned row = 0; row < rendered.rows; ++row) {
        const unsigned char* source = rendered.buffer + std::ptrdiff_t(row) * rendered.pitch;
        for (unsigned column = 0; column < rendered.width; ++column)
            out[row * pitch + column] = GreyLevel(source[column]);
    }
    return needed;
}

void FontEngine::Draw(Canvas& canvas, const LOGFONTA& font, int x, int y, const std::string& text, COLORREF color)
{
    int pixelSize;
    FT_Face face = m_impl->Sized(font, pixelSize);
    if (!face)
        return;
    int baseline = y + static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    int pen = x;
    for (char32_t code : Decode(text)) {
        if (IsControl(code))
            continue;
        FT_Face from = m_impl->WithGlyph(face, font, pixelSize, code);
        if (FT_Load_Char(from, code, FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot glyph = from->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int coverage = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
                canvas.Blend(pen + glyph->bitmap_left + static_cast<int>(column),
                             baseline - glyph->bitmap_top + static_cast<int>(row), color, coverage);
            }
        pen += static_cast<int>((glyph->advance.x + 32) >> 6);
    }
}

}  // namespace Platform::Detail

// g++ says that AddressSanitizer is on with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define LUMIVANE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIVANE_LEAK_CHECKED 1
#endif
#endif

#if defined(LUMIVANE_LEAK_CHECKED)
// The leak check's suppressions for the whole program, kept here since a program has one list. Fontconfig keeps
// a few bytes of its parsed configuration without any pointer to them, and Mesa's software driver the buffers of
// its feedback mode, more the more vertices are read back that way; OpenNI 1.5 keeps blocks of its module registry
// and its nodes to the end of the process. Those are the libraries', not ours, and must not fail the leak check of
// every program that draws text, reads back GL geometry or plays a Kinect recording.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:swrast_dri.so\n"
           "leak:libOpenNI.so\n"
           "leak:libnimMockNodes.so\n"
           "leak:libnimRecorder.so\n"
           "leak:libnimCodecs.so\n"
           "leak:libXnDeviceSensorV2.so\n"
           "leak:libXnDeviceFile.so\n"
           "leak:libXnCore.so\n"
           "leak:libXnDDK.so\n"
           "leak:libXnFormats.so\n";
}
#endif

#undef LUMIVANE_LEAK_CHECKED
