#pragma once

#include "UI/ITopLevelWindow.h"

namespace Tessarin::UI {

// A floating tool palette.
class IPalette : public ITopLevelWindow {
public:
    IPalette() = default;
    explicit IPalette(IPalette* owner) : ITopLevelWindow(owner) {}
    ~IPalette() override;
};

}  // namespace Tessarin::UI
