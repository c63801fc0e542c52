#pragma once

#include "Platform/Controls.h"
#include "Platform/Gdi.h"

#include <string>

namespace Platform::Detail {

// What every control keeps: its font. Each control's own state derives from it and lives in the window's extra
// bytes from WM_NCCREATE to WM_NCDESTROY.
struct ControlState {
    virtual ~ControlState() = default;
    HFONT font = nullptr;
    bool redraw = true;
};

template <typename State>
State* StateOf(HWND window)
{
    return static_cast<State*>(reinterpret_cast<ControlState*>(GetWindowLongPtrA(window, 0)));
}

// Makes or drops the state on WM_NCCREATE and WM_NCDESTROY; answers true when the message was one of them.
template <typename State>
bool ManageState(HWND window, UINT message)
{
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(static_cast<ControlState*>(new State)));
        return true;
    }
    if (message == WM_NCDESTROY) {
        delete reinterpret_cast<ControlState*>(SetWindowLongPtrA(window, 0, 0));
        return true;
    }
    return false;
}

// The messages every control answers the same way (fonts, redraw switch, painting into a given DC); paint is
// called with a DC for the whole client area.
bool HandleCommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                         void (*paint)(HWND, HDC));
// Both of the above for a control whose state is State: answers true when the message needs nothing more.
template <typename State>
bool HandleControlBasics(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                         void (*paint)(HWND, HDC))
{
    ManageState<State>(window, message);
    return HandleCommonMessage(window, message, wParam, lParam, result, paint);
}

void NotifyParent(HWND window, WORD code);
// Asks the parent for the colours (WM_CTLCOLOR...) and answers the background brush.
HBRUSH ControlColors(HWND window, HDC dc, UINT colorMessage);
std::string WindowText(HWND window);
bool IsEnabled(HWND window);
void Redraw(HWND window);
// The height of one line of text in the control's font.
int LineHeight(HWND window, HDC dc);

}  // namespace Platform::Detail
