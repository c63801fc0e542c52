#pragma once

#include "UI/IWindow.h"

namespace Tessarin::UI {

// The portable toolbar window. Toolbars of windows are made from a workflow's ToolbarItems by the window itself
// (IWindow::SetToolbar); this interface adds no operation of its own.
class IToolbar : public IWindow {
public:
    IToolbar() = default;
    explicit IToolbar(IToolbar* owner) : IWindow(owner) {}
    ~IToolbar() override;
};

}  // namespace Tessarin::UI
