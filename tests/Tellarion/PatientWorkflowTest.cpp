/*
 * Runs the patient browser against a database of small record files and checks how it chooses its
 * configuration, its tips, its command votes and its root folder. The database scans in the
 * background, so tests wait for the scan to end, or hold it at a chosen file, before they rely on
 * what is listed. Root folders come in through user settings, which a test sets before BuildLayout
 * starts the search. Dialogs take answers queued in advance, and the tests for tips use a held
 * clock, so nothing waits for a user or for real time.
 */
#include "LocalDatabaseFixture.h"
#include "WindowFixture.h"

#include "Platform/Testing.h"
#include "Tellarion/PatientWorkflow.h"
#include "Tools/HeldClock.h"
#include "UI/CommonDialogs.h"
#include "UI/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using DatabaseTest::Record;
using DatabaseTest::RecordDatabase;
using DatabaseTest::WaitForScanEnd;
using DatabaseTest::WriteRecord;
using LumivaneTest::TempFolder;
using Tessarin::Tellarion::PatientWorkflow;
using Tessarin::Type::BaseID;
using Tessarin::Type::SelectionSet;

// Record files whose names start with "mesh" stand for the files of other kinds that a product database adds.
class MixedDatabase : public RecordDatabase {
public:
    // The scan calls the virtual ProcessFile, so it has to end while this class still exists. Once
    // the base destructor runs, the override is no longer reached.
    ~MixedDatabase() override { StopScanning(); }
    bool ProcessFile(const Tessarin::Tools::FilePath& file, FileEntry& entry) override
    {
        if (!RecordDatabase::ProcessFile(file, entry))
            return false;
        // Set after the base has filled the entry, so that this value stands. Searching from
        // position 0 matches only at the start of the name: "mesh1" is not DICOM, "slice1" is.
        entry.isDicom = file.GetName().rfind("mesh", 0) != 0;
        return true;
    }
    bool OnBumpPriority(Tessarin::Workflow::IWorkflow* workflow) override
    {
        ++bumps;
        return RecordDatabase::OnBumpPriority(workflow);
    }
    // Atomic, so that it can be raised and read on different threads.
    std::atomic<int> bumps{0};
};

// The module workflow as far as the browser needs it: the texts of the tips.
class ModuleWorkflow : public Tessarin::Workflow::IWorkflow {
public:
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
    // Answers the four tip texts from the table and leaves other data to the base class.
    bool Get(Tessarin::Workflow::SelectionContextState& state, const BaseID& id, std::string& value) override
    {
        for (const auto& [datum, text] : texts)
            if (id == datum) {
                value = text;
                return true;
            }
        return IWorkflow::Get(state, id, value);
    }
    // Each text is different because the tests find a tip by its text.
    const std::vector<std::pair<BaseID, std::string>> texts = {
        {Datum_Workflow::UITutorial_EmptyPatientFolder(), "tip folder"},
        {Datum_Workflow::UITutorial_EmptyPatientList(), "tip empty list"},
        {Datum_Workflow::UITutorial_NoSelectPatientList(), "tip choose"},
        {Datum_Workflow::UITutorial_OpenPatient(), "tip open"},
    };
};

// The image-stack screen: notes the browser's vote on its command while it is laid out in the shown dialog, and
// asks the dialog to close as soon as it is built.
class ClosingStackScreen : public Tessarin::Workflow::IWorkflow {
public:
    // Registers itself in place of the browser's own image-stack screen, so the command runs this
    // one.
    explicit ClosingStackScreen(PatientWorkflow& shownBy) : browser(&shownBy) { shownBy.SetImageStackWorkflow(this); }
    bool BuildLayout(Tessarin::UI::IWindow* host) override
    {
        // Counts the layouts, so a test can tell that the dialog ran exactly once. The title is
        // read from the host window while it exists, and closing at once lets the command that
        // runs the dialog return without a user.
        ++runs;
        char text[64] = {};
        GetWindowTextA(host->GetHandle(), text, sizeof(text));
        title = text;
        browser->GetImageStackDialog().Close();
        return true;
    }
    void OnSetRectangle(const Tessarin::Tools::Box2D<int>& rectangle) override
    {
        // The vote is noted only while the dialog is visible. It stays 0 if that never happens, so
        // an expected 2 also proves that a layout took place in the visible dialog.
        if (browser->GetImageStackDialog().IsVisible())
            voteWhileOpen = browser->GetCommandStateHook(Command_Workflow::PrepareImageStack());
        IWorkflow::OnSetRectangle(rectangle);
    }
    PatientWorkflow* browser;
    int runs = 0;
    int voteWhileOpen = 0;
    std::string title;
};

