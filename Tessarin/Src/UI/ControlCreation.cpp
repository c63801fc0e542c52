/*
 * Carries out the creation steps that the concrete controls share. Choice and range controls fill
 * a record and go through CreateOnStateSet, which builds a control flow only when a state set is
 * given; that path and the direct callers meet in CreateBound. MakeSelectionFlow only prepares a
 * flow, which its caller then passes to CreateBound.
 */
#include "ControlCreation.h"

namespace Tessarin::UI {

bool CreateBound(IControl& control, Workflow::IWorkflow* workflow, IWindow* parentImplementation, uint32_t typeCode,
                 IControl::CreateRecord record, const IControl::ControlFlow* flow)
{
    // The record is passed by value, so setting the parent here leaves the caller's copy alone; a
    // parent the caller put in it is overwritten.
    record.parent = parentImplementation;
    // The flow has to be set before CreateControl, so that the binding is already there when the
    // native window comes into being.
    if (flow != nullptr)
        control.SetControlFlow(*flow);
    return control.CreateControl(workflow, typeCode, record);
}

namespace {

// Binds the control to the state set when one is given.
bool CreateOnStateSet(IControl& control, Workflow::IWorkflow* workflow, IWindow* parentImplementation,
                      uint32_t typeCode, const IControl::CreateRecord& record, const Type::SelectionSet* stateSet)
{
    // A null pointer means unbound, which differs from an empty set: an empty set still gets a
    // flow attached.
    if (stateSet == nullptr)
        return CreateBound(control, workflow, parentImplementation, typeCode, record, nullptr);
    IControl::ControlFlow flow(workflow, nullptr);
    flow.SetStateDatum(*stateSet);
    return CreateBound(control, workflow, parentImplementation, typeCode, record, &flow);
}

}  // namespace

bool CreateChoice(IControl& control, Workflow::IWorkflow* workflow, IWindow* parentImplementation, uint32_t typeCode,
                  const std::string& text, int32_t controlID, const Type::SelectionSet* stateSet)
{
    IControl::CreateRecord record;
    record.text = text;
    record.controlID = controlID;
    return CreateOnStateSet(control, workflow, parentImplementation, typeCode, record, stateSet);
}

bool CreateRange(IControl& control, Workflow::IWorkflow* workflow, IWindow* parentImplementation, uint32_t typeCode,
                 bool inverted, const Type::SelectionSet* stateSet)
{
    IControl::CreateRecord record;
    // Range controls record neither text nor control ID; the direction flag is the only field set
    // before the parent is added.
    record.inverted = inverted;
    return CreateOnStateSet(control, workflow, parentImplementation, typeCode, record, stateSet);
}

IControl::ControlFlow MakeSelectionFlow(Workflow::IWorkflow* workflow, Workflow::DataContext* dataContext,
                                        Workflow::IDataSelectionAccess<std::string>* source,
                                        const Type::SelectionSet& stateSet, const Type::SelectionSet& refreshSet)
{
    IControl::ControlFlow flow(workflow, dataContext);
    // The data context went in through the flow's constructor; here the source is joined with its
    // two sets and a default-constructed ID.
    flow.SetSelection(source, stateSet, refreshSet, Type::BaseID());
    return flow;
}

}  // namespace Tessarin::UI
