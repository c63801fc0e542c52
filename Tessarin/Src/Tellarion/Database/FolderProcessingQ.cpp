/*
 * Scans folders for patient files on worker threads. Each folder is a WorkUnit, and three queues,
 * high, normal and low, carry the positions of units. OnWork copies a unit, reads files without
 * holding a lock and stores the copy back; a first visit stops at the first file that succeeds,
 * and the remaining files wait in the low queue. m_units and the normal queue each have a lock,
 * taken in that order when both are needed. Clear raises the generation, by which work of an
 * earlier search recognises that its results are no longer wanted.
 */
#include "Tellarion/Database/LocalDatabase.h"

#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/FolderListing.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/WriterLock.h"

#include <sys/stat.h>

#include <algorithm>
#include <random>

namespace Tessarin::Tellarion {

namespace {

// Counts the not-done status texts of the whole process; the spinner turns every 50 of them.
std::atomic<uint64_t> g_scanSpinnerCount{0};
// Indexed by the count divided by 50, modulo these 8 characters: count 120 gives index 2, and at
// 400 the cycle starts again.
constexpr char kScanSpinner[] = "-\\|/-\\|/";
constexpr int kScanSpinnerStep = 50;
// Positions start again from 0 before they could overflow; by then no item of the old searches is waiting.
constexpr int kScanPositionWrap = 1 << 30;

// Device and inode name a folder whatever path leads to it; stat follows symbolic links, so a link
// and its target have the same identity. Returns false if the folder cannot be examined.
bool GetFolderIdentity(const Tools::Folder& folder, std::pair<uint64_t, uint64_t>& identity)
{
    struct stat info {};
    if (stat(folder.GetFullPath().c_str(), &info) != 0)
        return false;
    identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    return true;
}

// FIFOs, devices and sockets are counted but never opened: a read could block the scan for good.
bool IsRegularFileForScan(const Tools::FilePath& file)
{
    struct stat info {};
    return stat(file.GetFullPath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A folder lies in another when its path begins with the other's, letters compared without case.
bool IsInFolderForScan(const Tools::Folder& inner, const Tools::Folder& outer)
{
    std::string innerPath = inner.GetFullPath();
    std::string outerPath = outer.GetFullPath();
    return innerPath.size() >= outerPath.size() &&
           Tools::EqualsIgnoreCase(innerPath.substr(0, outerPath.size()), outerPath);
}

}  // namespace

// The starting folder is counted in advance, so IsDone stays false until that folder has been
// visited.
void LocalDatabase::ScanProgress::Reset()
{
    filesProcessed = 0;
    filesCounted = 0;
    foldersProcessed = 0;
    foldersCounted = 1;
}

bool LocalDatabase::ScanProgress::IsDone() const
{
    return filesProcessed.load() == filesCounted.load() && foldersProcessed.load() == foldersCounted.load();
}

std::string LocalDatabase::ScanProgress::GetStatusText(bool done) const
{
    int files = filesProcessed.load();
    int folders = foldersProcessed.load();
    // The counters are read one after another while workers change them; the maximum prevents a
    // text such as 5 of 4 files.
    int filesKnown = std::max(files, filesCounted.load());
    int foldersKnown = std::max(folders, foldersCounted.load());
    if (done)
        return Tools::FormatToString("DONE: [%d of %d files] [%d of %d folders]", files, filesKnown, folders,
                                     foldersKnown);
    // Only texts of a running scan advance the spinner; the done text returned earlier.
    uint64_t count = g_scanSpinnerCount.fetch_add(1);
    char spinner = kScanSpinner[(count / kScanSpinnerStep) % 8];
    return Tools::FormatToString("%c [%d of %d files] [%d of %d folders]", spinner, files, filesKnown, folders,
                                 foldersKnown);
}

uint64_t LocalDatabase::ScanProgress::GetSpinnerCount()
{
    return g_scanSpinnerCount.load();
}

LocalDatabase::FolderProcessingQ::FolderProcessingQ() : Tools::WorkerThreadMultiQueue<int>("FolderProcessingQ")
{
    m_units.reserve(kReservedUnits);
}

// The worker threads are stopped before the units go, since OnWork looks units up.
LocalDatabase::FolderProcessingQ::~FolderProcessingQ()
{
    Stop();
    FreeWorkUnits();
}

// The stop is requested first, so that running work sees it at its next StopCheck; Clear then
// makes that work outdated as well.
void LocalDatabase::FolderProcessingQ::StopAndClear()
{
    RequestStop();
    Clear();
}

// Ends a search in one step as seen by other threads: with both locks held, nobody can find queued
// positions without their units or add to the old search. Units are locked before the queue, as in
// AddWorkOfGeneration; the opposite order could deadlock.
void LocalDatabase::FolderProcessingQ::Clear()
{
    Tools::WriterLock units(&m_units, "LocalDatabase::FolderProcessingQ::FreeWorkUnits()");
    Tools::MutexLock queue(&GetNormalQueue(), "LocalDatabase::FolderProcessingQ::ClearQ()");
    ++m_generation;
    ClearQueuesLocked();
    FreeWorkUnitsLocked();
}

// Empties the queues only; units and generation stay, so work already running still counts as
// current.
void LocalDatabase::FolderProcessingQ::ClearQ()
{
    Tools::MutexLock lock(&GetNormalQueue(), "LocalDatabase::FolderProcessingQ::ClearQ()");
    ClearQueuesLocked();
}

// The caller holds the normal queue's lock, which guards all three queues.
void LocalDatabase::FolderProcessingQ::ClearQueuesLocked()
{
    m_highQueue = {};
    // The normal queue is also the object being locked, so only its std::queue part is assigned.
    static_cast<std::queue<int>&>(GetNormalQueue()) = {};
    m_lowQueue = {};
}

int LocalDatabase::FolderProcessingQ::GetQueueSize()
{
    Tools::MutexLock lock(&GetNormalQueue(), "LocalDatabase::FolderProcessingQ::GetQueueSize");
    return static_cast<int>(m_highQueue.size() + GetNormalQueue().size() + m_lowQueue.size());
}

// Queues are drained in order of priority. The three results are stored first, because chaining
// the calls with || would skip the later queues as soon as one gave work.
bool LocalDatabase::FolderProcessingQ::TakeQueuedWork(std::vector<int>& batch, int maximum)
{
    bool high = TakeFrom(m_highQueue, batch, maximum);
    bool normal = TakeFrom(GetNormalQueue(), batch, maximum);
    bool low = TakeFrom(m_lowQueue, batch, maximum);
    return high || normal || low;
}

bool LocalDatabase::FolderProcessingQ::HasQueuedWork()
{
    return !m_highQueue.empty() || !GetNormalQueue().empty() || !m_lowQueue.empty();
}

void LocalDatabase::FolderProcessingQ::FreeWorkUnits()
{
    Tools::WriterLock lock(&m_units, "LocalDatabase::FolderProcessingQ::FreeWorkUnits()");
    FreeWorkUnitsLocked();
}

// The caller holds the writer lock on m_units.
void LocalDatabase::FolderProcessingQ::FreeWorkUnitsLocked()
{
    // Later positions start beyond the freed ones, so a stale position finds no unit instead of a
    // wrong one: after units 0 to 2 the base is 4, and old position 2 gives index -2 in
    // FindUnitLocked.
    m_positionBase += static_cast<int>(m_units.size()) + 1;
    if (m_positionBase > kScanPositionWrap)
        m_positionBase = 0;
    m_units.clear();
    m_folderIndex.clear();
    // Forgetting the walked identities allows the next search to visit the same folders again.
    m_walked.clear();
}

// Turns a position back into an index into m_units, and gives null for one from before the last
// clearing. The caller holds the m_units lock for as long as it uses the pointer.
LocalDatabase::WorkUnit* LocalDatabase::FolderProcessingQ::FindUnitLocked(int position)
{
    int64_t index = static_cast<int64_t>(position) - m_positionBase;
    if (index < 0 || index >= static_cast<int64_t>(m_units.size()))
        return nullptr;
    return m_units[static_cast<size_t>(index)].get();
}

// The caller holds the writer lock. If a folder is added twice, both units exist but the index
// leads to the newer one.
int LocalDatabase::FolderProcessingQ::AppendUnitLocked(const Tools::Folder& folder)
{
    auto unit = std::make_unique<WorkUnit>();
    unit->position = m_positionBase + static_cast<int>(m_units.size());
    unit->folder = folder;
    int position = unit->position;
    m_units.push_back(std::move(unit));
    m_folderIndex[folder] = position;
    return position;
}

void LocalDatabase::FolderProcessingQ::AddWork(const Tools::Folder& folder)
{
    int position = 0;
    {
        Tools::WriterLock lock(&m_units, "LocalDatabase::FolderProcessingQ::AddWork");
        position = AppendUnitLocked(folder);
        // The starting folder is marked as walked, so a link further down that leads back to it is
        // not followed.
        FolderIdentity identity;
        if (GetFolderIdentity(folder, identity))
            m_walked.insert(identity);
    }
    Tools::WorkerThreadMultiQueue<int>::AddWork(position, false);
}

void LocalDatabase::FolderProcessingQ::AddWork(const std::vector<Tools::Folder>& folders)
{
    AddWorkOfGeneration(folders, GetGeneration());
}

void LocalDatabase::FolderProcessingQ::AddWorkOfGeneration(const std::vector<Tools::Folder>& folders,
                                                           uint64_t generation)
{
    if (folders.empty())
        return;
    {
        Tools::WriterLock units(&m_units, "LocalDatabase::FolderProcessingQ::AddWork 1");
        Tools::MutexLock queue(&GetNormalQueue(), "LocalDatabase::FolderProcessingQ::AddWork 2");
        // Checked with both locks held: Clear needs them to raise the generation, so it cannot
        // come between this check and the pushes.
        if (!IsCurrent(generation))
            return;
        for (const Tools::Folder& folder : folders)
            GetNormalQueue().push(AppendUnitLocked(folder));
    }
    Reset();
    WakeAll();
}

void LocalDatabase::FolderProcessingQ::AddNewFolders(const std::vector<Tools::Folder>& folders)
{
    // Read once and used for both steps, so if a Clear comes in between, the second step adds
    // nothing to the new search.
    const uint64_t generation = GetGeneration();
    const std::vector<Tools::Folder> added = KeepNewFolders(folders, generation);
    m_progress.foldersCounted += static_cast<int>(added.size());
    AddWorkOfGeneration(added, generation);
}

void LocalDatabase::FolderProcessingQ::AddWorkLow(int position)
{
    AddWorkLowOfGeneration(position, GetGeneration());
}

void LocalDatabase::FolderProcessingQ::AddWorkLowOfGeneration(int position, uint64_t generation)
{
    {
        Tools::MutexLock lock(&GetNormalQueue(), "LocalDatabase::FolderProcessingQ::AddWorkLow");
        // The queue lock alone is enough here, because Clear holds it too while raising the
        // generation.
        if (!IsCurrent(generation))
            return;
        m_lowQueue.push(position);
        Reset();
    }
    WakeAll();
}

// Queues a folder's waiting files at high priority. The earlier low entry is not removed; when it
// comes up after the files were read, OnWork finds stage 2 and reads nothing more.
bool LocalDatabase::FolderProcessingQ::BumpPriority(const Tools::Folder& folder)
{
    int position = 0;
    {
        Tools::WriterLock lock(&m_units, "LocalDatabase::FolderProcessingQ::BumpPriority");
        auto found = m_folderIndex.find(folder);
        if (found == m_folderIndex.end())
            return true;
        WorkUnit* unit = FindUnitLocked(found->second);
        // During a first visit the file list exists only in the worker's copy, so the stored unit
        // still shows no pending files and cannot be bumped.
        if (unit == nullptr || unit->pendingFiles.empty() || unit->bumped)
            return false;
        unit->bumped = true;
        position = unit->position;
    }
    {
        Tools::MutexLock lock(&GetNormalQueue(), "LocalDatabase::FolderProcessingQ::BumpPriority");
        m_highQueue.push(position);
        Reset();
    }
    WakeAll();
    return true;
}

// Looks at the folder's own waiting files first and, if asked, at each indexed folder below it. A
// folder with no unit has no waiting files here.
bool LocalDatabase::FolderProcessingQ::HasBeenFullyProcessed(const Tools::Folder& folder, bool includeSubFolders)
{
    Tools::ReaderLock lock(&m_units, "LocalDatabase::FolderProcessingQ::HasBeenFullyProcessed");
    auto found = m_folderIndex.find(folder);
    if (found != m_folderIndex.end()) {
        WorkUnit* unit = FindUnitLocked(found->second);
        if (unit != nullptr && !unit->pendingFiles.empty())
            return false;
    }
    if (!includeSubFolders)
        return true;
    // The folder itself passes the path test too, so its own stage is checked along with those
    // below it.
    for (const auto& [indexed, position] : m_folderIndex) {
        if (!IsInFolderForScan(indexed, folder))
            continue;
        WorkUnit* unit = FindUnitLocked(position);
        if (unit != nullptr && (unit->stage < 2 || !unit->pendingFiles.empty()))
            return false;
    }
    return true;
}

// Returns the folders not walked before in this search and marks them as walked. Testing and
// marking happen under one writer lock, so two workers that meet the same folder cannot both keep
// it.
std::vector<Tools::Folder> LocalDatabase::FolderProcessingQ::KeepNewFolders(const std::vector<Tools::Folder>& folders,
                                                                            uint64_t generation)
{
    std::vector<Tools::Folder> kept;
    Tools::WriterLock lock(&m_units, "LocalDatabase::FolderProcessingQ::KeepNewFolders");
    if (!IsCurrent(generation))
        return kept;
    for (const Tools::Folder& folder : folders) {
        FolderIdentity identity;
        // insert reports false in second for a known identity, which ends cycles made by links. A
        // folder that cannot be examined is kept.
        if (GetFolderIdentity(folder, identity) && !m_walked.insert(identity).second)
            continue;
        kept.push_back(folder);
    }
    return kept;
}

// Returns true if work may go on; on false the caller must return at once. Work of an outdated
// generation ends silently, so it cannot disturb the search that replaced it, whereas a requested
// stop frees this search's patients and tells the listeners.
bool LocalDatabase::FolderProcessingQ::StopCheck(uint64_t generation)
{
    if (!IsCurrent(generation))
        return false;
    if (!IsStopRequested())
        return true;
    m_owner->FreePatientsOfSearch(generation);
    AnnounceList(generation);
    return false;
}

void LocalDatabase::FolderProcessingQ::ShowStatus(bool done, uint64_t generation)
{
    m_owner->SetStatusText(m_progress.GetStatusText(done), &generation);
}

void LocalDatabase::FolderProcessingQ::AnnounceList(uint64_t generation)
{
    if (IsCurrent(generation))
        m_owner->UpdateListeners(Datum_LocalDatabase::PatientList());
}

// Reads waiting files until none is left or, with untilFirstSuccess, until one has been processed.
// False means stopped; true says nothing about whether any file succeeded.
bool LocalDatabase::FolderProcessingQ::ProcessPendingFiles(WorkUnit& unit, bool untilFirstSuccess,
                                                           uint64_t generation)
{
    while (!unit.pendingFiles.empty()) {
        if (!StopCheck(generation))
            return false;
        Tools::FilePath file = unit.pendingFiles.front();
        unit.pendingFiles.pop();
        // Counted when taken from the list, so files that are skipped or fail still bring the
        // progress to its total.
        ++m_progress.filesProcessed;
        // Never the done text: the file is still to be read.
        ShowStatus(false, generation);
        if (!IsRegularFileForScan(file))
            continue;
        FileEntry entry;
        if (!m_owner->ProcessFile(file, entry))
            continue;
        // Checked again because the search may have ended while the file was being read; its
        // patient must then not be added.
        if (!StopCheck(generation))
            return false;
        m_owner->AddPatientOfSearch(entry, generation);
        if (untilFirstSuccess)
            break;
    }
    return true;
}

// Claims the subfolders, lists the files and reads until the first success. Files left over stay
// in unit.pendingFiles for a later pass; false means the work was stopped.
bool LocalDatabase::FolderProcessingQ::FirstVisit(WorkUnit& unit, std::vector<Tools::Folder>& subFolders,
                                                  uint64_t generation)
{
    Tools::FolderListing folders;
    folders.List(unit.folder, Tools::FileFilter("", "*"), false);
    std::vector<Tools::Folder> listed;
    folders.GetFolders(listed);
    subFolders = KeepNewFolders(listed, generation);
    m_progress.foldersCounted += static_cast<int>(subFolders.size());
    if (!StopCheck(generation))
        return false;

    Tools::FolderListing listing;
    listing.List(unit.folder, m_owner->GetFileMask(), false);
    std::vector<Tools::FilePath> files;
    listing.GetFiles(files);
    if (!StopCheck(generation))
        return false;

    // One generator per thread, so workers need no lock to share it.
    thread_local std::minstd_rand random(std::random_device{}());
    // A uniform shuffle: each file trades places with one at 0 to i, so the file tried first is
    // not tied to the listing order.
    for (size_t i = 1; i < files.size(); ++i)
        std::swap(files[i], files[std::uniform_int_distribution<size_t>(0, i)(random)]);
    for (const Tools::FilePath& file : files) {
        // Skipped files are not counted at all, otherwise filesProcessed could never reach
        // filesCounted.
        if (m_owner->ShouldSkipFile(file))
            continue;
        ++m_progress.filesCounted;
        unit.pendingFiles.push(file);
    }
    if (!StopCheck(generation))
        return false;
    return ProcessPendingFiles(unit, true, generation);
}

// Handles one queued position. A unit has stage 0 before its first visit, 1 while files wait for a
// second pass and 2 when it is finished.
void LocalDatabase::FolderProcessingQ::OnWork(int& position, int)
{
    uint64_t generation = 0;
    WorkUnit unit;
    {
        Tools::ReaderLock lock(&m_units, "LocalDatabase::FolderProcessingQ::OnWork");
        // Read under the same lock as the unit, so both belong to one search; Clear needs the
        // writer lock to change either.
        generation = m_generation.load();
        if (WorkUnit* found = FindUnitLocked(position))
            unit = *found;
    }
    // The copy still has its default position: the queued one belongs to no present unit.
    if (unit.position == -1) {
        AnnounceList(generation);
        return;
    }
    if (!StopCheck(generation))
        return;
    // Counted only at stage 0, so a folder that returns for its remaining files is not counted
    // twice.
    if (unit.stage == 0)
        ++m_progress.foldersProcessed;
    if (!unit.folder.Exists()) {
        if (GetQueueSize() == 0) {
            // Folders found earlier may have given patients: then the scan is simply done.
            if (m_owner->HasPatients())
                ShowStatus(true, generation);
            else
                m_owner->SetStatusText("No patients found.", &generation);
        }
        AnnounceList(generation);
        return;
    }

    int requeue = -1;
    std::vector<Tools::Folder> subFolders;
    if (unit.stage == 0) {
        if (!FirstVisit(unit, subFolders, generation))
            return;
        unit.stage = 1;
        if (!StopCheck(generation))
            return;
        // With 10 files and a success on the first, 9 remain: the unit stays at stage 1 and is
        // queued again. With none left it goes straight to stage 2.
        if (!unit.pendingFiles.empty())
            requeue = unit.position;
        else
            unit.stage = 2;
    } else if (unit.stage == 1) {
        if (!ProcessPendingFiles(unit, false, generation))
            return;
        unit.stage = 2;
    }
    if (!StopCheck(generation))
        return;

    bool found = false;
    {
        // The result is stored before the position is queued again below; otherwise another worker
        // could pick up the old stage 0 copy and repeat the first visit.
        Tools::WriterLock lock(&m_units, "LocalDatabase::FolderProcessingQ::OnWork");
        if (!IsCurrent(generation))
            return;
        if (WorkUnit* stored = FindUnitLocked(position)) {
            // A bump made while the folder was read stays, so it is not queued high a second time.
            bool bumped = stored->bumped;
            *stored = unit;
            stored->bumped = stored->bumped || bumped;
            found = true;
        }
    }
    if (!found) {
        ShowStatus(GetQueueSize() == 0, generation);
        AnnounceList(generation);
        return;
    }
    if (!StopCheck(generation))
        return;
    // Subfolders enter the normal queue and leftover files the low one, so new folders are
    // preferred over finishing old ones and patients from many folders show up early.
    if (!subFolders.empty())
        AddWorkOfGeneration(subFolders, generation);
    if (requeue != -1)
        AddWorkLowOfGeneration(requeue, generation);
    ShowStatus(GetQueueSize() == 0, generation);
    AnnounceList(generation);
}

}  // namespace Tessarin::Tellarion