// Each test starts with empty root settings, no queued answers and a visible parent window of 400
// by 300. The browser itself is made in the test, because the settings, the clock or a hold on the
// scan have to be ready before it is built.
class PatientBrowser : public UITest::WindowTest {
protected:
    void SetUp() override
    {
        UITest::WindowTest::SetUp();
        ResetSettings();
        Platform::Testing::ClearAnswers();
        ASSERT_TRUE(MakeChild(m_parent, 0, 0, 400, 300));
        m_parent.Show(true);
    }
    void TearDown() override
    {
        m_parent.Destroy();
        ResetSettings();
        UITest::WindowTest::TearDown();
    }
    // User settings are stored outside the fixture, so they are cleared before and after each
    // test. Otherwise one test's root would start a search in the next.
    static void ResetSettings()
    {
        StringUser_PatientWorkflow::BrowseFolder().Set("");
        StringUser_LocalDatabase::PatientFolder().Set("");
    }
    // Asks the database for the root as the browser sees it, not the stored setting, so the two
    // can be checked separately.
    std::string RootOf(PatientWorkflow& browser)
    {
        std::string root;
        m_database.Get(browser, Datum_LocalDatabase::PatientFolder(), root);
        return root;
    }
    // The patients' positions by their ids (the last column) once the scan is over.
    std::map<std::string, int> Patients(PatientWorkflow& browser)
    {
        // Until the scan is over the list may still be growing, and positions taken from it would
        // be incomplete.
        EXPECT_TRUE(WaitForScanEnd(m_database));
        std::vector<int> positions;
        std::vector<std::string> rows =
            DatabaseTest::RowsOf(m_database, browser, SelectionSet_LocalDatabase::PatientList(), &positions);
        std::map<std::string, int> byName;
        // Columns are separated by tabs, and the text after the last one is the id. Positions are
        // kept because they, not row numbers, are what a selection takes.
        for (size_t i = 0; i < rows.size(); ++i)
            byName[rows[i].substr(rows[i].rfind('\t') + 1)] = positions[i];
        return byName;
    }
    // Input now, on the held clock: the tips' idle time counts from here.
    void MoveMouse()
    {
        RECT rectangle{};
        GetWindowRect(m_parent.GetHandle(), &rectangle);
        // Cycles through 0 to 6, so that two calls in a row never move the pointer to the same
        // point. The counter is static and carries on from test to test.
        static int offset = 0;
        offset = (offset + 1) % 7;
        Platform::Testing::InjectMouseMove(POINT{rectangle.left + 5 + offset, rectangle.top + 5});
        Platform::Testing::RunUntilIdle();
        ASSERT_LT(Tessarin::UI::IWindow::GetTimeSinceLastInput(3), 1000u);
    }
    // Whether the tip of that text is due now for the browser, with the pointer resting on the tip's window (a tip
    // is due only there).
    static bool TipDue(PatientWorkflow& browser, const std::string& text)
    {
        // The ids of the tips are not known here, so they are tried from 1 upwards until the text
        // matches. The upper bound only ends the search when there is no such tip.
        for (int id = 1; id < 100000; ++id) {
            Tessarin::Workflow::IWorkflow::TutorialTipEntry entry;
            if (browser.GetTutorialTip(id, entry.tip) && entry.tip.m_text == text) {
                entry.id = id;
                if (Tessarin::UI::IWindow* window = entry.tip.m_window) {
                    // The cursor takes screen coordinates, so the client area is converted first
                    // and the pointer is put in its middle.
                    const Tessarin::UI::IWindow::Rectangle on = window->ClientToScreen(window->GetClientRectangle());
                    SetCursorPos(on.GetX() + on.GetWidth() / 2, on.GetY() + on.GetHeight() / 2);
                }
                return browser.IsTutorialTipDue(entry, &browser);
            }
        }
        // Returning false alone would satisfy an expectation that the tip is not due, so a tip
        // that cannot be found is reported as a failure in its own right.
        ADD_FAILURE() << "no tip " << text;
        return false;
    }
    void WritePatients()
    {
        // Writes one patient of each kind. The first keeps the record's default id, which the
        // tests look up as "12345"; the second is "777" and counts as not DICOM only because its
        // file name starts with "mesh".
        Record dicom;
        dicom.name = "DOE^JOHN";
        WriteRecord(m_temp.Path() / "Patients" / "ct" / "slice1", dicom);
        Record mesh;
        mesh.name = "MESH^ONE";
        mesh.id = "777";
        WriteRecord(m_temp.Path() / "Patients" / "scan" / "mesh1", mesh);
    }

