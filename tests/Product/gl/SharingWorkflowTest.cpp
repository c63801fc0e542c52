// The product's sharing-service workflow laid out with the real main workflow: its tabs, texts and database, and,
// inside the account workflow against the loopback service, Check for Updates and the update notice.
#include "AccountTestSupport.h"
#include "TestWorkflow.h"
#include "ProductRun.h"
#include "MessagePump.h"

#include "App/IApp.h"
#include "App/IWindow.h"
#include "App/Tessarin_Internal_MainThreadIDSingleton.h"
#include "Kelvora/ServerConnection.h"
#include "Kelvora/Tessarin_Internal_UserAccessSingleton.h"
#include "Platform/Testing.h"
#include "Product/MyTellarionWorkflow.h"
#include "Product/OrbelleLocalDatabase.h"
#include "Tools/ThreadIdentity.h"
#include "UI/Dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Sharing = OrbelleDialogApp::MyTellarionWorkflow;
using LumivaneTest::PumpMessagesUntil;
using Request = Tessarin::Workflow::SelectionRequest;
using Tessarin::Type::SelectionSet;

constexpr int kSelect = Request::kSelect;
constexpr int kUnselect = Request::kUnselect;

// One expected tab: its label and the requests it carries, without the closing request that
// selects the tab itself, which the test checks separately.
struct TabRow {
    const char* label;
    std::vector<Request> requests;
};

// The row's index is the tab's number, and each row selects that same item in the main workflow's
// tab set. Only the first row selects screen 0, the others screen 1. What a row leaves out keeps
// its state from the tab before: Export selects view option 103 and does not name 101, so after
// Volume both are shown.
std::vector<TabRow> ProductTabs()
{
    const SelectionSet screen = SelectionSet_TellarionWorkflowBase::ActiveConfiguration();
    const SelectionSet tab = SelectionSet_MainWorkflow::Tab();
    const SelectionSet main = SelectionSet_MainWorkflowBase::ActiveConfiguration();
    const SelectionSet view = SelectionSet_ViewOptions::ViewOptions();
    return {
        {"Specimen", {{screen, 0, kSelect}, {tab, 0, kSelect}}},
        {"Kinect Scan", {{screen, 1, kSelect}, {tab, 1, kSelect}, {main, 13, kSelect}}},
        {"Volume",
         {{screen, 1, kSelect}, {tab, 2, kSelect}, {main, 0, kSelect}, {view, 101, kSelect}, {view, 103, kUnselect}}},
        {"Surface",
         {{screen, 1, kSelect}, {tab, 3, kSelect}, {main, 0, kSelect}, {view, 101, kUnselect}, {view, 103, kSelect}}},
        {"Landmarks",
         {{screen, 1, kSelect},
          {tab, 4, kSelect},
          {main, 8, kSelect},
          {view, 105, kSelect},
          {view, 106, kSelect},
          {view, 101, kUnselect},
          {view, 103, kUnselect}}},
        {"Export", {{screen, 1, kSelect}, {tab, 5, kSelect}, {main, 12, kSelect}, {view, 103, kSelect}}},
        {"Fusion", {{screen, 1, kSelect}, {tab, 6, kSelect}, {main, 14, kSelect}}},
    };
}

// Two requests are the same when set, item and mode all agree; a select and an unselect of one
// item differ.
bool SameRequest(const Request& a, const Request& b)
{
    return a.GetSet() == b.GetSet() && a.GetItem() == b.GetItem() && a.GetMode() == b.GetMode();
}

