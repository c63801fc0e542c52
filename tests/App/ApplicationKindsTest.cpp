/*
 * Runs dialog, embedded and console applications inside the test process, along with the routing
 * base that serves two workflows, and checks exit codes, callback order and window messages.
 * Workflows and applications append entries such as "main build" to log vectors, which the tests
 * compare or search. Code that needs a live main window goes into the onInitialize callback of
 * TestDialogApplication, which is called during Run; it stores what it sees in locals that are
 * checked once Run has returned. The main thread ID, the queued answers and the message queue are
 * shared by the tests, so the fixture clears them after each one.
 */
#include "TestApplication.h"
#include "TestWorkflow.h"

#include "App/ActiveWorkflowBase.h"
#include "App/Console.h"
#include "App/BridgeToWin32/ConsoleImp.h"
#include "App/Dialog.h"
#include "App/BridgeToWin32/EmbeddedImp.h"
#include "App/IConsole.h"
#include "App/IEmbedded.h"
#include "App/PlatformFactory.h"
#include "Platform/Testing.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/Dialog.h"
#include "UI/Menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Tessarin;
using LumivaneTest::TestWorkflow;
using Type::CommandID;

// The qualified name Command_KindsTest::Probe is also the text that workflows write to their logs,
// so the string comparisons below depend on both macro arguments.
TESSARIN_COMMAND(KindsTest, Probe, "Probe", "Probe")
TESSARIN_SELECTION_SET(KindsTest, Set)

namespace {

// The routing of an implementation, with its two workflows set by the test.
class Routing : public App::ActiveWorkflowBase {
public:
    void SetMain(Workflow::IWorkflow* workflow) { SetMainWorkflowOfBase(workflow); }
    void SetActive(Workflow::IWorkflow* workflow) { SetActiveWorkflowOfBase(workflow); }
};

class ApplicationKinds : public testing::Test {
protected:
    void TearDown() override
    {
        // Zero stands for no known main thread, so the next test does not inherit the one of this
        // test.
        App::IWindow::SetMainThread(0);
        Platform::Testing::ClearAnswers();
        // A message still queued here would be retrieved by the loop of the next test.
        LumivaneTest::DrainQueue();
    }
};

}  // namespace

TEST_F(ApplicationKinds, ACommandReachesTheMainTreeOnceAndASecondTreeAfterIt)
{
    std::vector<std::string> log;
    // Nothing in this test deletes main, while child and other are locals that go with the scope.
    auto* main = new TestWorkflow("main", &log);
    TestWorkflow child("child", &log);
    TestWorkflow other("other", &log);
    ASSERT_TRUE(main->Embed(&child).IsTrue());
    Routing routing;
    routing.SetMain(main);

    // child sits inside main, so both roles point into one tree. Submitting to main and then again
    // to the active workflow would log child twice; the count of exactly 1 rules that out.
    routing.SetActive(&child);
    routing.SubmitCommand(Command_KindsTest::Probe());
    EXPECT_EQ(std::count(log.begin(), log.end(), "child on Command_KindsTest::Probe"), 1)
        << "one tree: the main workflow's submission reaches the active one";
    EXPECT_EQ(std::count(log.begin(), log.end(), "main on Command_KindsTest::Probe"), 1);

    log.clear();
    routing.SetActive(&other);
    routing.SubmitCommand(Command_KindsTest::Probe());
    std::vector<std::string> on;
    // Keeps just the entries for received commands and cuts each at its first blank, so "other on
    // Command_KindsTest::Probe" becomes "other". Three receipts are expected, and only the
    // position of the last is fixed.
    for (const std::string& entry : log)
        if (entry.find(" on ") != std::string::npos)
            on.push_back(entry.substr(0, entry.find(' ')));
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on.back(), "other") << "the main tree first, then the other";

    log.clear();
    // One workflow in both roles must still receive the command once, not once per role.
    routing.SetActive(main);
    routing.SubmitCommand(Command_KindsTest::Probe());
    EXPECT_EQ(std::count(log.begin(), log.end(), "main on Command_KindsTest::Probe"), 1);
    // child is a local, so it leaves the tree before its destructor runs.
    main->Remove(&child);
}

