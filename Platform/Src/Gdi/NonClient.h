#pragma once

#include "Platform/User.h"

namespace Platform::Detail {

// Draws the frame, caption, client edge and scroll bars of a window (what WM_NCPAINT asks for): into the given DC
// with (0, 0) at the window's corner, or without one into the window itself.
void PaintNonClient(HWND window, HDC dc = nullptr);
// A press on a window's own scroll bar (hit HTVSCROLL or HTHSCROLL, point in screen coordinates): the window gets
// the scroll code of the part pressed in WM_VSCROLL or WM_HSCROLL, then SB_ENDSCROLL; a press on the thumb drags
// it (SB_THUMBTRACK while the mouse moves, SB_THUMBPOSITION at the release) in a modal loop of the window's thread.
void ClickWindowScrollBar(HWND window, WPARAM hit, LPARAM screenPoint);
// Whether the window has any of them.
bool HasNonClientArea(HWND window);

}  // namespace Platform::Detail
