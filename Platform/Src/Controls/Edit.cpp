// "EDIT": one-line and multi-line text fields with a selection, a caret, password and read-only forms.

#include "ControlProcedures.h"
#include "ControlSupport.h"

#include <algorithm>

namespace Platform::Detail {

namespace {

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

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t PreviousCharacter(const std::string& text, size_t at)
{
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && IsContinuation(text[at]))
        --at;
    return at;
}

size_t NextCharacter(const std::string& text, size_t at)
{
    if (at >= text.size())
        return text.size();
    ++at;
    while (at < text.size() && IsContinuation(text[at]))
        ++at;
    return at;
}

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
    size_t from = std::min({state->selectionStart, state->selectionEnd, text.size()});
    size_t to = std::min(std::max(state->selectionStart, state->selectionEnd), text.size());
    std::string piece = insert;
    if (text.size() - (to - from) + piece.size() > state->limit)
        piece.resize(state->limit - std::min(state->limit, text.size() - (to - from)));
    text.replace(from, to - from, piece);
    DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    state->selectionStart = state->selectionEnd = from + piece.size();
    Redraw(window);
    NotifyParent(window, EN_UPDATE);
    NotifyParent(window, EN_CHANGE);
}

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

void TypeCharacter(HWND window, WPARAM code)
{
    EditState* state = StateOf<EditState>(window);
    if (!state || (Style(window) & ES_READONLY))
        return;
    char c = static_cast<char>(code);
    if (c == '\b') {
        if (state->selectionStart == state->selectionEnd) {
            std::string text = WindowText(window);
            state->selectionStart = PreviousCharacter(text, std::min(state->selectionEnd, text.size()));
        }
        ReplaceSelection(window, "");
        return;
    }
    if (c == '\r') {
        if (Style(window) & ES_MULTILINE)
            ReplaceSelection(window, "\r\n");
        return;
    }
    if (static_cast<unsigned char>(c) < 0x20)
        return;
    std::string piece = Filtered(window, c);
    if (!piece.empty())
        ReplaceSelection(window, piece);
}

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
    case VK_HOME:
        caret = 0;
        break;
    case VK_END:
        caret = text.size();
        break;
    case VK_DELETE:
        if (Style(window) & ES_READONLY)
            return;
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

// The byte offset whose position is nearest to x on a one-line field.
size_t OffsetAt(HWND window, HDC dc, const std::string& text, int x)
{
    size_t best = 0;
    int bestDistance = 1 << 30;
    for (size_t at = 0;; at = NextCharacter(text, at)) {
        std::string shown = Shown(window, text.substr(0, at));
        SIZE extent{};
        GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
        int distance = std::abs(extent.cx - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = at;
        }
        if (at >= text.size())
            return best;
    }
}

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
    std::string shown = Shown(window, text);
    RECT area = client;
    InflateRect(&area, -2, -1);
    SetBkMode(dc, TRANSPARENT);
    if (style & ES_MULTILINE) {
        UINT format = DT_NOPREFIX | DT_EXPANDTABS | ((style & ES_AUTOHSCROLL) ? 0u : DT_WORDBREAK);
        DrawTextA(dc, shown.c_str(), -1, &area, format);
        return;
    }
    auto widthOf = [&](size_t bytes) {
        std::string part = Shown(window, text.substr(0, std::min(bytes, text.size())));
        SIZE extent{};
        GetTextExtentPoint32A(dc, part.c_str(), static_cast<int>(part.size()), &extent);
        return static_cast<int>(extent.cx);
    };
    int caretX = widthOf(state->selectionEnd);
    int visible = area.right - area.left;
    if (caretX - state->scroll > visible)
        state->scroll = caretX - visible;
    if (caretX < state->scroll)
        state->scroll = caretX;
    int height = LineHeight(window, dc);
    int top = area.top + std::max(0, (area.bottom - area.top - height) / 2);
    bool focused = GetFocus() == window;
    size_t from = std::min(state->selectionStart, state->selectionEnd), to = std::max(state->selectionStart, state->selectionEnd);
    if (from != to && (focused || (style & ES_NOHIDESEL))) {
        RECT selection{area.left + widthOf(from) - state->scroll, top, area.left + widthOf(to) - state->scroll, top + height};
        FillRect(dc, &selection, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    TextOutA(dc, area.left - state->scroll, top, shown.c_str(), static_cast<int>(shown.size()));
    if (focused) {
        RECT caret{area.left + caretX - state->scroll, top, area.left + caretX - state->scroll + 1, top + height};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
}

}  // namespace

LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<EditState>(window, message, wParam, lParam, result, PaintEdit))
        return result;
    EditState* state = StateOf<EditState>(window);
    switch (message) {
    case WM_SETTEXT:
        result = DefWindowProcA(window, message, wParam, lParam);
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
        if (state)
            state->limit = wParam ? wParam : 0x7FFFFFFE;
        return 0;
    case EM_SETPASSWORDCHAR:
        if (state)
            state->passwordChar = static_cast<char>(wParam ? wParam : '*');
        Redraw(window);
        return 0;
    case EM_SETREADONLY: {
        DWORD style = Style(window);
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        Redraw(window);
        return TRUE;
    }
    case EM_GETLINECOUNT: {
        std::string text = WindowText(window);
        return 1 + std::count(text.begin(), text.end(), '\n');
    }
    case WM_LBUTTONDOWN: {
        SetFocus(window);
        if (!state || (Style(window) & ES_MULTILINE))
            return 0;
        HDC dc = GetDC(window);
        if (state->font)
            SelectObject(dc, state->font);
        std::string text = WindowText(window);
        state->selectionStart = state->selectionEnd = OffsetAt(window, dc, text, GET_X_LPARAM(lParam) - 2 + state->scroll);
        ReleaseDC(window, dc);
        Redraw(window);
        return 0;
    }
    case WM_SETFOCUS:
        NotifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               ((Style(window) & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace Platform::Detail
