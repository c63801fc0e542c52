/*
 * Wraps a platform spin control, created through the shared range helper as a vertical or
 * horizontal kind.
 */
#include "UI/Spin.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

Spin::Spin()
{
    SetBridge(CreateControlImp(this), true);
}

Spin::~Spin() = default;

bool Spin::Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical, const Type::SelectionSet& stateSet)
{
    return CreateRange(*this, workflow, ImplementationOf(parent), vertical ? kVerticalSpin : kHorizontalSpin, false,
                       &stateSet);
}

bool Spin::Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical)
{
    // Same call as in the overload above, except that null replaces the address of the state set.
    return CreateRange(*this, workflow, ImplementationOf(parent), vertical ? kVerticalSpin : kHorizontalSpin, false,
                       nullptr);
}

}  // namespace Tessarin::UI
