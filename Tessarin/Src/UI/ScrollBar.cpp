/*
 * Wraps a platform scroll bar, created through the shared range helper, with the orientation
 * choosing between two control kinds.
 */
#include "UI/ScrollBar.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

ScrollBar::ScrollBar()
{
    SetBridge(CreateControlImp(this), true);
}

ScrollBar::~ScrollBar() = default;

bool ScrollBar::Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical,
                       const Type::SelectionSet& stateSet)
{
    return CreateRange(*this, workflow, ImplementationOf(parent), vertical ? kVerticalScrollBar : kHorizontalScrollBar,
                       false, &stateSet);
}

bool ScrollBar::Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical)
{
    // Direction is a control kind here, not a flag for the helper; the null pointer means no state
    // set is supplied.
    return CreateRange(*this, workflow, ImplementationOf(parent), vertical ? kVerticalScrollBar : kHorizontalScrollBar,
                       false, nullptr);
}

}  // namespace Tessarin::UI
