#pragma once

#include "App/IInstalled.h"

namespace Tessarin::App {

// An installed application with a full window arrangement of its own. It adds nothing.
class IFull : public IInstalled {
public:
    IFull() = default;
    explicit IFull(IFull* owner) : IInstalled(owner) {}
};

}  // namespace Tessarin::App
