/*
 * Tests the module that joins a patient list, a transfer screen and a host application under two
 * sets of tabs. Most tests initialise an opened-up module on a fixture folder with one patient
 * record, then drive it by selections and commands and read back the active configurations. Work
 * on the database is followed by counting the files it has read, once its background search has
 * ended. The later tests build the screen workflow directly and check its children, its listeners
 * and its separation from the application on destruction.
 */
#include "LocalDatabaseFixture.h"
#include "TempFolder.h"
#include "WindowFixture.h"

#include "Platform/Testing.h"
#include "Tellarion/ModuleWorkflow.h"
#include "UI/Window.h"
#include "Workflow/DataContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using DatabaseTest::Record;
using DatabaseTest::RecordDatabase;
using DatabaseTest::WaitForScanEnd;
using DatabaseTest::WriteRecord;
using LumivaneTest::TempFolder;
using Module = Tessarin::Tellarion::Workflow;
using Tessarin::Tellarion::TellarionWorkflow;
using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::IWorkflow;
using Request = Tessarin::Workflow::SelectionRequest;

// The product's own workflow as the screen sees it: it notes the commands it is given, lays itself out or fails,
// and its junction listens to a data context of its own.
class StandInApplication : public IWorkflow {
public:
    // The context is a member of this class, which is already constructed when the constructor
    // body runs. A test can therefore tell by address whether something listens to the
    // application's data.
    StandInApplication() { Tessarin::Workflow::DataContextListener::SetContext(&data); }
    bool BuildLayout(Tessarin::UI::IWindow*) override { return !failLayout; }
    // The name is noted before the base class handles the command, so the list shows arrivals in
    // order, and a command delivered twice appears twice.
    void OnCommand(const CommandID& id) override
    {
        commands.push_back(id.GetName());
        IWorkflow::OnCommand(id);
    }
    Tessarin::Workflow::DataContext data;
    std::vector<std::string> commands;
    bool failLayout = false;
};

// A database over the fixture folder whose answer on opening the chosen series the test sets.
class OpenableDatabase : public RecordDatabase {
public:
    // Decides whether the command to open a patient is enabled, without any series having to be
    // chosen.
    bool CanOpenSelectedSeries(IWorkflow*) override { return canOpen; }
    bool canOpen = false;
};

// The module with its seams open: the screen's allocation can fail, the tab after an open is set, the database is
// the test's and a third application tab can ask for a configuration the screen refuses.
class OpenModule : public Module {
public:
    // The root folder and the answer on opening are copied into the new database here, so a test
    // has to set them before Initialise.
    std::unique_ptr<Tessarin::Tellarion::LocalDatabase> CreateDatabase() override
    {
        ++databasesMade;
        auto database = std::make_unique<OpenableDatabase>();
        database->canOpen = canOpen;
        database->SetRootFolder(nullptr, Tessarin::Tools::Folder(root));
        // Kept as a plain pointer for looking in from the tests; ownership goes to the caller with
        // the returned object. A later call replaces it.
        lastDatabase = database.get();
        return database;
    }
    void GetApplicationTabs(std::vector<TabEntry>& tabs) override
    {
        // The regular tabs come first, so the extra one gets index 2. It asks for configuration 3,
        // which the screen does not accept.
        Module::GetApplicationTabs(tabs);
        if (refusedTab)
            tabs.push_back({{MakeMainTabSelection(3)}, "Beyond"});
    }
    // The item of the application tabs to select after an open; with -1 the patient list stays on
    // screen.
    int GetTabAfterOpen() override { return tabAfterOpen; }
    bool WriteImageStackInfo(State& state, Tessarin::Tools::FilePath& path,
                             const Tessarin::Tellarion::ImageStackInfo& info) override
    {
        // Counted before the base class writes, so a write that fails is included and zero means
        // that none was tried.
        ++writes;
        return Module::WriteImageStackInfo(state, path, info);
    }

