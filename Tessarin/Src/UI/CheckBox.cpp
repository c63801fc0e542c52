/*
 * Creates check boxes through CreateChoice, either bound to a state set or unbound. The
 * constructor puts the bridge in place, so it is set before either Create form can run.
 */
#include "UI/CheckBox.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

CheckBox::CheckBox()
{
    SetBridge(CreateControlImp(this), true);
}

CheckBox::~CheckBox() = default;

bool CheckBox::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, int32_t controlID,
                      const Type::SelectionSet& stateSet)
{
    return CreateChoice(*this, workflow, ImplementationOf(parent), kCheckBox, text, controlID, &stateSet);
}

bool CheckBox::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, int32_t controlID)
{
    // The null state set selects the unbound path, on which no control flow is attached; the
    // control ID is still recorded.
    return CreateChoice(*this, workflow, ImplementationOf(parent), kCheckBox, text, controlID, nullptr);
}

}  // namespace Tessarin::UI
