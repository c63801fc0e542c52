/*
 * Exercises the patient database from the outside: its identifiers, the tree that AddPatient
 * builds, the background folder scan, the status texts and the lookups by selection. Tree and
 * lookup tests hand entries with invented paths straight to AddPatient. Scan tests write small
 * files, set the PatientFolder datum to start the scanning thread, and wait for its end before
 * checking final results. Choices live in a screen object that is passed to the lookups, so one
 * database can serve several screens. Tests that need a fixed moment inside a scan set holdWhen
 * first, start the scan, wait for the hold, look around and then release it.
 */
#include "LocalDatabaseFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

using namespace DatabaseTest;
using LumivaneTest::RecordingListener;
using LumivaneTest::TempFolder;
using LumivaneTest::WaitUntil;
namespace fs = std::filesystem;

namespace {

// Listens to every identifier of the database.
void ListenToDatabase(RecordingListener& listener, LocalDatabase& database)
{
    listener.SetContext(&database);
    Tessarin::Type::Result listening = listener.ListenToAll(0, false, false);
    // A fatal failure here returns from this helper alone; the calling test carries on with its
    // next statement.
    ASSERT_TRUE(listening.IsTrue());
}

// Keeps the order and the duplicates of ids, so comparing the result checks both the sequence and
// the number of announcements. The order of wanted has no effect. Filtering lets a test ignore
// unrelated updates, such as status changes.
std::vector<std::string> Only(const std::vector<std::string>& ids, const std::vector<std::string>& wanted)
{
    std::vector<std::string> kept;
    for (const std::string& id : ids)
        if (std::find(wanted.begin(), wanted.end(), id) != wanted.end())
            kept.push_back(id);
    return kept;
}

// PatientSeriesInfo is listed so that its absence is checked too: it is expected when a file joins
// a known series, but not when a new series is made.
const std::vector<std::string> kListIds = {"Datum_LocalDatabase::PatientList", "Datum_LocalDatabase::PatientStudyList",
                                           "Datum_LocalDatabase::PatientSeriesList",
                                           "Datum_LocalDatabase::PatientSeriesInfo"};

// The path is only a label for the entry: callers pass ones such as "/data/p/1" without creating a
// file. FillEntry leaves isDicom alone, so it is set here.
LocalDatabase::FileEntry EntryOf(const Record& record, const std::string& file, bool dicom = true)
{
    LocalDatabase::FileEntry entry;
    FillEntry(record, FilePath(file), entry);
    entry.isDicom = dicom;
    return entry;
}

// Records every status text the database shows, on whichever thread it is set.
class StatusRecorder {
public:
    // The callback is installed before listening starts, so no update can arrive while it is still
    // empty. The recorder keeps a reference to the database and must therefore be declared after
    // it, which also makes it the first of the two to be destroyed.
    explicit StatusRecorder(LocalDatabase& database) : m_database(database)
    {
        m_listener.onUpdate = [this](int, int, const Tessarin::Type::BaseID& id) {
            if (id != Datum_LocalDatabase::DatabaseStatus())
                return;
            // An update carries just the identifier, so the text is fetched from the database.
            // That happens before m_mutex is taken, which means the lock is never held during a
            // call into the database.
            std::string text = StatusOf(m_database);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_texts.push_back(text);
        };
        ListenToDatabase(m_listener, database);
    }
    // Clearing the context has to happen in the destructor body. m_mutex and m_texts are declared
    // after m_listener and so are destroyed before it, while the callback uses both.
    ~StatusRecorder() { m_listener.SetContext(nullptr); }