    int Screen() { return GetScreenWorkflow()->GetActiveConfiguration(); }
    // Like Screen, this goes through the screen workflow, so it can be used only after an
    // Initialise that made one.
    int Page() { return GetScreenWorkflow()->GetTransferWorkflow()->GetActiveConfiguration(); }
    std::vector<std::pair<int, std::string>> ItemsOf(const SelectionSet& set)
    {
        std::vector<std::pair<int, std::string>> items;
        // A set that is not served is reported as a failure here, and the caller still gets a list
        // to compare.
        EXPECT_TRUE(GetSelectionItems(*this, set, items));
        return items;
    }

    std::string root;
    bool canOpen = false;
    bool refusedTab = false;
    int tabAfterOpen = 1;
    int databasesMade = 0;
    int writes = 0;
    OpenableDatabase* lastDatabase = nullptr;

protected:
    std::unique_ptr<TellarionWorkflow> MakeScreenWorkflow(IWorkflow* application) override
    {
        // Null stands for a screen that could not be made; the module then has to manage without
        // one.
        return failScreen ? nullptr : Module::MakeScreenWorkflow(application);
    }

public:
    bool failScreen = false;
};

// Compares the set, the item and the mode.
bool SameRequest(const Request& a, const Request& b)
{
    return a.GetSet() == b.GetSet() && a.GetItem() == b.GetItem() && a.GetMode() == b.GetMode();
}

class SharingModule : public UITest::WindowTest {
protected:
    void SetUp() override
    {
        UITest::WindowTest::SetUp();
        // Answers for dialogs are shared state outside the fixture, so they are cleared before and
        // after each test; a leftover would otherwise answer a dialog of the next one.
        Platform::Testing::ClearAnswers();
        ASSERT_TRUE(MakeChild(m_parent, 0, 0, 800, 600));
        m_parent.Show(true);
        Record patient;
        patient.name = "DOE^JOHN";
        // The only patient file in the folder, placed one level down, so that a search has exactly
        // one record to read.
        WriteRecord(m_temp.Path() / "ct" / "slice1", patient);
        // Initialise is left to the tests, since several change the module's switches first.
        m_module.root = m_temp.Text();
    }
    void TearDown() override
    {
        m_parent.Destroy();
        Platform::Testing::ClearAnswers();
        UITest::WindowTest::TearDown();
    }
    // The number of files the module's database has read, once its search is over.
    size_t ReadsAfterSearch()
    {
        // The search runs in the background, so the log is read only after its end; a count taken
        // earlier could still grow.
        EXPECT_TRUE(WaitForScanEnd(*m_module.lastDatabase));
        return m_module.lastDatabase->log.Read().size();
    }
    // Checks only that the selection was accepted. The module also accepts items outside a tab
    // list, such as 5 of two, and then applies nothing.
    void Select(const SelectionSet& set, int item) { ASSERT_TRUE(m_module.Select(set, item, false).IsTrue()); }

    // The order matters on destruction, which runs backwards: the module goes first, then the
    // application and the window it was given, and the folder last.
    TempFolder m_temp;
    Tessarin::UI::Window m_parent;
    StandInApplication m_application;
    OpenModule m_module;
};

}  // namespace

TEST_F(SharingModule, BeforeInitialiseThereIsNoScreenAndNoDatabase)
{
    EXPECT_EQ(m_module.GetLocalDatabase(), nullptr);
    EXPECT_EQ(m_module.GetTopTab(), nullptr);
    // Both commands must pass without effect: no database exists to search and no screen supplies
    // a stack to write.
    m_module.SubmitCommand(Command_Workflow::RefreshPatientFolder());
    m_module.SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
    EXPECT_EQ(m_module.writes, 0);
}

