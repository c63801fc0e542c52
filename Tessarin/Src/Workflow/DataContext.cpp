#include "Workflow/DataContext.h"

#include "Tools/ClassName.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "UI/Dialog.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/MonitorWindow.h"
#include "Workflow/OperationInformation.h"
#include "Zephrin/Script.h"

namespace Tessarin::Workflow {

using Type::Result;

DataContext::DataContext()
{
    CreateScriptDatums();
}

DataContext::DataContext(const DataContext& other) : Context(), Tools::PointerReferenceBase()
{
    CreateScriptDatums();
    *this = other;
}

DataContext& DataContext::operator=(const DataContext& other)
{
    if (this == &other)
        return *this;
    Context::operator=(other);
    auto* source = const_cast<DataContext*>(&other);
    Zephrin::Script* sourceScript = nullptr;
    {
        Tools::MutexLock lock(&source->m_scriptMutex, "DataContext::operator= 1");
        sourceScript = source->m_script.get();
    }
    // The copy is made without holding either context's script lock, which the script's own locks come after.
    std::unique_ptr<Zephrin::Script> script;
    if (sourceScript != nullptr) {
        script = std::make_unique<Zephrin::Script>();
        script->SetContainer(this);
        *script = *sourceScript;
    }
    std::unique_ptr<Zephrin::Script> replaced;
    {
        Tools::MutexLock lock(&m_scriptMutex, "DataContext::operator= 2");
        replaced.swap(m_script);
        m_script.swap(script);
    }
    return *this;
}

DataContext::~DataContext()
{
    // The monitor's screen reads the script: the window and its workflow go first.
    delete m_scriptMonitorDialog;
    delete m_scriptMonitorWorkflow;
    m_script.reset();
}

void DataContext::CreateScriptDatums()
{
    CreateConnectionPoint(Datum_Script::Changed()).IsTrue();
    CreateConnectionPoint(Datum_Script::PerformedOperation()).IsTrue();
}

Result DataContext::OnOperation(SelectionContext*, int, const OperationInformation& operation)
{
    return Type::Warning().Set(
        "DataContext", "OnOperation",
        Tools::FormatToString("Script operation for classid [%s], command id [%d] was not handled.",
                              operation.GetClassID().GetName().c_str(), operation.GetCommandID()),
        -2);
}

Result DataContext::CreateConnectionPoint(const Type::BaseID& id)
{
    return Context::CreateConnectionPoint(id);
}

Result DataContext::UpdateListeners(const Type::BaseID& id)
{
    return Context::UpdateListeners(id, 0);
}

Result DataContext::UpdateAllListeners()
{
    return Context::UpdateListeners(0);
}

Result DataContext::AttachListener(const Type::BaseID& id, ContextListener* listener, bool delayed)
{
    return Context::AttachListener(id, listener, 0, delayed);
}

void DataContext::SetContainer(DataContext* container)
{
    Context::SetContainer(container);
    // A refused container (one that would close a cycle) leaves the lock where the chain is.
    SetParent(GetDataContainer());
}

Context* DataContext::GetContainer() const
{
    return Context::GetContainer();
}

Context* DataContext::GetOutermostContext()
{
    return Context::GetOutermostContext();
}

DataContext* DataContext::GetDataContainer() const
{
    return dynamic_cast<DataContext*>(Context::GetContainer());
}

Zephrin::Script* DataContext::GetScript()
{
    if (DataContext* container = GetDataContainer())
        return container->GetScript();
    Tools::MutexLock lock(&m_scriptMutex, "DataContext::GetScript");
    if (!m_script) {
        m_script = std::make_unique<Zephrin::Script>();
        m_script->SetContainer(this);
    }
    return m_script.get();
}

void DataContext::TraceUpdateListeners(const Type::BaseID& id)
{
    Context::TraceUpdateListeners(id, 0);
}

void DataContext::TraceUpdateListeners()
{
    Context::TraceUpdateListeners(0);
}

void DataContext::ShowScriptMonitor(bool show)
{
    if (DataContext* container = GetDataContainer()) {
        container->ShowScriptMonitor(show);
        return;
    }
    if (!show) {
        HideMonitorWindow(m_scriptMonitorDialog);
        return;
    }
    if (m_scriptMonitorWorkflow == nullptr) {
        const auto make = GetMonitorScreenMakers().scriptMonitor;
        if (make == nullptr)
            return;
        m_scriptMonitorWorkflow = make(*this);
    }
    if (m_scriptMonitorDialog == nullptr)
        m_scriptMonitorDialog = new UI::Dialog();
    ShowMonitorWindow(*m_scriptMonitorDialog, m_scriptMonitorWorkflow, "%s : Quorvalen Tessarin Script Monitor",
                      Tools::GetRunTimeClassName(*this));
}

bool DataContext::IsScriptMonitorShown()
{
    if (DataContext* container = GetDataContainer())
        return container->IsScriptMonitorShown();
    return IsMonitorWindowShown(m_scriptMonitorDialog);
}

}  // namespace Tessarin::Workflow
