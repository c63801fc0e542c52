/*
 * Connects the activity display to the controls around it: a text for the picked connection point,
 * a list of its listeners and a checkbox for breaking on its next change. ConnectControls creates
 * the selection sets and gives the controls their data and selections. From then on a new pick
 * arrives in OnChange, which reads the break state from the watched context into the checkbox, and
 * a change made through the checkbox goes from OnChange to the context. The context pointer itself
 * is held by m_glActivity.
 */
#include "Monitors/ContextMonitorInternal.h"

#include "Tools/Version.h"
#include "Workflow/UpdateConsolidationManager.h"

using Tessarin::Type::SelectionSet;
using Tessarin::UI::IControl;

namespace {

constexpr int kContextMonitorChecked = 1;

bool IsContextMonitorCheckboxCall(const SelectionSet& set)
{
    // Callers are compared by name; ConnectControls gives the checkbox a set that carries this
    // caller.
    return set.GetCaller().GetName() == CallerID_ActivityWindow::CheckboxUI().GetName();
}

}  // namespace

ContextMonitorInternal::ContextMonitorInternal() : MonitorScreen(Command_ContextMonitorInternal::Close()) {}

ContextMonitorInternal::~ContextMonitorInternal() = default;

void ContextMonitorInternal::SetContext(Tessarin::Workflow::Context* context)
{
    m_glActivity.SetContext(context);
}

Tessarin::Workflow::Context* ContextMonitorInternal::GetContext() const
{
    return m_glActivity.GetContext();
}

int ContextMonitorInternal::GetSelectionStateHook(const SelectionSet& set, int item, bool* selected)
{
    if (set == SelectionSet_ActivityWindow::Listeners() || set == SelectionSet_ActivityWindow::ConnectionPoint())
        return 1;
    // The break set gives 1 while a debugger is attached and 2 otherwise.
    if (set == SelectionSet_ActivityWindow::DebugBreakOnNextChange())
        return Tessarin::Tools::IsDebuggerAttached() ? 1 : 2;
    return ContextMonitorBase::GetSelectionStateHook(set, item, selected);
}

void ContextMonitorInternal::OnChange(const SelectionSet& set, unsigned flags)
{
    Tessarin::Workflow::Context* watched = GetContext();
    Tessarin::Workflow::Context::UpdateHistory entry;
    if (set == SelectionSet_ActivityWindow::ConnectionPoint()) {
        // GetConnectionPoint comes first because it fills entry for the query. Without a pick or a
        // context the checkbox is cleared.
        const bool armed = m_glActivity.GetConnectionPoint(*this, entry) && watched != nullptr &&
                           watched->DebugBreakOnNextChange(entry.id, entry.flags);
        Select(SelectionSet_ActivityWindow::DebugBreakOnNextChange(), armed ? kContextMonitorChecked : 0, true)
            .IsTrue();
        return;
    }
    // The Select above does not name the checkbox as caller, so copying the state into the
    // checkbox is not taken for a user's click.
    if (set == SelectionSet_ActivityWindow::DebugBreakOnNextChange() && IsContextMonitorCheckboxCall(set)) {
        const bool on = IsSelected(SelectionSet_ActivityWindow::DebugBreakOnNextChange(), kContextMonitorChecked)
                            .IsTrue();
        if (m_glActivity.GetConnectionPoint(*this, entry) && watched != nullptr)
            watched->SetDebugBreakOnNextChange(entry.id, entry.flags, on);
        return;
    }
    ContextMonitorBase::OnChange(set, flags);
}

void ContextMonitorInternal::ConnectControls()
{
    m_glActivity.SetWorkflow(this);
    CreateSelectionSet(SelectionSet_ActivityWindow::ConnectionPoint(), true, -1, true, true).IsTrue();
    CreateSelectionSet(SelectionSet_ActivityWindow::Listeners(), true, 0, true, true).IsTrue();
    CreateSelectionSet(SelectionSet_ActivityWindow::DebugBreakOnNextChange(), true, 0, true, true).IsTrue();
    // The sets live on in the host workflow, but this display numbers its entries afresh: a pick left from the
    // screen before would pick whichever pair this one numbers alike.
    UnSelectAll(SelectionSet_ActivityWindow::ConnectionPoint(), true, true).IsTrue();

    Tessarin::Workflow::DataContext* activity = &m_glActivity;
    IControl::ControlFlow text(this, activity);
    text.SetData(&m_glActivity, Datum_ActivityWindow::ConnectionPoint(), SelectionSet_ActivityWindow::ConnectionPoint());
    m_editBaseID.SetControlFlow(text);

    IControl::ControlFlow listeners(this, activity);
    // The list depends on the pick: its lines are the listeners of the entry selected in
    // ConnectionPoint.
    listeners.SetSelection(&m_glActivity, SelectionSet_ActivityWindow::Listeners(),
                           SelectionSet_ActivityWindow::ConnectionPoint(), Tessarin::Type::BaseID());
    m_comboListeners.SetControlFlow(listeners);

    IControl::ControlFlow box(this, activity);
    // This caller is what lets OnChange tell a change made through the checkbox from one made in
    // code.
    box.SetStateDatum(SelectionSet_ActivityWindow::DebugBreakOnNextChange(CallerID_ActivityWindow::CheckboxUI()));
    m_checkAssert.SetControlFlow(box);
    m_checkAssert.Tessarin::Workflow::DataContextListener::ListenToAll(true, false).IsTrue();
    m_checkAssert.Tessarin::Workflow::SelectionContextListener::ListenToAllChannel1(true, false).IsTrue();

    IControl::ControlFlow close(this, nullptr);
    close.SetCommand(Command_ContextMonitorInternal::Close(), SelectionSet());
    m_butClose.SetControlFlow(close);
}
