/*
 * Wraps a platform slider, created through the shared range helper, with the orientation choosing
 * between two control kinds.
 */
#include "UI/Slider.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

Slider::Slider()
{
    SetBridge(CreateControlImp(this), true);
}

Slider::~Slider() = default;

bool Slider::Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical, bool inverted,
                    const Type::SelectionSet& stateSet)
{
    return CreateRange(*this, workflow, ImplementationOf(parent), vertical ? kVerticalSlider : kHorizontalSlider,
                       inverted, &stateSet);
}

bool Slider::Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical, bool inverted)
{
    // Inversion is handed on unchanged and does not depend on the orientation; null means no state
    // set is supplied.
    return CreateRange(*this, workflow, ImplementationOf(parent), vertical ? kVerticalSlider : kHorizontalSlider,
                       inverted, nullptr);
}

}  // namespace Tessarin::UI
