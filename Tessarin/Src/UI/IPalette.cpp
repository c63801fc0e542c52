/*
 * Destroys the native palette window when the portable palette goes away.
 */
#include "UI/IPalette.h"

namespace Tessarin::UI {

IPalette::~IPalette()
{
    if (IWindow* implementation = GetImplementation())
        implementation->Destroy();
}

}  // namespace Tessarin::UI
