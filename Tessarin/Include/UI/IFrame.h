#pragma once

#include "UI/ITopLevelWindow.h"

namespace Tessarin::UI {

class IMenu;

// The main frame of a multiple-document application: a top-level window whose client area holds the document
// windows. Its menu is given as the menu's implementation, as the application hands it on.
class IFrame : public ITopLevelWindow {
public:
    IFrame() = default;
    explicit IFrame(IFrame* owner) : ITopLevelWindow(owner) {}
    ~IFrame() override;

    // Two operations the native frame does not implement: the first does nothing, the second answers null.
    virtual void SetFrameClient(IWindow* window);
    virtual IWindow* GetFrameClient();

    using ITopLevelWindow::SetMenu;
    // The menu of the frame, given as a menu implementation; a portable menu given here leaves the frame's menu
    // as it was.
    virtual void SetMenu(IMenu* menu);
};

}  // namespace Tessarin::UI