    // Declared before the database and therefore destroyed after it, so the scan has ended by the
    // time the folder object goes.
    TempFolder m_temp;
    MixedDatabase m_database;
    ModuleWorkflow m_module;
    Tessarin::UI::Window m_parent;
};

}  // namespace

// No patient is chosen at first (-1), while study and series already stand on their first entry.
// Choosing a patient therefore needs no further choice below it.
TEST_F(PatientBrowser, BuildsItsSetsWithTheirDefaults)
{
    PatientWorkflow browser(&m_database, &m_module);
    ClosingStackScreen stack(browser);
    ASSERT_TRUE(browser.BuildLayout(&m_parent));
    EXPECT_EQ(browser.GetSelection(SelectionSet_PatientWorkflowBase::ActiveConfiguration()), 0);
    EXPECT_EQ(browser.GetSelection(SelectionSet_LocalDatabase::PatientList()), -1);
    EXPECT_EQ(browser.GetSelection(SelectionSet_LocalDatabase::PatientStudyList()), 0);
    EXPECT_EQ(browser.GetSelection(SelectionSet_LocalDatabase::PatientSeriesList()), 0);
    EXPECT_EQ(browser.GetActiveConfiguration(), 0);
}

TEST_F(PatientBrowser, AFirstRunStartsNoSearchAndPointsAtTheRootAfterThreeIdleSeconds)
{
    // Held before the browser is built, so idle time passes only through Advance.
    Tessarin::Tools::HeldClock clock;
    PatientWorkflow browser(&m_database, &m_module);
    ASSERT_TRUE(browser.BuildLayout(&m_parent));
    EXPECT_EQ(RootOf(browser), "");
    EXPECT_EQ(m_database.GetRootFolder().GetFullPath(), "");
    // An empty log shows that the scan has not touched any file, which goes with the empty root.
    EXPECT_TRUE(m_database.log.Read().empty());
    ASSERT_EQ(browser.GetTutorialTipCount(), 4);

    MoveMouse();
    // 2500 ms would be enough for a limit of two seconds but not for three. The further 600 ms
    // make 3100 and cross it.
    clock.Advance(2500);
    EXPECT_FALSE(TipDue(browser, "tip folder")) << "three seconds, not the default two";
    clock.Advance(600);
    EXPECT_TRUE(TipDue(browser, "tip folder"));
    EXPECT_FALSE(TipDue(browser, "tip empty list"));
    EXPECT_FALSE(TipDue(browser, "tip choose"));
}

