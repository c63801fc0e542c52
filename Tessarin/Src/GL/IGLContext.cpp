/*
 * Forwards the created check to the implementation found by the bridge lookup, and answers false
 * when that lookup yields null.
 */
#include "GL/IGLContext.h"

namespace Tessarin::UI {

bool IGLContext::IsCreated() const
{
    IGLContext* implementation = CheckedImplementation(this);
    return implementation != nullptr && implementation->IsCreated();
}

IGLContext* IGLContext::CheckedImplementation(const IGLContext* context)
{
    return Type::GetCheckedBridgeAs<IGLContext>(context, "IGLContext", __FILE__, __LINE__);
}

}  // namespace Tessarin::UI
