#pragma once

#include "Pivra/Specification2D.h"
#include "Tools/Box2D.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/Vector2D.h"
#include "UI/Menu.h"

#include <initializer_list>
#include <mutex>
#include <utility>
#include <vector>

class OrbelleSource;

namespace Tessarin::GL {
class ISliceAvatar3D;
}
namespace Tessarin::UI {
class IWindow;
}
namespace Tessarin::Workflow {
class DataContextListener;
class IWorkflow;
}  // namespace Tessarin::Workflow

// What the 3-D view and the slice views share besides their GL window: the menus they queue until the GL context
// of the event is released, the overlay areas of the bundle's layout and their attachment to the data source.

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

// Lays the "Main3D" configuration of the layouts out in the rectangle's size and stores the laid-out rectangle
// of each named region into its area, under the mutex; a missing configuration or region leaves areas alone.
void LayOutOverlayAreas(Tessarin::Pivra::Specification2D& layouts, const Tessarin::Tools::Box2D<int>& rectangle,
                        float fontScale, std::mutex& mutex,
                        std::initializer_list<std::pair<const char*, Tessarin::Tools::Box2D<float>*>> areas);

// Makes the source the listener's context and subscribes it, for immediate delivery, to the source's bounds,
// volume and surface; with null only the context is dropped.
void ListenToSource(Tessarin::Workflow::DataContextListener& listener, OrbelleSource* source);

// The workflow's slicing behaviour through its avatar interface, or null.
Tessarin::GL::ISliceAvatar3D* FindSlicingBehavior(Tessarin::Workflow::IWorkflow* workflow);
