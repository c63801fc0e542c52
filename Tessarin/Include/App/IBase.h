#pragma once

#include "Type/IBridge.h"

namespace Tessarin::App {

// The root of the application interfaces. An application object is built without implementation and is given
// the one it owns; an implementation is built around its owner, which it does not own.
class IBase : public Type::IBridge {
public:
    IBase() = default;
    explicit IBase(IBase* owner) : Type::IBridge(owner) {}
    ~IBase() override = default;
};

}  // namespace Tessarin::App
