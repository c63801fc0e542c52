#pragma once

#include "UI/IWindow.h"

#include <string>

namespace Tessarin::UI {

// A window of its own on the desktop (a dialog or a palette): it is created with a title, and a position of
// (0, 0) centres it over its parent.
class ITopLevelWindow : public IWindow {
public:
    ITopLevelWindow() = default;
    explicit ITopLevelWindow(ITopLevelWindow* owner) : IWindow(owner) {}
    ~ITopLevelWindow() override;

    using IWindow::Create;
    // Makes the native window; the parent is given as a portable window or an implementation and may be null.
    virtual bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title,
                        const Point& position, const Point& size);
};

}  // namespace Tessarin::UI