    // Returns a copy made under the lock, so a caller can walk through it while the scanning
    // thread adds more texts.
    std::vector<std::string> Texts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }
    // Compares whole texts, not prefixes, and knows only what was recorded up to this call.
    bool Saw(const std::string& text) const
    {
        std::vector<std::string> texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

private:
    LocalDatabase& m_database;
    RecordingListener m_listener;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

}  // namespace

TEST(LocalDatabaseIdentifiers, CompareByNameOnly)
{
    // The source file and line given to an identifier take no part in equality.
    EXPECT_EQ(Datum_LocalDatabase::PatientList("a.cpp", 1), Datum_LocalDatabase::PatientList("b.cpp", 99));
    EXPECT_EQ(Datum_LocalDatabase::PatientList().GetName(), "Datum_LocalDatabase::PatientList");
    // Both classes have a PatientList; the class prefix in the name is what keeps the two apart.
    EXPECT_NE(Datum_LocalDatabase::PatientList().GetName(), SelectionSet_LocalDatabase::PatientList().GetName());
    EXPECT_NE(Datum_LocalDatabase::PatientFolder().GetName(), StringUser_LocalDatabase::PatientFolder().GetName());
    EXPECT_EQ(StringUser_LocalDatabase::PatientFolder().GetStore(), Tessarin::Type::String::kUserStore);
    EXPECT_EQ(Command_Workflow::OpenPatient().GetLabel(), "OpenPatient");
    EXPECT_EQ(Command_Workflow::RefreshPatientFolder().GetLabel(), "Refresh Patient Folder");
    EXPECT_EQ(Command_Workflow::RefreshPatientFolder().GetHelp(), "Refresh Patient Folder");
    EXPECT_EQ(SelectionSet_Workflow::ApplicationTabs().GetName(), "SelectionSet_Workflow::ApplicationTabs");
}

TEST(LocalDatabaseTree, AddPatientFilesByKeysAndAnnouncesWhatItMade)
{
    LocalDatabase database;
    RecordingListener listener;
    ListenToDatabase(listener, database);
    BrowserScreen screen;

    Record first;
    database.AddPatient(EntryOf(first, "/data/p/1"));
    // The first file makes a patient, a study and a series, and each new level announces its list,
    // from the top down.
    EXPECT_EQ(Only(listener.Ids(), kListIds),
              (std::vector<std::string>{"Datum_LocalDatabase::PatientList", "Datum_LocalDatabase::PatientStudyList",
                                        "Datum_LocalDatabase::PatientSeriesList"}));

    // Equal keys: only the files join, whatever the later file's kind.
    listener.Clear();
    database.AddPatient(EntryOf(first, "/data/p/2", false));
    EXPECT_EQ(Only(listener.Ids(), kListIds), (std::vector<std::string>{"Datum_LocalDatabase::PatientSeriesInfo"}));

    // A known patient with a new study.
    listener.Clear();
    Record later = first;
    later.studyDate = "20110101";
    later.seriesDate = "20110101";
    // Only the dates differ, so the patient is found again and its list is not announced. The new
    // study brings a series of its own, hence two announcements.
    database.AddPatient(EntryOf(later, "/data/q/1"));
    EXPECT_EQ(Only(listener.Ids(), kListIds),
              (std::vector<std::string>{"Datum_LocalDatabase::PatientStudyList",
                                        "Datum_LocalDatabase::PatientSeriesList"}));

    Record other;
    other.name = "ROE^JANE";
    // The name is the only changed field, with id, birth date and sex equal, and that is enough
    // for a second patient. Its one file is not DICOM, which is the flag expected for position 1
    // below.
    database.AddPatient(EntryOf(other, "/data/r/1", false));

    screen.Choose(0, 0, 0);
    LocalDatabase::Patient patient;
    bool dicom = false;
    ASSERT_TRUE(database.GetPatient(&screen, patient, dicom));
    // The key joins the name in lower case, birth date, sex and id with dots.
    EXPECT_EQ(patient.GetKey(), "doe, john.19700101.m.12345") << "the first patient found stays at position 0";
    // The second file of this patient came with the flag false and did not overwrite it.
    EXPECT_TRUE(dicom) << "the flag of the first file of the patient";
    LocalDatabase::Series series;
    ASSERT_TRUE(database.GetSeries(&screen, series));
    // The files are /data/p/1 and /data/p/2; /data/q/1 went to the other study.
    EXPECT_EQ(series.GetFileMap().size(), 2u);
    screen.Choose(1);
    ASSERT_TRUE(database.GetPatient(&screen, patient, dicom));
    EXPECT_EQ(patient.GetName().GetDisplayForm(), "Roe, Jane");
    EXPECT_FALSE(dicom);
    listener.SetContext(nullptr);
}

TEST(LocalDatabaseSearch, RootFolderChangesStartASearchAndDropThePatientChoice)
{
    TempFolder temp;
    fs::create_directories(temp.Path() / "Data");
    RecordDatabase database;
    StatusRecorder statuses(database);
    RecordingListener listener;
    ListenToDatabase(listener, database);
    BrowserScreen screen;

    ASSERT_TRUE(database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("Data")));
    ASSERT_TRUE(WaitForScanEnd(database));
    // The folder is set without a trailing slash and is stored with one, both in the user string
    // and in the datum.
    EXPECT_EQ(StringUser_LocalDatabase::PatientFolder().Get(), temp.File("Data") + "/");
    std::string folder;
    ASSERT_TRUE(database.Get(screen, Datum_LocalDatabase::PatientFolder(), folder));
    EXPECT_EQ(folder, temp.File("Data") + "/");
    EXPECT_TRUE(statuses.Saw("Starting patient search..."));
    EXPECT_FALSE(statuses.Saw("Cancelling current search...")) << "nothing ran before the first search";
    // The root counts as a folder itself, so an empty root still gives 1 of 1.
    EXPECT_EQ(StatusOf(database), "DONE: [0 of 0 files] [1 of 1 folders]");

