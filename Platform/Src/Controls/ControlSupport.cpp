#include "ControlSupport.h"

#include <vector>

namespace Platform::Detail {

bool HandleCommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                         void (*paint)(HWND, HDC))
{
    ControlState* state = StateOf<ControlState>(window);
    switch (message) {
    case WM_SETFONT:
        if (state)
            state->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<uintptr_t>(lParam)))
            Redraw(window);
        result = 0;
        return true;
    case WM_GETFONT:
        result = state ? reinterpret_cast<LRESULT>(state->font) : 0;
        return true;
    case WM_SETREDRAW:
        if (state)
            state->redraw = wParam != 0;
        if (wParam)
            InvalidateRect(window, nullptr, TRUE);
        result = 0;
        return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (dc) {
            if (state && state->font)
                SelectObject(dc, state->font);
            paint(window, dc);
        }
        EndPaint(window, &ps);
        result = 0;
        return true;
    }
    case WM_PRINTCLIENT: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (state && state->font)
            SelectObject(dc, state->font);
        paint(window, dc);
        result = 0;
        return true;
    }
    case WM_ERASEBKGND:
        result = 1;  // each control paints its whole background itself
        return true;
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Redraw(window);
        return false;
    default:
        return false;
    }
}

void NotifyParent(HWND window, WORD code)
{
    HWND parent = GetParent(window);
    if (!parent)
        return;
    WORD id = static_cast<WORD>(GetDlgCtrlID(window));
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(window));
}

HBRUSH ControlColors(HWND window, HDC dc, UINT colorMessage)
{
    HWND parent = GetParent(window);
    LRESULT brush = 0;
    if (parent)
        brush = SendMessageA(parent, colorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
    if (!brush)
        brush = DefWindowProcA(window, colorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
    if (!IsEnabled(window))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    return reinterpret_cast<HBRUSH>(brush);
}

std::string WindowText(HWND window)
{
    int length = GetWindowTextLengthA(window);
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    GetWindowTextA(window, buffer.data(), length + 1);
    return std::string(buffer.data());
}

bool IsEnabled(HWND window)
{
    return IsWindowEnabled(window) != FALSE;
}

void Redraw(HWND window)
{
    ControlState* state = StateOf<ControlState>(window);
    if (!state || state->redraw)
        InvalidateRect(window, nullptr, TRUE);
}

int LineHeight(HWND, HDC dc)
{
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    return metrics.tmHeight;
}

}  // namespace Platform::Detail
