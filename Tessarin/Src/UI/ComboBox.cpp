/*
 * Creates combo boxes, either filled from a data source or unbound. The bound form builds its
 * control flow with MakeSelectionFlow, and both forms finish in CreateBound with a default record,
 * since text and control ID are not set here.
 */
#include "UI/ComboBox.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

ComboBox::ComboBox()
{
    SetBridge(CreateControlImp(this), true);
}

ComboBox::~ComboBox() = default;

bool ComboBox::Create(Workflow::IWorkflow* workflow, IWindow* parent, Workflow::DataContext* dataContext,
                      Workflow::IDataSelectionAccess<std::string>* source, const Type::SelectionSet& stateSet,
                      const Type::SelectionSet& refreshSet)
{
    const ControlFlow flow = MakeSelectionFlow(workflow, dataContext, source, stateSet, refreshSet);
    return CreateBound(*this, workflow, ImplementationOf(parent), kComboBox, CreateRecord(), &flow);
}

bool ComboBox::Create(Workflow::IWorkflow* workflow, IWindow* parent)
{
    return CreateBound(*this, workflow, ImplementationOf(parent), kComboBox, CreateRecord(), nullptr);
}

}  // namespace Tessarin::UI
