/*
 * Checks how texts and default selections are kept between runs of a program, along with the
 * colours, which are not kept. A store loads its files in OnCreate and saves them in OnDestroy;
 * tests either drive one directly or go through the singleton, where DestroyAllSingletons ends a
 * run and the next access begins another. The fixture points the program folder and HOME to
 * temporary folders, so which file is found, written or removed can be seen there. Application and
 * user settings have separate files, and session texts have none.
 */
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/ApplicationInformation.h"
#include "Tools/File.h"
#include "Tools/MachineInfo.h"
#include "Tools/SingletonRegistry.h"
#include "Type/Color.h"
#include "Type/IDefaultSelectionTarget.h"
#include "Type/String.h"
#include "Type/Tessarin_Internal_ClassIDString.h"

#include "TempFolder.h"
#include "TraceRecorder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

TESSARIN_COLOR(Scan, Surface)

using namespace Tessarin::Type;
using Tessarin::Tools::ColorRgba;
using Tessarin::Tools::File;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Folder;
using LumivaneTest::TempFolder;

namespace {

// Supplies the application name and program folder from plain fields, so a test can change them
// before a store is created.
class TestApplication : public Tessarin::Tools::ApplicationInformation {
public:
    std::string GetApplicationName() const override { return name; }
    Folder GetExecutableFolder() const override { return Folder(program); }

    std::string name = "Viewer";
    std::string program;
};

using Texts = std::map<std::string, std::string>;

// Each test is one or more runs of a program whose program folder and home are temporary folders.
class SettingsFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The old HOME is kept before it is replaced, so TearDown can put it back for the tests
        // that follow.
        m_previousHome = std::getenv("HOME");
        setenv("HOME", m_home.Path().c_str(), 1);
        m_application.program = m_program.Text();
        Tessarin::Tools::SetApplicationInformation(&m_application);
    }
    void TearDown() override
    {
        // Destroying the singletons saves their settings, which needs the application name and the
        // temporary HOME. It therefore has to come before both are withdrawn. The temporary
        // folders are members and outlive this call.
        Tessarin::Tools::DestroyAllSingletons();
        Tessarin::Tools::SetApplicationInformation(nullptr);
        setenv("HOME", m_previousHome.c_str(), 1);
    }

    std::string Program(const std::string& name) const { return m_program.File(name); }
    std::string Documents(const std::string& name) const { return m_home.File("Documents/" + name); }
    static std::string User() { return Tessarin::Tools::GetUserOrComputerName(0); }
    // The user's name is part of the file name, so users who share a program folder do not share
    // this file.
    std::string UserFile() const { return "Viewer." + User() + ".usersettings"; }

    // Writes a complete file with the library's own writers: the texts, then an empty block of
    // default selections. The folder is created first because Documents does not exist in a new
    // temporary home. The return type has to be void, since ASSERT_TRUE leaves the function with a
    // plain return.
    static void WriteSettings(const std::string& path, const Texts& texts)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        File file;
        ASSERT_TRUE(file.OpenForWrite(FilePath(path)));
        ASSERT_TRUE(WriteStringStore(file, texts));
        ASSERT_TRUE(WriteDefaultSelections(file, {}));
    }
    // Reads the texts and ignores the default selections behind them. It uses EXPECT_TRUE because
    // the ASSERT forms cannot be used in a function that returns a value; after a failure the
    // caller gets the texts read so far.
    static Texts ReadSettings(const std::string& path)
    {
        Texts texts;
        File file;
        EXPECT_TRUE(file.OpenForRead(FilePath(path))) << path;
        EXPECT_TRUE(ReadStringStore(file, texts)) << path;
        return texts;
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    TempFolder m_program;
    TempFolder m_home;
    TestApplication m_application;
    std::string m_previousHome;
};

