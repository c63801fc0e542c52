#pragma once

#include "Tools/Point3D.h"

#include <string>
#include <vector>

namespace Tessarin::Corlune {

class GlyphAtlas;

// Measures and lays out text from a glyph atlas: lines break at newlines and before a run that would reach the
// maximum width; a run of white space or of other characters is never split.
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

    TextureFont() = default;
    virtual ~TextureFont() = default;

    // Blank, tab, newline, vertical tab, form feed and carriage return; bytes 128 to 255 never are.
    static bool IsSpace(char c);
    // The maximal stretches of white space and of other characters; none for an empty line.
    static std::vector<TextRun> SplitIntoRuns(const std::string& line, float scale, const GlyphAtlas& atlas,
                                              float pointSize);
    // Carriage returns are dropped and empty lines take no room.
    static void BreakIntoLines(const std::string& text, std::vector<TextLine>& lines, float scale,
                               const GlyphAtlas& atlas, float pointSize, double maximumWidth);
};

}  // namespace Tessarin::Corlune
