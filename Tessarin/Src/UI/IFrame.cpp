/*
 * Forwards the menu to the frame implementation; this base keeps no client window, so setting one
 * is ignored and the getter returns null.
 */
#include "UI/IFrame.h"

namespace Tessarin::UI {

IFrame::~IFrame()
{
    if (IWindow* implementation = GetImplementation())
        implementation->Destroy();
}

void IFrame::SetFrameClient(IWindow*)
{
}

IWindow* IFrame::GetFrameClient()
{
    return nullptr;
}

void IFrame::SetMenu(IMenu* menu)
{
    if (auto* implementation = dynamic_cast<IFrame*>(GetImplementation()))
        implementation->SetMenu(menu);
}

}  // namespace Tessarin::UI