    // The same folder again starts nothing.
    listener.Clear();
    // There is no patient at position 0; the choice is just a marker that shows whether a search
    // has cleared the selection.
    screen.Choose(0);
    ASSERT_TRUE(database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("Data")));
    EXPECT_EQ(Only(listener.Ids(), {"Datum_LocalDatabase::Database"}), std::vector<std::string>{});
    EXPECT_EQ(screen.GetSelection(SelectionSet_LocalDatabase::PatientList()), 0);

    // Another spelling is another folder.
    fs::create_directories(temp.Path() / "data");
    ASSERT_TRUE(database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("data")));
    // Checked without waiting for the scan: the announcement and the cleared choice must both be
    // in place when Set returns.
    EXPECT_EQ(Only(listener.Ids(), {"Datum_LocalDatabase::Database"}),
              std::vector<std::string>{"Datum_LocalDatabase::Database"});
    EXPECT_EQ(screen.GetSelection(SelectionSet_LocalDatabase::PatientList()), -1);
    ASSERT_TRUE(WaitForScanEnd(database));
    listener.SetContext(nullptr);
}

TEST(LocalDatabaseSearch, ASearchStartedDuringAScanCancelsItAndTheOldItemTouchesNothing)
{
    TempFolder temp;
    Record old;
    old.name = "OLD^ONE";
    WriteRecord(temp.Path() / "old" / "a", old);
    Record fresh;
    fresh.name = "NEW^ONE";
    WriteRecord(temp.Path() / "new" / "b", fresh);

    RecordDatabase database;
    StatusRecorder statuses(database);
    // Must be set before the folder is, because the scanning thread calls it. It holds the file
    // "a" of the old root and lets "b" through.
    database.holdWhen = [](const FilePath& file) { return file.GetName() == "a"; };
    BrowserScreen screen;
    database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("old"));
    // From here on the old scan is certain to be inside ProcessFile, so the next Set always meets
    // a running search.
    ASSERT_TRUE(database.log.WaitUntilHolding());

    // The held read outlasts the new search's wait; when it ends, its patient must not reach the new tree.
    database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("new"));
    EXPECT_TRUE(statuses.Saw("Cancelling current search..."));
    EXPECT_TRUE(statuses.Saw("Starting patient search..."));
    // The release is lasting, so later reads do not wait. The held read now succeeds and delivers
    // an entry for OLD^ONE.
    database.log.Release();
    ASSERT_TRUE(WaitForScanEnd(database));

    std::vector<std::string> rows = RowsOf(database, screen, SelectionSet_LocalDatabase::PatientList());
    // A row is separated by tabs; the three empty columns after "One" are the name parts the
    // record does not give. A second row would mean that the old item had reached the new tree.
    EXPECT_EQ(rows, (std::vector<std::string>{"New\tOne\t\t\t\t19700101\tM\t12345"}));
    // The file of the cancelled search is not in the new counts either.
    EXPECT_EQ(StatusOf(database), "DONE: [1 of 1 files] [1 of 1 folders]");
}