TEST_F(PatientBrowser, TheOldRootSettingIsCarriedOverOnceAndTheCurrentOneWins)
{
    fs::create_directories(m_temp.Path() / "old");
    fs::create_directories(m_temp.Path() / "current");
    // The settings are written with the closing slash, the form in which the database reports its
    // root, so the strings can be compared directly.
    const std::string old = m_temp.File("old") + "/";
    const std::string current = m_temp.File("current") + "/";
    struct Case {
        const char* name;
        std::string oldSetting;
        std::string currentSetting;
        std::string root;
    };
    for (const Case& row : {Case{"old only", old, "", old}, Case{"both", old, current, current},
                            Case{"current only", "", current, current}}) {
        SCOPED_TRACE(row.name);
        StringUser_PatientWorkflow::BrowseFolder().Set(row.oldSetting);
        StringUser_LocalDatabase::PatientFolder().Set(row.currentSetting);
        // A new database and browser for each row, so that no root is left over from the row
        // before.
        MixedDatabase database;
        PatientWorkflow browser(&database, &m_module);
        ASSERT_TRUE(browser.BuildLayout(&m_parent));
        EXPECT_EQ(database.GetRootFolder().GetFullPath(), row.root);
        // The old setting is empty afterwards in all three cases, even where the current one won,
        // so it cannot take effect on a later start.
        EXPECT_EQ(StringUser_PatientWorkflow::BrowseFolder().Get(), "");
        EXPECT_EQ(StringUser_LocalDatabase::PatientFolder().Get(), row.root);
        // Lets the scan finish before this row's database and browser are destroyed.
        EXPECT_TRUE(WaitForScanEnd(database));
    }
}

TEST_F(PatientBrowser, AnEmptyListPointsAtTheListAndAListedOneAsksForAChoice)
{
    fs::create_directories(m_temp.Path() / "Patients");
    // The folder has a file but no record, so there is a root to search and still nothing to list.
    // That is what separates this tip from the one about the folder.
    std::ofstream(m_temp.Path() / "Patients" / "notes.txt") << "not a record\n";
    StringUser_LocalDatabase::PatientFolder().Set(m_temp.File("Patients"));
    Tessarin::Tools::HeldClock clock;
    PatientWorkflow browser(&m_database, &m_module);
    ASSERT_TRUE(browser.BuildLayout(&m_parent));
    ASSERT_TRUE(WaitForScanEnd(m_database));
    MoveMouse();
    clock.Advance(3100);
    EXPECT_FALSE(TipDue(browser, "tip folder"));
    EXPECT_TRUE(TipDue(browser, "tip empty list"));
    EXPECT_FALSE(TipDue(browser, "tip choose"));

    WritePatients();
    m_database.StartSearch();
    // The clock is not advanced again: the idle time is already past three seconds, and only the
    // contents of the list decide which tip is due.
    EXPECT_EQ(Patients(browser).size(), 2u);
    EXPECT_FALSE(TipDue(browser, "tip empty list"));
    EXPECT_TRUE(TipDue(browser, "tip choose"));
    browser.Select(SelectionSet_LocalDatabase::PatientList(), 0, false).IsTrue();
    EXPECT_FALSE(TipDue(browser, "tip choose"));
}

