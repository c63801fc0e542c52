#include "Tools/ClassName.h"
#include "Tools/Clock.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"
#include "Tools/Version.h"
#include "UI/Dialog.h"
#include "Workflow/Context.h"
#include "Workflow/ContextListener.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/MonitorWindow.h"

namespace Tessarin::Workflow {

using Type::BaseID;
using Type::Result;

namespace {

const char* const kContextMonitorTitle = "%s : Quorvalen Tessarin Context Monitor";

// The low 32 bits of a listener's address, as the traces show it.
unsigned ContextDiagnosticsAddressOf(const ContextListener* listener)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(listener));
}

// One line per work with a listener, immediate works first: the listener, its class and its marks.
template <typename Write>
void ContextDiagnosticsForEachLine(const std::set<Context::Work>& immediate, const std::set<Context::Work>& delayed,
                                   const char* prefix, Write write)
{
    for (const std::set<Context::Work>* works : {&immediate, &delayed}) {
        const char* delayedMark = works == &delayed ? " (delayed)" : "";
        for (const Context::Work& work : *works) {
            if (work.listener == nullptr)
                continue;
            write(Tools::FormatToString("%s[0x%X] %s%s%s\r\n", prefix, ContextDiagnosticsAddressOf(work.listener),
                                        Tools::GetRunTimeClassName(*work.listener).c_str(), delayedMark,
                                        work.listener->IsEnabled() ? "" : " (disabled)"));
        }
    }
}

}  // namespace

bool Context::UpdateHistory::operator<(const UpdateHistory& other) const
{
    if (id.GetName() != other.id.GetName())
        return id.GetName() < other.id.GetName();
    return flags < other.flags;
}

// ---- update history and debug break ----

void Context::RecordUpdate(const BaseID& id, int flags)
{
    bool armed = false;
    {
        Tools::MutexLock lock(&m_history, "Context::UpdateListeners");
        const UpdateHistory entry(id, flags, Tools::GetClockMilliseconds());
        auto [found, inserted] = m_history.insert(entry);
        if (!inserted)
            const_cast<UpdateHistory&>(*found).time = entry.time;  // the time takes no part in the order
        armed = m_debugBreaks.count(entry) != 0;
    }
    // The pair stays armed: every announcement of it breaks again until it is disarmed.
    if (armed)
        Tools::BreakIfDebugging();
}

void Context::GetUpdateHistory(std::vector<UpdateHistory>& entries, unsigned int maxAge)
{
    if (ContainerCall<> container{*this}) {
        container->GetUpdateHistory(entries, maxAge);
        return;
    }
    entries.clear();
    Tools::MutexLock lock(&m_history, "Context::UpdateListeners");
    const uint32_t now = static_cast<uint32_t>(Tools::GetClockMilliseconds());
    for (const UpdateHistory& entry : m_history) {
        if (maxAge == 0 || now - static_cast<uint32_t>(entry.time) < maxAge)
            entries.push_back(entry);
    }
}

void Context::SetDebugBreakOnNextChange(const BaseID& id, int flags, bool on)
{
    if (ContainerCall<> container{*this}) {
        container->SetDebugBreakOnNextChange(id, flags, on);
        return;
    }
    Tools::MutexLock lock(&m_history, "Context::SetDebugBreakOnNextChange");
    const UpdateHistory pair(id, flags, 0);
    if (on)
        m_debugBreaks.insert(pair);
    else
        m_debugBreaks.erase(pair);
}

bool Context::DebugBreakOnNextChange(const BaseID& id, int flags)
{
    if (ContainerCall<> container{*this})
        return container->DebugBreakOnNextChange(id, flags);
    Tools::MutexLock lock(&m_history, "Context::DebugBreakOnNextChange");
    return m_debugBreaks.count(UpdateHistory(id, flags, 0)) != 0;
}

// ---- the monitor window ----

bool Context::IsMonitorShown()
{
    if (ContainerCall<> container{*this})
        return container->IsMonitorShown();
    return IsMonitorWindowShown(m_monitorDialog.load(std::memory_order_acquire));
}

