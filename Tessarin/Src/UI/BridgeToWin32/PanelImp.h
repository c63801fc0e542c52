#pragma once

#include "UI/IPanel.h"
#include "UI/WindowImplementation.h"

namespace Tessarin::UI {

// The plain child panel: a child window of class "QuorvalenPanelWndClass" titled "Panel".
class PanelImp : public WindowImplementation<IPanel> {
public:
    static constexpr const char* kClassName = "QuorvalenPanelWndClass";

    explicit PanelImp(IPanel* owner);
    ~PanelImp() override;

    // Replaces a window it still has with a new child of the parent; the workflow is not used.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const Point& position, const Point& size) override;

    static bool RegisterWindowClass();
};

}  // namespace Tessarin::UI
