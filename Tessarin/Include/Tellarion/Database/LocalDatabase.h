#pragma once

#include "Tellarion/Database/PersonName.h"
#include "Tools/FileFilter.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/ReaderWriter.h"
#include "Tools/WorkerThread.h"
#include "Tools/WorkerThreadMultiQueue.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"
#include "Workflow/IDataSelectionAccess.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Workflow {
class IWorkflow;
class SelectionContextState;
}  // namespace Tessarin::Workflow

namespace Tessarin::Tellarion {

// What a database hands out about a patient; only its destructor is virtual.
class IPatientData {
public:
    virtual ~IPatientData() = default;
};

// The data-context face of a database.
class IDatabase : public Workflow::DataContext {
public:
    IDatabase() = default;
    ~IDatabase() override = default;
};

// The local patient database: one folder tree on the local disk, indexed in the background into patients, their
// studies and their series. Which files are read, and how a file becomes records, is left to a derived database;
// this one reads nothing and so lists nobody. Screens read its lists and texts through the data-access
// interfaces and listen to its identifiers (LocalDatabaseIdentifiers.h).
class LocalDatabase : public IDatabase,
                      public Workflow::IDataSelectionAccess<std::string>,
                      public Workflow::IDataAccess<std::string> {
public:
    // Sort key of a file (its header line, or an archive entry number) to its path, in byte-wise key order.
    using FileMap = std::map<std::string, Tools::FilePath>;

    class Patient {
    public:
        void Set(const PersonName& name, const std::string& id, const std::string& birthDate, const std::string& sex);
        void Clear();
        void UpdateKey();

        const PersonName& GetName() const { return m_name; }
        const std::string& GetID() const { return m_id; }
        const std::string& GetBirthDate() const { return m_birthDate; }
        const std::string& GetSex() const { return m_sex; }
        // Empty until Set or Clear builds it.
        const std::string& GetKey() const { return m_key; }

    private:
        PersonName m_name;
        std::string m_id;
        std::string m_birthDate;
        std::string m_sex;
        std::string m_key;
    };

    class Study {
    public:
        void Set(const std::string& id, const std::string& instanceUID, const std::string& date, const std::string& time,
                 const std::string& description, const PersonName& referringPhysician,
                 const PersonName& readingPhysician);
        void Clear();
        // The instance UID is not part of the key: studies alike in everything else are one study.
        void UpdateKey();

        const std::string& GetID() const { return m_id; }
        const std::string& GetInstanceUID() const { return m_instanceUID; }
        const std::string& GetDate() const { return m_date; }
        const std::string& GetTime() const { return m_time; }
        const std::string& GetDescription() const { return m_description; }
        const PersonName& GetReferringPhysician() const { return m_referringPhysician; }
        const PersonName& GetReadingPhysician() const { return m_readingPhysician; }
        const std::string& GetKey() const { return m_key; }

    private:
        std::string m_id;
        std::string m_instanceUID;
        std::string m_date;
        std::string m_time;
        std::string m_description;
        PersonName m_referringPhysician;
        PersonName m_readingPhysician;
        std::string m_key;
    };

    class Series {
    public:
        Series();

        // The fields, and the one file under its sort key; the folder stays.
        void Set(const Tools::FilePath& file, const std::string& sortKey, const std::string& instanceUID,
                 const std::string& number, const std::string& date, const std::string& time,
                 const std::string& modality, const std::string& protocolName, const std::string& bodyPart,
                 const std::string& description, const PersonName& performingPhysician, const PersonName& operatorName);
        void Clear();
        // The eight texts alone, in the order of Set; the names, the files and the folder stay.
        void SetTexts(const std::string& instanceUID, const std::string& number, const std::string& date,
                      const std::string& time, const std::string& modality, const std::string& protocolName,
                      const std::string& bodyPart, const std::string& description);
        // Adds the other map's entries; an equal sort key takes the other's path.
        void MergeFiles(const FileMap& files);
        // The fields and the folder of the other series; the files stay.
        void Assign(const Series& other);
        // The instance UID and the protocol name are not part of the key.
        void UpdateKey();

        void SetFolder(const Tools::Folder& folder) { m_folder = folder; }
        std::vector<Tools::FilePath> GetSortedFiles() const;

        const std::string& GetInstanceUID() const { return m_instanceUID; }
        const std::string& GetNumber() const { return m_number; }
        const std::string& GetDate() const { return m_date; }
        const std::string& GetTime() const { return m_time; }
        const std::string& GetModality() const { return m_modality; }
        const std::string& GetProtocolName() const { return m_protocolName; }
        const std::string& GetBodyPart() const { return m_bodyPart; }
        const std::string& GetDescription() const { return m_description; }
        const PersonName& GetPerformingPhysician() const { return m_performingPhysician; }
        const PersonName& GetOperator() const { return m_operator; }
        const FileMap& GetFileMap() const { return m_files; }
        const std::string& GetKey() const { return m_key; }
        const Tools::Folder& GetFolder() const { return m_folder; }

    private:
        std::string m_instanceUID;
        std::string m_number;
        std::string m_date;
        std::string m_time;
        std::string m_modality;
        std::string m_protocolName;
        std::string m_bodyPart;
        std::string m_description;
        PersonName m_performingPhysician;
        PersonName m_operator;
        FileMap m_files;
        std::string m_key;
        Tools::Folder m_folder;
    };

    // A series in the tree: the record and nothing more; the tree deletes it through IPatientData.
    class SeriesWrapper : public Series, public IPatientData {
    public:
        explicit SeriesWrapper(const Series& series) : Series(series) {}
    };

    // Entries keep the order in which they were found; an index maps each key to (position, entry).
    template <typename Entry>
    using EntryIndex = std::map<std::string, std::pair<int, Entry*>>;

    class StudyEntry : public Study {
    public:
        explicit StudyEntry(const Study& study) : Study(study) {}

        std::vector<std::unique_ptr<SeriesWrapper>> series;
        EntryIndex<SeriesWrapper> seriesIndex;
    };

    class PatientEntry : public Patient {
    public:
        PatientEntry(const Patient& patient, bool dicom) : Patient(patient), isDicom(dicom) {}

        std::vector<std::unique_ptr<StudyEntry>> studies;
        EntryIndex<StudyEntry> studyIndex;
        // That of the file that made the entry; later files never change it.
        bool isDicom;
    };

    // What ProcessFile makes of one file.
    struct FileEntry {
        Patient patient;
        Study study;
        Series series;
        // A database that indexes files of other kinds clears it.
        bool isDicom = true;
    };

    // A list row before sorting: the entry's position in its list, its key and its line.
    struct ListItem {
        int position = 0;
        std::string key;
        std::string line;
    };

    // The counts of a scan, shown in its status text. Written on the scanning thread, read anywhere.
    class ScanProgress {
    public:
        ScanProgress() { Reset(); }

        void Reset();
        bool IsDone() const;
        // The done text, or a spinner character that turns every 50 texts of the process and the counts.
        std::string GetStatusText(bool done) const;
        // How many not-done texts the process has made: the spinner's position.
        static uint64_t GetSpinnerCount();

        std::atomic<int> filesProcessed{0};
        std::atomic<int> filesCounted{0};
        std::atomic<int> foldersProcessed{0};
        std::atomic<int> foldersCounted{1};
    };

    // One folder of the scan. The queues hold positions of units.
    struct WorkUnit {
        int position = -1;
        // 0 before the first visit, 1 when that left files, 2 once every file is processed.
        int stage = 0;
        Tools::Folder folder;
        std::queue<Tools::FilePath> pendingFiles;
        bool bumped = false;
    };

    // The background scanner: folders are visited one at a time in a breadth-first walk of two passes. A first
    // visit queues the sub-folders and reads files only until one yields records; the rest of the folder waits in
    // the low queue until no folder waits for its first visit. A bumped folder goes before both.
    //
    // Every search has a generation: an item still running from an earlier search adds no patient, copies no
    // unit back, queues nothing, frees no tree and shows no status.
    class FolderProcessingQ : public Tools::WorkerThreadMultiQueue<int> {
    public:
        static constexpr int kReservedUnits = 100000;

        FolderProcessingQ();
        ~FolderProcessingQ() override;

        void SetOwner(LocalDatabase* owner) { m_owner = owner; }
        ScanProgress& GetScanProgress() { return m_progress; }

        void ClearQ() override;
        int GetQueueSize() override;
        void OnWork(int& position, int partition) override;

        // Asks every thread to stop, starts a new generation, and empties the queues and the units.
        void StopAndClear();
        // Starts a new generation and empties the queues and the units, the threads left running: the work in
        // progress ends at its next check of the generation.
        void Clear();
        void AddWork(const std::vector<Tools::Folder>& folders);
        void AddWork(const Tools::Folder& folder);
        // True for a folder never queued; false for one without pending files or bumped before.
        bool BumpPriority(const Tools::Folder& folder);
        // A folder never queued counts as processed; with sub-folders, every folder below must be at stage 2.
        bool HasBeenFullyProcessed(const Tools::Folder& folder, bool includeSubFolders);
        void AddWorkLow(int position);
        // Queues those of the folders that this search has not walked: folders that appeared after it looked.
        void AddNewFolders(const std::vector<Tools::Folder>& folders);

        uint64_t GetGeneration() const { return m_generation.load(); }
        bool IsCurrent(uint64_t generation) const { return m_generation.load() == generation; }

    protected:
        bool TakeQueuedWork(std::vector<int>& batch, int maximum) override;
        bool HasQueuedWork() override;

    private:
        // The pool's own forms queue bare positions, without the work units that stand for them: work comes in as
        // folders, through the forms above.
        using Tools::WorkerThreadMultiQueue<int>::AddWork;
        // Device and inode of a folder, so a folder reached again through a link is not walked twice.
        using FolderIdentity = std::pair<uint64_t, uint64_t>;

        void FreeWorkUnits();
        void FreeWorkUnitsLocked();
        void ClearQueuesLocked();
        WorkUnit* FindUnitLocked(int position);
        // Appends a unit for the folder; the caller holds the unit lock. Answers its position.
        int AppendUnitLocked(const Tools::Folder& folder);
        // Keeps the folders not walked before in this generation and marks them walked.
        std::vector<Tools::Folder> KeepNewFolders(const std::vector<Tools::Folder>& folders, uint64_t generation);
        void AddWorkOfGeneration(const std::vector<Tools::Folder>& folders, uint64_t generation);
        void AddWorkLowOfGeneration(int position, uint64_t generation);

        // The steps of OnWork; each answers false once the item is to end (a stop, or a newer search).
        bool StopCheck(uint64_t generation);
        bool FirstVisit(WorkUnit& unit, std::vector<Tools::Folder>& subFolders, uint64_t generation);
        bool ProcessPendingFiles(WorkUnit& unit, bool untilFirstSuccess, uint64_t generation);
        void ShowStatus(bool done, uint64_t generation);
        void AnnounceList(uint64_t generation);

        LocalDatabase* m_owner = nullptr;
        ScanProgress m_progress;
        std::queue<int> m_highQueue;
        std::queue<int> m_lowQueue;
        Tools::ProtectWithReaderWriter<std::vector<std::unique_ptr<WorkUnit>>> m_units;
        std::map<Tools::Folder, int> m_folderIndex;
        std::set<FolderIdentity> m_walked;
        // Positions keep growing across searches, so a position of an earlier search never names a unit of this.
        int m_positionBase = 0;
        std::atomic<uint64_t> m_generation{0};
    };

    LocalDatabase();
    ~LocalDatabase() override;
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    // Candidate files of a folder; the base takes names without extension and "*.dcm".
    virtual Tools::FileFilter GetFileMask();
    virtual bool ShouldSkipFile(const Tools::FilePath& file);
    // Whether a series' folder is the common folder of the study's series folders, not of its files.
    virtual bool UsesSeriesFolder();

    // Each writes the whole text into text and answers true. The DICOM flag is for databases of other kinds.
    virtual bool FormatPatientInfo(const Patient& patient, bool dicom, std::string& text) const;
    virtual bool FormatStudyInfo(const Study& study, std::string& text) const;
    virtual bool FormatSeriesInfo(const Series& series, std::string& text) const;
    virtual bool FormatPatientListItem(const Patient& patient, bool dicom, std::string& text) const;
    virtual bool FormatStudyListItem(const Study& study, std::string& text) const;
    virtual bool FormatSeriesListItem(const Series& series, std::string& text) const;

    // Runs on the scanning thread without the database lock: true when the file gave patient, study and series.
    virtual bool ProcessFile(const Tools::FilePath& file, FileEntry& entry);

    // Moves the folder of the series chosen in the workflow ahead of the scan's waiting folders.
    virtual bool OnBumpPriority(Workflow::IWorkflow* workflow);
    // Whether the scan has finished the chosen series' folder (for DICOM, with the folders below it).
    virtual bool CanOpenSelectedSeries(Workflow::IWorkflow* workflow);

    bool BumpSelectedSeriesPriority(Workflow::IWorkflow* workflow) { return OnBumpPriority(workflow); }
    bool IsSelectedSeriesOpenable(Workflow::IWorkflow* workflow) { return CanOpenSelectedSeries(workflow); }

    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;
    // Rows (position, line) sorted by key; the study list newest first; the patient list filtered by the search.
    bool GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           std::vector<std::pair<int, std::string>>& items) override;