// Writes the lowest byte first, so 0x04030201 becomes the bytes 01 02 03 04.
std::string Int32(int32_t value)
{
    std::string bytes(4, '\0');
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

// A text is stored as its length in bytes followed by the bytes, with no terminator: "a" becomes
// 01 00 00 00 61.
std::string Text(const std::string& text)
{
    return Int32(static_cast<int32_t>(text.size())) + text;
}

}  // namespace

TEST_F(SettingsFiles, FileLayoutIsMarkerTextsAndDefaultSelections)
{
    Tessarin_Internal_ClassIDString store;
    store.OnCreate();
    ProtectedSettingsStore& texts = store.GetStore(String::kApplicationStore);
    // The texts are entered with "b" first, but the map sorts them, so the file starts with "a".
    texts.texts = {{"b", "2"}, {"a", "1"}};
    DefaultSelection saved;
    saved.selection.Init(false, -1);
    saved.selection.SelectRange(3, 4);
    saved.first = 1;
    saved.extent = 5;
    texts.defaultSelections[SelectionSet("SelectionSet_Main::Tab", "", -1)] = saved;
    store.OnDestroy();

    // The selection has no declared range, which is stored as -1 for both ends. One range, 3..4,
    // follows the count of 1.
    std::string selection = Int32(256) + std::string(1, '\0') + Int32(-1) + Int32(-1) + Int32(-1) + Int32(1) +
                            Int32(3) + Int32(4);
    // Built by hand instead of with the library's writers, so a change of the layout that writers
    // and readers share still shows up here.
    std::string expected = Int32(0x04030201) + Int32(1) + Int32(2) + Text("a") + Text("1") + Text("b") + Text("2") +
                           Int32(1) + Int32(1) + Text("SelectionSet_Main::Tab") + Int32(1) + Int32(5) + selection;
    EXPECT_EQ(m_program.Read("Viewer.settings"), expected);

    struct stat info {};
    ASSERT_EQ(stat(Program("Viewer.settings").c_str(), &info), 0);
    // The mask leaves the permission bits: the owner may read and write, and no one else has
    // access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Nothing else is left behind: no temporary file, no user file for an empty user store.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_program.Path()), {}), 1);
}

TEST_F(SettingsFiles, FilesAreSearchedInOrder)
{
    struct Case {
        std::vector<std::string> present;
        int32_t store;
        std::string expected;
    };
    std::string user = "UserStrings." + User() + ".data";
    int32_t application = String::kApplicationStore;
    // Each case drops the file that won before it, which reveals the next in line. The current
    // name is tried in the program folder and then in Documents, before the older name in the same
    // two folders. For the user store a current file in Documents likewise beats an older one in
    // the program folder.
    for (const Case& c : {Case{{"program/Viewer.settings", "documents/Viewer.settings", "program/AppStrings.data",
                                "documents/AppStrings.data"},
                               application, "program/Viewer.settings"},
                          Case{{"documents/Viewer.settings", "program/AppStrings.data"}, application,
                               "documents/Viewer.settings"},
                          Case{{"program/AppStrings.data", "documents/AppStrings.data"}, application,
                               "program/AppStrings.data"},
                          Case{{"documents/AppStrings.data"}, application, "documents/AppStrings.data"},
                          Case{{"documents/" + UserFile(), "program/" + user}, String::kUserStore,
                               "documents/" + UserFile()},
                          Case{{"documents/" + user}, String::kUserStore, "documents/" + user}}) {
        // Both folders are emptied so that no file of an earlier case can win the search.
        for (const auto& entry : std::filesystem::directory_iterator(m_program.Path()))
            std::filesystem::remove(entry.path());
        std::filesystem::remove_all(m_home.Path() / "Documents");
        for (const std::string& file : c.present) {
            std::string name = file.substr(file.find('/') + 1);
            // Each file holds its own path as the text "from", so the loaded text tells which file
            // was read.
            WriteSettings(file.starts_with("program/") ? Program(name) : Documents(name), {{"from", file}});
        }
        Tessarin_Internal_ClassIDString store;
        store.OnCreate();
        EXPECT_EQ(store.GetStore(c.store).texts["from"], c.expected);
        // The store that has no file in this case must stay empty, so one kind of file is not read
        // into the other store.
        int32_t other = c.store == application ? String::kUserStore : application;
        EXPECT_TRUE(store.GetStore(other).texts.empty());
    }
}

