#pragma once

#include "Monitors/ScreenBases/ContextMonitorBase.h"
#include "Workflow/MonitorScreen.h"

TESSARIN_COMMAND(ContextMonitorInternal, Close, "Close", "Close")

// The context monitor's screen: the activity display of the watched context, the text and listener lines of the
// picked history entry, and the box that arms a debug break on the picked pair.
class ContextMonitorInternal : public Tessarin::Workflow::MonitorScreen<ContextMonitorBase> {
public:
    ContextMonitorInternal();
    ~ContextMonitorInternal() override;

    // The watched context, held by the activity display.
    void SetContext(Tessarin::Workflow::Context* context);
    Tessarin::Workflow::Context* GetContext() const;

    // Picking an entry shows its arming in the box; a click on the box arms or disarms the picked pair.
    void OnChange(const Tessarin::Type::SelectionSet& set, unsigned flags) override;
    // The box is enabled only while a debugger is attached.
    int GetSelectionStateHook(const Tessarin::Type::SelectionSet& set, int item, bool* selected) override;
    void ConnectControls() override;

    Tessarin::Workflow::ActivityWindow& GetActivityWindow() { return m_glActivity; }
};