TEST(LocalDatabaseScan, MissingAndEmptyRoots)
{
    TempFolder temp;
    fs::create_directories(temp.Path() / "empty");
    struct Case {
        std::string folder;
        std::string status;
    } cases[] = {
        {temp.File("missing"), "No patients found."},
        {temp.File("empty"), "DONE: [0 of 0 files] [1 of 1 folders]"},
    };
    for (const Case& c : cases) {
        // A new database for each case starts with fresh counts, and its previous folder cannot
        // influence the outcome.
        RecordDatabase database;
        BrowserScreen screen;
        database.Set(screen, Datum_LocalDatabase::PatientFolder(), c.folder);
        ASSERT_TRUE(WaitForScanEnd(database)) << c.folder;
        EXPECT_EQ(StatusOf(database), c.status) << c.folder;
        // A missing root is also counted as processed; only the status text tells it from an empty
        // one.
        EXPECT_EQ(database.GetFolderQueue().GetScanProgress().foldersProcessed.load(), 1) << c.folder;
    }
}

TEST(LocalDatabaseScan, AFolderIsReadToItsFirstSuccessThenFinishedFromTheLowQueue)
{
    TempFolder temp;
    Record record;
    for (const char* name : {"1", "2", "3", "4"})
        WriteRecord(temp.Path() / "root" / name, record);
    // Files that are not records: read, counted, never filed; a folder of them needs no second visit.
    fs::create_directories(temp.Path() / "root" / "junk");
    for (const char* name : {"x", "y.dcm"})
        std::ofstream(temp.Path() / "root" / "junk" / name) << "not a record\n";
    std::ofstream(temp.Path() / "root" / "skipped.txt") << "the base mask leaves this out\n";

    RecordDatabase database;
    RecordingListener listener;
    ListenToDatabase(listener, database);
    BrowserScreen screen;
    database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("root"));
    ASSERT_TRUE(WaitForScanEnd(database));

    // The first visit to root stops after one good record. Both junk files hold a single field
    // instead of eleven, so ProcessFile refuses them and that folder is used up in one visit. The
    // other three records of root then come from the low queue: 1 + 2 + 3 = 6 reads, with
    // skipped.txt in neither the reads nor the counts.
    EXPECT_EQ(database.FoldersRead(), (std::vector<std::string>{"root", "junk", "junk", "root", "root", "root"}));
    EXPECT_EQ(StatusOf(database), "DONE: [6 of 6 files] [2 of 2 folders]");
    std::vector<std::string> ids = listener.Ids();
    // The first record makes the series; the other three have equal keys and only join it, which
    // gives one list update and three info updates.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "Datum_LocalDatabase::PatientSeriesList"), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "Datum_LocalDatabase::PatientSeriesInfo"), 3);
    screen.Choose(0, 0, 0);
    LocalDatabase::Series series;
    ASSERT_TRUE(database.GetSeries(&screen, series));
    EXPECT_EQ(series.GetFileMap().size(), 4u);
    listener.SetContext(nullptr);
}

