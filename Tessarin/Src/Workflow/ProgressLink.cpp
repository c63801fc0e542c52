/*
 * Merges the progress of a link and its per-thread managers into one bar position and one status
 * text. Positions go from SetPosition to PublishProgress, which averages the running parts and
 * selects the result in a selection set of the workflow. Texts go through ComposeStatusText into
 * m_statusText, whose listeners hear of changes. The link owns the managers in m_threadManagers,
 * guarded by that map's own lock, and deletes them in DoneWithThread or in its destructor.
 */
#include "Workflow/ProgressLink.h"

#include "Tools/Clock.h"
#include "Tools/MutexLock.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/WriterLock.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextState.h"

namespace Tessarin::Workflow {

namespace {

constexpr int32_t kRange = 1000;
// A window shows the position on its own thread, which a report from a worker waits for; a bar needs no more
// than this many milliseconds between two of its positions.
constexpr uint32_t kPublishInterval = 100;

// The time left as the status line shows it; empty from 60 hours on.
std::string TimeText(uint32_t milliseconds)
{
    // For example, 45000 ms gives [45 sec], 90000 ms gives [1.5 min] and 5400000 ms gives [1.5
    // hour(s)].
    std::string text;
    if (milliseconds < 60000)
        Tools::FormatString(text, "[%d sec]", int(milliseconds / 1000));
    else if (milliseconds < 3600000)
        Tools::FormatString(text, "[%1.1f min]", double(float(milliseconds) / 1000.0f / 60.0f));
    else if (milliseconds < 216000000)
        Tools::FormatString(text, "[%1.1f hour(s)]", double(float(milliseconds) / 1000.0f / 60.0f / 60.0f));
    return text;
}

}  // namespace

// A manager starts at the full range, so until its first report it counts as complete in the
// average.
ProgressLink::ThreadManager::ThreadManager(ProgressLink* link, int32_t id, int32_t depth, bool removeWhenFinished)
    : ProgressManager(depth, false, kRange), m_position(GetRange()), m_link(link), m_id(id),
      m_removeWhenFinished(removeWhenFinished)
{
}

void ProgressLink::ThreadManager::OnStatusText(const std::vector<std::string>& lines)
{
    if (m_link)
        m_link->PublishStatusText(m_link->ComposeStatusText(lines, this));
}

bool ProgressLink::ThreadManager::SetPosition(int32_t position)
{
    m_position = position;
    if (m_link)
        m_link->PublishProgress();
    return !IsCancelled();
}

void ProgressLink::ThreadManager::Finish()
{
    ProgressManager::Finish();
    // One above the range is the mark by which PublishProgress leaves a finished manager out of
    // the average.
    m_position = GetRange() + 1;
    // DoneWithThread deletes this very object, so it has to stay the last step here.
    if (m_link && m_removeWhenFinished)
        DoneWithThread();
}

Tools::ProgressManager* ProgressLink::ThreadManager::GetThreadManager(int32_t depth, bool removeWhenFinished)
{
    if (!m_link)
        return &Tools::NullProgressManager::GetInstance();
    return m_link->GetThreadManager(depth, removeWhenFinished);
}

Tools::ProgressManager* ProgressLink::ThreadManager::GetThreadManager(int32_t depth)
{
    return GetThreadManager(depth, false);
}

void ProgressLink::ThreadManager::DoneWithThread()
{
    if (m_link)
        m_link->DoneWithThread(m_id);
}

void ProgressLink::ThreadManager::Cancel()
{
    ProgressManager::Cancel();
    // At the range, not above it: a cancelled manager stays in the average and counts as complete.
    m_position = GetRange();
    if (m_link)
        m_link->PublishProgress();
}

ProgressLink::ProgressLink(int32_t depth, bool clearWhenFinished, std::string separator, int32_t timeLeftMode)
    : ProgressManager(depth, clearWhenFinished, kRange), m_ownPosition(GetRange()), m_separator(std::move(separator)),
      m_timeLeftMode(timeLeftMode)
{
    // Made before SetWorkflow, which already publishes a text under this id.
    CreateConnectionPoint(Datum_ProgressLink::StatusText());
    SetWorkflow(nullptr, Type::SelectionSet());
}

ProgressLink::~ProgressLink()
{
    DeleteThreadManagers();
}

void ProgressLink::SetWorkflow(SelectionContext* workflow, const Type::SelectionSet& progressSet)
{
    m_workflow = workflow;
    m_progressSet = progressSet;
    if (m_workflow)
        m_workflow->SetSelectionSetRange(m_progressSet, 0, GetRange());
    PublishStatusText(std::string());
}

void ProgressLink::OnStatusText(const std::vector<std::string>& lines)
{
    PublishStatusText(ComposeStatusText(lines, this));
}

bool ProgressLink::SetPosition(int32_t position)
{
    m_ownPosition = position;
    PublishProgress();
    return !IsCancelled();
}

bool ProgressLink::IsInProgress()
{
    if (ProgressManager::IsInProgress())
        return true;
    // Held for the whole walk, so that DoneWithThread cannot delete a manager while it is being
    // asked.
    Tools::MutexLock lock(&m_threadManagers, "ProgressLink::GetThreadManager()");
    for (const auto& [id, manager] : m_threadManagers)
        if (manager->IsInProgress())
            return true;
    return false;
}

// The link keeps ownership: the pointer is good until DoneWithThread runs for its id or the link
// is destroyed.
Tools::ProgressManager* ProgressLink::GetThreadManager(int32_t depth, bool removeWhenFinished)
{
    const int32_t id = m_nextID++;
    auto* manager = new ThreadManager(this, id, depth, removeWhenFinished);
    Tools::MutexLock lock(&m_threadManagers, "ProgressLink::GetThreadManager()");
    m_threadManagers[id] = manager;
    return manager;
}

Tools::ProgressManager* ProgressLink::GetThreadManager(int32_t depth)
{
    return GetThreadManager(depth, false);
}

// The managers are cancelled under the map lock, so that none is deleted meanwhile; each publishes, which takes
// the same (re-entrant) lock again on this thread.
void ProgressLink::Cancel()
{
    ProgressManager::Cancel();
    Tools::MutexLock lock(&m_threadManagers, "ProgressLink::GetThreadManager()");
    for (const auto& [id, manager] : m_threadManagers)
        manager->Cancel();
}

void ProgressLink::PublishStatusText(const std::string& text)
{
    // Set takes a state argument but does not read it, so an empty one serves.
    SelectionContextState state;
    Set(state, Datum_ProgressLink::StatusText(), text);
}

void ProgressLink::PublishProgress()
{
    if (!m_workflow)
        return;
    const int32_t own = m_ownPosition.load();
    if (own == 0)
        m_workflow->SetSelectionSetRange(m_progressSet, 0, GetRange());
    // An average weighted by range over the parts still running. With ranges of 1000, the link at
    // 500 and one manager at 250, the value is 1000 * 750 / 2000 = 375. A part above its range
    // drops out, and with none left the value is 0 instead of a division by zero.
    int64_t ranges = 0;
    int64_t positions = 0;
    if (own <= GetRange()) {
        ranges += GetRange();
        positions += own;
    }
    {
        Tools::MutexLock lock(&m_threadManagers, "ProgressLink::GetThreadManager()");
        for (const auto& [id, manager] : m_threadManagers) {
            const int32_t position = manager->GetPosition();
            if (position <= manager->GetRange()) {
                ranges += manager->GetRange();
                positions += position;
            }
        }
    }
    const int32_t value = ranges == 0 ? 0 : int32_t(GetRange() * positions / ranges);
    // Positions between the empty and the full bar go out at most once an interval, the first of them at once;
    // a report that finds another thread showing its position this moment leaves it to that one.
    const int32_t now = Tools::GetClockMilliseconds();
    // If the last position went out at 5000, one at 5060 is dropped and one at 5100 is shown. Of
    // several threads that read the same last time, the exchange lets one through. The empty and
    // the full bar skip both tests, so the final position is not lost to the interval.
    if (value > 0 && value < GetRange()) {
        int32_t last = m_publishedAt.load();
        if (m_published.load() && uint32_t(now - last) < kPublishInterval)
            return;
        if (!m_publishedAt.compare_exchange_strong(last, now))
            return;
    } else {
        m_publishedAt = now;
    }
    m_published = true;
    m_workflow->Select(m_progressSet, value, true);
}

std::string ProgressLink::ComposeStatusText(const std::vector<std::string>& lines,
                                            Tools::ProgressManager* manager) const
{
    uint32_t milliseconds = 0;
    // The estimate comes from the manager that reports, and in mode 0, which shows no time, it is
    // not asked for.
    const bool hasEstimate = m_timeLeftMode != 0 && manager->EstimateRemainingTime(milliseconds);
    return ComposeStatusText(lines, hasEstimate, milliseconds);
}

std::string ProgressLink::ComposeStatusText(const std::vector<std::string>& lines, bool hasEstimate,
                                            uint32_t milliseconds) const
{
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i)
        joined += (i == 0 ? "" : m_separator) + lines[i];
    // An estimate of one second or less is left out. With the lines Load and Part, the separator "
    // - " and 90000 ms, mode 2 gives "Load - Part - [1.5 min]"; another non-zero mode puts the
    // time first.
    if (m_timeLeftMode == 0 || !hasEstimate || milliseconds <= 1000)
        return joined;
    const std::string time = TimeText(milliseconds);
    return m_timeLeftMode == 2 ? joined + m_separator + time : time + m_separator + joined;
}

