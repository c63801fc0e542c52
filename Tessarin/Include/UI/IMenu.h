#pragma once

#include "Type/IBridge.h"

namespace Tessarin::UI {

// The bridge interface of menus: the portable menu model and its platform implementation, which builds the
// native menu when a window shows it.
class IMenu : public Type::IBridge {
public:
    IMenu() = default;
    explicit IMenu(IMenu* owner) : Type::IBridge(owner) {}
    ~IMenu() override = default;
};

}  // namespace Tessarin::UI
