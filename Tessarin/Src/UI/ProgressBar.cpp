/*
 * Wraps a platform progress bar, created through the shared range helper either with a state set
 * or without one.
 */
#include "UI/ProgressBar.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

ProgressBar::ProgressBar()
{
    SetBridge(CreateControlImp(this), true);
}

ProgressBar::~ProgressBar() = default;

bool ProgressBar::Create(Workflow::IWorkflow* workflow, IWindow* parent, const Type::SelectionSet& stateSet)
{
    return CreateRange(*this, workflow, ImplementationOf(parent), kProgressBar, false, &stateSet);
}

bool ProgressBar::Create(Workflow::IWorkflow* workflow, IWindow* parent)
{
    // The null pointer stands for the absent state set; all else matches the overload above.
    return CreateRange(*this, workflow, ImplementationOf(parent), kProgressBar, false, nullptr);
}

}  // namespace Tessarin::UI
