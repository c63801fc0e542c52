#include "Corlune/Text/GlyphAtlas.h"

#include "GL/Tessarin_Internal_TextureSizeSingleton.h"
#include "Platform/Gdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessarin::Corlune {

namespace {

constexpr int kSmallAtlasLimit = 512;
constexpr int kDefaultAtlasLimit = 1024;
constexpr float kLargestSmallSize = 30.0f;
constexpr int kSmallestSearchedSize = 4;
constexpr int kLargestSearchedSize = 200;
constexpr int kSmallestRasterPixels = 4;
constexpr MAT2 kIdentityTransform{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// A GDI font selected into the DC for the life of the object.
class SelectedAtlasFont {
public:
    SelectedAtlasFont(HDC dc, int height, bool bold, DWORD charSet, const std::string& face)
        : m_dc(dc),
          m_font(CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, charSet, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face.c_str())),
          m_previous(SelectObject(dc, m_font))
    {
    }
    SelectedAtlasFont(const SelectedAtlasFont&) = delete;
    SelectedAtlasFont& operator=(const SelectedAtlasFont&) = delete;
    ~SelectedAtlasFont()
    {
        SelectObject(m_dc, m_previous);
        DeleteObject(m_font);
    }

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_previous;
};

class ScreenDC {
public:
    ScreenDC() : m_dc(GetDC(nullptr)) {}
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    ~ScreenDC() { ReleaseDC(nullptr, m_dc); }
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

// What one trial size showed: whether every black box of the 256 codes fits limit x limit, and the largest box
// side met (over all codes when they fit or every code was asked, up to the first that did not otherwise).
struct SizeTrial {
    bool fits = true;
    int64_t largest = 0;
};

// The culprit, the code with the largest box known, is asked first: a size too large for the room usually fails
// on it at once. Asking every code even past a failure finds the true largest box of the size and its code.
SizeTrial TrySize(HDC dc, int pointSize, bool bold, DWORD charSet, const std::string& face, int limit, UINT& culprit,
                  bool askEveryCode)
{
    SelectedAtlasFont font(dc, -MulDiv(pointSize, 96, 72), bold, charSet, face);
    SizeTrial trial;
    UINT largestCode = culprit;
    auto ask = [&](UINT code) {
        GLYPHMETRICS metrics{};
        if (GetGlyphOutlineA(dc, code, GGO_METRICS, &metrics, 0, nullptr, &kIdentityTransform) == GDI_ERROR)
            return;
        const int64_t side = std::max<int64_t>(metrics.gmBlackBoxX, metrics.gmBlackBoxY);
        if (side > trial.largest) {
            trial.largest = side;
            largestCode = code;
        }
        trial.fits = trial.fits && side <= limit;
    };
    ask(culprit);
    for (UINT code = 0; (trial.fits || askEveryCode) && code < UINT(GlyphAtlas::kCodes); ++code)
        if (code != culprit)
            ask(code);
    culprit = largestCode;
    return trial;
}

// The largest whole size from 4 to the top whose glyphs all fit; 3 when not even 4 fits, (4 + top) / 2 for a top
// below 4. Sizes below lo are known to fit and sizes above hi not to. Black boxes grow in proportion to the size,
// so each trial aims at the size whose largest box just fits: the top first (which a small atlas usually takes),
// then a trial that asks every code for the largest box, then its aim, which settles in one or two more trials;
// after a few aimed trials the rest is halved.
int SearchRasterSize(HDC dc, int top, bool bold, DWORD charSet, const std::string& face, int limit)
{
    constexpr int kAimedTrials = 6;
    UINT culprit = 0;
    int lo = kSmallestSearchedSize, hi = top, probe = top;
    for (int trials = 0; lo <= hi; ++trials) {
        const SizeTrial trial = TrySize(dc, probe, bold, charSet, face, limit, culprit, trials == 1);
        if (trial.fits)
            lo = probe + 1;
        else
            hi = probe - 1;
        const int aimed = trial.largest > 0 ? int(int64_t(probe) * limit / trial.largest) : hi;
        probe = trials < kAimedTrials ? std::clamp(aimed, lo, std::max(lo, hi)) : (lo + hi) / 2;
    }
    return (lo + hi) / 2;
}

// The grey bitmap of a code into the scratch rows, grown when a glyph needs more than they hold.
DWORD QueryGreyGlyph(HDC dc, UINT code, GLYPHMETRICS& metrics, std::vector<BYTE>& scratch)
{
    DWORD answer = GetGlyphOutlineA(dc, code, GGO_GRAY8_BITMAP, &metrics, DWORD(scratch.size()), scratch.data(),
                                    &kIdentityTransform);
    if (answer != GDI_ERROR)
        return answer;
    const DWORD needed = GetGlyphOutlineA(dc, code, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &kIdentityTransform);
    if (needed == GDI_ERROR || needed <= scratch.size())
        return GDI_ERROR;
    scratch.resize(needed);
    return GetGlyphOutlineA(dc, code, GGO_GRAY8_BITMAP, &metrics, needed, scratch.data(), &kIdentityTransform);
}

}  // namespace

void GlyphAtlas::GlyphInfo::ComputeCorners()
{
    auto corners = [](const Rectangle& r) {
        return std::array<Corner, 4>{Corner{r.x, r.y}, Corner{r.x, r.y + r.h}, Corner{r.x + r.w, r.y + r.h},
                                     Corner{r.x + r.w, r.y}};
    };
    textureCorners = corners(texture);
    quadCorners = corners(quad);
}

void GlyphAtlas::Rasterize(const std::string& faceName, bool bold, const FontStyle& style, float pointSize)
{
    m_style = style;
    ScreenDC screen;
    HDC dc = screen.Get();
    const bool small = pointSize > 0 && pointSize < kLargestSmallSize;
    const int size = std::min(small ? kSmallAtlasLimit : kDefaultAtlasLimit, GL::GetMaxTextureSize2D());
    const int cell = size / kCellsPerSide;
    const int limit = cell - 2 * kBorder;
    const DWORD charSet = faceName.find("dings") != std::string::npos ? SYMBOL_CHARSET : ANSI_CHARSET;
    const int top = small ? int(pointSize + 0.5f) : kLargestSearchedSize;
    const int raster = SearchRasterSize(dc, top, bold, charSet, faceName, limit);
    const int pixels = int(raster * 96.0 / 72.0 + 0.5);
    if (int(raster * 96 / 72) < kSmallestRasterPixels || limit <= 0)
        return;

    SelectedAtlasFont font(dc, -pixels, bold, charSet, faceName);
    if (!m_pixels.Allocate(size, size))
        return;
    for (int y = 0; y < size; ++y)
        std::memset(m_pixels.GetRow(y).GetData(), 0, size_t(size));
    m_atlasSize = size;
    m_ascent = m_descent = 0;
    std::vector<BYTE> scratch(size_t(limit) * size_t((limit + 3) / 4 * 4));
    for (int code = 0; code < kCodes; ++code) {
        GlyphInfo& glyph = m_glyphs[size_t(code)];
        const int cx = (code % kCellsPerSide) * cell + kBorder, cy = (code / kCellsPerSide) * cell + kBorder;
        GLYPHMETRICS metrics{};
        if (QueryGreyGlyph(dc, UINT(code), metrics, scratch) == GDI_ERROR) {
            if (GetGlyphOutlineA(dc, UINT(code), GGO_METRICS, &metrics, 0, nullptr, &kIdentityTransform) == GDI_ERROR)
                continue;
            glyph.advance = {double(metrics.gmCellIncX), double(metrics.gmCellIncY)};
            glyph.quad = {double(metrics.gmptGlyphOrigin.x), -double(metrics.gmptGlyphOrigin.y),
                          double(metrics.gmBlackBoxX), double(metrics.gmBlackBoxY)};
            glyph.texture = {double(cx), double(cy), double(metrics.gmBlackBoxX), double(metrics.gmBlackBoxY)};
            continue;
        }
        const double originY = metrics.gmptGlyphOrigin.y;
        m_ascent = std::max(m_ascent, originY);
        m_descent = std::max(m_descent, double(metrics.gmBlackBoxY) - originY);
        glyph.advance = {double(metrics.gmCellIncX), double(metrics.gmCellIncY)};
        // A glyph larger than its room keeps its top left part, so that it never reaches into a neighbour.
        const int width = std::min(int(metrics.gmBlackBoxX), limit), height = std::min(int(metrics.gmBlackBoxY), limit);
        glyph.quad = {double(metrics.gmptGlyphOrigin.x - kBorder), -originY - kBorder, double(width + 2 * kBorder),
                      double(height + 2 * kBorder)};
        glyph.texture = {double(cx - kBorder), double(cy - kBorder), double(width + 2 * kBorder),
                         double(height + 2 * kBorder)};
        const size_t pitch = (size_t(metrics.gmBlackBoxX) + 3) / 4 * 4;
        for (int r = 0; r < height; ++r) {
            unsigned char* row = m_pixels.GetRow(cy + r).GetData() + cx;
            const BYTE* source = scratch.data() + size_t(r) * pitch;
            for (int k = 0; k < width; ++k)
                row[k] = (unsigned char)std::min(255, 4 * int(source[k]));
        }
    }

    const double unit = kUnitPointSize / raster;
    m_rasterPointSize = raster;
    m_ascent *= unit;
    m_descent *= unit;
    for (GlyphInfo& glyph : m_glyphs) {
        glyph.texture = {glyph.texture.x / size, glyph.texture.y / size, glyph.texture.w / size, glyph.texture.h / size};
        glyph.quad = {glyph.quad.x * unit, glyph.quad.y * unit, glyph.quad.w * unit, glyph.quad.h * unit};
        glyph.advance = {glyph.advance.x * unit, glyph.advance.y * unit};
        glyph.ComputeCorners();
    }
}

double GlyphAtlas::GetTextWidth(const std::string& text) const
{
    double width = 0;
    for (char c : text)
        width += m_glyphs[static_cast<unsigned char>(c)].advance.x;
    return width;
}

Tools::Point3D<float> GlyphAtlas::GetExtent(const std::string& text, float pointSize, float scale) const
{
    const double e = double(pointSize) * double(scale) / kUnitPointSize;
    return Tools::Point3D<float>(float(e * GetTextWidth(text)), float(e * (m_ascent + m_descent)),
                                 float(e * m_descent));
}

}  // namespace Tessarin::Corlune
