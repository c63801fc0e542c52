// The main workflow's menu builders that the 3-D view and the slice views share. They are part of the data
// source's library rather than of the main workflow's, since the views, which sit beneath the main workflow,
// build their menus with them; they touch no workflow state.
#include "MainWorkflow/MainWorkflow.h"

#include "OrbelleSourceIdentifiers.h"

#include "Tools/Image2DRgba.h"

Tessarin::Type::CommandID MainWorkflow::GetCaptureCommand(int view)
{
    switch (view) {
    case 0:
        return Command_MainWorkflow::CaptureImageXY();
    case 1:
        return Command_MainWorkflow::CaptureImageXZ();
    case 2:
        return Command_MainWorkflow::CaptureImageZY();
    default:
        return Command_MainWorkflow::CaptureImage3D();
    }
}

bool MainWorkflow::AddPrimitiveMenuItems(Tessarin::UI::Menu& menu)
{
    for (const Tessarin::Type::CommandID& command : {Command_OrbelleSource::SetNamePrimitive(),
                                                     Command_OrbelleSource::ToggleMissing(),
                                                     Command_OrbelleSource::DeletePrimitive()})
        if (!menu.AddCommand(menu.GetRootID(), command, Tessarin::Tools::Image2DRgba()))
            return false;
    return true;
}

bool MainWorkflow::AddCaptureSubmenu(Tessarin::UI::Menu& menu, int view)
{
    Tessarin::UI::Menu capture;
    if (!capture.AddCommand(capture.GetRootID(), GetCaptureCommand(view), Tessarin::Tools::Image2DRgba()))
        return false;
    return menu.AddSubmenu(menu.GetRootID(), "&Capture", capture);
}