    // A new root starts a new scan and drops the patient selection of the state; the same root does nothing.
    bool SetRootFolder(Workflow::SelectionContextState* state, const Tools::Folder& folder);
    // Throws the index away and scans the root folder again.
    void StartSearch();
    // Searches the folders added to the root folder since its search looked at it; what is listed stays.
    void LookForNewFolders();
    // Files one file's records into the tree.
    void AddPatient(const FileEntry& entry);
    void FreePatients();
    Tools::Folder GetRootFolder() const { return m_rootFolder; }

    // Copies of the records chosen in the workflow's three lists; the outputs are written only on success.
    bool GetPatient(Workflow::IWorkflow* workflow, Patient& patient, bool& dicom);
    bool GetStudy(Workflow::IWorkflow* workflow, Study& study);
    bool GetSeries(Workflow::IWorkflow* workflow, Series& series);
    // The chosen series alone when its files lie in an archive, else every rooted series of the study.
    bool GetAllStudySeries(Workflow::IWorkflow* workflow, std::vector<Series>& series);
    bool GetSeriesFolder(Workflow::IWorkflow* workflow, Tools::Folder& folder);

    // The scanner, for screens and tests that follow its progress.
    FolderProcessingQ& GetFolderQueue() { return m_folderQueue; }

protected:
    // Ends the scan and waits for its thread. The thread calls the virtual operations, so a derived database
    // calls this first in its own destructor, before its members and its part of the object go.
    void StopScanning();

private:
    // The entries chosen in a selection state, as far as they resolve. Valid while the database lock is held.
    struct Chosen {
        PatientEntry* patient = nullptr;
        StudyEntry* study = nullptr;
        SeriesWrapper* series = nullptr;
    };
    enum class Level { Patient = 1, Study = 2, Series = 3 };

