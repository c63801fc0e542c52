/*
 * Destroys the native panel window when the portable panel goes away.
 */
#include "UI/IPanel.h"

namespace Tessarin::UI {

IPanel::~IPanel()
{
    if (IWindow* implementation = GetImplementation())
        implementation->Destroy();
}

}  // namespace Tessarin::UI
