// Fonts and text output.

#include "FontEngine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Platform::Detail;

namespace {

// A negative count means the text ends at its zero byte. Otherwise exactly count bytes are taken,
// and the text needs no terminator. Null text gives an empty string.
std::string Slice(LPCSTR text, int count)
{
    if (!text)
        return {};
    return count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
}

LOGFONTA FontOf(GdiState& state, const DeviceContext& dc)
{
    GdiObject* font = state.Find(dc.font, ObjectKind::Font);
    if (font)
        return font->font;
    // Used when the DC's font handle finds no font object, so that text can still be measured and
    // drawn.
    LOGFONTA fallback{};
    fallback.lfHeight = -11;
    return fallback;
}

// Removes the '&' marks of mnemonic prefixes ("&&" stays one '&').
std::string StripPrefixes(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The character after a mark is copied unseen, which is how "&&" leaves one '&': "&File"
        // becomes "File", "A&&B" becomes "A&B". A lone '&' at the end is dropped.
        if (text[i] == '&' && i + 1 < text.size()) {
            out.push_back(text[++i]);
            continue;
        }
        if (text[i] != '&')
            out.push_back(text[i]);
    }
    return out;
}

// Tab stops every eight average characters, as GDI places them when it is given none.
int DefaultTabWidth(const LOGFONTA& font)
{
    // An average width below 1 counts as 1, so the result is at least 8 and default stops are
    // never switched off by a width of 0.
    return 8 * std::max(1, FontEngine::Instance().Metrics(font).averageWidth);
}

// Calls piece(offset, text) for each run of the line between tabs, a tab moving the pen to the next multiple of
// the tab width (a width of 0 or less leaves tabs out); answers where the pen ends. Stops count from the pen's
// start at 0; a line may start further on.
template <typename Piece>
int ForEachTabbedRun(const LOGFONTA& font, const std::string& line, int tabWidth, Piece piece, int start = 0)
{
    FontEngine& engine = FontEngine::Instance();
    int pen = start;
    for (size_t from = 0;;) {
        const size_t tab = line.find('\t', from);
        const std::string run = line.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
        // Called for empty runs too, as between two tabs in a row or for an empty line.
        piece(pen, run);
        pen += engine.Width(font, run);
        if (tab == std::string::npos)
            return pen;
        if (tabWidth > 0)
            pen = (pen / tabWidth + 1) * tabWidth;
        from = tab + 1;
    }
}

int TabbedWidth(const LOGFONTA& font, const std::string& line, int tabWidth, int start = 0)
{
    // Runs the same walk as drawing does, with nothing to draw, so measured and drawn widths
    // agree. The room a tab takes depends on where the line starts, so start must be the value
    // used for drawing.
    return ForEachTabbedRun(font, line, tabWidth, [](int, const std::string&) {}, start) - start;
}

// Draws the line from x, its stops counted from origin.
void DrawTabbed(Canvas& canvas, const LOGFONTA& font, int x, int y, const std::string& line, int tabWidth,
                COLORREF color, int origin)
{
    // The pen starts at x - origin and pieces are drawn at origin + offset, so the first run lands
    // on x while the stops stay tied to origin.
    ForEachTabbedRun(
        font, line, tabWidth,
        [&](int offset, const std::string& run) { FontEngine::Instance().Draw(canvas, font, origin + offset, y, run, color); },
        x - origin);
}

// DrawText expands tabs only when asked to; otherwise they take no room.
int TabWidthFor(const LOGFONTA& font, UINT format)
{
    return (format & DT_EXPANDTABS) ? DefaultTabWidth(font) : 0;
}

