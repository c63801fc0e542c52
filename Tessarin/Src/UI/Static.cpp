/*
 * Creates a static control in two ways: bound to a string data source through a ControlFlow, or
 * with fixed text carried in the CreateRecord. Both forms end in CreateBound with kStatic, and the
 * fixed text form passes no flow.
 */
#include "UI/Static.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

Static::Static()
{
    SetBridge(CreateControlImp(this), true);
}

Static::~Static() = default;

bool Static::Create(Workflow::IWorkflow* workflow, IWindow* parent, Workflow::DataContext* dataContext,
                    Workflow::IDataAccess<std::string>* source, const Type::BaseID& datum,
                    const Type::SelectionSet& refreshSet)
{
    ControlFlow flow(workflow, dataContext);
    flow.SetData(source, datum, refreshSet);
    return CreateBound(*this, workflow, ImplementationOf(parent), kStatic, CreateRecord(), &flow);
}

bool Static::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text)
{
    CreateRecord record;
    record.text = text;
    return CreateBound(*this, workflow, ImplementationOf(parent), kStatic, record, nullptr);
}

}  // namespace Tessarin::UI
