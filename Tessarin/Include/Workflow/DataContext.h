#pragma once

#include "Tools/Mutex.h"
#include "Tools/PointerReferenceBase.h"
#include "Workflow/Context.h"

#include <memory>

namespace Tessarin::UI {
class Dialog;
}

namespace Tessarin::Zephrin {
class Script;
}

namespace Tessarin::Workflow {

class OperationInformation;
class SelectionContext;

TESSARIN_DATUM(Script, Changed)
TESSARIN_DATUM(Script, PerformedOperation)

// A context that owns data: it adds a reader-writer lock shared along the container chain, the undo history of
// the outermost data context (made on first use) and the entry through which that history replays operations.
class DataContext : public Context, public Tools::PointerReferenceBase {
public:
    DataContext();
    DataContext(const DataContext& other);
    DataContext& operator=(const DataContext& other);
    ~DataContext() override;

    // Replays one recorded operation: direction 1 does it again, 0 undoes it. The base handles nothing.
    virtual Type::Result OnOperation(SelectionContext* selection, int direction, const OperationInformation& operation);

    using Context::AttachListener;
    using Context::TraceUpdateListeners;
    using Context::UpdateListeners;

    Type::Result CreateConnectionPoint(const Type::BaseID& id);
    Type::Result UpdateListeners(const Type::BaseID& id);
    Type::Result UpdateAllListeners();
    // On channel 0, owned by this context.
    Type::Result AttachListener(const Type::BaseID& id, ContextListener* listener, bool delayed);

    // Joins a container: from then on this context's lock is the container's.
    void SetContainer(DataContext* container);
    Context* GetContainer() const;
    Context* GetOutermostContext();

    // The undo history of the outermost data context of the chain.
    Zephrin::Script* GetScript();

    void CreateScriptDatums();

    // The listeners an announcement with flags 0 would reach, written to the developer trace.
    void TraceUpdateListeners(const Type::BaseID& id);
    void TraceUpdateListeners();
    // The script monitor window of the outermost data context of the chain.
    void ShowScriptMonitor(bool show);
    bool IsScriptMonitorShown();

private:
    DataContext* GetDataContainer() const;

    Tools::Mutex m_scriptMutex;
    std::unique_ptr<Zephrin::Script> m_script;
    UI::Dialog* m_scriptMonitorDialog = nullptr;
    IWorkflow* m_scriptMonitorWorkflow = nullptr;
};

}  // namespace Tessarin::Workflow