TEST_F(SharingModule, TabsCarryTheirSelectionsAndASecondInitialiseRebuildsRatherThanAdds)
{
    // The second pass repeats the checks on the same module, so tabs, children or requests that
    // pile up would break the counts.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(m_module.Initialise(&m_parent, &m_application));
        const auto& application = m_module.GetApplicationTabList();
        ASSERT_EQ(application.size(), 2u);
        const char* labels[] = {"Patient List", "Application"};
        for (int i = 0; i < 2; ++i) {
            const auto& requests = application[static_cast<size_t>(i)].requests;
            EXPECT_EQ(application[static_cast<size_t>(i)].label, labels[i]);
            ASSERT_EQ(requests.size(), 2u);
            // Each application tab first asks for its configuration of the screen and then for its
            // own place in the tab set, both with item i and mode 1.
            EXPECT_TRUE(SameRequest(requests[0], Request(SelectionSet_TellarionWorkflowBase::ActiveConfiguration(), i, 1)));
            EXPECT_TRUE(SameRequest(requests[1], Request(SelectionSet_Workflow::ApplicationTabs(), i, 1)));
        }
        const auto& transfer = m_module.GetTransferTabList();
        ASSERT_EQ(transfer.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            const auto& requests = transfer[static_cast<size_t>(i)].requests;
            ASSERT_EQ(requests.size(), 2u);
            // Every transfer tab asks for item 0 first and then for its own item, so tab 3 carries
            // requests for 0 and 3, and tab 0 carries the same request twice.
            EXPECT_TRUE(SameRequest(requests[0], Request(SelectionSet_TransferWorkflowBase::ActiveConfiguration(), 0, 1)));
            EXPECT_TRUE(SameRequest(requests[1], Request(SelectionSet_TransferWorkflowBase::ActiveConfiguration(), i, 1)));
        }
        const std::vector<std::pair<int, std::string>> pages = {
            {0, "Send"}, {1, "Sent"}, {2, "Inbox"}, {3, "Downloaded"}, {4, "Status"}};
        EXPECT_EQ(m_module.ItemsOf(SelectionSet_Workflow::TellarionTabs()), pages);
        EXPECT_EQ(m_module.GetChildren().size(), 1u);
        // One new database per pass, and the module must hand out the latest one.
        EXPECT_EQ(m_module.databasesMade, pass + 1);
        EXPECT_EQ(m_module.GetLocalDatabase(), m_module.lastDatabase);
        ASSERT_NE(m_module.GetTopTab(), nullptr);
        // The screen asks its parent for the labels of both strips.
        std::vector<std::pair<int, std::string>> throughScreen;
        ASSERT_TRUE(m_module.GetScreenWorkflow()->GetSelectionItems(*m_module.GetScreenWorkflow(),
                                                                    SelectionSet_Workflow::TellarionTabs(),
                                                                    throughScreen));
        EXPECT_EQ(throughScreen, pages);
    }
}

TEST_F(SharingModule, ATabIsAppliedOnlyWhenSelectedInsideItsList)
{
    ASSERT_TRUE(m_module.Initialise(&m_parent, &m_application));
    // One selection together with the configurations expected afterwards, of the screen and of its
    // transfer page.
    struct Step {
        SelectionSet set;
        int item;
        int screen;
        int page;
    };
    // The steps build on one another. Selecting transfer page 3 leaves the screen at 1, and going
    // back to application tab 0 leaves the page alone. The last two lie beyond the ends of their
    // lists, two and five tabs long, and must change neither value.
    const Step steps[] = {
        {SelectionSet_Workflow::ApplicationTabs(), 1, 1, 0},
        {SelectionSet_Workflow::TellarionTabs(), 3, 1, 3},
        {SelectionSet_Workflow::TellarionTabs(), 0, 1, 0},
        {SelectionSet_Workflow::ApplicationTabs(), 0, 0, 0},
        {SelectionSet_Workflow::ApplicationTabs(), 5, 0, 0},
        {SelectionSet_Workflow::TellarionTabs(), 7, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.set.GetName() + " " + std::to_string(step.item));
        Select(step.set, step.item);
        EXPECT_EQ(m_module.Screen(), step.screen);
        EXPECT_EQ(m_module.Page(), step.page);
    }

    // Without the selection-changed flag a change applies nothing.
    Select(SelectionSet_Workflow::ApplicationTabs(), 1);
    // Moves the screen without touching the tab set: the tab still says 1 while the screen is at
    // 0. Only with this difference can the calls below show whether the tab was applied again.
    Select(SelectionSet_TellarionWorkflowBase::ActiveConfiguration(), 0);
    ASSERT_EQ(m_module.Screen(), 0);
    // Every one of the low four flags but 4, which is the one for a changed selection. The screen
    // has to stay at 0.
    m_module.OnChange(SelectionSet_Workflow::ApplicationTabs(), 1u | 2u | 8u);
    EXPECT_EQ(m_module.Screen(), 0);
    // With flag 4 alone, the tab's item 1 is applied and the screen follows.
    m_module.OnChange(SelectionSet_Workflow::ApplicationTabs(), 4u);
    EXPECT_EQ(m_module.Screen(), 1);
}

