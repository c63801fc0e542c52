/*
 * Wraps a platform radio button, created through the shared choice helper with its text and
 * control id, and optionally with a state set.
 */
#include "UI/Radio.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

Radio::Radio()
{
    SetBridge(CreateControlImp(this), true);
}

Radio::~Radio() = default;

bool Radio::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, int32_t controlID,
                   const Type::SelectionSet& stateSet)
{
    return CreateChoice(*this, workflow, ImplementationOf(parent), kRadio, text, controlID, &stateSet);
}

bool Radio::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, int32_t controlID)
{
    // Passes null where the other overload passes the address of its state set.
    return CreateChoice(*this, workflow, ImplementationOf(parent), kRadio, text, controlID, nullptr);
}

}  // namespace Tessarin::UI
