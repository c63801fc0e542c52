#pragma once

#include "UI/Menu.h"

// The menu builders the views share: the "&Capture" submenu of a view (-1 or any value but 0, 1 and 2 for the
// 3-D view, else the slice view's plane) and the items of the menu over a primitive. Until the capture and
// primitive commands exist they add nothing and answer true.
struct MainWorkflowMenus {
    static bool AddCaptureSubmenu(Tessarin::UI::Menu&, int) { return true; }
    static bool AddPrimitiveMenuItems(Tessarin::UI::Menu&) { return true; }
};
