#pragma once

#include "App/IInstalled.h"

namespace Tessarin::App {

// The embedded application: it runs inside a host that owns the loop and the window, so its run only
// initialises.
class IEmbedded : public IInstalled {
public:
    IEmbedded() = default;
    explicit IEmbedded(IEmbedded* owner) : IInstalled(owner) {}

    // The implementation's run with the same arguments; -1 without an implementation.
    int Run(const std::vector<std::string>& arguments) override;
};

}  // namespace Tessarin::App
