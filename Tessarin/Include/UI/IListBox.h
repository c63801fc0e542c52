#pragma once

#include "UI/IControl.h"

namespace Tessarin::UI {

// The portable face of list boxes; it adds nothing to the control.
class IListBox : public IControl {
public:
    IListBox() = default;
    explicit IListBox(IListBox* owner) : IControl(owner) {}
    ~IListBox() override = default;
};

}  // namespace Tessarin::UI
