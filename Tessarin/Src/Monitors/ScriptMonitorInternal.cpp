/*
 * Shows a script's actions and, for the selected action, its operations. InternalSource supplies
 * both lists from the monitored script, with a placeholder line numbered -1 when there is nothing
 * to ask or the script refuses. ConnectControls ties the lists to this source and to the script's
 * Changed datum. Selecting an action makes OnChange select operation 0, and the operations are
 * read for the action held in the Actions set.
 */
#include "Monitors/ScriptMonitorInternal.h"

#include "Zephrin/Script.h"

using Tessarin::Type::SelectionSet;
using Tessarin::UI::IControl;

namespace {

// The texts numbered from 0 in their order, when there are any to show.
void ScriptMonitorNumberLines(const std::vector<std::string>& lines, std::vector<std::pair<int, std::string>>& items)
{
    items.clear();
    for (size_t i = 0; i < lines.size(); ++i)
        items.emplace_back(static_cast<int>(i), lines[i]);
}

}  // namespace

bool ScriptMonitorInternal::InternalSource::GetSelectionItems(Tessarin::Workflow::SelectionContextState& state,
                                                              const SelectionSet& set,
                                                              std::vector<std::pair<int, std::string>>& items)
{
    std::vector<std::string> lines;
    if (set == SelectionSet_InternalSource::Actions()) {
        // Stays in place unless GetActionList succeeds; a successful call replaces it, even with
        // an empty list.
        items = {{-1, "none - invalid script"}};
        if (m_monitored != nullptr && m_monitored->GetScript()->GetActionList(lines))
            ScriptMonitorNumberLines(lines, items);
        return true;
    }
    if (set == SelectionSet_InternalSource::Operations()) {
        items = {{-1, "(none)"}};
        if (m_monitored == nullptr)
            return true;
        // Action lines are numbered from 0 in list order, so the selected item is passed straight
        // on: the third line asks for action 2. The placeholder's -1 is held back by the test
        // below.
        const int action = state.GetSelection(SelectionSet_InternalSource::Actions());
        if (action != -1 && m_monitored->GetScript()->GetOperationList(action, lines))
            ScriptMonitorNumberLines(lines, items);
        return true;
    }
    return false;
}

ScriptMonitorInternal::ScriptMonitorInternal() : MonitorScreen(Command_ScriptMonitorInternal::Close()) {}

ScriptMonitorInternal::~ScriptMonitorInternal() = default;

void ScriptMonitorInternal::SetScript(Tessarin::Workflow::DataContext* context)
{
    m_source.SetMonitored(context);
}

int ScriptMonitorInternal::GetSelectionStateHook(const SelectionSet& set, int item, bool* selected)
{
    // Actions gives 1 when a script is monitored and 2 when not; Operations does the same for a
    // selected action.
    if (set == SelectionSet_InternalSource::Actions())
        return m_source.GetMonitored() != nullptr ? 1 : 2;
    if (set == SelectionSet_InternalSource::Operations())
        return GetSelection(SelectionSet_InternalSource::Actions()) != -1 ? 1 : 2;
    return ScriptMonitorBase::GetSelectionStateHook(set, item, selected);
}

void ScriptMonitorInternal::OnChange(const SelectionSet& set, unsigned flags)
{
    if (set == SelectionSet_InternalSource::Actions()) {
        Select(SelectionSet_InternalSource::Operations(), 0, true).IsTrue();
        return;
    }
    ScriptMonitorBase::OnChange(set, flags);
}

void ScriptMonitorInternal::ConnectControls()
{
    CreateSelectionSet(SelectionSet_InternalSource::Actions(), true, -1, true, true).IsTrue();
    CreateSelectionSet(SelectionSet_InternalSource::Operations(), true, SelectionSet_InternalSource::Actions(), -1,
                       true, true)
        .IsTrue();

    // Read once, when the controls are connected, so the script has to be set before that;
    // MakeScreen sets it before it hands out the screen.
    Tessarin::Workflow::DataContext* monitored = m_source.GetMonitored();
    IControl::ControlFlow actions(this, monitored);
    actions.SetSelection(&m_source, SelectionSet_InternalSource::Actions(), SelectionSet(), Tessarin::Workflow::Datum_Script::Changed());
    m_listActions.SetControlFlow(actions);

    IControl::ControlFlow operations(this, monitored);
    operations.SetSelection(&m_source, SelectionSet_InternalSource::Operations(),
                            SelectionSet_InternalSource::Actions(), Tessarin::Workflow::Datum_Script::Changed());
    m_listOperations.SetControlFlow(operations);

    IControl::ControlFlow close(this, nullptr);
    close.SetCommand(Command_ScriptMonitorInternal::Close(), SelectionSet());
    m_butClose.SetControlFlow(close);
}
