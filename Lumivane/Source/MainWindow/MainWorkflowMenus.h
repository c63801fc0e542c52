#pragma once

#include "UI/Menu.h"

// The menu builders of the main workflow that the views share. They stand beside the views, which come before the
// main workflow in the build order.
struct MainWorkflowMenus {
    // The "&Capture" submenu under the menu's root, holding the capture command of one view: 0 the XY, 1 the XZ
    // and 2 the ZY slice view, any other value (the 3-D view passes -1) the 3-D view. False, adding nothing, when
    // the command or the submenu cannot be added.
    static bool AddCaptureSubmenu(Tessarin::UI::Menu& menu, int view);
    // Rename, toggle missing data and delete of the primitive under the mouse, at the menu's root; false from the
    // first that cannot be added.
    static bool AddPrimitiveMenuItems(Tessarin::UI::Menu& menu);
};
