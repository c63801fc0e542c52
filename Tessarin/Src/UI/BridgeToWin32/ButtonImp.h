#pragma once

#include "UI/ControlImplementation.h"
#include "UI/IButton.h"

namespace Tessarin::UI {

// The implementation of push buttons: a click submits the binding's command.
class ButtonImp : public CommandControlImplementation<IButton> {
public:
    explicit ButtonImp(IButton* owner);
    ~ButtonImp() override;

    // A click first writes the waiting edits of the button's top-level window, so the command sees what was
    // typed; the command is submitted even when it is empty. False for any other notification and without a
    // workflow.
    bool OnCommand(int32_t notificationCode, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace Tessarin::UI
