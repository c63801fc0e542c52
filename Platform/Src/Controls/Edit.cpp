// "EDIT": one-line and multi-line text fields with a selection, a caret, password and read-only forms.

#include "ControlProcedures.h"
#include "ControlSupport.h"

#include <algorithm>
#include <vector>

namespace Platform::Detail {

namespace {

// The text itself is not kept here; it is read with WindowText and stored through WM_SETTEXT. The
// two offsets may stand in either order, since Shift+Left moves selectionEnd below selectionStart,
// so code that needs a range takes their min and max and cuts them to the text length.
struct EditState : ControlState {
    size_t selectionStart = 0;  // byte offsets; the caret is at the end
    size_t selectionEnd = 0;
    size_t limit = 30000;
    char passwordChar = '*';
    int scroll = 0;  // pixels the text is moved left, so the caret stays in view
};

DWORD Style(HWND window)
{
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

// Tells the following bytes of a UTF-8 character, whose top two bits are 10, from bytes that start
// one. The cast keeps the test independent of whether char is signed.
bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps back one byte and then over continuation bytes, so the result is the start of a character.
// In "aé", bytes 61 C3 A9, offset 3 goes to 2, which holds a continuation byte, and then to 1.
// Offset 0 stays 0.
size_t PreviousCharacter(const std::string& text, size_t at)
{
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && IsContinuation(text[at]))
        --at;
    return at;
}

// The forward counterpart of PreviousCharacter. At or past the end it answers the text length, so
// callers may pass an offset that is too large, and a loop that steps with it has to test for the
// end itself.
size_t NextCharacter(const std::string& text, size_t at)
{
    if (at >= text.size())
        return text.size();
    ++at;
    while (at < text.size() && IsContinuation(text[at]))
        ++at;
    return at;
}

// Gives the string to measure and draw in place of the text. A password field gets one mask per
// character, not per byte: the three bytes of "é1" become two masks. Offsets into the result
// therefore do not match offsets into the text, so a caller cuts the real text first and passes
// the piece.
std::string Shown(HWND window, const std::string& text)
{
    EditState* state = StateOf<EditState>(window);
    if (!(Style(window) & ES_PASSWORD) || !state)
        return text;
    std::string masked;
    for (char c : text)
        if (!IsContinuation(c))
            masked.push_back(state->passwordChar);
    return masked;
}

// Replaces the selection with the text, as typing or EM_REPLACESEL does, and tells the parent.
void ReplaceSelection(HWND window, const std::string& insert)
{
    EditState* state = StateOf<EditState>(window);
    if (!state)
        return;
    std::string text = WindowText(window);
    // Both ends are ordered and cut to the present length, so replace cannot be given a start past
    // the end, which would throw.
    size_t from = std::min({state->selectionStart, state->selectionEnd, text.size()});
    size_t to = std::min(std::max(state->selectionStart, state->selectionEnd), text.size());
    std::string piece = insert;
    // The limit counts bytes and applies to what remains after the selection is taken out. With a
    // limit of 10, 8 bytes of text and nothing selected, a 5-byte piece is cut to 2. When the
    // remaining text already exceeds the limit, the inner min makes the piece empty instead of
    // letting the unsigned subtraction wrap.
    if (text.size() - (to - from) + piece.size() > state->limit)
        piece.resize(state->limit - std::min(state->limit, text.size() - (to - from)));
    text.replace(from, to - from, piece);
    // Goes straight to DefWindowProcA, because the WM_SETTEXT case of EditProcedure would put the
    // caret back to 0 after every typed character.
    DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    state->selectionStart = state->selectionEnd = from + piece.size();
    Redraw(window);
    // The parent is told last, when text and selection agree, since its handler may read or change
    // the field at once. The state is not touched after these calls.
    NotifyParent(window, EN_UPDATE);
    NotifyParent(window, EN_CHANGE);
}

// Applies the ES_NUMBER, ES_UPPERCASE and ES_LOWERCASE styles to one typed byte. An empty result
// means the byte is refused. The case change covers ASCII letters, so 'q' becomes 'Q' while bytes
// above 0x7F pass through unchanged. Text from EM_REPLACESEL does not come through here.
std::string Filtered(HWND window, char c)
{
    DWORD style = Style(window);
    if (style & ES_NUMBER && !(c >= '0' && c <= '9'))
        return {};
    if (style & ES_UPPERCASE && c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (style & ES_LOWERCASE && c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return std::string(1, c);
}

// The character the keyboard gives for Ctrl+A.
constexpr char kSelectAllCharacter = 0x01;

// Handles WM_CHAR. Backspace and Enter have codes below 0x20, so they are dealt with before the
// test that drops control characters. The read-only test stands after Ctrl+A and before everything
// that edits.
void TypeCharacter(HWND window, WPARAM code)
{
    EditState* state = StateOf<EditState>(window);
    if (!state)
        return;
    char c = static_cast<char>(code);
    // Ctrl+A selects the whole text, so that what is typed next replaces it; a read-only text can be selected too.
    if (c == kSelectAllCharacter) {
        state->selectionStart = 0;
        state->selectionEnd = WindowText(window).size();
        Redraw(window);
        return;
    }
    if (Style(window) & ES_READONLY)
        return;
    if (c == '\b') {
        // With nothing selected, Backspace first selects the character before the caret and then
        // deletes like any other selection. At offset 0 the selection stays empty, so no text is
        // removed.
        if (state->selectionStart == state->selectionEnd) {
            std::string text = WindowText(window);
            state->selectionStart = PreviousCharacter(text, std::min(state->selectionEnd, text.size()));
        }
        ReplaceSelection(window, "");
        return;
    }
    if (c == '\r') {
        // Enter is stored as the pair "\r\n"; LayoutLines breaks at the '\n' and leaves the '\r'
        // out of the line. A one-line field ignores the key.
        if (Style(window) & ES_MULTILINE)
            ReplaceSelection(window, "\r\n");
        return;
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // dropped as control characters.
    if (static_cast<unsigned char>(c) < 0x20)
        return;
    std::string piece = Filtered(window, c);
    if (!piece.empty())
        ReplaceSelection(window, piece);
}

// One line of the field: the bytes [start, end) of the text, line break excluded.
struct LineSpan {
    size_t start;
    size_t end;
};

// Width in pixels of the bytes [from, to) as they are shown, masked in a password field. The range
// must have from <= to, because the length is an unsigned difference. Layout, hit testing and
// painting all measure with this function, which keeps them in agreement.
int WidthOf(HWND window, HDC dc, const std::string& text, size_t from, size_t to)
{
    // Tabs advance to the field's default stops, in measuring as in drawing.
    std::string shown = Shown(window, text.substr(from, to - from));
    // The call packs the height into the high word and the width into the low one. Zero stops with
    // a null array select the default tab stops.
    return LOWORD(GetTabbedTextExtentA(dc, shown.c_str(), static_cast<int>(shown.size()), 0, nullptr));
}

// One-line fields are one line; multi-line fields break at line breaks and, without ES_AUTOHSCROLL, wrap their
// words at the width.
std::vector<LineSpan> LayoutLines(HWND window, HDC dc, const std::string& text, int width)
{
    DWORD style = Style(window);
    // There is at least one line in the result, even for an empty text; LineOf and the callers
    // that index with its answer rely on that.
    if (!(style & ES_MULTILINE))
        return {{0, text.size()}};
    std::vector<LineSpan> lines;
    bool wrap = !(style & ES_AUTOHSCROLL);
    size_t start = 0;
    for (;;) {
        size_t lineBreak = text.find('\n', start);
        size_t end = lineBreak == std::string::npos ? text.size() : lineBreak;
        // Drops the '\r' of a "\r\n" pair from the line. The test end > start keeps an empty line
        // from looking at the byte before its own start.
        size_t contentEnd = (end > start && text[end - 1] == '\r') ? end - 1 : end;
        size_t from = start;
        while (wrap && WidthOf(window, dc, text, from, contentEnd) > width) {
            // The last blank that still fits ends the line; a word longer than the line is cut where it must.
            size_t cut = from, blank = std::string::npos;
            // Advances while the next character still fits. A blank is remembered when the text
            // before it fits, so the blank itself may hang over the edge. If 7 characters fit,
            // "one two three" gives cut 7 with a blank at 7, hence the lines [0, 7) and [8, 13).
            while (cut < contentEnd && WidthOf(window, dc, text, from, NextCharacter(text, cut)) <= width) {
                cut = NextCharacter(text, cut);
                if (cut < contentEnd && text[cut] == ' ')
                    blank = cut;
            }
            // When not even one character fits, cut is still equal to from; taking one character
            // anyway keeps the loop from adding the same empty line again.
            size_t lineEnd = blank != std::string::npos ? blank : std::max(cut, NextCharacter(text, from));
            lines.push_back({from, lineEnd});
            // The blank at which a line wraps belongs to neither line, while a cut word continues
            // at the very next byte.
            from = blank != std::string::npos ? blank + 1 : lineEnd;
        }
        lines.push_back({from, contentEnd});
        if (lineBreak == std::string::npos)
            return lines;
        // A text that ends in a line break goes round once more with start at its length and gets
        // an empty last line, so the caret has a line to stand on. "a\r\n" gives [0, 1) and [3,
        // 3).
        start = lineBreak + 1;
    }
}

size_t LineOf(const std::vector<LineSpan>& lines, size_t offset)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (offset <= lines[i].end && (i + 1 == lines.size() || offset < lines[i + 1].start))
            return i;
    return lines.size() - 1;
}

// The byte offset in a line whose position is nearest to x.
size_t OffsetAt(HWND window, HDC dc, const std::string& text, const LineSpan& line, int x)
{
    size_t best = line.start;
    int bestDistance = 1 << 30;
    // Tries each character boundary, the line's end included, so a click right of the text lands
    // behind the last character. With boundaries at 0, 6 and 12 pixels and x = 8 the distances are
    // 8, 2 and 4, so the second wins; a tie keeps the earlier one.
    for (size_t at = line.start;; at = NextCharacter(text, at)) {
        int distance = std::abs(WidthOf(window, dc, text, line.start, at) - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = at;
        }
        if (at >= line.end)
            return best;
    }
}

struct FieldGeometry {
    RECT area;
    int lineHeight;
    int top;        // of the first line shown
    size_t first;   // the first line shown
};

// Works out where lines stand in the window, for PaintEdit and PlaceCaretAt alike, so that a click
// hits the line that was drawn there.
FieldGeometry GeometryOf(HWND window, HDC dc, const EditState& state, const std::vector<LineSpan>& lines)
{
    FieldGeometry geometry;
    GetClientRect(window, &geometry.area);
    // Takes 2 pixels off each side. The callers of LayoutLines pass client.right - 4 as the width
    // for this reason; the two have to change together.
    InflateRect(&geometry.area, -2, -1);
    // At least 1, because the height is used as a divisor here and in PlaceCaretAt.
    geometry.lineHeight = std::max(LineHeight(window, dc), 1);
    int height = geometry.area.bottom - geometry.area.top;
    if (!(Style(window) & ES_MULTILINE)) {
        geometry.first = 0;
        geometry.top = geometry.area.top + std::max(0, (height - geometry.lineHeight) / 2);
        return geometry;
    }
    // Enough lines are left out above for the caret's line to be seen.
    size_t visible = static_cast<size_t>(std::max(height / geometry.lineHeight, 1));
    size_t caretLine = LineOf(lines, state.selectionEnd);
    geometry.first = caretLine >= visible ? caretLine - visible + 1 : 0;
    geometry.top = geometry.area.top;
    return geometry;
}

// A device context with the field's font selected, so that measuring outside a paint uses the
// font's real widths. The caller has to give it back with ReleaseDC.
HDC FieldDc(HWND window)
{
    HDC dc = GetDC(window);
    EditState* state = StateOf<EditState>(window);
    if (state && state->font)
        SelectObject(dc, state->font);
    return dc;
}

void PlaceCaretAt(HWND window, LPARAM lParam)
{
    EditState* state = StateOf<EditState>(window);
    if (!state)
        return;
    HDC dc = FieldDc(window);
    std::string text = WindowText(window);
    RECT client;
    GetClientRect(window, &client);
    auto lines = LayoutLines(window, dc, text, client.right - 4);
    FieldGeometry geometry = GeometryOf(window, dc, *state, lines);
    // A click above the first line gives a row that is raised to 0, and one below the text is cut
    // to the last line. With top 1 and a line height of 16, y = 40 is row 2, counted from the
    // first line shown.
    int row = (GET_Y_LPARAM(lParam) - geometry.top) / geometry.lineHeight;
    size_t line = std::min(geometry.first + static_cast<size_t>(std::max(row, 0)), lines.size() - 1);
    state->selectionStart = state->selectionEnd =
        OffsetAt(window, dc, text, lines[line], GET_X_LPARAM(lParam) - geometry.area.left + state->scroll);
    ReleaseDC(window, dc);
    Redraw(window);
}

// The offset one line up or down from the caret, at the same distance from the left.
size_t LineStep(HWND window, const std::string& text, size_t caret, bool down)
{
    HDC dc = FieldDc(window);
    RECT client;
    GetClientRect(window, &client);
    auto lines = LayoutLines(window, dc, text, client.right - 4);
    size_t line = LineOf(lines, caret);
    size_t target = down ? std::min(line + 1, lines.size() - 1) : (line == 0 ? 0 : line - 1);
    int x = WidthOf(window, dc, text, lines[line].start, caret);
    // On the first line going up, or the last going down, the caret keeps its offset. Otherwise
    // the widths are measured from the start of each line, so the scroll plays no part.
    size_t offset = target == line ? caret : OffsetAt(window, dc, text, lines[target], x);
    ReleaseDC(window, dc);
    return offset;
}

// Handles WM_KEYDOWN. The caret is selectionEnd: with Shift held only that end moves and the
// selection grows or shrinks, without it both ends meet at the new place. Keys not listed leave
// the field as it is.
void MoveCaret(HWND window, WPARAM key)
{
    EditState* state = StateOf<EditState>(window);
    if (!state)
        return;
    std::string text = WindowText(window);
    size_t caret = std::min(state->selectionEnd, text.size());
    bool extend = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case VK_LEFT:
        caret = PreviousCharacter(text, caret);
        break;
    case VK_RIGHT:
        caret = NextCharacter(text, caret);
        break;
    case VK_UP:
    case VK_DOWN:
        if (!(Style(window) & ES_MULTILINE))
            return;
        caret = LineStep(window, text, caret, key == VK_DOWN);
        break;
    case VK_HOME:
        caret = 0;
        break;
    case VK_END:
        caret = text.size();
        break;
    case VK_DELETE:
        if (Style(window) & ES_READONLY)
            return;
        // Delete without a selection first selects the character after the caret, so
        // ReplaceSelection removes a whole character even when it has several bytes.
        if (state->selectionStart == state->selectionEnd)
            state->selectionEnd = NextCharacter(text, caret);
        ReplaceSelection(window, "");
        return;
    default:
        return;
    }
    state->selectionEnd = caret;
    if (!extend)
        state->selectionStart = caret;
    Redraw(window);
}

// Draws background, selection, text and caret from scratch. It also brings the scroll up to date,
// so PlaceCaretAt works with the value left by the last paint.
void PaintEdit(HWND window, HDC dc)
{
    EditState* state = StateOf<EditState>(window);
    if (!state)
        return;
    RECT client;
    GetClientRect(window, &client);
    DWORD style = Style(window);
    bool readOnly = (style & ES_READONLY) || !IsEnabled(window);
    HBRUSH background = ControlColors(window, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    if (background)
        FillRect(dc, &client, background);
    std::string text = WindowText(window);
    auto lines = LayoutLines(window, dc, text, client.right - 4);
    FieldGeometry geometry = GeometryOf(window, dc, *state, lines);
    const RECT& area = geometry.area;
    size_t caret = std::min(state->selectionEnd, text.size());
    size_t caretLine = LineOf(lines, caret);
    int caretX = WidthOf(window, dc, text, lines[caretLine].start, caret);
    int visibleWidth = area.right - area.left;
    // Scrolls just as far as the caret demands. With 100 pixels visible and the caret at 130, the
    // scroll becomes 30; moving the caret back to 10 then sets it to 10. In between the text
    // stands still.
    if (caretX - state->scroll > visibleWidth)
        state->scroll = caretX - visibleWidth;
    if (caretX < state->scroll)
        state->scroll = caretX;
    bool focused = GetFocus() == window;
    size_t from = std::min(state->selectionStart, state->selectionEnd);
    size_t to = std::min(std::max(state->selectionStart, state->selectionEnd), text.size());
    SetBkMode(dc, TRANSPARENT);
    int saved = SaveDC(dc);  // the DC may be the caller's (WM_PRINTCLIENT): its clip comes back afterwards
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    for (size_t i = geometry.first; i < lines.size(); ++i) {
        int y = geometry.top + static_cast<int>(i - geometry.first) * geometry.lineHeight;
        if (y >= area.bottom)
            break;
        const LineSpan& line = lines[i];
        int left = area.left - state->scroll;
        // Cuts the selection to this line. A selection of 4 to 10 over the lines [0, 7) and [8,
        // 13) paints 4 to 7 on the first and 8 to 10 on the second; on a line it does not touch,
        // the start is not below the end and nothing is filled.
        size_t selectedFrom = std::max(from, line.start), selectedTo = std::min(to, line.end);
        if (selectedFrom < selectedTo && (focused || (style & ES_NOHIDESEL))) {
            RECT selection{left + WidthOf(window, dc, text, line.start, selectedFrom), y,
                           left + WidthOf(window, dc, text, line.start, selectedTo), y + geometry.lineHeight};
            FillRect(dc, &selection, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        std::string shown = Shown(window, text.substr(line.start, line.end - line.start));
        // The last argument makes tab stops count from the line's own left edge, as WidthOf does.
        // The text is drawn after the selection, which would otherwise cover it.
        TabbedTextOutA(dc, left, y, shown.c_str(), static_cast<int>(shown.size()), 0, nullptr, left);
        if (focused && i == caretLine) {
            RECT mark{left + caretX, y, left + caretX + 1, y + geometry.lineHeight};
            FillRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    RestoreDC(dc, saved);
}

}  // namespace

LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The shared handling gets each message first and receives PaintEdit for the painting; a
    // message it reports as handled goes no further. The state may be null below, so the cases
    // test it before use.
    if (HandleControlBasics<EditState>(window, message, wParam, lParam, result, PaintEdit))
        return result;
    EditState* state = StateOf<EditState>(window);
    switch (message) {
    case WM_SETTEXT:
        result = DefWindowProcA(window, message, wParam, lParam);
        // The old offsets mean nothing in the new text, so the caret goes to its start.
        if (state)
            state->selectionStart = state->selectionEnd = 0;
        Redraw(window);
        return result;
    case WM_CHAR:
        TypeCharacter(window, wParam);
        return 0;
    case WM_KEYDOWN:
        MoveCaret(window, wParam);
        return 0;
    case EM_GETSEL: {
        size_t from = state ? std::min(state->selectionStart, state->selectionEnd) : 0;
        size_t to = state ? std::max(state->selectionStart, state->selectionEnd) : 0;
        // Either pointer may be null. The pointers receive 32-bit offsets, while the result has 16
        // bits for each.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(from);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(to);
        return MAKELRESULT(static_cast<WORD>(from), static_cast<WORD>(to));
    }
    case EM_SETSEL: {
        if (!state)
            return 0;
        size_t length = static_cast<size_t>(GetWindowTextLengthA(window));
        auto clamp = [length](WPARAM value) {
            auto position = static_cast<intptr_t>(value);
            // A negative position stands for the end of the text, so (0, -1) selects everything;
            // in a text of 5 bytes (2, 99) becomes 2 to 5. The ends are not sorted: (5, 2) leaves
            // the caret at 2.
            return position < 0 ? length : std::min(static_cast<size_t>(position), length);
        };
        state->selectionStart = static_cast<intptr_t>(wParam) == -1 ? 0 : clamp(wParam);
        state->selectionEnd = static_cast<intptr_t>(wParam) == -1 ? 0 : clamp(static_cast<WPARAM>(lParam));
        Redraw(window);
        return 0;
    }
    case EM_REPLACESEL:
        ReplaceSelection(window, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. A text already longer than a new limit is not cut; the
        // limit is applied when ReplaceSelection inserts.
        if (state)
            state->limit = wParam ? wParam : 0x7FFFFFFE;
        return 0;
    case EM_SETPASSWORDCHAR:
        // This changes the mask alone. Whether the text is masked is decided by ES_PASSWORD in
        // Shown.
        if (state)
            state->passwordChar = static_cast<char>(wParam ? wParam : '*');
        Redraw(window);
        return 0;
    case EM_SETREADONLY: {
        DWORD style = Style(window);
        // The style bit is the only record of the read-only state; typing, Delete and painting
        // read it anew each time. EM_REPLACESEL does not look at it, so a program can still insert
        // text.
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        Redraw(window);
        return TRUE;
    }
    case EM_GETLINECOUNT: {
        // Lines as shown, wrapped ones counted.
        HDC dc = FieldDc(window);
        RECT client;
        GetClientRect(window, &client);
        size_t count = LayoutLines(window, dc, WindowText(window), client.right - 4).size();
        ReleaseDC(window, dc);
        return static_cast<LRESULT>(count);
    }
    case WM_LBUTTONDOWN:
        SetFocus(window);
        PlaceCaretAt(window, lParam);
        return 0;
    case WM_SETFOCUS:
        NotifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // A multi-line field asks for all keys so that a dialog leaves Enter to it instead of
        // pressing the default button.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               ((Style(window) & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace Platform::Detail
