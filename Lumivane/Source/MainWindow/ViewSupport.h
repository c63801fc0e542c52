#pragma once

#include "Tools/ProtectWithMutex.h"
#include "Tools/Vector2D.h"
#include "UI/Menu.h"

#include <vector>

namespace Tessarin::UI {
class IWindow;
}

// The menus the 3-D view and the slice views queue until the GL context of the event is released.

// A context menu to show once the GL context of the event that asked for it has been released.
struct QueuedMenu {
    Tessarin::Tools::Vector2D<int> position;
    // One of the view's own menus.
    Tessarin::UI::Menu* menu = nullptr;
};

// The menus waiting to be shown, touched only under their own mutex.
class MenuQueue {
public:
    void Push(const Tessarin::Tools::Vector2D<int>& position, Tessarin::UI::Menu* menu, const char* lockName);
    // Empties the queue under the mutex, then pops each menu up over the window in queue order, each followed by
    // a redraw.
    void ShowAll(Tessarin::UI::IWindow& window, const char* lockName);

private:
    Tessarin::Tools::ProtectWithMutex<std::vector<QueuedMenu>> m_entries;
};
