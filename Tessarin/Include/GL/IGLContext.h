#pragma once

#include "Type/IBridge.h"

namespace Tessarin::UI {

// The portable face of a GL context; the holder reaches the implementation through the bridge.
class IGLContext : public Type::IBridge {
public:
    IGLContext() = default;
    // An implementation built around its owner, which it does not own.
    explicit IGLContext(IGLContext* owner) : Type::IBridge(owner) {}
    ~IGLContext() override = default;

    // Whether the implementation holds a rendering context.
    virtual bool IsCreated() const;

    // The implementation, or null with the bridge failure ("Invalid calling object", "Invalid bridge pointer").
    static IGLContext* CheckedImplementation(const IGLContext* context);
};

}  // namespace Tessarin::UI
