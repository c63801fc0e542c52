/*
 * Creates an edit control either bound to a data item or standing alone; both ways end in
 * CreateBound().
 */
#include "UI/Edit.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

Edit::Edit()
{
    SetBridge(CreateControlImp(this), true);
}

Edit::~Edit() = default;

bool Edit::Create(Workflow::IWorkflow* workflow, IWindow* parent, Workflow::DataContext* dataContext,
                  Workflow::IDataAccess<std::string>* source, const Type::BaseID& datum,
                  const Type::SelectionSet& refreshSet)
{
    // The flow lives on the stack, so its address is good only until CreateBound() returns.
    ControlFlow flow(workflow, dataContext);
    flow.SetData(source, datum, refreshSet);
    return CreateBound(*this, workflow, ImplementationOf(parent), kEdit, CreateRecord(), &flow);
}

bool Edit::Create(Workflow::IWorkflow* workflow, IWindow* parent, uint32_t editOptions)
{
    CreateRecord record;
    record.editOptions = editOptions;
    // The null flow leaves this edit without a data binding; editOptions is the one field set in
    // the record.
    return CreateBound(*this, workflow, ImplementationOf(parent), kEdit, record, nullptr);
}

}  // namespace Tessarin::UI
