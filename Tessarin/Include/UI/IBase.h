#pragma once

#include "Pivra/IWidget2D.h"
#include "Type/IBridge.h"
#include "Workflow/IJunction.h"

#include <cstdint>

namespace Tessarin::UI {

// The root of every portable element of the user interface: one end of a bridge to its platform implementation,
// a pair of listeners through which it follows its workflow, and a widget of the layout it is placed in.
class IBase : public Type::IBridge, public Workflow::IJunction, public Pivra::IWidget2D {
public:
    // A portable object: it will own the implementation its constructor makes.
    IBase() = default;
    // An implementation, built around its portable owner, which it does not own.
    explicit IBase(IBase* owner) : Type::IBridge(owner) {}
    IBase(const IBase&) = delete;
    IBase& operator=(const IBase&) = delete;
    ~IBase() override = default;

    // Hands a value through to the implementation; a missing object or implementation is reported and nothing
    // more happens. The platform implementations do nothing with it.
    virtual void PassToImplementation(void* pointer, int32_t value);

    // The implementation of a portable object, checked: null (and a reported fatal error) for a null object or
    // an object without implementation.
    static IBase* GetCheckedImplementation(const IBase* object);
};

}  // namespace Tessarin::UI
