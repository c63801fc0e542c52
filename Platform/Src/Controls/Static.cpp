// "STATIC": a text on the parent's background.

#include "ControlProcedures.h"
#include "ControlSupport.h"

namespace Platform::Detail {

namespace {

void PaintStatic(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    // Without a brush the client area is left as it is and just the text is drawn.
    HBRUSH background = ControlColors(window, dc, WM_CTLCOLORSTATIC);
    if (background)
        FillRect(dc, &client, background);
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    UINT format = DT_WORDBREAK | DT_EXPANDTABS;
    // The type is a number in the low bits, not a set of flags, so it is compared as a whole.
    DWORD kind = style & SS_TYPEMASK;
    if (kind == SS_CENTER)
        format |= DT_CENTER;
    else if (kind == SS_RIGHT)
        format |= DT_RIGHT;
    else if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP)
        format = DT_SINGLELINE | DT_EXPANDTABS;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // DT_VCENTER works with a single line alone, so word breaking has to go; an alignment chosen
    // above stays.
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    // Lets the background filled above show through between the letters.
    SetBkMode(dc, TRANSPARENT);
    std::string text = WindowText(window);
    DrawTextA(dc, text.c_str(), -1, &client, format);
}

}  // namespace

LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<ControlState>(window, message, wParam, lParam, result, PaintStatic))
        return result;
    if (message == WM_SETTEXT) {
        // The default procedure stores the new text first; the repaint then reads it back through
        // WindowText.
        result = DefWindowProcA(window, message, wParam, lParam);
        Redraw(window);
        return result;
    }
    if (message == WM_GETDLGCODE)
        return DLGC_STATIC;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace Platform::Detail