TEST_F(PatientBrowser, ThePatientsKindSwitchesTheListsInAndOut)
{
    WritePatients();
    StringUser_LocalDatabase::PatientFolder().Set(m_temp.File("Patients"));
    PatientWorkflow browser(&m_database, &m_module);
    ASSERT_TRUE(browser.BuildLayout(&m_parent));
    std::map<std::string, int> patients = Patients(browser);
    ASSERT_EQ(patients.size(), 2u);
    const SelectionSet list = SelectionSet_LocalDatabase::PatientList();

    struct Case {
        int from;
        const char* patient;
        int to;
    };
    // A patient of the other kind moves the browser between 0 and 2 or between 1 and 3, which
    // keeps the orientation. Forms 4 and 5 stay as they are, even for patient "777", who is not
    // DICOM.
    for (const Case& row : {Case{0, "777", 2}, Case{1, "777", 3}, Case{2, "12345", 0},
                            Case{3, "12345", 1}, Case{2, "777", 2}, Case{0, "12345", 0},
                            Case{4, "777", 4}, Case{5, "777", 5}, Case{4, "12345", 4}}) {
        SCOPED_TRACE(std::to_string(row.from) + " " + row.patient);
        browser.SetActiveConfiguration(row.from);
        // Clears the choice left by the previous row, so that selecting the patient is a real
        // change each time.
        browser.UnSelectAll(list).IsTrue();
        // Study 3 and series 2 are set only so that the reset to 0 can be seen.
        browser.Select(SelectionSet_LocalDatabase::PatientStudyList(), 3, false).IsTrue();
        browser.Select(SelectionSet_LocalDatabase::PatientSeriesList(), 2, false).IsTrue();
        ASSERT_TRUE(browser.Select(list, patients.at(row.patient), false).IsTrue());
        EXPECT_EQ(browser.GetActiveConfiguration(), row.to);
        EXPECT_EQ(browser.GetSelection(SelectionSet_LocalDatabase::PatientStudyList()), 0);
        EXPECT_EQ(browser.GetSelection(SelectionSet_LocalDatabase::PatientSeriesList()), 0);
    }

    // Without a patient behind the choice nothing switches, and the first study and series are still chosen.
    browser.SetActiveConfiguration(0);
    browser.Select(SelectionSet_LocalDatabase::PatientStudyList(), 3, false).IsTrue();
    // No patient has position 99, yet the selection itself succeeds. That separates the reset of
    // study and series from the switch of the form, which needs a patient.
    ASSERT_TRUE(browser.Select(list, 99, false).IsTrue());
    EXPECT_EQ(browser.GetActiveConfiguration(), 0);
    EXPECT_EQ(browser.GetSelection(SelectionSet_LocalDatabase::PatientStudyList()), 0);
}

TEST_F(PatientBrowser, TheAreaChoosesTheOrientationAndTheImageStackTheButton)
{
    PatientWorkflow browser(&m_database, &m_module);
    ClosingStackScreen stack(browser);
    ASSERT_TRUE(browser.BuildLayout(&m_parent));
    using Box = Tessarin::Tools::Box2D<int>;
    struct Case {
        int from;
        Box area;
        int to;
    };
    const Box tall(0, 0, 300, 400), wide(0, 0, 400, 300), square(0, 0, 300, 300);
    // Even numbers from 0 to 3 are the horizontal forms and odd ones the vertical. A taller area
    // leads to the odd form, a wider one to the even form, and a square keeps what is there. Rows
    // in succession reuse the same area, so the choice has to be made on each SetRectangle and not
    // only when the area changes.
    for (const Case& row : {Case{0, tall, 1}, Case{2, tall, 3}, Case{1, tall, 1}, Case{1, wide, 0}, Case{3, wide, 2},
                            Case{0, wide, 0}, Case{0, square, 0}, Case{1, square, 1}, Case{3, square, 3}}) {
        SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to));
        browser.SetActiveConfiguration(row.from);
        browser.SetRectangle(row.area);
        EXPECT_EQ(browser.GetActiveConfiguration(), row.to);
    }

    // Disabled, the image stack takes its button away in the DICOM forms only; enabled again it comes back.
    const int handle = browser.DisableCommands(Command_Workflow::PrepareImageStack());
    // Orientation and button are settled together: form 1 in a wide area goes straight to 4, and 0
    // in a tall one to 5. Form 2 becomes 3 as before, since the NonDICOM forms have no variant
    // without the button.
    for (const Case& row : {Case{0, wide, 4}, Case{1, wide, 4}, Case{0, tall, 5}, Case{2, tall, 3}, Case{4, square, 4}}) {
        SCOPED_TRACE("disabled " + std::to_string(row.from));
        browser.SetActiveConfiguration(row.from);
        browser.SetRectangle(row.area);
        EXPECT_EQ(browser.GetActiveConfiguration(), row.to);
    }
    // The handle from DisableCommands ends exactly that disabling. The forms without the button
    // are then left at the next SetRectangle.
    browser.RestoreCommands(handle);
    browser.SetActiveConfiguration(5);
    browser.SetRectangle(tall);
    EXPECT_EQ(browser.GetActiveConfiguration(), 1);
    // Both properties change in one step here: from horizontal without the button to vertical with
    // it.
    browser.SetActiveConfiguration(4);
    browser.SetRectangle(tall);
    EXPECT_EQ(browser.GetActiveConfiguration(), 1);
}