TEST_F(ApplicationKinds, ACommandIsEnabledWhenEitherWorkflowEnablesIt)
{
    auto* main = new TestWorkflow("main");
    TestWorkflow other("other");
    Routing routing;
    routing.SetMain(main);
    routing.SetActive(&other);
    const struct {
        int mainVote;
        int otherVote;
        bool enabled;
    } cases[] = {{1, 2, true}, {2, 1, true}, {2, 2, false}, {1, 1, true}, {2, 0, false}};
    for (const auto& c : cases) {
        main->commandVote = c.mainVote;
        other.commandVote = c.otherVote;
        EXPECT_EQ(routing.IsCommandEnabled(Command_KindsTest::Probe()), c.enabled)
            << c.mainVote << " " << c.otherVote;
        // Selections have votes of their own but must follow the same table.
        main->selectionVote = c.mainVote;
        other.selectionVote = c.otherVote;
        bool value = false;
        EXPECT_EQ(routing.IsSelectionEnabled(SelectionSet_KindsTest::Set(), 0, &value), c.enabled);
    }
    // With neither workflow set nothing is enabled, and a submitted command has nowhere to go; the
    // call just has to return.
    Routing none;
    EXPECT_FALSE(none.IsCommandEnabled(Command_KindsTest::Probe()));
    none.SubmitCommand(Command_KindsTest::Probe());
}

namespace {

// A dialog application whose main window and main workflow the test chooses.
class TestDialogApplication : public App::Dialog {
public:
    UI::IWindow* CreateMainWindow() override
    {
        // Counted before the refusal, so a test can tell that the window was asked for even when
        // null is returned.
        ++windowsAsked;
        if (!makeWindow)
            return nullptr;
        auto* window = new UI::Dialog();
        // The dialog is shown before it is handed over, because the onInitialize callbacks post to
        // its handle and resize it.
        window->ShowModeless(nullptr, "Main", nullptr, UI::IWindow::Point(300, 200), UI::IWindow::Point(20, 20));
        return window;
    }
    // Gives the workflow away and leaves the member null. A test that needs the workflow
    // afterwards must take a raw pointer before Run; if none was set, the application gets null.
    Workflow::IWorkflow* CreateMainWorkflow() override { return mainWorkflow.release(); }
    bool OnInitialize() override
    {
        log.push_back("application OnInitialize");
        if (onInitialize)
            onInitialize();
        return true;
    }
    // The exit code is part of the entry, so comparing the log checks the value passed in as well
    // as the order of the callbacks.
    void OnExit(int& exitCode) override { log.push_back("application OnExit " + std::to_string(exitCode)); }
    // The name is compared without folder and extension: "/a/yes.qlmr" is accepted and
    // "/a/no.qlmr" is not, which gives OpenDocument both answers to pass on.
    bool OnOpenDocument(const Tools::FilePath& path) override { return path.GetName() == "yes"; }

    bool makeWindow = true;
    int windowsAsked = 0;
    std::unique_ptr<Workflow::IWorkflow> mainWorkflow;
    std::function<void()> onInitialize;
    std::vector<std::string> log;
};

// A window procedure gets no pointer to test data, so the count and the replaced procedure are
// kept at namespace level. That allows for one watched window at a time.
int sizeMessages = 0;
WNDPROC originalProcedure = nullptr;

// Counts only a WM_SIZE whose lParam is 0, that is, one naming a width and height of 0. An
// ordinary resize carries the client size there and is not counted. Counted or not, each message
// goes on to the replaced procedure, so the window behaves as before.
LRESULT CountSizeMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE && wParam == SIZE_RESTORED && lParam == 0)
        ++sizeMessages;
    return CallWindowProcA(originalProcedure, window, message, wParam, lParam);
}

}  // namespace

