#pragma once

#include "Workflow/DataContext.h"
#include "Workflow/IDataSelectionAccess.h"
#include "Workflow/MonitorScreen.h"
#include "Monitors/ScreenBases/ScriptMonitorBase.h"

TESSARIN_SELECTION_SET(InternalSource, Actions)
TESSARIN_SELECTION_SET(InternalSource, Operations)
TESSARIN_COMMAND(ScriptMonitorInternal, Close, "Close", "Close")

// The script monitor's screen: every action of a data context's undo history in time order (the redoable ones
// starred) and the recorded operations of the chosen one, both following the history as it changes.
class ScriptMonitorInternal : public Tessarin::Workflow::MonitorScreen<ScriptMonitorBase> {
public:
    // Serves the texts of both lists from the monitored data context's history.
    class InternalSource : public Tessarin::Workflow::DataContext,
                           public Tessarin::Workflow::IDataSelectionAccess<std::string> {
    public:
        void SetMonitored(Tessarin::Workflow::DataContext* context) { m_monitored = context; }
        Tessarin::Workflow::DataContext* GetMonitored() const { return m_monitored; }

        // Actions: the history's action texts, or (-1, "none - invalid script") without a data context.
        // Operations: the operation lines of the action selected in the state, or (-1, "(none)").
        bool GetSelectionItems(Tessarin::Workflow::SelectionContextState& state,
                               const Tessarin::Type::SelectionSet& set,
                               std::vector<std::pair<int, std::string>>& items) override;

    private:
        Tessarin::Workflow::DataContext* m_monitored = nullptr;
    };

    ScriptMonitorInternal();
    ~ScriptMonitorInternal() override;

    void SetScript(Tessarin::Workflow::DataContext* context);
    InternalSource& GetSource() { return m_source; }

    // Actions are offered only with a data context, operations only with a chosen action.
    int GetSelectionStateHook(const Tessarin::Type::SelectionSet& set, int item, bool* selected) override;
    // Choosing an action selects the first line of its operations.
    void OnChange(const Tessarin::Type::SelectionSet& set, unsigned flags) override;
    void ConnectControls() override;

private:
    InternalSource m_source;
};