TEST_F(SettingsFiles, SavingMovesOlderFilesToTheCurrentNames)
{
    std::string olderUser = "UserStrings." + User() + ".data";
    WriteSettings(Documents("AppStrings.data"), {{"k", "application"}});
    WriteSettings(Program("AppStrings.data"), {{"k", "stale"}});
    WriteSettings(Documents(olderUser), {{"k", "user"}});
    {
        Tessarin_Internal_ClassIDString store;
        store.OnCreate();
        // The older file in the program folder wins over the one in Documents. The text is then
        // changed, which lets the checks below tell a fresh save from a file merely renamed.
        EXPECT_EQ(store.GetStore(String::kApplicationStore).texts["k"], "stale");
        store.GetStore(String::kApplicationStore).texts["k"] = "application";
        store.OnDestroy();
    }
    EXPECT_EQ(ReadSettings(Program("Viewer.settings")), (Texts{{"k", "application"}}));
    EXPECT_EQ(ReadSettings(Program(UserFile())), (Texts{{"k", "user"}}));
    // Saving also removes the older file in Documents, although its text was not the one loaded.
    for (const std::string& older : {Program("AppStrings.data"), Documents("AppStrings.data"), Documents(olderUser)})
        EXPECT_FALSE(Exists(older)) << older;
}

TEST_F(SettingsFiles, WithoutAWritableProgramFolderTheDocumentsFolderIsUsed)
{
    // The program folder does not exist, so nothing can be saved in it.
    m_application.program = m_program.File("missing") + "/";
    WriteSettings(Documents("AppStrings.data"), {{"k", "v"}});
    {
        Tessarin_Internal_ClassIDString store;
        store.OnCreate();
        // No text was changed in between; the save alone moves the settings to the current name.
        store.OnDestroy();
    }
    EXPECT_EQ(ReadSettings(Documents("Viewer.settings")), (Texts{{"k", "v"}}));
    EXPECT_FALSE(Exists(Documents("AppStrings.data")));
}

TEST_F(SettingsFiles, ChangesToAReadOnlyProgramFileAreReadBackNextRun)
{
    WriteSettings(Program("Viewer.settings"), {{"k", "installed"}});
    std::string installed = m_program.Read("Viewer.settings");
    chmod(Program("Viewer.settings").c_str(), 0444);
    for (const char* value : {"first run", "second run"}) {
        Tessarin_Internal_ClassIDString store;
        store.OnCreate();
        // The reference points into the store, so the assignment below changes what OnDestroy
        // saves.
        std::string& stored = store.GetStore(String::kApplicationStore).texts["k"];
        // The second run finds "first run", which was saved in Documents, although the installed
        // file is still in the program folder. While that file is read-only, the copy in Documents
        // takes precedence over it.
        EXPECT_EQ(stored, std::string(value) == "first run" ? "installed" : "first run");
        stored = value;
        store.OnDestroy();
    }
    EXPECT_EQ(m_program.Read("Viewer.settings"), installed);
    EXPECT_EQ(ReadSettings(Documents("Viewer.settings")), (Texts{{"k", "second run"}}));
}