TEST_F(SharingModule, ATabIsDisabledOutsideItsListOrWhenAnotherOfItsSelectionsIsRefused)
{
    m_module.refusedTab = true;
    ASSERT_TRUE(m_module.Initialise(&m_parent, &m_application));
    struct Vote {
        SelectionSet set;
        int item;
        int state;
    };
    // State 1 is enabled and 2 disabled. Item 2 of the application tabs is inside the list thanks
    // to the extra tab, but is disabled because the screen refuses configuration 3; items 5 and -1
    // of that set and item 5 of the five transfer tabs are outside their lists.
    const Vote votes[] = {
        {SelectionSet_Workflow::ApplicationTabs(), 0, 1}, {SelectionSet_Workflow::ApplicationTabs(), 1, 1},
        {SelectionSet_Workflow::ApplicationTabs(), 2, 2}, {SelectionSet_Workflow::ApplicationTabs(), 5, 2},
        {SelectionSet_Workflow::ApplicationTabs(), -1, 2}, {SelectionSet_Workflow::TellarionTabs(), 4, 1},
        {SelectionSet_Workflow::TellarionTabs(), 5, 2},
    };
    for (const Vote& vote : votes) {
        SCOPED_TRACE(vote.set.GetName() + " " + std::to_string(vote.item));
        // Starts as true so that the hook must clear it for each item other than 0, the selected
        // one in both sets.
        bool selected = true;
        EXPECT_EQ(m_module.GetSelectionStateHook(vote.set, vote.item, &selected), vote.state);
        EXPECT_EQ(selected, vote.item == 0);
    }
}

TEST_F(SharingModule, ServesTheBrowsersTutorialTexts)
{
    const std::pair<Tessarin::Type::BaseID, std::string> texts[] = {
        {Datum_Workflow::UITutorial_EmptyPatientFolder(),
         "Enter a folder containing patient data or use the Browse button to select a folder."},
        {Datum_Workflow::UITutorial_EmptyPatientList(),
         "The folder you selected contains no compatible image files.\n"
         "Click the '?' button below to see the supported file types for\n"
         "this application or choose a different folder."},
        {Datum_Workflow::UITutorial_NoSelectPatientList(), "Select a patient from this list."},
        {Datum_Workflow::UITutorial_OpenPatient(), "Open the selected patient by pressing this button."},
    };
    for (const auto& [datum, text] : texts) {
        std::string value;
        ASSERT_TRUE(m_module.Get(m_module, datum, value)) << datum.GetName();
        EXPECT_EQ(value, text);
        // Lines are separated by a line feed alone.
        EXPECT_EQ(value.find('\r'), std::string::npos);
    }
}