TEST_F(ApplicationKinds, ADialogApplicationWithoutMainWindowEndsBeforeItsLoop)
{
    TestDialogApplication application;
    application.makeWindow = false;
    // A quit message is queued in advance as a probe: a message loop would take it out. It is
    // still there after Run, and the result is -1 and not 3, so Run stopped once no window came
    // back.
    PostQuitMessage(3);
    EXPECT_EQ(application.Run({"program"}), -1);
    EXPECT_EQ(application.windowsAsked, 1);
    // OnExit is called with -1 even though OnInitialize never was.
    EXPECT_EQ(application.log, (std::vector<std::string>{"application OnExit -1"}));
    MSG message{};
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no loop ran";
}

TEST_F(ApplicationKinds, ClosingTheMainWindowEndsTheRunWithZero)
{
    TestDialogApplication application;
    std::vector<std::string> log;
    application.mainWorkflow = std::make_unique<TestWorkflow>("main", &log);
    Workflow::IWorkflow* main = application.mainWorkflow.get();
    UI::IWindow* window = nullptr;
    application.onInitialize = [&] {
        window = application.GetMainWindow();
        // Posted and not sent, so the close waits in the queue until the callback has returned and
        // the message loop retrieves it.
        PostMessageA(window->GetHandle(), WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(application.Run({"program"}), 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(application.GetMainWindow(), nullptr) << "the main window went with the implementation's OnExit";
    EXPECT_EQ(application.log,
              (std::vector<std::string>{"application OnInitialize", "application OnExit 0"}));
    EXPECT_EQ(log.front(), "main build") << "the main workflow was laid out in the main window";
    EXPECT_NE(std::find(log.begin(), log.end(), "main on Command_IWindow::OnExit"), log.end());
    // The main workflow is still known after the window has gone, and documents can still be
    // opened.
    EXPECT_EQ(application.GetMainWorkflow(), main);
    EXPECT_TRUE(application.OpenDocument(Tools::FilePath("/a/yes.qlmr")));
    EXPECT_FALSE(application.OpenDocument(Tools::FilePath("/a/no.qlmr")));
}

namespace {

// A workflow with a menu of one command.
class MenuWorkflow : public TestWorkflow {
public:
    MenuWorkflow() : TestWorkflow("menu") { menu.AddCommand(0, Command_KindsTest::Probe()); }
    // The menu is a member, so the pointer is valid only as long as this workflow lives.
    UI::Menu* GetMenu() override { return &menu; }
    UI::Menu menu;
};

}  // namespace

TEST_F(ApplicationKinds, ANewActiveWorkflowGivesTheMainWindowAFreshCommandCenterAndItsMenu)
{
    TestDialogApplication application;
    application.mainWorkflow = std::make_unique<TestWorkflow>("main");
    Workflow::IWorkflow* main = application.mainWorkflow.get();
    TestWorkflow plain("plain");
    MenuWorkflow withMenu;
    int sameSizes = -1;
    int plainSizes = -1;
    int menuSizes = -1;
    int againSizes = -1;
    UINT itemNumber = 0;
    int nextNumber = 0;
    application.onInitialize = [&] {
        UI::IWindow* window = application.GetMainWindow();
        HWND handle = window->GetHandle();
        auto& center = dynamic_cast<UI::BaseImp*>(window->GetBridge())->GetCommandCenter();
        originalProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountSizeMessages)));
        // Set to zero once only. The values stored below are running totals, so menuSizes and
        // againSizes both being 1 means that setting withMenu a second time sent no further
        // WM_SIZE.
        sizeMessages = 0;
        application.SetActiveWorkflow(main);
        sameSizes = sizeMessages;
        application.SetActiveWorkflow(&plain);
        plainSizes = sizeMessages;
        // Moves the counter away from its start. If the numbering went on, the menu item would get
        // 2000; the expected 1024 can only come from a counter that started again.
        center.numbers.SetNext(2000);
        application.SetActiveWorkflow(&withMenu);
        menuSizes = sizeMessages;
        itemNumber = GetMenuItemID(GetMenu(handle), 0);
        // The single menu item took 1024, so the same center hands out 1025 next.
        nextNumber = center.numbers.GetNext();
        application.SetActiveWorkflow(&withMenu);
        againSizes = sizeMessages;
        // plain and withMenu are declared after application and destroyed before it, so it must
        // not keep a pointer to either.
        application.SetActiveWorkflow(nullptr);
        application.Quit(0);
    };
    EXPECT_EQ(application.Run({"program"}), 0);
    EXPECT_EQ(sameSizes, 0) << "the active workflow again changes nothing";
    EXPECT_EQ(plainSizes, 0) << "a workflow without menu and toolbar needs no new layout";
    EXPECT_EQ(menuSizes, 1) << "one WM_SIZE after the new menu";
    EXPECT_EQ(againSizes, 1);
    EXPECT_EQ(itemNumber, 1024u) << "the command center counts from 1024 again";
    EXPECT_EQ(nextNumber, 1025);
    EXPECT_EQ(application.GetActiveWorkflow(), nullptr);

    // Without a main window the workflow is only kept.
    TestDialogApplication idle;
    // idle is declared after plain and therefore goes first, so its pointer stays valid.
    idle.SetActiveWorkflow(&plain);
    EXPECT_EQ(idle.GetActiveWorkflow(), &plain);
}