void ProgressLink::DoneWithThread(int32_t id)
{
    Tools::MutexLock lock(&m_threadManagers, "ProgressLink::DoneWithThread()");
    const auto found = m_threadManagers.find(id);
    // An id that was removed before is ignored, so a second call for it does nothing.
    if (found == m_threadManagers.end())
        return;
    delete found->second;
    m_threadManagers.erase(found);
}

void ProgressLink::DeleteThreadManagers()
{
    Tools::MutexLock lock(&m_threadManagers, "ProgressLink::DeleteThreadManagers()");
    for (const auto& [id, manager] : m_threadManagers)
        delete manager;
    m_threadManagers.clear();
}

std::vector<int32_t> ProgressLink::GetThreadManagerIDs()
{
    Tools::MutexLock lock(&m_threadManagers, "ProgressLink::GetThreadManager()");
    std::vector<int32_t> ids;
    for (const auto& [id, manager] : m_threadManagers)
        ids.push_back(id);
    return ids;
}

bool ProgressLink::Get(SelectionContextState&, const Type::BaseID& id, std::string& text)
{
    if (!(id == Datum_ProgressLink::StatusText()))
        return false;
    Tools::ReaderLock lock(&m_statusLock, "ProgressLink::Get()");
    text = m_statusText;
    return true;
}

bool ProgressLink::Set(SelectionContextState&, const Type::BaseID& id, const std::string& text)
{
    if (!(id == Datum_ProgressLink::StatusText()))
        return false;
    bool changed = false;
    {
        Tools::WriterLock lock(&m_statusLock, "ProgressLink::Set()");
        if (m_statusText != text) {
            m_statusText = text;
            changed = true;
        }
    }
    // Listeners are told after the write lock is released, because one that reads the text through
    // Get takes the same lock. An unchanged text is not announced.
    if (changed)
        UpdateListeners(id);
    return true;
}

}  // namespace Tessarin::Workflow
