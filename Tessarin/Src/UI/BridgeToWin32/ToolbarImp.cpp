#include "UI/BridgeToWin32/ToolbarImp.h"

#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

IToolbar* CreateToolbarImp(IToolbar* owner)
{
    return new ToolbarImp(owner);
}

ToolbarImp::ToolbarImp(IToolbar* owner) : IToolbar(owner) {}

ToolbarImp::~ToolbarImp()
{
    if (m_menu != nullptr)
        DestroyMenu(m_menu);
}

void ToolbarImp::Reset(bool popup)
{
    m_commands.clear();
    m_selections.clear();
    if (m_menu != nullptr)
        DestroyMenu(m_menu);
    m_menu = popup ? CreatePopupMenu() : CreateMenu();
}

}  // namespace Tessarin::UI