TEST_F(SettingsFiles, DamagedFilesKeepWhatWasReadBeforeTheFault)
{
    // The marker, one more number, the count of 2 and two pairs of texts. The cases below break
    // this form at different points.
    std::string whole = Int32(0x04030201) + Int32(1) + Int32(2) + Text("a") + Text("1") + Text("b") + Text("2");
    std::string defaults = Int32(1) + Int32(1) + Text("S") + Int32(0) + Int32(0);
    struct Case {
        std::string bytes;
        Texts expected;
    };
    // In order: the last byte is missing, so "b" has no value and just "a" is kept; the number
    // after the marker is 2 instead of 1, and neither the text nor the defaults behind it are
    // taken; the count is negative; a length claims 0x7FFFFFFF bytes where one follows; the file
    // is empty.
    for (const Case& c : {Case{whole.substr(0, whole.size() - 1), {{"a", "1"}}},
                          Case{Int32(0x04030201) + Int32(2) + Int32(1) + Text("a") + Text("1") + defaults, {}},
                          Case{Int32(0x04030201) + Int32(1) + Int32(-5), {}},
                          Case{Int32(0x04030201) + Int32(1) + Int32(1) + Int32(0x7FFFFFFF) + "x", {}},
                          Case{"", {}}}) {
        m_program.Write("Viewer.settings", c.bytes);
        Tessarin_Internal_ClassIDString store;
        store.OnCreate();
        EXPECT_EQ(store.GetStore(String::kApplicationStore).texts, c.expected);
        EXPECT_TRUE(store.GetStore(String::kApplicationStore).defaultSelections.empty());
    }

    // A store left empty by a damaged file leaves the file alone; one that gained entries replaces it.
    std::string damaged = Int32(0x04030201) + Int32(2);
    m_program.Write("Viewer.settings", damaged);
    {
        Tessarin_Internal_ClassIDString store;
        store.OnCreate();
        store.OnDestroy();
    }
    EXPECT_EQ(m_program.Read("Viewer.settings"), damaged);
    {
        Tessarin_Internal_ClassIDString store;
        store.OnCreate();
        store.GetStore(String::kApplicationStore).texts["k"] = "v";
        store.OnDestroy();
    }
    EXPECT_EQ(ReadSettings(Program("Viewer.settings")), (Texts{{"k", "v"}}));
}

TEST_F(SettingsFiles, NamesThatCouldLeaveTheFolderAreRefused)
{
    // The length 3 is given because a plain literal would end at the null character and leave the
    // harmless name "a".
    for (const std::string& name : std::vector<std::string>{"../Viewer", "a/b", "a\\b", std::string("a\0b", 3)}) {
        m_application.name = name;
        LumivaneTest::TraceRecorder trace;
        Tessarin_Internal_ClassIDString store;
        store.OnCreate();
        store.GetStore(String::kApplicationStore).texts["k"] = "v";
        store.GetStore(String::kUserStore).texts["k"] = "v";
        store.OnDestroy();
        // Two stores are loaded and saved under the refused name, yet it is traced once.
        EXPECT_EQ(trace.Count(), 1u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_program.Path()), {}), 0);
    // A settings file saved in Documents would be counted as a second entry next to its folder.
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(m_home.Path()), {}), 1);
}

TEST_F(SettingsFiles, IdentifiersReachTheirStoreThroughTheSingleton)
{
    EXPECT_EQ(String("k", "", -1, 5).GetStore(), String::kApplicationStore);
    EXPECT_EQ(String("k", "", -1, -1).GetStore(), String::kSessionStore);
    EXPECT_EQ(StringUser_LocalDatabase::PatientFolder().GetStore(), String::kUserStore);
    EXPECT_EQ(StringUser_LocalDatabase::PatientFolder().GetName(), "StringUser_LocalDatabase::PatientFolder");

    EXPECT_EQ(StringUser_LocalDatabase::PatientFolder().Get(), "");
    StringUser_LocalDatabase::PatientFolder().Set("/data/patients");
    String session("Session", "", -1, String::kSessionStore);
    session.Set("only now");
    EXPECT_EQ(session.Get(), "only now");
    // The name is the same, but the stores are separate, so the user's text is not visible through
    // the application store.
    EXPECT_EQ(String("StringUser_LocalDatabase::PatientFolder", "", -1, String::kApplicationStore).Get(), "");

    // Ends the run, which saves the user text. The application store has no entries and so leaves
    // no file.
    Tessarin::Tools::DestroyAllSingletons();
    EXPECT_EQ(ReadSettings(Program(UserFile())), (Texts{{"StringUser_LocalDatabase::PatientFolder", "/data/patients"}}));
    EXPECT_FALSE(Exists(Program("Viewer.settings")));
    // This access creates the store anew and loads the user file. The session text was in memory
    // alone and is gone, although its identifier object still exists.
    EXPECT_EQ(StringUser_LocalDatabase::PatientFolder().Get(), "/data/patients");
    EXPECT_EQ(session.Get(), "");
}

