#pragma once

#include "Corlune/Text/FontStyle.h"
#include "Tools/Array2DLarge.h"
#include "Tools/Point3D.h"

#include <array>
#include <cstdint>
#include <string>

namespace Tessarin::Corlune {

// The glyphs of one face, weight and size for the 256 byte codes, rasterised through GDI into one square alpha
// image of 16 x 16 cells with the metrics of every code. Metrics are in atlas units: the pixels the font would
// have at 9 points and 96 dots per inch, whatever size it was drawn at. Built once; unchanging afterwards.
class GlyphAtlas {
public:
    static constexpr int kCodes = 256;
    static constexpr int kCellsPerSide = 16;
    // The clear pixels around every glyph in its cell.
    static constexpr int kBorder = 3;
    static constexpr double kUnitPointSize = 9.0;

    struct Rectangle {
        double x = 0, y = 0, w = 0, h = 0;
    };
    struct Corner {
        double x = 0, y = 0;
    };

    struct GlyphInfo {
        Corner advance;
        // Texture coordinates 0..1 of the glyph's area.
        Rectangle texture;
        // Relative to the pen on the baseline, y down: y is minus the glyph top's height above the baseline.
        Rectangle quad;
        // The rectangles' corners in the order (x, y), (x, y + h), (x + w, y + h), (x + w, y).
        std::array<Corner, 4> textureCorners;
        std::array<Corner, 4> quadCorners;

        void ComputeCorners();
    };

    GlyphAtlas() = default;
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;
    virtual ~GlyphAtlas() = default;

    // Draws the codes with the screen DC. A size above 0 and below 30 asks for a small atlas (at most 512 a side)
    // drawn at most at that size; any other size for the largest size the default atlas (at most 1024 a side)
    // holds. A size that rounds to 1 gives no glyphs at all.
    void Rasterize(const std::string& faceName, bool bold, const FontStyle& style, float pointSize);

    // Advances of the characters, each taken as an unsigned byte.
    double GetTextWidth(const std::string& text) const;
    // (width, line height, part below the baseline) of one line at the size and scale.
    Tools::Point3D<float> GetExtent(const std::string& text, float pointSize, float scale) const;

    const GlyphInfo& GetGlyph(unsigned char code) const { return m_glyphs[code]; }
    double GetAscent() const { return m_ascent; }
    double GetDescent() const { return m_descent; }
    const FontStyle& GetStyle() const { return m_style; }
    // The point size the glyphs were drawn at; 0 when none were.
    double GetRasterPointSize() const { return m_rasterPointSize; }
    // The atlas edge S in pixels, cells of S / 16.
    int32_t GetAtlasSize() const { return m_atlasSize; }
    bool HasGlyphs() const { return m_rasterPointSize > 0; }
    // The coverage image; empty when there are no glyphs or once the image was handed on.
    const Tools::Array2DLarge<unsigned char>& GetPixels() const { return m_pixels; }

protected:
    Tools::Array2DLarge<unsigned char>& EditPixels() { return m_pixels; }

private:
    std::array<GlyphInfo, kCodes> m_glyphs{};
    double m_ascent = 0;
    double m_descent = 0;
    FontStyle m_style;
    double m_rasterPointSize = 0;
    int32_t m_atlasSize = 0;
    Tools::Array2DLarge<unsigned char> m_pixels;
};

}  // namespace Tessarin::Corlune