namespace {

// A main workflow that keeps every area it is given.
class AreaWorkflow : public TestWorkflow {
public:
    AreaWorkflow() : TestWorkflow("areas") {}
    void OnSetRectangle(const Tools::Box2D<int>& rectangle) override
    {
        areas.push_back(rectangle);
        TestWorkflow::OnSetRectangle(rectangle);
    }
    std::vector<Tools::Box2D<int>> areas;
};

}  // namespace

TEST_F(ApplicationKinds, TheMainWorkflowOfADialogApplicationGetsTheMainWindowsAreaOnEveryResize)
{
    TestDialogApplication application;
    auto main = std::make_unique<AreaWorkflow>();
    // The application takes the workflow over during Run and knows it only by its interface, so
    // the derived pointer is kept for reading the areas.
    AreaWorkflow* areas = main.get();
    application.mainWorkflow = std::move(main);
    std::vector<Tools::Box2D<int>> seen;
    std::vector<UI::IWindow::Rectangle> clients;
    application.onInitialize = [&] {
        UI::IWindow* window = application.GetMainWindow();
        for (const auto& [width, height] : {std::pair<int, int>{420, 260}, {180, 90}}) {
            // Emptied before each resize, so whatever is found afterwards was caused by that
            // resize.
            areas->areas.clear();
            // SetWindowPos delivers the size change before it returns, so the areas can be read at
            // once. 420 by 260 is the outer size, which is why the expected values come from the
            // client rectangle.
            SetWindowPos(window->GetHandle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
            clients.push_back(window->GetClientRectangle());
            if (!areas->areas.empty())
                seen.push_back(areas->areas.back());
        }
        application.Quit(0);
    };
    EXPECT_EQ(application.Run({"program"}), 0);
    ASSERT_EQ(seen.size(), 2u) << "each resize of the main window reaches the main workflow";
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].GetWidth(), clients[i].GetWidth());
        EXPECT_EQ(seen[i].GetHeight(), clients[i].GetHeight());
    }
    // Two different widths show that the second pass did not just see the first area again.
    EXPECT_NE(seen[0].GetWidth(), seen[1].GetWidth());
}

namespace {

// An embedded application that shares its log with its main workflow, so one vector shows the
// order of events across both. An unexpected OnExit would show up there too.
class TestEmbedded : public App::IEmbedded {
public:
    TestEmbedded() { SetBridge(App::CreateEmbeddedImp(this), true); }
    bool OnInitialize() override
    {
        log.push_back("OnInitialize");
        return initializes;
    }
    void OnExit(int&) override { log.push_back("OnExit"); }
    Workflow::IWorkflow* CreateMainWorkflow() override { return new TestWorkflow("embedded", &log); }