    // Called with the read side of the database lock held.
    bool Resolve(Workflow::SelectionContextState& state, Level level, Chosen& chosen) const;
    bool GetSeriesFolderOf(Workflow::SelectionContextState& state, Tools::Folder& folder);
    bool GetInfoText(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value);
    std::vector<ListItem> MakeListItems(Workflow::SelectionContextState& state, int which, bool& resolved);
    // A patient that the search text hides is no longer chosen in the asking screen: its studies and series are
    // neither shown nor opened.
    void UnselectHiddenPatient(Workflow::SelectionContextState& state);

    // The scanner's forms: each does nothing for an item of an earlier search.
    void AddPatientOfSearch(const FileEntry& entry, uint64_t generation);
    void FreePatientsOfSearch(uint64_t generation);
    void SetStatusText(const std::string& text, const uint64_t* generation);
    bool HasPatients();
    void AddPatientLocked(const FileEntry& entry, bool& madePatient, bool& madeStudy, bool& madeSeries,
                          bool& merged);
    void AnnounceAdded(bool madePatient, bool madeStudy, bool madeSeries, bool merged);

    Tools::Folder m_rootFolder;
    Tools::ReaderWriter m_lock{4};
    std::vector<std::unique_ptr<PatientEntry>> m_patients;
    EntryIndex<PatientEntry> m_patientIndex;
    Tools::SafeThreadDestroy<FolderProcessingQ> m_folderQueue;
    // The two texts are written and read on different threads, each under a guard of its own.
    Tools::ProtectWithMutex<std::string> m_searchText;
    Tools::ProtectWithMutex<std::string> m_statusText;
};

// The longest common folder of several folders, compared byte for byte; one folder is itself, none the empty one.
Tools::Folder GetCommonFolder(const std::vector<std::string>& folders);
Tools::Folder GetCommonFolder(const std::vector<Tools::Folder>& folders);
Tools::Folder GetCommonFolder(const std::vector<Tools::FilePath>& files);

// Letters, digits, "." and "," kept; every inner run of anything else one "_"; leading and trailing runs dropped.
std::string SanitizeKeyText(const std::string& text);

// The sanitised value, or width minus signs for an empty one.
std::string FormatListColumn(const std::string& value, int width);

}  // namespace Tessarin::Tellarion
