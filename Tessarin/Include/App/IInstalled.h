#pragma once

#include "App/IWindow.h"

namespace Tessarin::App {

// An application with windows that runs as installed on the machine: in a loop of its own (a dialog
// application) or inside a host that owns the loop (an embedded one). It adds nothing.
class IInstalled : public IWindow {
public:
    IInstalled() = default;
    explicit IInstalled(IInstalled* owner) : IWindow(owner) {}
};

}  // namespace Tessarin::App