TEST_F(PatientBrowser, VotesFollowTheDatabaseTheChoicesAndTheDialog)
{
    // A browser without a database can still vote on commands. In these checks 1 goes with what is
    // available and 2 with what is not, while RefreshPatientFolder gets 0, which is neither.
    PatientWorkflow none(nullptr, &m_module);
    EXPECT_EQ(none.GetCommandStateHook(Command_Workflow::OpenPatient()), 2);
    EXPECT_EQ(none.GetCommandStateHook(Command_Workflow::BrowsePatientFolder()), 1);
    EXPECT_EQ(none.GetCommandStateHook(Command_Workflow::SupportedFileTypes()), 1);
    EXPECT_EQ(none.GetCommandStateHook(Command_Workflow::PrepareImageStack()), 1) << "its own image-stack screen";
    none.SetImageStackWorkflow(nullptr);
    EXPECT_EQ(none.GetCommandStateHook(Command_Workflow::PrepareImageStack()), 2) << "no image-stack screen";
    EXPECT_EQ(none.GetCommandStateHook(Command_Workflow::RefreshPatientFolder()), 0);
    // Unbuilt, the browser has no lists: nothing is chosen in any of them.
    EXPECT_EQ(none.GetSelectionStateHook(SelectionSet_LocalDatabase::PatientStudyList(), 0, nullptr), 2);
    EXPECT_EQ(none.GetSelectionStateHook(SelectionSet_LocalDatabase::PatientSeriesList(), 0, nullptr), 2);

    WritePatients();
    // The hold has to be set before BuildLayout starts the scan. The scan then stops at "slice1",
    // so the votes below are taken in a known state and not in a race with it.
    m_database.holdWhen = [](const Tessarin::Tools::FilePath& file) { return file.GetName() == "slice1"; };
    StringUser_LocalDatabase::PatientFolder().Set(m_temp.File("Patients"));
    PatientWorkflow browser(&m_database, &m_module);
    ASSERT_TRUE(browser.BuildLayout(&m_parent));
    ASSERT_TRUE(m_database.log.WaitUntilHolding());

    const SelectionSet list = SelectionSet_LocalDatabase::PatientList();
    const SelectionSet studies = SelectionSet_LocalDatabase::PatientStudyList();
    const SelectionSet series = SelectionSet_LocalDatabase::PatientSeriesList();
    EXPECT_EQ(browser.GetSelectionStateHook(list, 7, nullptr), 1);
    EXPECT_EQ(browser.GetSelectionStateHook(studies, 0, nullptr), 2) << "no patient chosen";
    EXPECT_EQ(browser.GetCommandStateHook(Command_Workflow::OpenPatient()), 2) << "nothing chosen";

    // The release has to come before Patients, which waits for the end of the scan and would
    // otherwise wait on the held file.
    m_database.log.Release();
    std::map<std::string, int> patients = Patients(browser);
    // Taken just before the choice, because the scan and the build may have bumped already. Only
    // an increase is expected, not a fixed number.
    const int bumps = m_database.bumps;
    ASSERT_TRUE(browser.Select(list, patients.at("12345"), false).IsTrue());
    EXPECT_GT(m_database.bumps, bumps) << "choosing the series moves its folder ahead";
    EXPECT_EQ(browser.GetSelectionStateHook(studies, 0, nullptr), 1);
    EXPECT_EQ(browser.GetSelectionStateHook(series, 0, nullptr), 1);
    // The vote turns to 1 because a series is now chosen and Patients has waited until the scan
    // was over.
    EXPECT_EQ(browser.GetCommandStateHook(Command_Workflow::OpenPatient()), 1) << "the series' folder is scanned";
}