    bool initializes = true;
    std::vector<std::string> log;
};

class TestConsole : public App::IConsole {
public:
    TestConsole() { SetBridge(App::CreateConsoleImp(this), true); }
    // Relies on the bridge set in the constructor being a ConsoleImp, since the result of the cast
    // is dereferenced directly.
    App::ConsoleImp& Implementation() { return *dynamic_cast<App::ConsoleImp*>(GetBridge()); }
};

// The 5 differs from both the 0 of App::Console and the -1 of a console without its own OnRun, so
// the result shows which one ran.
class RunningConsole : public TestConsole {
public:
    int OnRun() override { return 5; }
};

}  // namespace

TEST_F(ApplicationKinds, AnEmbeddedApplicationOnlyInitialises)
{
    TestEmbedded embedded;
    // The same probe as in the dialog test: the quit message must still be queued after Run.
    PostQuitMessage(4);
    EXPECT_EQ(embedded.Run({"host", "-QATEST"}), 0);
    EXPECT_EQ(embedded.log, (std::vector<std::string>{"OnInitialize", "embedded build"}));
    MSG message{};
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no loop ran";
    ASSERT_NE(embedded.GetMainWorkflow(), nullptr);
    EXPECT_EQ(embedded.GetActiveWorkflow(), embedded.GetMainWorkflow());
    EXPECT_EQ(App::IApp::GetApplication(), &embedded);
    EXPECT_FALSE(embedded.OpenDocument(Tools::FilePath("/a/b.qlmr")));
    UI::Dialog host;
    embedded.SetMainWindow(&host);
    EXPECT_EQ(embedded.GetMainWindow(), &host);

    // When OnInitialize returns false, Run ends with -1 before a main workflow is made, so
    // "embedded build" is missing from the log.
    TestEmbedded refusing;
    refusing.initializes = false;
    EXPECT_EQ(refusing.Run({"host"}), -1);
    EXPECT_EQ(refusing.log, (std::vector<std::string>{"OnInitialize"}));
    // The application pointer is process-wide, and both applications are locals of this test, so
    // it is cleared before they go.
    App::IApp::SetApplication(nullptr);
}

TEST_F(ApplicationKinds, AConsoleApplicationRunsItsOwnOnRun)
{
    TestConsole plain;
    EXPECT_EQ(plain.Run({"vadrun"}), -1) << "without an OnRun of its own";
    RunningConsole running;
    EXPECT_EQ(running.Run({"vadrun", "program"}), 5);
    EXPECT_TRUE(running.OpenDocument(Tools::FilePath("/a/b.txt")));

    TestWorkflow active("active");
    running.Implementation().SetActiveWorkflow(&active);
    EXPECT_EQ(running.Implementation().GetActiveWorkflow(), &active);
    // Setting the active workflow does not fill in the main one; the two are kept apart.
    EXPECT_EQ(running.Implementation().GetMainWorkflow(), nullptr);
    App::IApp::SetApplication(nullptr);
}

// The sanitizer run's leak check sees an implementation that outlives its console.
TEST_F(ApplicationKinds, TheConsoleBaseOwnsItsImplementationAndAnswersZero)
{
    auto console = std::make_unique<App::Console>();
    auto* implementation = dynamic_cast<App::ConsoleImp*>(console->GetBridge());
    ASSERT_NE(implementation, nullptr);
    EXPECT_EQ(implementation->GetBridge(), console.get()) << "built around its owner";
    EXPECT_EQ(console->Run({"vadrun"}), 0);
    // Once the console is destroyed, the process-wide pointer must not name it any more.
    console.reset();
    EXPECT_EQ(App::IApp::GetApplication(), nullptr);
}