TEST(LocalDatabaseScan, SubFoldersWaitBehindTheFoldersFoundBeforeAndTheLowQueueComesLast)
{
    TempFolder temp;
    Record record;
    for (const char* folder : {"A", "B", "A/C"}) {
        record.seriesDescription = folder;
        WriteRecord(temp.Path() / "root" / folder / "1", record);
        WriteRecord(temp.Path() / "root" / folder / "2", record);
    }
    RecordDatabase database;
    BrowserScreen screen;
    database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("root"));
    ASSERT_TRUE(WaitForScanEnd(database));
    // Root has no files and so does not show up. C is found during the visit to A, when B is
    // already waiting, and therefore comes third. Each first visit leaves one file over, and these
    // follow in the same order.
    EXPECT_EQ(database.FoldersRead(), (std::vector<std::string>{"A", "B", "C", "A", "B", "C"}));
    // Three folders with two files each, and root as the fourth folder.
    EXPECT_EQ(StatusOf(database), "DONE: [6 of 6 files] [4 of 4 folders]");
}

TEST(LocalDatabaseScan, APlainDatabaseScansButListsNobody)
{
    TempFolder temp;
    WriteRecord(temp.Path() / "root" / "1", Record());
    // The base class is used directly, so its own ProcessFile runs: the file is counted as
    // processed but no patient comes of it.
    LocalDatabase database;
    BrowserScreen screen;
    database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("root"));
    ASSERT_TRUE(WaitForScanEnd(database));
    EXPECT_EQ(StatusOf(database), "DONE: [1 of 1 files] [1 of 1 folders]");
    EXPECT_TRUE(RowsOf(database, screen, SelectionSet_LocalDatabase::PatientList()).empty());
}

TEST(LocalDatabaseScan, LinkLoopsFifosAndUnreadableFoldersEndTheScan)
{
    TempFolder temp;
    fs::path root = temp.Path() / "root";
    WriteRecord(root / "sub" / "1", Record());
    // One link leads from sub back up to root, the other from root to sub a second time. A scan
    // that followed them without remembering visited folders would walk in circles or count sub
    // twice.
    fs::create_directory_symlink(root, root / "sub" / "loop");
    fs::create_directory_symlink(root / "sub", root / "again");
    // Opening a FIFO for reading blocks until someone opens it for writing, which nobody does
    // here, so a single attempt would hang the scan.
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
    fs::create_directories(root / "locked");
    WriteRecord(root / "locked" / "2", Record());
    fs::permissions(root / "locked", fs::perms::none);
    // A process running as root can read the folder despite its permissions, so the expected count
    // depends on what is really possible.
    bool locked = access((root / "locked").c_str(), R_OK) != 0;

    RecordDatabase database;
    BrowserScreen screen;
    database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("root"));
    ASSERT_TRUE(WaitForScanEnd(database));
    // The contents of a folder cannot be listed or removed without these rights, so they are given
    // back while temp is still in scope.
    fs::permissions(root / "locked", fs::perms::owner_all);

    std::vector<std::string> read = database.log.Read();
    EXPECT_EQ(std::count_if(read.begin(), read.end(), [](const std::string& p) { return p.find("pipe") != p.npos; }),
              0)
        << "a FIFO is never handed to ProcessFile";
    // root, sub, locked (readable or not); the two links lead to folders already walked.
    const int files = locked ? 2 : 3;
    // The pipe is included in the file counts although it is never read. With it, sub/1 makes 2
    // files, and locked/2 makes 3 where that folder is readable.
    EXPECT_EQ(StatusOf(database), "DONE: [" + std::to_string(files) + " of " + std::to_string(files) +
                                      " files] [3 of 3 folders]");
    // Both records carry the same default patient, so there is one row whether or not locked could
    // be read.
    EXPECT_EQ(RowsOf(database, screen, SelectionSet_LocalDatabase::PatientList()).size(), 1u);
}

