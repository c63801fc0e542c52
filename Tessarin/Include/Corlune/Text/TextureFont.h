#pragma once

#include "Tools/Point3D.h"

#include <string>
#include <vector>

namespace Tessarin::UI {
class IGL;
}

namespace Tessarin::Corlune {

class FontBuffer;
class GlyphAtlas;
struct FontFormat;
class FontStyle;

// Draws and measures text in GL from a cached glyph atlas: a light handle, made on the stack for one job and bound
// to a style with Create. Lines break at newlines and before a run that would reach the maximum width (a run of
// white space or of other characters is never split); each line is aligned on the anchor on its own, may have a
// box behind it, and the look can be blended between two formats. Text lies in the z = 0 plane, x right and y
// down, the first baseline on y = 0; at scale 1 a unit is a pixel at 96 dots per inch.
class TextureFont {
public:
    // Callers pass this as the maximum width when they want no wrapping; a width of 0 means it too.
    static constexpr double kNoWrap = 8192.0;

    struct TextRun {
        bool isSpace = false;
        std::string text;
        // Width, height and descent at the line's point size and scale.
        Tools::Point3D<double> extent;
    };

    struct TextLine {
        // The largest run height: every line of one text has the font's ascent plus descent.
        double height = 0;
        std::vector<TextRun> runs;

        std::string GetText() const;
    };

    // Largest line width, sum of the line heights, first line's height and descent.
    struct TextBox {
        float width = 0;
        float height = 0;
        float firstLineHeight = 0;
        float firstLineDescent = 0;
    };

    TextureFont() = default;
    virtual ~TextureFont() = default;

    // Binds to the cached atlas of the style and size (0: the default atlas; the drawn size comes from the
    // format). With a window, the atlas is marked used by it and its upload asked for: an atlas that no window
    // was ever marked on is never uploaded and draws nothing. Always true.
    bool Create(UI::IGL* window, const FontStyle& style, float pointSize);
    // Builds the cached atlas of the style and size (0: the default atlas) ahead of its first use, from any thread.
    // A build takes tens of milliseconds, which the first frame that draws the text would spend otherwise; a later
    // Create finds it built (and waits for a build that is under way).
    static void PrepareAtlas(const FontStyle& style, float pointSize);
    FontBuffer* GetFontBuffer() const { return m_font; }

    // One line, newlines not interpreted: (width, line height, descent); zeros when unbound.
    Tools::Point3D<float> GetExtent(const std::string& text, float pointSize, float scale) const;
    // The text broken into lines as for drawing; zeros when unbound or without a line.
    TextBox GetTextBox(const std::string& text, float pointSize, float scale, float maximumWidth) const;
    static Tools::Point3D<float> MeasureText(const FontStyle& style, const std::string& text, float pointSize,
                                             float scale);
    static TextBox MeasureTextBox(const FontStyle& style, const std::string& text, float pointSize, float scale,
                                  float maximumWidth);

    bool RenderText(const std::string& text, float scale, const FontFormat& format, float maximumWidth);
    // Blended between the formats by t, clamped to 0..1. False when unbound or when a line failed.
    bool RenderText(const std::string& text, float scale, const FontFormat formats[2], float t, float maximumWidth);
    // Both alphas zero, an atlas not yet uploaded or one without glyphs draw nothing and answer true.
    bool RenderLine(const std::string& line, float scale, const FontFormat formats[2], float t);

    // Blank, tab, newline, vertical tab, form feed and carriage return; bytes 128 to 255 never are.
    static bool IsSpace(char c);
    // The maximal stretches of white space and of other characters; none for an empty line.
    static std::vector<TextRun> SplitIntoRuns(const std::string& line, float scale, const GlyphAtlas& atlas,
                                              float pointSize);
    // Carriage returns are dropped and empty lines take no room.
    static void BreakIntoLines(const std::string& text, std::vector<TextLine>& lines, float scale,
                               const GlyphAtlas& atlas, float pointSize, double maximumWidth);

private:
    // The cache owns it.
    FontBuffer* m_font = nullptr;
};

}  // namespace Tessarin::Corlune