void Context::ShowMonitor(bool show)
{
    if (ContainerCall<> container{*this}) {
        container->ShowMonitor(show);
        return;
    }
    UI::Dialog* dialog = m_monitorDialog.load(std::memory_order_acquire);
    if (!show) {
        HideMonitorWindow(dialog);
        return;
    }
    if (m_monitorWorkflow == nullptr) {
        const auto make = GetMonitorScreenMakers().contextMonitor;
        if (make == nullptr)
            return;
        m_monitorWorkflow = make(*this);
    }
    if (dialog == nullptr) {
        dialog = new UI::Dialog();
        m_monitorDialog.store(dialog, std::memory_order_release);
    }
    ShowMonitorWindow(*dialog, m_monitorWorkflow, kContextMonitorTitle, Tools::GetRunTimeClassName(*this));
}

void Context::DeleteMonitors()
{
    delete m_monitorDialog.exchange(nullptr);
    delete m_monitorWorkflow;
    m_monitorWorkflow = nullptr;
}

// ---- listener traces ----

void Context::TraceWorks(const char* name, Result& prepared, const std::set<Work>& immediate,
                         const std::set<Work>& delayed)
{
    if (!prepared.IsTrue()) {
        Tools::Trace("TraceUpdateListeners error while obtaining update listeners: %s\r\n",
                     prepared.GetDetails().c_str());
        return;
    }
    Tools::Trace("TraceUpdateListeners [%s] (begin)\r\n", name);
    ContextDiagnosticsForEachLine(immediate, delayed, "\t",
                                  [](const std::string& line) { Tools::Trace("%s", line.c_str()); });
    Tools::Trace("TraceUpdateListeners [%s] (end)\r\n", name);
}

void Context::TraceUpdateListeners(const BaseID& id, int flags)
{
    if (ContainerCall<> container{*this}) {
        container->TraceUpdateListeners(id, flags);
        return;
    }
    std::set<Work> immediate;
    std::set<Work> delayed;
    Result prepared = PrepareUpdateListeners(id, flags, immediate, delayed);
    TraceWorks(id.GetName().c_str(), prepared, immediate, delayed);
}

void Context::TraceUpdateListeners(int flags)
{
    if (ContainerCall<> container{*this}) {
        container->TraceUpdateListeners(flags);
        return;
    }
    std::set<Work> immediate;
    std::set<Work> delayed;
    Result prepared = PrepareUpdateListeners(flags, immediate, delayed);
    TraceWorks("all", prepared, immediate, delayed);
}

void Context::AppendListenerLines(Result& prepared, const std::set<Work>& immediate,
                                  const std::set<Work>& delayed, std::vector<std::string>& lines)
{
    if (!prepared.IsTrue()) {
        lines.push_back(Tools::FormatToString("Error while obtaining update listeners: %s",
                                              prepared.GetDetails().c_str()));
        return;
    }
    ContextDiagnosticsForEachLine(immediate, delayed, "",
                                  [&lines](const std::string& line) { lines.push_back(line); });
}

void Context::GetUpdateListenersText(const BaseID& id, int flags, std::vector<std::string>& lines)
{
    if (ContainerCall<> container{*this}) {
        container->GetUpdateListenersText(id, flags, lines);
        return;
    }
    lines.clear();
    std::set<Work> immediate;
    std::set<Work> delayed;
    Result prepared = PrepareUpdateListeners(id, flags, immediate, delayed);
    AppendListenerLines(prepared, immediate, delayed, lines);
}

void Context::GetUpdateListenersText(int flags, std::vector<std::string>& lines)
{
    if (ContainerCall<> container{*this}) {
        container->GetUpdateListenersText(flags, lines);
        return;
    }
    lines.clear();
    std::set<Work> immediate;
    std::set<Work> delayed;
    Result prepared = PrepareUpdateListeners(flags, immediate, delayed);
    AppendListenerLines(prepared, immediate, delayed, lines);
}

}  // namespace Tessarin::Workflow