TEST(LocalDatabaseQueue, BumpingAndFullyProcessedFolders)
{
    TempFolder temp;
    Record record;
    for (const char* name : {"1", "2", "3"})
        WriteRecord(temp.Path() / "root" / "A" / name, record);
    record.seriesDescription = "B";
    for (const char* name : {"1", "2"})
        WriteRecord(temp.Path() / "root" / "B" / name, record);

    RecordDatabase database;
    // Held in B's first read: A has had its first visit and waits in the low queue with two files.
    database.holdWhen = [](const FilePath& file) { return file.GetFolder().GetLastComponent() == "B/"; };
    BrowserScreen screen;
    database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("root"));
    ASSERT_TRUE(database.log.WaitUntilHolding());

    LocalDatabase::FolderProcessingQ& queue = database.GetFolderQueue();
    Folder root(temp.File("root")), a(temp.File("root/A")), b(temp.File("root/B"));
    EXPECT_FALSE(queue.HasBeenFullyProcessed(a, false)) << "files pending";
    EXPECT_TRUE(queue.HasBeenFullyProcessed(root, false)) << "the root has no files of its own";
    // The second argument asks about the subfolders as well: A and B still have files to read,
    // though root itself is finished.
    EXPECT_FALSE(queue.HasBeenFullyProcessed(root, true)) << "folders below it are not done";
    EXPECT_TRUE(queue.HasBeenFullyProcessed(Folder(temp.File("never")), true)) << "never queued";

    // A folder the queue does not know gives true, whereas a known one without pending files gives
    // false.
    EXPECT_TRUE(queue.BumpPriority(Folder(temp.File("unknown"))));
    EXPECT_FALSE(queue.BumpPriority(root)) << "no pending files";
    EXPECT_TRUE(queue.BumpPriority(a));
    EXPECT_FALSE(queue.BumpPriority(a)) << "bumped before";
    database.log.Release();
    ASSERT_TRUE(WaitForScanEnd(database));

    // A's remaining files went ahead of B's, which waited in the low queue.
    EXPECT_EQ(database.FoldersRead(), (std::vector<std::string>{"A", "B", "A", "A", "B"}));
    EXPECT_TRUE(queue.HasBeenFullyProcessed(root, true));
    EXPECT_EQ(StatusOf(database), "DONE: [5 of 5 files] [3 of 3 folders]");
}

TEST(LocalDatabaseStatus, TextsAndSpinner)
{
    LocalDatabase::ScanProgress progress;
    progress.Reset();
    // The counter belongs to the class, not to one progress object, so earlier status texts in the
    // same process have already moved it. The expectations are therefore worked out from its
    // present value.
    uint64_t start = LocalDatabase::ScanProgress::GetSpinnerCount();
    const char spinner[] = "-\\|/-\\|/";
    std::string first = progress.GetStatusText(false);
    // Reset starts with one folder counted, before any has been processed.
    EXPECT_EQ(first.substr(1), " [0 of 0 files] [0 of 1 folders]");
    EXPECT_EQ(first[0], spinner[(start / 50) % 8]);
    // Run the spinner to the next multiple of 50: the character changes there and not before.
    uint64_t next = (start / 50 + 1) * 50;
    // A text uses the count as it stands and then advances it by one. With start = 120 the first
    // text shows index 120 / 50 = 2, '|'. The calls for 121 to 149 show the same, and the one for
    // 150 moves to index 3, '/'. The modulo wraps the eight characters at 400. No other status
    // text may be requested meanwhile, or the steps would shift.
    for (uint64_t n = start + 1; n < next; ++n)
        EXPECT_EQ(progress.GetStatusText(false)[0], spinner[(start / 50) % 8]);
    EXPECT_EQ(progress.GetStatusText(false)[0], spinner[(next / 50) % 8]);
    // If nothing advanced the counter earlier, the characters can also be checked against
    // literals.
    if (start == 0) {
        EXPECT_EQ(first[0], '-');
        EXPECT_EQ(spinner[(next / 50) % 8], '\\');
    }

    // More files processed than counted: the text raises the total to match and shows 3 of 3, not
    // 3 of 2.
    progress.filesProcessed = 3;
    progress.filesCounted = 2;
    progress.foldersProcessed = 1;
    progress.foldersCounted = 4;
    EXPECT_FALSE(progress.IsDone());
    // The argument alone selects the "DONE: " form; the counts still say otherwise, as IsDone has
    // just shown.
    EXPECT_EQ(progress.GetStatusText(true), "DONE: [3 of 3 files] [1 of 4 folders]");
    progress.filesCounted = 3;
    progress.foldersProcessed = 4;
    EXPECT_TRUE(progress.IsDone());
}

