/*
 * Creates push buttons in three forms: one bound to a state set, one bound to a command and one
 * with no binding. Each form fills a creation record and hands it to CreateBound, which attaches
 * the binding, if there is one, before it makes the native window.
 */
#include "UI/Button.h"

#include "ControlCreation.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

Button::Button()
{
    SetBridge(CreateButtonImp(this), true);
}

Button::~Button() = default;

bool Button::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, bool flat,
                    int32_t controlID, const Type::SelectionSet& stateSet)
{
    CreateRecord record;
    record.text = text;
    record.flat = flat;
    record.controlID = controlID;
    // Only the state-set form asks for a toggle and passes a control ID; the other two leave both
    // fields at the record's defaults.
    record.toggle = true;
    ControlFlow flow(workflow, nullptr);
    flow.SetStateDatum(stateSet);
    return CreateBound(*this, workflow, ImplementationOf(parent), kButton, record, &flow);
}

bool Button::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, bool flat,
                    const Type::CommandID& command)
{
    CreateRecord record;
    record.text = text;
    record.flat = flat;
    ControlFlow flow(workflow, nullptr);
    // The command is bound with an empty selection set, so no selection goes with it.
    flow.SetCommand(command, Type::SelectionSet());
    return CreateBound(*this, workflow, ImplementationOf(parent), kButton, record, &flow);
}

bool Button::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, bool flat)
{
    CreateRecord record;
    record.text = text;
    record.flat = flat;
    return CreateBound(*this, workflow, ImplementationOf(parent), kButton, record, nullptr);
}

}  // namespace Tessarin::UI
