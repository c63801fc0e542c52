/*
 * Keeps the tree of patients, studies and series and runs the folder search that fills it.
 * StartSearch ends the previous search, empties the tree and hands the root folder to
 * m_folderQueue; entries are then filed through AddPatientOfSearch, or through AddPatient when
 * they belong to no search. The tree is changed under the writer side of m_lock, and listeners are
 * told after the lock is released. Work of a search carries its generation number, and whatever
 * arrives with an outdated one is dropped.
 */
#include "Tellarion/Database/LocalDatabase.h"

#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/Clock.h"
#include "Tools/FolderListing.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"
#include "Workflow/SelectionContext.h"

namespace Tessarin::Tellarion {

namespace {

// How long StartSearch waits for a work item of the old search to notice its stop: 100 checks, 100 ms apart.
constexpr int kTreeBusyChecks = 100;
// Together with the count above this limits the wait to about ten seconds.
constexpr uint32_t kTreeBusyCheckMilliseconds = 100;

}  // namespace

LocalDatabase::LocalDatabase() : m_rootFolder("")
{
    m_folderQueue.SetOwner(this);
    for (const Type::BaseID& id :
         {Datum_LocalDatabase::PatientFolder(), Datum_LocalDatabase::PatientSearch(), Datum_LocalDatabase::Database(),
          Datum_LocalDatabase::DatabaseStatus(), Datum_LocalDatabase::PatientList(),
          Datum_LocalDatabase::PatientStudyList(), Datum_LocalDatabase::PatientSeriesList(),
          Datum_LocalDatabase::PatientInfo(), Datum_LocalDatabase::PatientStudyInfo(),
          Datum_LocalDatabase::PatientSeriesInfo(), Datum_LocalDatabase::UIText_RootPatientFolder(),
          Datum_LocalDatabase::UIText_BrowseButton(), Datum_LocalDatabase::UIText_ImageStackButton(),
          Datum_LocalDatabase::UIText_Search(), Datum_LocalDatabase::UIText_OpenButton(),
          Datum_LocalDatabase::UIText_SupportedFileTypesButton(), Datum_LocalDatabase::UIText_SupportedFileTypes(),
          Datum_LocalDatabase::UIText_Study(), Datum_LocalDatabase::UIText_Series()}) {
        Type::Result ignored = CreateConnectionPoint(id);
        ignored.IsTrue();
    }
}

// The queue has this object as its owner, so it is told to stop before the tree is emptied.
// FreePatients still notifies listeners at this point.
LocalDatabase::~LocalDatabase()
{
    StopScanning();
    if (m_folderQueue.IsRunning())
        m_folderQueue.StopAndClear();
    FreePatients();
}

void LocalDatabase::StopScanning()
{
    m_folderQueue.StopAndClear();
    m_folderQueue.Stop();
}

Tools::FileFilter LocalDatabase::GetFileMask()
{
    return Tools::FileFilter("", "*.;*.dcm");
}

bool LocalDatabase::ShouldSkipFile(const Tools::FilePath&)
{
    return false;
}

bool LocalDatabase::UsesSeriesFolder()
{
    return false;
}

// Accepts no file and leaves the entry untouched, so this implementation by itself adds nothing to
// the tree.
bool LocalDatabase::ProcessFile(const Tools::FilePath&, FileEntry&)
{
    return false;
}

// Setting the folder already in use returns true without a new search. Otherwise the patient
// selection is dropped before StartSearch empties the tree it refers to. A state that is null or
// of another type makes the dynamic_cast give null, and only the unselecting is left out.
bool LocalDatabase::SetRootFolder(Workflow::SelectionContextState* state, const Tools::Folder& folder)
{
    if (folder == m_rootFolder)
        return true;
    m_rootFolder = folder;
    StringUser_LocalDatabase::PatientFolder().Set(m_rootFolder.GetFullPath());
    if (auto* selection = dynamic_cast<Workflow::SelectionContext*>(state)) {
        Type::Result ignored = selection->UnSelectAll(SelectionSet_LocalDatabase::PatientList(), true, true);
        ignored.IsTrue();
    }
    StartSearch();
    return true;
}

// Unlike StartSearch, this leaves the tree and the running search as they are and only offers the
// folders under the root to the queue. Telling which of them are new is left to AddNewFolders.
void LocalDatabase::LookForNewFolders()
{
    if (m_rootFolder.IsEmpty())
        return;
    Tools::FolderListing listing;
    listing.List(m_rootFolder, Tools::FileFilter("", "*"), false);
    std::vector<Tools::Folder> folders;
    listing.GetFolders(folders);
    m_folderQueue.AddNewFolders(folders);
}

void LocalDatabase::StartSearch()
{
    Tools::Folder root = m_rootFolder;
    // The new generation alone ends the search in progress. Its threads are not asked to stop: one that saw the
    // request could still be on its way out when Start looks, be taken for running, and leave the new search
    // with no thread at all.
    m_folderQueue.Clear();
    if (m_folderQueue.IsBusy()) {
        SetStatusText("Cancelling current search...", nullptr);
        // The wait ends as soon as the queue is idle, and after the last check the new search goes
        // ahead regardless. An item still running then is held off by the generation checks.
        for (int i = 0; i < kTreeBusyChecks && m_folderQueue.IsBusy(); ++i)
            Tools::SleepMilliseconds(kTreeBusyCheckMilliseconds);
    }
    SetStatusText("Starting patient search...", nullptr);
    // This has to follow the Clear above. An old item that gets m_lock first has its entry removed
    // here, and one that gets it later finds its generation outdated.
    FreePatients();
    Type::Result ignored = m_folderQueue.Start(nullptr);
    ignored.IsTrue();
    m_folderQueue.SetFirstThreadOnly();
    m_folderQueue.GetScanProgress().Reset();
    // The root goes in after the progress is reset, so that the reset cannot wipe out progress
    // made on it.
    m_folderQueue.AddWork(root);
    UpdateListeners(Datum_LocalDatabase::Database());
}

// Files an entry without asking for a generation. The flags carry what happened out of the locked
// block, because a listener may call back into methods such as HasPatients that take m_lock
// themselves.
void LocalDatabase::AddPatient(const FileEntry& entry)
{
    bool madePatient = false;
    bool madeStudy = false;
    bool madeSeries = false;
    bool merged = false;
    {
        Tools::WriterLock lock(&m_lock, "LocalDatabase::AddPatient");
        AddPatientLocked(entry, madePatient, madeStudy, madeSeries, merged);
    }
    AnnounceAdded(madePatient, madeStudy, madeSeries, merged);
}

// Works like AddPatient, except that an entry of an outdated search is dropped without any
// announcement.
void LocalDatabase::AddPatientOfSearch(const FileEntry& entry, uint64_t generation)
{
    bool madePatient = false;
    bool madeStudy = false;
    bool madeSeries = false;
    bool merged = false;
    {
        Tools::WriterLock lock(&m_lock, "LocalDatabase::AddPatient");
        // Checked under the lock that StartSearch's FreePatients takes after the generation changed, so an item
        // of an earlier search cannot file into the new tree.
        if (!m_folderQueue.IsCurrent(generation))
            return;
        AddPatientLocked(entry, madePatient, madeStudy, madeSeries, merged);
    }
    AnnounceAdded(madePatient, madeStudy, madeSeries, merged);
}

namespace {

// Finds the entry of a key, or appends a new one made by make; made says which happened.
template <typename Entry, typename Make>
Entry* FindOrAppendTreeEntry(std::vector<std::unique_ptr<Entry>>& list,
                             std::map<std::string, std::pair<int, Entry*>>& index, const std::string& key, Make make,
                             bool& made)
{
    auto found = index.find(key);
    if (found != index.end())
        return found->second.second;
    list.push_back(make());
    // The index may keep this raw pointer: when the vector grows it moves the unique_ptrs, not the
    // entries they own.
    Entry* entry = list.back().get();
    // The stored position counts from 0, so the third entry gets 2. It holds as long as entries
    // are only appended, or list and index are cleared together.
    index[key] = {static_cast<int>(list.size()) - 1, entry};
    // Only ever set to true here, so the caller has to pass it in as false.
    made = true;
    return entry;
}

}  // namespace

// The caller must hold the writer lock. Each level is looked up inside the entry found or made one
// level above, so equal study keys under two patients remain two studies.
void LocalDatabase::AddPatientLocked(const FileEntry& entry, bool& madePatient, bool& madeStudy, bool& madeSeries,
                                     bool& merged)
{
    PatientEntry* patient = FindOrAppendTreeEntry(
        m_patients, m_patientIndex, entry.patient.GetKey(),
        [&] { return std::make_unique<PatientEntry>(entry.patient, entry.isDicom); }, madePatient);
    StudyEntry* study = FindOrAppendTreeEntry(
        patient->studies, patient->studyIndex, entry.study.GetKey(),
        [&] { return std::make_unique<StudyEntry>(entry.study); }, madeStudy);
    SeriesWrapper* series = FindOrAppendTreeEntry(
        study->series, study->seriesIndex, entry.series.GetKey(),
        [&] { return std::make_unique<SeriesWrapper>(entry.series); }, madeSeries);
    // A new series is made from entry.series itself, so only one that was already there has its
    // files merged.
    if (!madeSeries) {
        series->MergeFiles(entry.series.GetFileMap());
        merged = true;
    }
}

// Must run with m_lock released. A further image of a known series sets merged alone, so only
// PatientSeriesInfo is announced; the first file of a new patient announces the three lists
// instead.
void LocalDatabase::AnnounceAdded(bool madePatient, bool madeStudy, bool madeSeries, bool merged)
{
    if (madePatient)
        UpdateListeners(Datum_LocalDatabase::PatientList());
    if (madeStudy)
        UpdateListeners(Datum_LocalDatabase::PatientStudyList());
    if (madeSeries)
        UpdateListeners(Datum_LocalDatabase::PatientSeriesList());
    if (merged)
        UpdateListeners(Datum_LocalDatabase::PatientSeriesInfo());
}

// The index points into the entries that m_patients owns, so both are cleared under one lock.
void LocalDatabase::FreePatients()
{
    {
        Tools::WriterLock lock(&m_lock, "LocalDatabase::FreePatients()");
        m_patients.clear();
        m_patientIndex.clear();
    }
    UpdateAllListeners();
}

// The check and the clearing share one lock, so a search that has been replaced cannot empty the
// tree of its successor.
void LocalDatabase::FreePatientsOfSearch(uint64_t generation)
{
    {
        Tools::WriterLock lock(&m_lock, "LocalDatabase::FreePatients()");
        if (!m_folderQueue.IsCurrent(generation))
            return;
        m_patients.clear();
        m_patientIndex.clear();
    }
    UpdateAllListeners();
}

bool LocalDatabase::HasPatients()
{
    Tools::ReaderLock lock(&m_lock, "LocalDatabase::HasPatients");
    return !m_patients.empty();
}

// A null generation means that the text belongs to no particular search and is not checked against
// one.
void LocalDatabase::SetStatusText(const std::string& text, const uint64_t* generation)
{
    {
        Tools::MutexLock lock(&m_statusText, "LocalDatabase::SetStatusText");
        // The generation is checked under the guard that StartSearch's own texts take after it changed.
        if (generation != nullptr && !m_folderQueue.IsCurrent(*generation))
            return;
        // m_statusText is both the guard and the text. An unchanged text returns here, which
        // spares the listeners a needless update.
        if (static_cast<const std::string&>(m_statusText) == text)
            return;
        m_statusText = text;
    }
    UpdateListeners(Datum_LocalDatabase::DatabaseStatus());
}

}  // namespace Tessarin::Tellarion