TEST(LocalDatabaseLookups, ChoicesThatDoNotResolveLeaveTheOutputsAlone)
{
    LocalDatabase database;
    Record record;
    database.AddPatient(EntryOf(record, "/data/p/1"));
    BrowserScreen screen;
    LocalDatabase::Patient patient;
    patient.Set(NameOf("KEEP^ME"), "", "", "");
    LocalDatabase::Study study;
    LocalDatabase::Series series;
    bool dicom = false;
    // Starts with two elements so that the first round shows the list being emptied. Unlike the
    // patient, which keeps its value, this output is cleared even when the lookup fails.
    std::vector<LocalDatabase::Series> all(2);

    // -1 clears the patient choice, and 1 is just past the only patient. Study and series 0 would
    // exist, but they cannot resolve without a patient.
    for (int chosen : {-1, 1}) {
        screen.Choose(chosen, 0, 0);
        EXPECT_FALSE(database.GetPatient(&screen, patient, dicom)) << chosen;
        EXPECT_FALSE(database.GetStudy(&screen, study)) << chosen;
        EXPECT_FALSE(database.GetAllStudySeries(&screen, all)) << chosen;
        EXPECT_TRUE(all.empty());
    }
    EXPECT_EQ(patient.GetName().GetDisplayForm(), "Keep, Me");
    EXPECT_FALSE(dicom);

    // Only the series position is out of range, so the study lookup with the same choice still
    // succeeds.
    screen.Choose(0, 0, 1);
    EXPECT_FALSE(database.GetSeries(&screen, series));
    EXPECT_TRUE(series.GetKey().empty());
    EXPECT_TRUE(database.GetStudy(&screen, study));
    EXPECT_EQ(study.GetDate(), "20100101");

    // A screen that never made the sets: the failing query is only a false answer.
    class BareScreen : public Tessarin::Workflow::IWorkflow {
    public:
        bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
    } bare;
    EXPECT_FALSE(database.GetPatient(&bare, patient, dicom));
}

TEST(LocalDatabaseLookups, AllStudySeriesAndSeriesFolders)
{
    LocalDatabase database;
    Record record;
    record.seriesNumber = "1";
    // The next two files have equal keys and form one series spread over the folders a and b,
    // which the folder lookup at the end relies on.
    database.AddPatient(EntryOf(record, "/data/s1/a/1"));
    database.AddPatient(EntryOf(record, "/data/s1/b/2"));
    record.seriesNumber = "2";
    // This entry has a path without a leading slash, unlike the others, and stands for a series
    // read from an archive.
    database.AddPatient(EntryOf(record, "archive/entry/0001"));
    record.seriesNumber = "3";
    database.AddPatient(EntryOf(record, "/data/s3/1"));
    BrowserScreen screen;

    std::vector<LocalDatabase::Series> all;
    screen.Choose(0, 0, 1);
    ASSERT_TRUE(database.GetAllStudySeries(&screen, all));
    ASSERT_EQ(all.size(), 1u) << "a series read from an archive stands alone";
    EXPECT_EQ(all[0].GetNumber(), "2");

    screen.Choose(0, 0, 2);
    // With an ordinary series chosen, the archive series is left out, so numbers 1 and 3 remain
    // out of three.
    ASSERT_TRUE(database.GetAllStudySeries(&screen, all));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].GetNumber(), "1");
    EXPECT_EQ(all[1].GetNumber(), "3");

    Folder folder("untouched");
    screen.Choose(0, 0, 0);
    ASSERT_TRUE(database.GetSeriesFolder(&screen, folder));
    EXPECT_EQ(folder.GetFullPath(), "/data/s1/") << "files in two sibling folders: their parent";
}