// The sharing workflow, alone or inside the account workflow, laid out in a window as the application lays it out.
class SharingWorkflowTest : public ProductTest::ProductRun {
protected:
    // The base class is set up first and torn down last. The workflow is only constructed here; it
    // is laid out when a test calls Show.
    void SetUp() override
    {
        ProductTest::ProductRun::SetUp();
        LumivaneTest::TrustLoopbackServers();
        Platform::Testing::ClearAnswers();
        m_sharing = std::make_unique<Sharing>();
    }
    void TearDown() override
    {
        // The window goes while the workflow it shows still exists, and whatever the idle run
        // still carries out finds both workflows alive as well.
        m_window.Destroy();
        Platform::Testing::RunUntilIdle();
        // The account workflow embeds the sharing workflow: it goes first.
        m_account.reset();
        m_sharing.reset();
        Platform::Testing::ClearAnswers();
        // Takes back the main thread that the update test sets, so that the next test starts
        // without one.
        Tessarin::App::IWindow::SetMainThread(0);
        LumivaneTest::ForgetLoopbackServers();
        // Serve sets this address for the whole process, and its server ends with the test that
        // holds it; the next test must not inherit the address.
        String_Kelvora::ServiceBaseUrl().Set("");
        ProductTest::ProductRun::TearDown();
    }
    // The root is either the sharing workflow or the account workflow that embeds it. The
    // assertion inside ends only this helper: a failure is recorded, but the calling test runs on.
    void Show(Tessarin::Workflow::IWorkflow* root)
    {
        ASSERT_TRUE(m_window.ShowModeless(root, "Sharing", nullptr, Tessarin::UI::IWindow::Point(1100, 768),
                                          Tessarin::UI::IWindow::Point(0, 0)));
    }
    // Ties the two together in both directions by plain pointers, while the fixture owns both.
    // Call it before showing the account workflow, which is null until then.
    void MakeAccount()
    {
        m_account = std::make_unique<Tessarin::Kelvora::Workflow>(OrbelleDialogApp::kApplicationID,
                                                                  OrbelleDialogApp::GetBuildDate(), m_sharing.get(),
                                                                  Tessarin::Kelvora::EndpointRecord());
        m_sharing->SetAccountWorkflow(m_account.get());
    }
    // Selects an application tab by its index, which makes the workflow carry out that tab's
    // requests.
    void ApplyTab(int tab) { ASSERT_TRUE(m_sharing->Select(SelectionSet_Workflow::ApplicationTabs(), tab, false).IsTrue()); }
    bool Shows(int option) { return Main().IsSelected(SelectionSet_ViewOptions::ViewOptions(), option).IsTrue(); }
    MainWorkflow& Main() { return m_sharing->GetMainWorkflow(); }
    int ScreenConfiguration() { return m_sharing->GetScreenWorkflow()->GetActiveConfiguration(); }

    // A loopback server of the routes, with the account service pointed at it.
    static std::unique_ptr<LumivaneTest::LoopbackHttps> Serve(const std::string& routes)
    {
        // The caller owns the server and has to keep it for as long as requests are made. The
        // address is set only when the server runs, so callers assert IsRunning before they go on.
        auto server = std::make_unique<LumivaneTest::LoopbackHttps>(routes);
        if (server->IsRunning())
            String_Kelvora::ServiceBaseUrl().Set(server->Url(""));
        return server;
    }

    // Declared first, so it would be destroyed after the workflows it shows; TearDown therefore
    // destroys its window explicitly before it resets them.
    Tessarin::UI::Dialog m_window;
    std::unique_ptr<Sharing> m_sharing;
    std::unique_ptr<Tessarin::Kelvora::Workflow> m_account;
};

}  // namespace

