#pragma once

#include "UI/IWindow.h"

namespace Tessarin::UI {

// The plain portable window: a child window with nothing of its own. The registry also wraps foreign native
// windows in one (with no window of its own), so that every handle can be answered as a window.
class Window : public IWindow {
public:
    Window();
    ~Window() override;
};

}  // namespace Tessarin::UI
