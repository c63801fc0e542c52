#pragma once

#include "UI/IControl.h"

namespace Tessarin::UI {

// The portable face of push buttons; it adds nothing to the control.
class IButton : public IControl {
public:
    IButton() = default;
    explicit IButton(IButton* owner) : IControl(owner) {}
    ~IButton() override = default;
};

}  // namespace Tessarin::UI
