#pragma once

#include "UI/IWindow.h"

namespace Tessarin::UI {

// A plain child panel.
class IPanel : public IWindow {
public:
    IPanel() = default;
    explicit IPanel(IPanel* owner) : IWindow(owner) {}
    ~IPanel() override;
};

}  // namespace Tessarin::UI
