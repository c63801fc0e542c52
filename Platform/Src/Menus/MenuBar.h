#pragma once

#include "Platform/User.h"

namespace Platform::Detail {

// The menu bar of a top-level window, drawn in the strip below its caption (window coordinates).
void PaintMenuBar(HWND window, HDC dc, const RECT& bar);
// A press on the bar at a screen point: WM_INITMENU, then the item's submenu as a popup below it, or the item's
// command posted when it has no submenu.
void OpenMenuBar(HWND window, POINT screen);
// Alt and an item's access key ('&' before it in the label), pressed in the window or any of its children, open
// that item of the top-level window's bar; false when no item has the key.
bool OpenMenuBarByKey(HWND window, char key);

}  // namespace Platform::Detail