TEST(LocalDatabaseLookups, CommonFolder)
{
    using Tessarin::Tellarion::GetCommonFolder;
    // The first case shares the text "/a/b", but the result is cut back to a whole component,
    // "/a/". A folder containing the other is itself the answer, upper and lower case count as
    // different, and no folders give an empty path.
    struct Case {
        std::vector<std::string> folders;
        std::string common;
    } cases[] = {
        {{"/a/bc/", "/a/bd/"}, "/a/"},
        {{"/data/", "/data/sub/"}, "/data/"},
        {{"a/x/", "A/x/"}, ""},
        {{"/one/two/"}, "/one/two/"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetCommonFolder(c.folders).GetFullPath(), c.common) << testing::PrintToString(c.folders);
        std::vector<Folder> folders(c.folders.begin(), c.folders.end());
        EXPECT_EQ(GetCommonFolder(folders).GetFullPath(), c.common);
    }
    // For files the names are dropped first: /x/y/ and /x/z/ share /x/.
    EXPECT_EQ(GetCommonFolder(std::vector<FilePath>{FilePath("/x/y/1.dcm"), FilePath("/x/z/2.dcm")}).GetFullPath(),
              "/x/");
}

TEST(LocalDatabaseThreads, LookupsBumpsAndSearchesRunBesideTheScan)
{
    TempFolder temp;
    Record record;
    for (int folder = 0; folder < 12; ++folder) {
        record.name = "P" + std::to_string(folder) + "^X";
        for (int file = 0; file < 4; ++file)
            WriteRecord(temp.Path() / "root" / ("f" + std::to_string(folder)) / std::to_string(file), record);
    }
    RecordDatabase database;
    BrowserScreen screen;
    database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("root"));

    std::atomic<bool> stop{false};
    std::thread browser([&] {
        // Each thread has its own screen, so the database is the only object with selection
        // queries that they share.
        BrowserScreen own;
        own.Choose(0, 0, 0);
        std::vector<std::pair<int, std::string>> rows;
        LocalDatabase::Series series;
        std::string text;
        while (!stop.load()) {
            // The results are ignored because they depend on how far the scan has come; position 0
            // may not exist yet.
            database.GetSelectionItems(own, SelectionSet_LocalDatabase::PatientList(), rows);
            database.GetSeries(&own, series);
            database.OnBumpPriority(&own);
            database.CanOpenSelectedSeries(&own);
            database.Get(own, Datum_LocalDatabase::PatientSeriesInfo(), text);
            database.Get(own, Datum_LocalDatabase::DatabaseStatus(), text);
        }
    });
    std::thread searcher([&] {
        BrowserScreen own;
        for (int i = 0; !stop.load(); ++i)
            database.Set(own, Datum_LocalDatabase::PatientSearch(), i % 2 == 0 ? "p1" : "");
    });
    // Kept in a variable, not asserted here: a fatal failure would leave the test with both
    // threads still joinable, and destroying such a std::thread ends the program.
    bool ended = WaitForScanEnd(database);
    stop = true;
    browser.join();
    searcher.join();
    ASSERT_TRUE(ended);
    // The searcher may have stopped with "p1" still set, which would filter the rows, so the
    // search is cleared before counting.
    database.Set(screen, Datum_LocalDatabase::PatientSearch(), "");
    EXPECT_EQ(RowsOf(database, screen, SelectionSet_LocalDatabase::PatientList()).size(), 12u);
    // 12 folders with 4 files each make 48 files; root is the thirteenth folder.
    EXPECT_EQ(StatusOf(database), "DONE: [48 of 48 files] [13 of 13 folders]");
}