// Splits text into the lines to draw. There is at least one: empty text gives one empty line, and
// text ending in a newline gives an empty last one, both of which count in DrawTextA's height.
std::vector<std::string> BreakLines(const LOGFONTA& font, const std::string& text, UINT format, int width)
{
    std::vector<std::string> lines;
    std::vector<std::string> paragraphs;
    if (format & DT_SINGLELINE) {
        std::string single = text;
        // A newline becomes a space and a carriage return vanishes, so "a\r\nb" is drawn as "a b".
        std::replace(single.begin(), single.end(), '\n', ' ');
        single.erase(std::remove(single.begin(), single.end(), '\r'), single.end());
        paragraphs.push_back(single);
    } else {
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            paragraphs.push_back(text.substr(start, end - start));
        paragraphs.push_back(text.substr(start));
        for (std::string& paragraph : paragraphs)
            paragraph.erase(std::remove(paragraph.begin(), paragraph.end(), '\r'), paragraph.end());
    }
    const int tabWidth = TabWidthFor(font, format);
    for (const std::string& paragraph : paragraphs) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(paragraph);
            continue;
        }
        std::string line;
        // Adds words to the line as long as they fit: in a fixed-width font with room for seven
        // characters, "one two three" gives "one two" and "three". A space at a break is dropped.
        size_t position = 0;
        while (position <= paragraph.size()) {
            size_t space = paragraph.find(' ', position);
            std::string word = paragraph.substr(position, space == std::string::npos ? std::string::npos : space - position);
            std::string candidate = line.empty() ? word : line + " " + word;
            // A line that is still empty takes the word whatever its width, so a word wider than
            // the rectangle gets its own line and is not split.
            if (!line.empty() && TabbedWidth(font, candidate, tabWidth) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            if (space == std::string::npos)
                break;
            position = space + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

void FillTextMetrics(const LOGFONTA& font, TEXTMETRICA& out)
{
    FontMetrics metrics = FontEngine::Instance().Metrics(font);
    out.tmAscent = metrics.ascent;
    out.tmDescent = metrics.descent;
    out.tmHeight = metrics.ascent + metrics.descent;
    // The part of the height beyond the font's pixel size: ascent 11, descent 3 and size 12 give
    // 2. It is held at 0 when the size is the larger.
    out.tmInternalLeading = std::max(0, out.tmHeight - metrics.pixelSize);
    out.tmExternalLeading = 0;
    out.tmAveCharWidth = metrics.averageWidth;
    out.tmMaxCharWidth = metrics.maxWidth;
    // A weight of 0 leaves the choice open, so the normal weight is reported.
    out.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
}

}  // namespace

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    // Compared with 0 before narrowing: a flag such as 256 would become 0 if it were just cast to
    // a byte.
    font.lfItalic = static_cast<BYTE>(italic != 0);
    font.lfUnderline = static_cast<BYTE>(underline != 0);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face)
        std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
    return CreateFontIndirectA(&font);
}

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font)
        return nullptr;
    auto object = std::make_shared<GdiObject>();
    object->kind = ObjectKind::Font;
    // The description is copied, so the caller's struct may go away after the call.
    object->font = *font;
    // A caller may fill the whole name array without a terminator; the last byte is forced to zero
    // so the name can be read as a string.
    object->font.lfFaceName[sizeof object->font.lfFaceName - 1] = '\0';
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    return static_cast<HFONT>(state.Add(object));
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    DeviceContext* context = state.FindDc(dc);
    if (!context)
        return FALSE;
    Canvas canvas = CanvasOf(state, *context);
    // A known DC that draws nowhere, such as the screen DC, counts as success; just an unknown
    // handle fails.
    if (!canvas.Valid())
        return TRUE;
    LOGFONTA font = FontOf(state, *context);
    std::string line = Slice(text, count);
    FontEngine& engine = FontEngine::Instance();
    // The background covers exactly the text's advance width and line height and must be filled
    // before the glyphs, which it would otherwise cover.
    if (context->bkMode == OPAQUE) {
        FontMetrics metrics = engine.Metrics(font);
        canvas.Fill({x, y, x + engine.Width(font, line), y + metrics.ascent + metrics.descent}, context->bkColor);
    }
    engine.Draw(canvas, font, x, y, line, context->textColor);
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size)
{
    // Needs no canvas, so text can also be measured on DCs that draw nowhere. A null size fails
    // before the DC is looked up.
    return size && WithDc(dc, FALSE, [&](GdiState& state, DeviceContext& context) {
               LOGFONTA font = FontOf(state, context);
               FontMetrics metrics = FontEngine::Instance().Metrics(font);
               size->cx = FontEngine::Instance().Width(font, Slice(text, count));
               size->cy = metrics.ascent + metrics.descent;
               return TRUE;
           });
}