TEST_F(SharingWorkflowTest, TheSevenTabsCarryTheirRequestsAndSelectTheScreenTheyAreNamedAfter)
{
    Show(m_sharing.get());
    const std::vector<TabRow> expected = ProductTabs();
    const auto& tabs = m_sharing->GetApplicationTabList();
    // The loop below indexes both lists with one counter, so a difference in length has to end the
    // test here.
    ASSERT_EQ(tabs.size(), expected.size());
    for (size_t i = 0; i < tabs.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(tabs[i].label, expected[i].label);
        // One more than the table's row, for the tab's own selection at the end: Specimen has two
        // requests in the table and three in the list. The assertion also keeps the index in the
        // next loop within both lists.
        ASSERT_EQ(tabs[i].requests.size(), expected[i].requests.size() + 1);
        for (size_t r = 0; r < expected[i].requests.size(); ++r)
            EXPECT_TRUE(SameRequest(tabs[i].requests[r], expected[i].requests[r])) << r;
        EXPECT_TRUE(SameRequest(tabs[i].requests.back(),
                                Request(SelectionSet_Workflow::ApplicationTabs(), static_cast<int>(i), kSelect)));
    }

    // A tab to apply and the state expected after it. View options named in neither list are not
    // checked.
    struct Step {
        int tab;
        int screen;
        int mainConfiguration;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    // Landmarks comes after a state where both volume and surface are shown.
    const Step steps[] = {
        {2, 1, 0, {101}, {103}},          {3, 1, 0, {103}, {101}},  {5, 1, 12, {103}, {}},
        {1, 1, 13, {}, {}},              {6, 1, 14, {}, {}},       {0, 0, 14, {}, {}},
        {2, 1, 0, {101}, {103}},          {5, 1, 12, {101, 103}, {}}, {4, 1, 8, {105, 106}, {101, 103}},
    };
    // The steps run on one workflow and build on each other. Fusion sets main configuration 14,
    // and Specimen after it still expects 14, because its requests name no main configuration.
    // Export after Volume leaves 101 and 103 both shown, so Landmarks passes only if it unselects
    // both. Reordering the steps changes the expected values.
    for (const Step& step : steps) {
        SCOPED_TRACE(expected[static_cast<size_t>(step.tab)].label);
        ApplyTab(step.tab);
        EXPECT_EQ(ScreenConfiguration(), step.screen);
        EXPECT_EQ(Main().GetSelection(SelectionSet_MainWorkflow::Tab()), step.tab);
        EXPECT_EQ(Main().GetActiveConfiguration(), step.mainConfiguration);
        for (int option : step.shown)
            EXPECT_TRUE(Shows(option)) << option;
        for (int option : step.hidden)
            EXPECT_FALSE(Shows(option)) << option;
    }

    // Volume gives screen 1 and main configuration 0; the same three values after the command show
    // that opening did not move to another tab.
    ApplyTab(2);
    m_sharing->SubmitCommand(Command_Workflow::OpenPatient());
    EXPECT_EQ(m_sharing->GetSelection(SelectionSet_Workflow::ApplicationTabs()), 2) << "no tab after an open";
    EXPECT_EQ(ScreenConfiguration(), 1);
    EXPECT_EQ(Main().GetActiveConfiguration(), 0);
}

TEST_F(SharingWorkflowTest, TheLayoutHandsTheProductDatabaseToTheMainWorkflowAndTheTopTabListensToIt)
{
    // There is no database before the workflow is laid out; Show brings it about.
    EXPECT_EQ(m_sharing->GetLocalDatabase(), nullptr);
    Show(m_sharing.get());
    auto* database = dynamic_cast<Sharing::OrbelleLocalDatabase*>(m_sharing->GetLocalDatabase());
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(Main().GetLocalDatabase(), database);
    EXPECT_EQ(Main().GetParentWorkflow(), m_sharing->GetScreenWorkflow()) << "the main screen is the application";
    ASSERT_NE(m_sharing->GetTopTab(), nullptr);
    auto& tabListener = static_cast<Tessarin::Workflow::DataContextListener&>(*m_sharing->GetTopTab());
    // Compared by address: the tab must listen to the main workflow's very source, not to an equal
    // one.
    EXPECT_EQ(tabListener.GetContext(), &Main().GetSource());
    EXPECT_TRUE(m_sharing->IsVisible());

    const std::pair<Tessarin::Type::BaseID, std::string> texts[] = {
        {Datum_Workflow::UITutorial_EmptyPatientFolder(),
         "Enter a folder containing specimen data or use the 'Browse' button to select a folder."},
        {Datum_Workflow::UITutorial_NoSelectPatientList(), "Select a specimen from this list."},
        {Datum_Workflow::UITutorial_OpenPatient(), "Open the selected specimen by pressing this button."},
        {Datum_Workflow::UITutorial_EmptyPatientList(),
         "The folder you selected contains no compatible image files.\n"
         "Click the '?' button below to see the supported file types for\n"
         "this application or choose a different folder."},
    };
    for (const auto& [id, text] : texts) {
        // Fresh for each text, so an earlier answer cannot stand in for one that was never
        // written.
        std::string value;
        EXPECT_TRUE(m_sharing->Get(*m_sharing, id, value)) << id.GetName();
        EXPECT_EQ(value, text) << id.GetName();
    }
}

TEST_F(SharingWorkflowTest, CheckForUpdatesWaitsForTheSignInAndThenStartsACheckInItsDialog)
{
    Show(m_sharing.get());
    // State 2 is expected as long as nobody is signed in, with or without an account workflow, and
    // state 1 after the sign-in.
    EXPECT_EQ(m_sharing->GetCommandState(Command_MainWorkflow::HelpCheckForUpdates()), 2) << "no account workflow";
    // Submitted in spite of that state: the command has to return without an account workflow to
    // turn to.
    m_sharing->SubmitCommand(Command_MainWorkflow::HelpCheckForUpdates());
    // The same window object shows the account workflow next, so its first window is given up
    // here.
    m_window.Destroy();

    // The version route's answers are used up in order: the first by the check that the sign-in
    // makes, the second and third by the two checks from the menu. Another request in between
    // would shift them and bring up the wrong page.
    const auto server = Serve(R"({
        "/login.php": [{"status": 200, "body": "the login page"}],
        "/perform_login.php": [{"status": 200, "body": "<a href='/x/perform_logout.php?y'>Sign out</a>"}],
        "/user/latestversion.php": [{"status": 200, "body": "<html>nothing newer</html>"},
            {"status": 200, "body": "BEGIN_APP DID: d5 AID: 2 PLA: LINUX BIT: 64 VER: 2012-07-12 END_APP"},
            {"status": 200, "body": "BEGIN_APP DID: d6 AID: 2 PLA: LINUX BIT: 64 VER: 2012-07-13 END_APP"}],
        "/user/releasenotes.php": [{"status": 200, "body": "BEGIN_APPFaster loading.END_APP"}]
    })");
    ASSERT_TRUE(server->IsRunning());
    MakeAccount();
    Show(m_account.get());
    ASSERT_NE(m_sharing->GetLocalDatabase(), nullptr) << "the sign-in screen laid the sharing workflow out";
    EXPECT_EQ(m_sharing->GetCommandState(Command_MainWorkflow::HelpCheckForUpdates()), 2) << "before the sign-in";
    EXPECT_TRUE(KelvoraTest::RequestsOf(*server, "/user/latestversion.php").empty());

    Tessarin::Kelvora::UserAccess& client = *m_account->GetUserAccess();
    KelvoraTest::SetText(client, Datum_UserAccess::UserName(), "user@example.invalid");
    KelvoraTest::SetText(client, Datum_UserAccess::Password(), "secret");
    m_account->SubmitCommand(Command_UserAccess::Submit());
    // Being logged in is not enough: the sign-in's own version check must have ended too, or the
    // count below could be read too early.
    ASSERT_TRUE(PumpMessagesUntil([&] { return client.IsLoggedIn() && !client.IsBusy(); }));
    EXPECT_EQ(m_sharing->GetCommandState(Command_MainWorkflow::HelpCheckForUpdates()), 1);
    ASSERT_EQ(KelvoraTest::RequestsOf(*server, "/user/latestversion.php").size(), 1u) << "the sign-in's own check";

    // The build date decides: a build of that very day is not newer, one of the next day is.
    Tessarin::Kelvora::ServerConnection* connection =
        Tessarin::Kelvora::GetUserAccessSingleton()->GetServerConnection(&client);
    Tessarin::Workflow::IWorkflow* dialog = connection->GetCheckForUpdateWorkflow();
    ASSERT_NE(dialog, nullptr);
    // Configurations of the dialog's workflow, one for each outcome of a check.
    const int kNothingNewerPage = 4;
    const int kUpdatePage = 1;
    // The order follows the route's answers: the build's own day first, then the day after.
    for (const int page : {kNothingNewerPage, kUpdatePage}) {
        SCOPED_TRACE(page);
        // Counted anew in each pass, so that exactly one request is put down to the command: from
        // 1 to 2, then from 2 to 3.
        const size_t checks = KelvoraTest::RequestsOf(*server, "/user/latestversion.php").size();
        m_sharing->SubmitCommand(Command_MainWorkflow::HelpCheckForUpdates());
        // Read with no messages pumped in between, so the command itself must have opened the
        // dialog.
        HWND window = connection->GetCheckForUpdateDialog().GetHandle();
        ASSERT_NE(window, nullptr) << "the client's own dialog";
        char title[64] = {};
        GetWindowTextA(window, title, sizeof title);
        EXPECT_STREQ(title, "Check for Update");
        ASSERT_TRUE(PumpMessagesUntil([&] { return dialog->GetActiveConfiguration() == page && !client.IsBusy(); }));
        const std::vector<std::string> requests = KelvoraTest::RequestsOf(*server, "/user/latestversion.php");
        ASSERT_EQ(requests.size(), checks + 1);
        EXPECT_TRUE(KelvoraTest::Contains(requests.back(), R"("query":"appID=2&)")) << requests.back();
    }
    // This dialog belongs to the connection and not to the fixture's window, so TearDown's Destroy
    // does not close it.
    connection->GetCheckForUpdateDialog().Destroy();
}

TEST_F(SharingWorkflowTest, AnUpdateFoundShowsTheNoticeOnceOnTheMainThreadWhileTheReportingThreadGoesOn)
{
    Show(m_sharing.get());
    Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    // The box takes this answer when it is shown. A count of 0 right after the command, without
    // pumping, proves that the box came up inside SubmitCommand.
    Platform::Testing::QueueButtonAnswer(IDOK);
    m_sharing->SubmitCommand(Command_UserAccess::ThereIsAnApplicationUpdate());
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u) << "shown at once on the main thread";
    Platform::Testing::MessageBoxRecord box = Platform::Testing::LastMessageBox();
    EXPECT_EQ(box.text, Sharing::kUpdateNotice);
    // The wording is spelled out besides the constant, so a changed constant fails here.
    EXPECT_EQ(box.text, "An application update is available. Go to Help | Check for Updates to download and install "
                        "the new update.");
    EXPECT_EQ(box.caption, Tessarin::App::GetApplicationName());
    // The mask leaves only the button set, so icon and other flags do not matter.
    EXPECT_EQ(box.type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    EXPECT_EQ(m_sharing->GetUpdateNotice().GetNumberOfNotices(), 1);

    // Another thread reports while the main thread starts a command of its own: that command waits for the
    // reporting command to end, which must not wait for the main thread.
    struct Probe : LumivaneTest::TestWorkflow {
        // Embedded in the sharing workflow to tell when the reporting command is under way.
        Probe() : TestWorkflow("probe") {}
        void OnCommand(const Tessarin::Type::CommandID& id) override
        {
            if (id == Command_UserAccess::ThereIsAnApplicationUpdate())
                inside = true;
        }
        // Written on the reporting thread and read by the main thread's loop, hence atomic.
        std::atomic<bool> inside{false};
    } probe;
    m_sharing->Embed(&probe, 0).IsTrue();
    // Queued before the thread starts, so the answer is there whenever the second box appears.
    Platform::Testing::QueueButtonAnswer(IDOK);
    std::thread reporter([&] { m_sharing->SubmitCommand(Command_UserAccess::ThereIsAnApplicationUpdate()); });
    // Makes sure that the reporting command has begun before the main thread submits its own;
    // otherwise the two might not overlap and the test would prove nothing.
    while (!probe.inside)
        std::this_thread::yield();
    m_sharing->SubmitCommand(Command_Workflow::RefreshPatientFolder());
    // No messages are pumped up to here. If the reporting command waited for the box, it would
    // wait for a main thread that waits for it, and neither this join nor the command above would
    // return.
    reporter.join();
    // Only now does the main thread serve its messages; the second box appears and uses up the
    // queued answer.
    EXPECT_TRUE(PumpMessagesUntil([] { return Platform::Testing::QueuedAnswerCount() == 0; }));
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, Sharing::kUpdateNotice);
    EXPECT_EQ(m_sharing->GetUpdateNotice().GetNumberOfNotices(), 2) << "once per command";
    // The probe is a local that ends with this test, while the sharing workflow lives until
    // TearDown, so it must be taken out first.
    m_sharing->Remove(&probe);
}