TEST_F(SettingsFiles, ReaderWriterAccessFromSeveralThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // Each thread has a text of its own, so it must read back exactly what it has just
            // set, while the other threads change the same store.
            String mine("Thread" + std::to_string(t), "", -1, String::kSessionStore);
            for (int i = 0; i < 200; ++i) {
                mine.Set(std::to_string(i));
                EXPECT_EQ(mine.Get(), std::to_string(i));
                // All threads write and read this one colour, which makes their accesses meet on a
                // single entry.
                Color_Scan::Surface().Set({0.5f, 0.5f, 0.5f, 1.0f});
                Color_Scan::Surface().Get();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The loop ends at 199, and the text outlives the thread that set it.
    EXPECT_EQ(String("Thread3", "", -1, String::kSessionStore).Get(), "199");
}

TEST(ColorStore, UnknownColoursAreOpaqueBlackAndLightnessIsClamped)
{
    // The colour was set in an earlier test, but the fixture's TearDown destroyed the singletons,
    // so it is unknown again here.
    EXPECT_EQ(Color_Scan::Surface().Get(), ColorRgba<float>(0, 0, 0, 1));
    EXPECT_EQ(Color_Scan::Surface().GetDarker(), ColorRgba<float>(0, 0, 0, 1));
    EXPECT_EQ(Color_Scan::Surface().GetLighterWithAlpha(0.5f).alpha, 0.5f);

    Color_Scan::Surface().Set({0.8f, 1.0f, 1.0f, 0.25f});
    // Lightness is the mean of the largest and smallest component: (1.0 + 0.8) / 2 = 0.9. The
    // darker colour falls by 0.2 to 0.7, while the lighter one stops at the limit of 1.0.
    EXPECT_FLOAT_EQ(Color_Scan::Surface().Get().ToHls().lightness, 0.9f);
    ColorRgba<float> lighter = Color_Scan::Surface().GetLighter();
    EXPECT_FLOAT_EQ(lighter.ToHls().lightness, 1.0f);
    // Without an alpha argument the stored alpha of 0.25 is kept; the other form replaces it.
    EXPECT_EQ(lighter.alpha, 0.25f);
    ColorRgba<float> darker = Color_Scan::Surface().GetDarkerWithAlpha(1.0f);
    EXPECT_NEAR(darker.ToHls().lightness, 0.7f, 1e-6f);
    EXPECT_EQ(darker.alpha, 1.0f);
    EXPECT_EQ(Color_Scan::Surface().GetWithAlpha(0.0f), ColorRgba<float>(0.8f, 1.0f, 1.0f, 0.0f));
    // This test has no fixture to clean up after it, so it destroys the singletons itself. The
    // check that follows shows that colours are not saved.
    Tessarin::Tools::DestroyAllSingletons();
    EXPECT_EQ(Color_Scan::Surface().Get(), ColorRgba<float>(0, 0, 0, 1));
}

namespace {

// A selection context with sets of 0..9 that logs what restoring asks of it.
class RecordingContext : public IDefaultSelectionTarget {
public:
    // The sets start with 0..9 selected, so the final count shows both what was removed and what
    // was added.
    explicit RecordingContext(std::vector<std::string> sets)
    {
        for (const std::string& name : sets) {
            SelectionBase& selection = m_sets[name];
            selection.Init(false, -1);
            selection.SelectRange(0, 9);
        }
    }

    bool HasDefaultSelectionSet(const SelectionSet& set) override { return m_sets.count(set.GetName()) > 0; }
    void SelectDefaultItem(const SelectionSet& set, int32_t item) override
    {
        // The call is logged before the set is looked up, so requests for a set that does not
        // exist appear in the log too.
        log += "+" + std::to_string(item);
        if (HasDefaultSelectionSet(set))
            m_sets[set.GetName()].Select(item);
    }
    void UnSelectDefaultItems(const SelectionSet& set, int32_t first, int32_t last) override
    {
        log += "-(" + std::to_string(first) + "," + std::to_string(last) + ")";
        if (HasDefaultSelectionSet(set))
            m_sets[set.GetName()].UnSelectRange(first, last);
    }
    // Use it for the names given to the constructor: the index operator would create a missing
    // set, which would then be reported as present.
    int64_t Count(const std::string& name) { return m_sets[name].GetNumberOfSelectedItems(); }

    std::string log;

private:
    std::map<std::string, SelectionBase> m_sets;
};

Selection ZeroToNine()
{
    Selection selection;
    selection.Init(false, -1);
    selection.SelectRange(0, 9);
    return selection;
}

// The identifier is built from the name alone, which is enough because names decide equality. The
// reference points into the store, so it must not be used after the singletons are destroyed.
const DefaultSelection& Saved(int32_t store, const char* name)
{
    return GetStringStore()->GetStore(store).defaultSelections.at(SelectionSet(name, "", -1));
}

}  // namespace

TEST_F(SettingsFiles, DefaultSelectionsAreTrimmedToTheirWindowAndRestored)
{
    // The window ends come in reverse: 5 and 2 mean 2..5, stored as first 2 and extent 3. Of the
    // ten indices, the four inside it are saved.
    SaveDefaultAppSettings(SelectionSet("List", "", -1), ZeroToNine(), 5, 2);
    const DefaultSelection& saved = Saved(String::kApplicationStore, "List");
    EXPECT_EQ(saved.first, 2);
    EXPECT_EQ(saved.extent, 3);
    EXPECT_EQ(saved.selection.GetFirstSelection(), 2);
    EXPECT_EQ(saved.selection.GetLastSelection(), 5);
    EXPECT_EQ(saved.selection.GetNumberOfSelectedItems(), 4);

    RecordingContext context({"List"});
    RestoreDefaultAppSettings(context);
    // The window is cleared first and the saved indices are then selected one by one. Indices
    // outside 2..5 are left alone, so all ten remain selected.
    EXPECT_EQ(context.log, "-(2,5)+2+3+4+5");
    EXPECT_EQ(context.Count("List"), 10);

    // An empty selection stays empty when trimmed: the none marker is no index below the window.
    Selection none;
    none.Init(false, -1);
    SaveDefaultUserSettings(SelectionSet("Empty", "", -1), none, 2, 5);
    EXPECT_TRUE(Saved(String::kUserStore, "Empty").selection.IsNoneSelected());
}

TEST_F(SettingsFiles, WithoutAWindowTheUserRestoreClearsTheSetFirst)
{
    Selection two;
    two.Init(false, -1);
    two.SelectRange(11, 12);
    SaveDefaultAppSettings(SelectionSet("List", "", -1), two, -1, 4);
    // One negative end is enough to drop the window, which is stored as first -2 and extent 0. The
    // indices 11 and 12 are then saved untrimmed.
    SaveDefaultUserSettings(SelectionSet("List", "", -1), two, 3, -7);
    EXPECT_EQ(Saved(String::kUserStore, "List").first, -2);
    EXPECT_EQ(Saved(String::kUserStore, "List").extent, 0);

    RecordingContext application({"List"});
    RestoreDefaultAppSettings(application);
    EXPECT_EQ(application.log, "+11+12");
    // The application restore clears nothing without a window, so 11 and 12 join the ten indices
    // already there.
    EXPECT_EQ(application.Count("List"), 12);

    RecordingContext user({"List"});
    RestoreDefaultUserSettings(user);
    // The user restore passes -2 for both ends, the marker for everything, which empties the set
    // before 11 and 12 are added.
    EXPECT_EQ(user.log, "-(-2,-2)+11+12");
    EXPECT_EQ(user.Count("List"), 2);
}

TEST_F(SettingsFiles, MissingSelectionSetsAreTracedOnlyByTheApplicationRestore)
{
    SaveDefaultAppSettings(SelectionSet("Gone", "", -1), ZeroToNine(), 0, 1);
    SaveDefaultUserSettings(SelectionSet("Gone", "", -1), ZeroToNine(), 0, 1);
    RecordingContext context({});
    LumivaneTest::TraceRecorder trace;
    // This call restores both kinds of settings. For the missing set the log shows one request to
    // clear 0..1 and no item selected, and the trace holds one line, from the application restore.
    RestoreDefaultSettings(context);
    EXPECT_EQ(context.log, "-(0,1)");
    ASSERT_EQ(trace.Count(), 1u);
    EXPECT_EQ(trace.Lines()[0],
              "RestoreDefaultAppSettings(): Selection set [Gone] has not been created in this context.\r\n");
}

TEST_F(SettingsFiles, DefaultSelectionsSurviveTheRun)
{
    SaveDefaultUserSettings(SelectionSet("List", "", -1), ZeroToNine(), 2, 5);
    // The selection is written here and read again by the next access, so the values below come
    // from the file.
    Tessarin::Tools::DestroyAllSingletons();
    const DefaultSelection& saved = Saved(String::kUserStore, "List");
    EXPECT_EQ(saved.first, 2);
    EXPECT_EQ(saved.extent, 3);
    EXPECT_EQ(saved.selection.GetNumberOfSelectedItems(), 4);
    // The absence of a declared range survives too: -1 was stored and not replaced by the window.
    EXPECT_EQ(saved.selection.GetRangeMinimum(), -1);
}

TEST_F(SettingsFiles, TemporariesOfKilledSavesAreRemovedByTheNextLoad)
{
    WriteSettings(Program("Viewer.settings"), {{"k", "v"}});
    // Left by saves killed between creating their temporary and renaming it, in both folders.
    m_program.Write(".Viewer.settings.a1B2c3", "half");
    std::filesystem::create_directories(m_home.Path() / "Documents");
    m_home.Write("Documents/.Viewer.settings.Zz9Yy8", "");
    m_home.Write("Documents/." + UserFile() + ".q0w9e8", "");
    // One that a save still running holds, and names that only look alike.
    m_program.Write(".Viewer.settings.heldXX", "in progress");
    // A lock taken with flock belongs to this opening of the file. The store opens the file
    // separately and so finds it locked, even though both are in the same process.
    int held = open(Program(".Viewer.settings.heldXX").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // The ending has seven characters where the leftovers above have six, and the next file
    // belongs to another application name; both must stay.
    m_program.Write(".Viewer.settings.longer1", "");
    m_program.Write(".Other.settings.a1B2c3", "");
    {
        Tessarin_Internal_ClassIDString store;
        store.OnCreate();
        EXPECT_EQ(store.GetStore(String::kApplicationStore).texts, (Texts{{"k", "v"}}));
    }
    // Closing releases the lock, so it has to wait until the load is over. Otherwise the file
    // would look like a leftover.
    close(held);
    EXPECT_FALSE(Exists(Program(".Viewer.settings.a1B2c3")));
    // Documents is cleaned as well, although the settings themselves were found in the program
    // folder.
    EXPECT_FALSE(Exists(Documents(".Viewer.settings.Zz9Yy8")));
    EXPECT_FALSE(Exists(Documents("." + UserFile() + ".q0w9e8")));
    EXPECT_TRUE(Exists(Program(".Viewer.settings.heldXX")));
    EXPECT_TRUE(Exists(Program(".Viewer.settings.longer1")));
    EXPECT_TRUE(Exists(Program(".Other.settings.a1B2c3")));
}
