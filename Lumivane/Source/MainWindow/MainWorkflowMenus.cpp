/*
 * Fills menus handed in by the caller with command identifiers and reports through the result
 * whether each add went through.
 */
#include "MainWindow/MainWorkflowMenus.h"

#include "Identifiers/MainWorkflowIdentifiers.h"
#include "OrbelleSource/OrbelleSourceIdentifiers.h"

#include <initializer_list>

bool MainWorkflowMenus::AddCaptureSubmenu(Tessarin::UI::Menu& menu, int view)
{
    const Tessarin::Type::CommandID capture = view == 0   ? Command_MainWorkflow::CaptureImageXY()
                                              : view == 1 ? Command_MainWorkflow::CaptureImageXZ()
                                              : view == 2 ? Command_MainWorkflow::CaptureImageZY()
                                                          : Command_MainWorkflow::CaptureImage3D();
    // The submenu is filled before it is attached, so a refused command returns with the caller's
    // menu untouched.
    Tessarin::UI::Menu captures;
    if (!captures.AddCommand(captures.GetRootID(), capture))
        return false;
    return menu.AddSubmenu(menu.GetRootID(), "&Capture", captures);
}

bool MainWorkflowMenus::AddPrimitiveMenuItems(Tessarin::UI::Menu& menu)
{
    // Items added before a failure stay: if the second command is refused, the first is still in
    // the menu when false comes back.
    for (const Tessarin::Type::CommandID& command : {Command_OrbelleSource::SetNamePrimitive(),
                                                     Command_OrbelleSource::ToggleMissing(),
                                                     Command_OrbelleSource::DeletePrimitive()})
        if (!menu.AddCommand(menu.GetRootID(), command))
            return false;
    return true;
}
