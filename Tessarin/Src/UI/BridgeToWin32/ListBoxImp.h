#pragma once

#include "UI/ControlImplementation.h"
#include "UI/IListBox.h"

namespace Tessarin::UI {

// The implementation of list boxes: a click makes the row's item the only one selected in the state set, or
// toggles it with Control or Shift held.
class ListBoxImp : public CommandControlImplementation<IListBox> {
public:
    explicit ListBoxImp(IListBox* owner);
    ~ListBoxImp() override;

    // Always false, so that the notification goes on as well.
    bool OnCommand(int32_t notificationCode, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace Tessarin::UI