TEST_F(PatientBrowser, BrowseAsksForARootAndANewOneRestartsTheSearch)
{
    WritePatients();
    fs::create_directories(m_temp.Path() / "Other");
    StringUser_LocalDatabase::PatientFolder().Set(m_temp.File("Patients"));
    PatientWorkflow browser(&m_database, &m_module);
    ASSERT_TRUE(browser.BuildLayout(&m_parent));
    std::map<std::string, int> patients = Patients(browser);
    ASSERT_TRUE(browser.Select(SelectionSet_LocalDatabase::PatientList(), patients.at("12345"), false).IsTrue());

    // Answers are queued before the command is submitted, since the folder dialog takes its answer
    // while SubmitCommand runs.
    Platform::Testing::QueueCancelAnswer();
    browser.SubmitCommand(Command_Workflow::BrowsePatientFolder());
    EXPECT_EQ(Platform::Testing::LastFolderBrowser().title, "Choose Patient Folder");
    // The dialog opens on the current root, which has gained a closing slash that the setting
    // lacked.
    EXPECT_EQ(Platform::Testing::LastFolderBrowser().opensOn, m_temp.File("Patients") + "/");
    EXPECT_EQ(RootOf(browser), m_temp.File("Patients") + "/") << "a cancel changes nothing";
    EXPECT_EQ(browser.GetSelection(SelectionSet_LocalDatabase::PatientList()), patients.at("12345"));

    Platform::Testing::QueueFolderAnswer(m_temp.File("Other"));
    browser.SubmitCommand(Command_Workflow::BrowsePatientFolder());
    EXPECT_EQ(RootOf(browser), m_temp.File("Other") + "/");
    EXPECT_EQ(StringUser_LocalDatabase::PatientFolder().Get(), m_temp.File("Other") + "/");
    // The chosen position belonged to the old root's list, so a new root clears it. After the
    // cancel above it was kept.
    EXPECT_EQ(browser.GetSelection(SelectionSet_LocalDatabase::PatientList()), -1);
    ASSERT_TRUE(WaitForScanEnd(m_database));
    EXPECT_TRUE(Patients(browser).empty());
}

TEST_F(PatientBrowser, TheHelpButtonListsTheFileTypesAndImageStackRunsItsDialog)
{
    PatientWorkflow browser(&m_database, &m_module);
    ClosingStackScreen stack(browser);
    ASSERT_TRUE(browser.BuildLayout(&m_parent));

    Platform::Testing::QueueButtonAnswer(IDOK);
    browser.SubmitCommand(Command_Workflow::SupportedFileTypes());
    std::string types;
    m_database.Get(browser, Datum_LocalDatabase::UIText_SupportedFileTypes(), types);
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, types);
    // The low four bits of a Windows message box type hold its set of buttons. Masking compares
    // only those and leaves the icon and other options open.
    EXPECT_EQ(Platform::Testing::LastMessageBox().type & 0xF, Tessarin::UI::MessageBoxStyleOf(1) & 0xF);

    EXPECT_EQ(browser.GetCommandStateHook(Command_Workflow::PrepareImageStack()), 1);
    browser.SubmitCommand(Command_Workflow::PrepareImageStack());
    // The count can be checked right away, because SubmitCommand returns only after the dialog has
    // run and closed.
    EXPECT_EQ(stack.runs, 1);
    EXPECT_EQ(stack.title, "Prepare Image Stack");
    EXPECT_EQ(stack.voteWhileOpen, 2) << "disabled while its dialog is shown";
    EXPECT_FALSE(browser.GetImageStackDialog().IsVisible());
    // The vote is back to 1 once the dialog is gone, so the command can be given again.
    EXPECT_EQ(browser.GetCommandStateHook(Command_Workflow::PrepareImageStack()), 1);
}
