/*
 * Gives a window its platform implementation through the bridge on construction.
 */
#include "UI/Window.h"

#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

Window::Window()
{
    SetBridge(CreateWindowImp(this), true);
}

Window::~Window() = default;

}  // namespace Tessarin::UI