namespace {

// One uniform stop width from a tab-stop list as TabbedTextOut takes it: none gives the default stops, one value
// stops every that many pixels.
int TabWidthOf(const LOGFONTA& font, int count, const int* positions)
{
    // Just the first position counts; later entries of the list have no effect. A first value of 0
    // or less also gives the default stops.
    return count > 0 && positions && positions[0] > 0 ? positions[0] : DefaultTabWidth(font);
}

// Width goes in the low word and height in the high word. The width is clamped so that a very long
// line reports 65535 instead of wrapping: 70000 would come out as 4464.
LONG PackExtent(int width, int height)
{
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(std::clamp(width, 0, 0xFFFF)), static_cast<WORD>(height)));
}

}  // namespace

LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int count, int tabCount, const int* tabPositions, int origin)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    DeviceContext* context = state.FindDc(dc);
    if (!context)
        return 0;
    LOGFONTA font = FontOf(state, *context);
    FontMetrics metrics = FontEngine::Instance().Metrics(font);
    const int lineHeight = metrics.ascent + metrics.descent;
    const std::string line = Slice(text, count);
    const int tabWidth = TabWidthOf(font, tabCount, tabPositions);
    // Measured before the canvas is checked, so the extent is returned even when nothing can be
    // drawn. Stops count from origin: with stops every 64, x 10 and origin 0, the first tab after
    // a short run leads to x 64, where origin 10 would lead to 74.
    const int width = TabbedWidth(font, line, tabWidth, x - origin);
    Canvas canvas = CanvasOf(state, *context);
    if (!canvas.Valid())
        return PackExtent(width, lineHeight);
    if (context->bkMode == OPAQUE)
        canvas.Fill({x, y, x + width, y + lineHeight}, context->bkColor);
    DrawTabbed(canvas, font, x, y, line, tabWidth, context->textColor, origin);
    return PackExtent(width, lineHeight);
}

DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int tabCount, const int* tabPositions)
{
    return WithDc(dc, DWORD(0), [&](GdiState& state, DeviceContext& context) {
        LOGFONTA font = FontOf(state, context);
        FontMetrics metrics = FontEngine::Instance().Metrics(font);
        // Measured from pen 0, so the result matches TabbedTextOutA when its x and origin are
        // equal.
        const int width = TabbedWidth(font, Slice(text, count), TabWidthOf(font, tabCount, tabPositions));
        return static_cast<DWORD>(PackExtent(width, metrics.ascent + metrics.descent));
    });
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* out)
{
    return out && WithDc(dc, FALSE, [out](GdiState& state, DeviceContext& context) {
               FillTextMetrics(FontOf(state, context), *out);
               return TRUE;
           });
}

LONG GetDialogBaseUnits()
{
    LOGFONTA font{};
    font.lfHeight = -11;  // the dialog font at 8 points
    GdiState& state = GdiState::Instance();
    // No DC or object is looked up here; the lock is held around the use of the font engine, as in
    // TextOutA.
    GdiLock lock(state.mutex);
    FontMetrics metrics = FontEngine::Instance().Metrics(font);
    // The low word is the average character width, the high word the line height.
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(metrics.averageWidth), static_cast<WORD>(metrics.ascent + metrics.descent)));
}

