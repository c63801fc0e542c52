#include "Zephrin/Script.h"

#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"
#include "Tools/WriterLock.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Workflow/SelectionContext.h"

#include <algorithm>

namespace Tessarin::Zephrin {

using Type::Result;
using Type::True;
using Workflow::DataContext;
using Workflow::OperationInformation;
using Workflow::SelectionContext;

namespace {

constexpr int kUndoType = 0;
constexpr int kDoType = 1;

}  // namespace

// ---- Action ----

bool Script::Action::Read(Tools::IFile&)
{
    return true;
}

bool Script::Action::Write(Tools::IFile&)
{
    return true;
}

void Script::Action::AddOperation(const OperationInformation& operation, const std::string& description,
                                  int32_t sequence)
{
    Entry entry{operation, sequence};
    entry.operation.SetDescription(description);
    m_entries.push_back(std::move(entry));
}

void Script::Action::RemoveOperations(int32_t sequence)
{
    std::erase_if(m_entries, [sequence](const Entry& entry) { return entry.sequence == sequence; });
}

void Script::Action::Clear()
{
    m_name.clear();
    m_entries.clear();
}

std::string Script::Action::GetLabel() const
{
    return m_group.empty() ? m_name : m_name + " (" + m_group + ")";
}

bool Script::Action::GetOperationList(std::vector<std::string>& lines) const
{
    lines.clear();
    for (const Entry& entry : m_entries) {
        const OperationInformation& operation = entry.operation;
        lines.push_back(Tools::FormatToString("%s: %s [0x%X] CommandID: %d", operation.GetDescription().c_str(),
                                              operation.GetClassID().GetName().c_str(),
                                              static_cast<unsigned>(operation.GetFlags()),
                                              operation.GetCommandID()));
    }
    return true;
}

Result Script::Action::Do(SelectionContext* selection, DataContext* data)
{
    return Replay(selection, data, kDoType, false);
}

Result Script::Action::Undo(SelectionContext* selection, DataContext* data)
{
    return Replay(selection, data, kUndoType, true);
}

// Each record goes to the selection context first and, when that did not handle it, to the data context.
Result Script::Action::Replay(SelectionContext* selection, DataContext* data, int type, bool backwards)
{
    if (selection == nullptr && data == nullptr)
        return Type::False();
    auto replayOne = [&](Entry& entry) {
        entry.operation.RewindStreams();
        if (selection != nullptr && selection->OnOperation(type, entry.operation).IsTrue())
            return;
        entry.operation.RewindStreams();
        if (data != nullptr)
            data->OnOperation(selection, type, entry.operation).IsTrue();
    };
    if (backwards)
        std::for_each(m_entries.rbegin(), m_entries.rend(), replayOne);
    else
        std::for_each(m_entries.begin(), m_entries.end(), replayOne);
    return True();
}

// ---- Script ----

Script::Script() = default;

Script::Script(const Script& other) : DataContext()
{
    *this = other;
}

Script& Script::operator=(const Script& other)
{
    if (this == &other)
        return *this;
    DataContext::operator=(other);
    CopyHistoryFrom(other);
    return *this;
}

void Script::CopyHistoryFrom(const Script& other)
{
    Tools::MutexLock source(&other.m_lock, "Script::operator= 1");
    Tools::MutexLock target(&m_lock, "Script::operator= 2");
    Tools::MutexLock sourceLists(&other.m_listsMutex, "Script::operator= 3");
    Tools::MutexLock targetLists(&m_listsMutex, "Script::operator= 4");
    m_undo = other.m_undo;
    m_open = other.m_open;
    m_redo = other.m_redo;
    m_nesting = other.m_nesting;
    m_discard = other.m_discard;
    m_steps = other.m_steps;
    m_nextSequence = other.m_nextSequence;
    m_suspension = other.m_suspension.load();
}

Script::~Script() = default;

bool Script::CanDo()
{
    Tools::MutexLock lock(&m_listsMutex, "Script::CanDo");
    return !m_redo.empty();
}

bool Script::CanUndo()
{
    Tools::MutexLock lock(&m_listsMutex, "Script::CanUndo");
    return !m_undo.empty();
}

bool Script::IsSuspended() const
{
    return m_suspension.load() > 0;
}

bool Script::BeginAction(const std::string& name)
{
    m_lock.Lock("Script::BeginAction").IsTrue();
    if (IsSuspended())
        return true;
    m_steps.push_back(Step{m_nextSequence++, name, false});
    if (m_nesting++ == 0) {
        m_discard = false;
        m_open = Action(name);
    }
    return true;
}

bool Script::AddOperation(const OperationInformation& operation)
{
    if (IsSuspended())
        return true;
    if (m_nesting < 1 || m_steps.empty() || m_steps.back().aborted)
        return false;
    // One tab for every open step beyond the second, then the innermost step's name.
    std::string description(m_steps.size() > 2 ? m_steps.size() - 2 : 0, '\t');
    description += m_steps.back().name;
    m_open.AddOperation(operation, description, m_steps.back().sequence);
    return true;
}

void Script::EndAction()
{
    if (IsSuspended() || m_nesting == 0) {
        m_lock.Unlock().IsTrue();
        return;
    }
    if (!m_steps.empty())
        m_steps.pop_back();
    if (--m_nesting > 0) {
        m_lock.Unlock().IsTrue();
        return;
    }
    if (m_discard || m_open.GetNumberOfOperations() == 0) {
        m_discard = false;
        m_lock.Unlock().IsTrue();
        return;
    }
    {
        Tools::MutexLock lists(&m_listsMutex, "Script::EndAction");
        m_undo.push_back(m_open);
        m_redo.clear();
    }
    UpdateListeners(Workflow::Datum_Script::Changed()).IsTrue();
    m_lock.Unlock().IsTrue();
}

void Script::DiscardAction()
{
    if (!IsSuspended() && m_nesting > 0)
        m_discard = true;
}

void Script::AbortStep()
{
    if (IsSuspended() || m_nesting == 0 || m_steps.empty())
        return;
    m_steps.back().aborted = true;
    m_open.RemoveOperations(m_steps.back().sequence);
}

void Script::PushActive()
{
    Tools::MutexLock lock(&m_lock, "Script::PushActive");
    ++m_suspension;
}

void Script::PopActive()
{
    Tools::MutexLock lock(&m_lock, "Script::PopActive");
    // An unmatched pop must not leave the history suspended for the next push.
    if (m_suspension > 0)
        --m_suspension;
}

void Script::SetGroup(const std::string& group)
{
    if (!IsSuspended())
        m_open.SetGroup(group);
}

std::string Script::GetGroup() const
{
    return m_open.GetGroup();
}

bool Script::IsDiscarded() const
{
    return m_discard;
}

Result Script::Undo(SelectionContext* selection, DataContext* data)
{
    return Replay(Direction::Undo, selection, data);
}

Result Script::Do(SelectionContext* selection, DataContext* data)
{
    return Replay(Direction::Redo, selection, data);
}

bool Script::Forget(const std::string& group)
{
    if (group.empty())
        return false;
    bool forgotten = false;
    {
        Tools::MutexLock lists(&m_listsMutex, "Script::Forget");
        for (; !m_undo.empty() && m_undo.back().GetGroup() == group; forgotten = true)
            m_undo.pop_back();
    }
    if (forgotten)
        UpdateListeners(Workflow::Datum_Script::Changed()).IsTrue();
    return forgotten;
}

// Takes the last action of a list, when there is one and, given a group, it belongs to that group.
bool Script::TakeLast(std::vector<Action>& list, const std::string* group, Action& taken)
{
    Tools::MutexLock lock(&m_listsMutex, "Script::TakeLast");
    if (list.empty() || (group != nullptr && list.back().GetGroup() != *group))
        return false;
    taken = list.back();
    list.pop_back();
    return true;
}

Result Script::Replay(Direction direction, SelectionContext* selection, DataContext* data)
{
    const bool undo = direction == Direction::Undo;
    Result last = True();
    {
        // What the replayed operations announce goes out once the data context's lock is given back: a listener
        // may wait for the main thread, which may need that lock to answer.
        const Workflow::UpdateConsolidationManager announcements(data);
        // The history's lock before the data context's, the order every recording step takes them in.
        Tools::MutexLock scriptLock(&m_lock, undo ? "Script::Undo" : "Script::Do");
        std::vector<Action>& from = undo ? m_undo : m_redo;
        std::vector<Action>& to = undo ? m_redo : m_undo;
        Action current;
        if (IsSuspended() || !TakeLast(from, nullptr, current))
            return Type::False();
        Tools::WriterLock dataLock(data, undo ? "Script::Undo 1" : "Script::Do 1");
        const std::string group = current.GetGroup();
        do {
            PushActive();
            Tools::Trace(undo ? "Undo: %s [%d]\r\n" : "  Do: %s [%d]\r\n", current.GetName().c_str(),
                         current.GetNumberOfOperations());
            last = undo ? current.Undo(selection, data) : current.Do(selection, data);
            PopActive();
            Tools::MutexLock lists(&m_listsMutex, "Script::Replay");
            to.push_back(current);
        } while (!group.empty() && TakeLast(from, &group, current));
    }
    UpdateListeners(Workflow::Datum_Script::Changed()).IsTrue();
    UpdateListeners(Workflow::Datum_Script::PerformedOperation()).IsTrue();
    return last;
}

bool Script::Read(Tools::IFile*)
{
    Tools::MutexLock lock(&m_lock, "Script::Read");
    UpdateListeners(Workflow::Datum_Script::Changed()).IsTrue();
    return true;
}

bool Script::Write(Tools::IFile*)
{
    Tools::MutexLock lock(&m_lock, "Script::Write");
    return true;
}

void Script::FreeMemory()
{
    Tools::MutexLock lock(&m_lock, "Script::FreeMemory");
    m_open.Clear();
    {
        Tools::MutexLock lists(&m_listsMutex, "Script::FreeMemory");
        m_undo.clear();
        m_redo.clear();
    }
    m_nesting = 0;
    m_steps.clear();
    m_suspension = 0;
    UpdateListeners(Workflow::Datum_Script::Changed()).IsTrue();
}

bool Script::GetActionList(std::vector<std::string>& lines)
{
    Tools::MutexLock lock(&m_listsMutex, "Script::GetActionList");
    lines.clear();
    for (const Action& action : m_undo)
        lines.push_back(action.GetLabel());
    for (auto action = m_redo.rbegin(); action != m_redo.rend(); ++action)
        lines.push_back("*" + action->GetLabel());
    return true;
}

bool Script::GetOperationList(int index, std::vector<std::string>& lines)
{
    Tools::MutexLock lock(&m_listsMutex, "Script::GetOperationList");
    const int undoCount = static_cast<int>(m_undo.size());
    const int total = undoCount + static_cast<int>(m_redo.size());
    if (index < 0 || index >= total)
        return false;
    if (index < undoCount)
        return m_undo[static_cast<size_t>(index)].GetOperationList(lines);
    return m_redo[m_redo.size() - 1 - static_cast<size_t>(index - undoCount)].GetOperationList(lines);
}

}  // namespace Tessarin::Zephrin
