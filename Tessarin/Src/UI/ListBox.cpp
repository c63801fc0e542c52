/*
 * Wraps a platform list box whose two creation overloads share one creation record and differ only
 * in whether a selection flow ties the control to workflow data.
 */
#include "UI/ListBox.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

ListBox::ListBox()
{
    SetBridge(CreateListBoxImp(this), true);
}

ListBox::~ListBox() = default;

namespace {

// Both overloads start from the same 10 by 10 size, so only the column mode varies between
// callers.
IControl::CreateRecord ListRecord(bool singleColumn)
{
    IControl::CreateRecord record;
    record.size = IWindow::Point(10, 10);
    record.singleColumn = singleColumn;
    return record;
}

}  // namespace

bool ListBox::Create(Workflow::IWorkflow* workflow, IWindow* parent, bool singleColumn,
                     Workflow::DataContext* dataContext, Workflow::IDataSelectionAccess<std::string>* source,
                     const Type::SelectionSet& stateSet, const Type::SelectionSet& refreshSet)
{
    // The flow is a local whose address goes to CreateBound, so that pointer is good only during
    // the call.
    const ControlFlow flow = MakeSelectionFlow(workflow, dataContext, source, stateSet, refreshSet);
    return CreateBound(*this, workflow, ImplementationOf(parent), kListBox, ListRecord(singleColumn), &flow);
}

bool ListBox::Create(Workflow::IWorkflow* workflow, IWindow* parent, bool singleColumn)
{
    return CreateBound(*this, workflow, ImplementationOf(parent), kListBox, ListRecord(singleColumn), nullptr);
}

}  // namespace Tessarin::UI
