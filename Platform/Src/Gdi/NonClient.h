#pragma once

#include "Platform/User.h"

namespace Platform::Detail {

// Draws the frame, caption, client edge and scroll bars of a window (what WM_NCPAINT asks for): into the given DC
// with (0, 0) at the window's corner, or without one into the window itself.
void PaintNonClient(HWND window, HDC dc = nullptr);
// Whether the window has any of them.
bool HasNonClientArea(HWND window);

}  // namespace Platform::Detail
