#pragma once

#include "Canvas.h"

#include <string>

namespace Platform::Detail {

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int pixelSize = 0;  // em size
    int averageWidth = 0;
    int maxWidth = 0;
};

// Text through FreeType, with faces found by fontconfig. Face names the library asks for ("MS Shell Dlg 2",
// "Tahoma", ...) map to Liberation Sans. Text is UTF-8. Called with the GDI lock held.
class FontEngine {
public:
    static FontEngine& Instance();

    FontMetrics Metrics(const LOGFONTA& font);
    int Width(const LOGFONTA& font, const std::string& text);
    // GetGlyphOutlineA of one code of the font.
    DWORD GlyphOutline(const LOGFONTA& font, UINT character, UINT format, GLYPHMETRICS& metrics, DWORD size,
                       void* buffer);
    // Draws with the top of the text cell at (x, y), in the canvas's logical coordinates.
    void Draw(Canvas& canvas, const LOGFONTA& font, int x, int y, const std::string& text, COLORREF color);

private:
    FontEngine();
    struct Impl;
    Impl* m_impl;
};

}  // namespace Platform::Detail
