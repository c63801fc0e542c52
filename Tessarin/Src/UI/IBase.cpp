#include "UI/IBase.h"

namespace Tessarin::UI {

IBase* IBase::GetCheckedImplementation(const IBase* object)
{
    // Reports name the interface's header and the line of its checked accessor.
    return Type::GetCheckedBridgeAs<IBase>(object, "IBase", "UI/IBase.h", 31);
}

void IBase::PassToImplementation(void* pointer, int32_t value)
{
    if (IBase* implementation = GetCheckedImplementation(this))
        implementation->PassToImplementation(pointer, value);
}

}  // namespace Tessarin::UI