// Works in three steps: break the text into lines, then either measure them for DT_CALCRECT or
// draw them. The result is the height of all lines, even when the DC draws nowhere or the text
// runs past the rectangle.
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    if (!rect)
        return 0;
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    DeviceContext* context = state.FindDc(dc);
    if (!context)
        return 0;
    LOGFONTA font = FontOf(state, *context);
    FontEngine& engine = FontEngine::Instance();
    FontMetrics metrics = engine.Metrics(font);
    int lineHeight = metrics.ascent + metrics.descent;
    std::string content = Slice(text, count);
    // Marks are removed before breaking and measuring, so they take no room in the widths. The
    // string is a copy; the caller's text stays as it was.
    if (!(format & DT_NOPREFIX))
        content = StripPrefixes(content);
    std::vector<std::string> lines = BreakLines(font, content, format, rect->right - rect->left);
    const int tabWidth = TabWidthFor(font, format);
    int height = lineHeight * static_cast<int>(lines.size());
    // Returns before a canvas is asked for, so measuring works on DCs that draw nowhere. The left
    // top corner stays, and the right edge moves to the widest line, which may lie inside or
    // outside the width given.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, TabbedWidth(font, line, tabWidth));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    Canvas canvas = CanvasOf(state, *context);
    if (!canvas.Valid())
        return height;
    if (!(format & DT_NOCLIP)) {
        RECT device = *rect;
        // Moves the rectangle from DC to surface coordinates, in which the clip is kept.
        OffsetRect(&device, canvas.offset.x, canvas.offset.y);
        canvas.clip = Intersect(canvas.clip, device);
    }
    int top = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        top = rect->bottom - lineHeight;
    for (const std::string& line : lines) {
        int width = TabbedWidth(font, line, tabWidth);
        int left = rect->left;
        // Each line is placed by its own width. One wider than the rectangle starts left of it: 80
        // in 50 gives -15, and the clip cuts both ends unless DT_NOCLIP is set.
        if (format & DT_CENTER)
            left = rect->left + (rect->right - rect->left - width) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - width;
        if (context->bkMode == OPAQUE)
            canvas.Fill({left, top, left + width, top + lineHeight}, context->bkColor);
        // Passing left as the origin restarts the stops at each line's own start, which is what
        // the width above was measured with.
        DrawTabbed(canvas, font, left, top, line, tabWidth, context->textColor, left);
        top += lineHeight;
    }
    return height;
}

DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix)
{
    // A FIXED number is a whole part and a fraction, and both must match. Just the identity matrix
    // passes; a missing matrix or one that scales, slants or turns gives GDI_ERROR.
    auto unit = [](const FIXED& f, short value) { return f.value == value && f.fract == 0; };
    const bool identity = matrix && unit(matrix->eM11, 1) && unit(matrix->eM12, 0) && unit(matrix->eM21, 0) &&
                          unit(matrix->eM22, 1);
    if (!metrics || !identity)
        return GDI_ERROR;
    return WithDc(dc, GDI_ERROR, [&](GdiState& state, DeviceContext& context) {
        return FontEngine::Instance().GlyphOutline(FontOf(state, context), character, format, *metrics, size, buffer);
    });
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // In 64 bits the product of two ints cannot overflow, so the range needs checking just once,
    // on the final result.
    const int64_t product = int64_t(number) * int64_t(numerator);
    // Adding half the divisor before dividing rounds to the nearest: MulDiv(8, 96, 72) is (768 +
    // 36) / 72 = 11. The sign is handled apart, so halves round away from zero: 7 / 2 gives 4 and
    // -7 / 2 gives -4. The divisor is widened before it is negated, because the smallest int has
    // no positive counterpart.
    const int64_t half = (denominator < 0 ? -int64_t(denominator) : int64_t(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + half) /
                              (denominator < 0 ? -int64_t(denominator) : int64_t(denominator));
    const int64_t result = negative ? -magnitude : magnitude;
    // A result that does not fit an int answers -1, like a zero divisor. As -1 can also be a true
    // result, callers cannot tell failure by it alone.
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}
