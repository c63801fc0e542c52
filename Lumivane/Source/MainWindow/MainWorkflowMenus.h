#pragma once

#include "MainWorkflow/MainWorkflow.h"

// The menu builders of the main workflow under their earlier name, for the views that still call them so.
struct MainWorkflowMenus {
    static bool AddCaptureSubmenu(Tessarin::UI::Menu& menu, int view) { return MainWorkflow::AddCaptureSubmenu(menu, view); }
    static bool AddPrimitiveMenuItems(Tessarin::UI::Menu& menu) { return MainWorkflow::AddPrimitiveMenuItems(menu); }
};