TEST_F(SharingModule, EnterOpensThePatientOnlyOnThePatientListWithTheCommandEnabled)
{
    struct Case {
        const char* what;
        bool canOpen;
        int screen;
        int tabAfterOpen;
        int handled;
        int screenAfter;
    };
    // Each case differs from the first in one value. Without a tab after the open the command
    // still runs but the screen stays at 0; with the command disabled, or with the application
    // already shown, the key is not handled.
    const Case cases[] = {
        {"open", true, 0, 1, 1, 1},
        {"no tab after open", true, 0, -1, 1, 0},
        {"command disabled", false, 0, 1, 0, 0},
        {"application shown", true, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh module and application for each case, so neither the noted commands nor the
        // selected tab carry over. The switches are set before Initialise, which copies one of
        // them into the database.
        OpenModule module;
        module.root = m_temp.Text();
        module.canOpen = c.canOpen;
        module.tabAfterOpen = c.tabAfterOpen;
        StandInApplication application;
        ASSERT_TRUE(module.Initialise(&m_parent, &application));
        module.Select(SelectionSet_Workflow::ApplicationTabs(), c.screen, false).IsTrue();
        ASSERT_EQ(module.Screen(), c.screen);
        // Code 0 is what the Enter key sends; the result is 1 when the module used it and 0 when
        // it did not.
        EXPECT_EQ(module.OnFontSizeCommand(0), c.handled);
        // Exactly one arrival counts as opened, so a command delivered twice would fail too.
        const bool opened = std::count(application.commands.begin(), application.commands.end(),
                                       Command_Workflow::OpenPatient().GetName()) == 1;
        EXPECT_EQ(opened, c.handled == 1);
        EXPECT_EQ(module.Screen(), c.screenAfter);
        // The tab set has to agree with the screen, or the strip would mark the wrong tab.
        EXPECT_EQ(module.GetSelection(SelectionSet_Workflow::ApplicationTabs()), c.screenAfter);
    }
}

TEST_F(SharingModule, RefreshRestartsTheSearch)
{
    ASSERT_TRUE(m_module.Initialise(&m_parent, &m_application));
    EXPECT_EQ(m_module.GetCommandState(Command_Workflow::RefreshPatientFolder()), 1);
    const size_t before = ReadsAfterSearch();
    m_module.SubmitCommand(Command_Workflow::RefreshPatientFolder());
    // The folder holds one record, so a full new search adds exactly one read.
    EXPECT_EQ(ReadsAfterSearch(), before + 1);
}

TEST_F(SharingModule, SavingAStackWritesItsFileDurablyAndSaysWhetherItWorked)
{
    ASSERT_TRUE(m_module.Initialise(&m_parent, &m_application));
    auto& stack = m_module.GetScreenWorkflow()->GetPatientBrowser().GetOwnImageStackWorkflow();
    // A folder in the file's place makes the write fail; it stays as it was.
    const std::string blocked = m_temp.File("blocked") + "/";
    std::filesystem::create_directories(m_temp.Path() / "blocked" / "stack.isi");
    struct Case {
        const char* what;
        std::string folder;
        std::string message;
    };
    const Case cases[] = {
        {"written", m_temp.Text(), "Created file " + m_temp.File("stack.isi")},
        {"write fails", blocked, "Could not create file " + blocked + "stack.isi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"a.tif", "b.tif"})
            std::ofstream(c.folder + name).put('x');
        // Queued beforehand, because the command asks for files while it runs and takes this
        // answer.
        Platform::Testing::QueueFileAnswer({c.folder + "a.tif", c.folder + "b.tif"});
        stack.OnCommand(Command_ImageStackWorkflow::SelectImageFiles());
        // The name decides the file: "stack" becomes stack.isi in the folder of the chosen images.
        ASSERT_TRUE(stack.Set(stack, Datum_ImageStackWorkflow::ImageName(), std::string("stack")));
        // Taken after waiting for the search, so the single extra read below can come only from
        // the one that saving starts.
        const size_t before = ReadsAfterSearch();
        // Answers the message box that reports the outcome; it has to be queued before the command
        // shows it.
        Platform::Testing::QueueButtonAnswer(IDOK);
        m_module.SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
        EXPECT_EQ(Platform::Testing::LastMessageBox().text, c.message);
        EXPECT_EQ(Platform::Testing::LastMessageBox().owner, m_parent.GetHandle());
        // The low four bits hold the button set of a message box, so icon flags do not disturb the
        // comparison.
        EXPECT_EQ(Platform::Testing::LastMessageBox().type & 0xF, static_cast<unsigned>(MB_OK));
        EXPECT_EQ(ReadsAfterSearch(), before + 1) << "the search runs in either case";
        // No temporary file is left behind.
        for (const auto& entry : std::filesystem::directory_iterator(c.folder))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
    EXPECT_TRUE(std::filesystem::is_directory(m_temp.Path() / "blocked" / "stack.isi"));
    Tessarin::Tellarion::ImageStackInfo read;
    // Reading the file back shows that the content is complete and that the images keep the order
    // in which they were chosen.
    ASSERT_TRUE(m_module.ReadImageStackInfo(Tessarin::Tools::FilePath(m_temp.File("stack.isi")), read));
    ASSERT_EQ(read.GetFiles().size(), 2u);
    EXPECT_EQ(read.GetFiles()[1].GetFullPath(), m_temp.File("b.tif"));
}

TEST_F(SharingModule, WithoutAScreenTheModuleLaysOutAloneAndAFailingScreenIsReported)
{
    m_module.failScreen = true;
    // A missing screen is not an error: Initialise succeeds and the database is still made.
    EXPECT_TRUE(m_module.Initialise(&m_parent, &m_application));
    EXPECT_EQ(m_module.GetScreenWorkflow(), nullptr);
    EXPECT_EQ(m_module.GetTopTab(), nullptr);
    EXPECT_NE(m_module.GetLocalDatabase(), nullptr);
    // The tab sets belong to the module, so a selection is accepted even with no screen to apply
    // it to.
    Select(SelectionSet_Workflow::ApplicationTabs(), 1);
    m_module.SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
    EXPECT_EQ(m_module.writes, 0);

    OpenModule failing;
    failing.root = m_temp.Text();
    StandInApplication application;
    application.failLayout = true;
    EXPECT_FALSE(failing.Initialise(&m_parent, &application));
    EXPECT_NE(failing.GetScreenWorkflow(), nullptr) << "nothing is undone";
    // A second attempt fails in the same way, as the application still refuses to lay itself out.
    EXPECT_FALSE(failing.BuildLayout(&m_parent));
}

namespace {

// A command used only by these tests, to see whether and how often a command reaches the
// application.
TESSARIN_COMMAND(SharingScreenTest, Probe, "Probe", "Probe")

class SharingScreen : public SharingModule {};

}  // namespace

TEST_F(SharingScreen, EmbedsItsThreeScreensInOrderAndPointsTheTopStripAtTheApplication)
{
    OpenableDatabase database;
    // The screen is built without a module around it, on a database and an application that are
    // both declared earlier and so outlive it.
    TellarionWorkflow screen(&database, &m_application, nullptr, nullptr);
    ASSERT_TRUE(screen.UpdateLayout(&m_parent));
    // The order is part of the check: the application comes first although the patient list is
    // shown first.
    const std::vector<IWorkflow*> children = {&m_application, &screen.GetPatientBrowser(),
                                              screen.GetTransferWorkflow()};
    EXPECT_EQ(screen.GetChildren(), children);
    EXPECT_EQ(screen.GetActiveConfiguration(), 0);
    EXPECT_EQ(screen.GetUserAccess(), nullptr);
    EXPECT_EQ(screen.GetLocalDatabase(), &database);
    std::vector<std::pair<int, std::string>> items;
    ASSERT_TRUE(screen.GetSelectionItems(screen, SelectionSet_TellarionWorkflowBase::ActiveConfiguration(), items));
    const std::vector<std::pair<int, std::string>> names = {{0, "Patient"}, {1, "Application"},
                                                            {2, "PatientWithTellarion"}};
    EXPECT_EQ(items, names);
    Tessarin::Workflow::DataContextListener& tab = screen.GetTopTab();
    // The top strip follows the application's data, while the strip of the transfer pages must
    // not.
    EXPECT_EQ(tab.GetContext(), &m_application.data);
    Tessarin::Workflow::DataContextListener& other = screen.GetTellarionTab();
    EXPECT_NE(other.GetContext(), &m_application.data);
    // The strip is attached for immediate delivery to the performed operations of that context, and to nothing
    // else there.
    auto attached = [&](const Tessarin::Type::BaseID& id) {
        std::vector<Tessarin::Workflow::Context::ListenerChannel> channels;
        m_application.data.GetListenerChannels(id, channels);
        return std::count_if(channels.begin(), channels.end(), [&](const auto& entry) {
            return entry.listener == static_cast<Tessarin::Workflow::ContextListener*>(&tab) &&
                   entry.channel != Tessarin::Workflow::Context::kRegistrationChannel && !entry.delayed;
        });
    };
    EXPECT_EQ(attached(Tessarin::Workflow::Datum_Script::PerformedOperation()), 1);
    EXPECT_EQ(attached(Tessarin::Workflow::Datum_Script::Changed()), 0);
}

TEST_F(SharingScreen, WithoutAnApplicationTheScreenShowsThePatientListAndListensToNothing)
{
    OpenableDatabase database;
    TellarionWorkflow screen(&database, nullptr, nullptr, nullptr);
    ASSERT_TRUE(screen.UpdateLayout(&m_parent));
    EXPECT_EQ(screen.GetActiveConfiguration(), 0);
    // Just the patient list and the transfer screen, with no empty place for the absent
    // application.
    EXPECT_EQ(screen.GetChildren().size(), 2u);
    Tessarin::Workflow::DataContextListener& tab = screen.GetTopTab();
    EXPECT_EQ(tab.GetContext(), nullptr);
}

TEST_F(SharingScreen, DestroyingTheScreenLeavesTheApplicationUsable)
{
    OpenableDatabase database;
    auto screen = std::make_unique<TellarionWorkflow>(&database, &m_application, nullptr, nullptr);
    ASSERT_TRUE(screen->UpdateLayout(&m_parent));
    // Confirms the link first; otherwise a null parent after the reset would prove nothing.
    ASSERT_EQ(m_application.GetParentWorkflow(), screen.get());
    screen.reset();
    EXPECT_EQ(m_application.GetParentWorkflow(), nullptr);
    // The application must still handle a command by itself, with no call going to the destroyed
    // screen.
    m_application.SubmitCommand(Command_SharingScreenTest::Probe());
    EXPECT_EQ(m_application.commands, std::vector<std::string>{Command_SharingScreenTest::Probe().GetName()});
}

TEST_F(SharingScreen, TheTabSetsAreMadeOnceAndASecondPassReachesEachScreenOnce)
{
    ASSERT_TRUE(m_module.Initialise(&m_parent, &m_application));
    // Items other than the initial 0 are chosen, so sets that were made anew would show by falling
    // back.
    Select(SelectionSet_Workflow::ApplicationTabs(), 1);
    Select(SelectionSet_Workflow::TellarionTabs(), 2);
    TellarionWorkflow& screen = *m_module.GetScreenWorkflow();
    // Asking for the sets again reports success but keeps the existing ones, including the
    // selected items and the number of tabs.
    EXPECT_TRUE(m_module.CreateSelectionSets(&m_module, Tessarin::Type::BaseID()));
    EXPECT_TRUE(screen.CreateSelectionSets(&screen, Tessarin::Type::BaseID()));
    EXPECT_EQ(m_module.GetSelection(SelectionSet_Workflow::ApplicationTabs()), 1);
    EXPECT_EQ(m_module.GetSelection(SelectionSet_Workflow::TellarionTabs()), 2);
    EXPECT_EQ(m_module.ItemsOf(SelectionSet_Workflow::ApplicationTabs()).size(), 2u);

    // Two more layouts after the one in Initialise must not add children again.
    ASSERT_TRUE(m_module.BuildLayout(&m_parent));
    ASSERT_TRUE(m_module.BuildLayout(&m_parent));
    EXPECT_EQ(m_module.GetChildren().size(), 1u);
    EXPECT_EQ(screen.GetChildren().size(), 3u);
    // The command travels down through the children, so an application embedded twice would note
    // it twice.
    m_module.SubmitCommand(Command_SharingScreenTest::Probe());
    EXPECT_EQ(m_application.commands, std::vector<std::string>{Command_SharingScreenTest::Probe().GetName()});
}
