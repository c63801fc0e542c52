// The application object run in this process on the headless display: its start-up, the command line, the QA
// automation with short step times, and the end of the run.
#include "AccountTestSupport.h"
#include "LocalDatabaseFixture.h"
#include "TestWorkflow.h"
#include "ProductRun.h"
#include "WaitUntil.h"

#include "App/IApp.h"
#include "Kelvora/AuthenticationWorkflowInternal.h"
#include "Platform/Testing.h"
#include "Product/MyTellarionWorkflow.h"
#include "Product/OrbelleDialogApp.h"
#include "Scan/Scan.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Sharing = OrbelleDialogApp::MyTellarionWorkflow;
using LumivaneTest::WaitUntil;
using Arguments = std::vector<std::string>;

// Runs the whole application object inside the test process and examines it from within. TestApp
// calls its atStart hook at the end of OnInitialize, so checks placed there see the windows and
// the applied command line; the hook, a helper or the QA automation must then end the run, or Run
// does not return. QuitWhen ends it from another thread once a condition holds, while OpenProbe
// and BusyLoad take the open command and report a finished load through ContinueAutomation. The
// fixture directs sign-ins to a loopback service and restores the process-wide settings
// afterwards.
const char* const kMeshText = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                              "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
                              "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

// The application with a hook once it has initialised and a main window that can be refused.
class TestApp : public OrbelleDialogApp {
public:
    // With a null window Run returns -1 and OnInitialize is not reached, so atStart is not called
    // either.
    Tessarin::UI::IWindow* CreateMainWindow() override
    {
        return refuseMainWindow ? nullptr : OrbelleDialogApp::CreateMainWindow();
    }
    // A check that stops the hook ends the run too.
    bool OnInitialize() override
    {
        // The base class goes first, so that the hook finds the options applied and the workflows
        // made.
        const bool initialised = OrbelleDialogApp::OnInitialize();
        if (atStart)
            atStart(*this);
        // A failed ASSERT only returns from the hook's lambda; without this the message loop would
        // go on with nothing left to end it.
        if (testing::Test::HasFatalFailure())
            Quit(kStoppedByACheck);
        return initialised;
    }
    // Differs from the codes the tests expect (0, 2 and -1) and from QuitWhen's 99, so the exit
    // code alone tells which way the run ended.
    static constexpr int kStoppedByACheck = 98;

    std::string Text(const Tessarin::Type::BaseID& id)
    {
        return KelvoraTest::GetText(*GetAccountWorkflow()->GetUserAccess(), id);
    }
    // Needs a started application, since the sharing workflow and its database are made during
    // start-up.
    Tessarin::Tellarion::LocalDatabase& Database() { return *GetSharingWorkflow()->GetLocalDatabase(); }

    std::function<void(TestApp&)> atStart;
    bool refuseMainWindow = false;
};

// Ends the run from a thread of its own once the condition holds (or after a minute, with another code).
class QuitWhen {
public:
    // The condition is evaluated on the new thread while the application's loop runs on its own.
    // It is copied into the thread, but app is only referred to and must outlive this object.
    QuitWhen(TestApp& app, std::function<bool()> condition, int code = 0)
        : m_thread([&app, condition, code] { app.Quit(WaitUntil(condition) ? code : 99); })
    {
    }
    // The join can block for as long as the condition stays unmet, up to the limit of WaitUntil.
    ~QuitWhen() { m_thread.join(); }

private:
    std::thread m_thread;
};

// Sees the open command where the main workflow would take it, and reports a finished load from a thread of its
// own as the main workflow's loading thread does.
struct OpenProbe : LumivaneTest::TestWorkflow {
    explicit OpenProbe(TestApp& owner) : TestWorkflow("open probe"), app(owner) {}
    // The loaders use app through this object, so they must finish before it goes. Destroying a
    // std::thread that is still joinable would also end the process.
    ~OpenProbe() override
    {
        for (std::thread& loader : loaders)
            loader.join();
    }
    void OnCommand(const Tessarin::Type::CommandID& id) override
    {
        if (id != Command_Workflow::OpenPatient())
            return;
        Tessarin::Tellarion::LocalDatabase::Patient patient;
        bool dicom = true;
        // The database is asked while the command is being handled, so what is recorded is the
        // patient selected at that moment. One entry is added per open, which lets a test see a
        // second open as well as a wrong one.
        if (app.Database().GetPatient(app.GetSharingWorkflow(), patient, dicom))
            opened.push_back(patient.GetID());
        loaders.emplace_back([this] { app.ContinueAutomation(0); });
    }

    TestApp& app;
    std::vector<std::string> opened;
    std::vector<std::thread> loaders;
};

class ApplicationTest : public ProductTest::ProductRun {
protected:
    // The base class comes first, so that the home folder and the application information are in
    // place before the rest.
    void SetUp() override
    {
        ProductTest::ProductRun::SetUp();
        LumivaneTest::TrustLoopbackServers();
        Platform::Testing::ClearAnswers();
    }
    void TearDown() override
    {
        Platform::Testing::ClearAnswers();
        // Default times and QA mode off: both are held for the whole process, and the next test
        // would otherwise inherit the short steps or the QA behaviour.
        OrbelleDialogApp::SetAutomationTimes(OrbelleDialogApp::AutomationTimes());
        Tessarin::Tools::SetQATestMode(false);
        LumivaneTest::ForgetLoopbackServers();
        String_Kelvora::ServiceBaseUrl().Set("");
        StringUser_UserAccess::UserName().Set("");
        // This comes after the two Set calls because it empties the settings stores; the other way
        // round they would leave entries behind.
        ProductTest::ProductRun::TearDown();
    }
    // Every run talks to a loopback account service that signs anybody in.
    void SetUpService()
    {
        // Call this before Run and before Logins, which dereferences the server. The server is
        // kept in the fixture so that it outlasts every application object of the test.
        m_server = std::make_unique<LumivaneTest::LoopbackHttps>(ProductTest::kSignInRoutes);
        ASSERT_TRUE(m_server->IsRunning());
        String_Kelvora::ServiceBaseUrl().Set(m_server->Url(""));
    }
    // Counts the sign-in requests since the server started, so a test with several runs must
    // compare with the count it took before each one.
    size_t Logins() const { return KelvoraTest::RequestsOf(*m_server, "/perform_login.php").size(); }
    static Arguments Command(Arguments options)
    {
        options.insert(options.begin(), "Lumivane");
        return options;
    }
    // Short steps: the failure path runs in a fraction of a second.
    static void QuickAutomation(uint32_t pollLimit)
    {
        // Only the poll limit differs between tests: 60 * 1000 where a specimen is there to be
        // found, so that a slow folder scan does not fail the run, and 300 where the failure
        // itself is awaited.
        OrbelleDialogApp::AutomationTimes times;
        times.selectDelay = 50;
        times.pollInterval = 10;
        times.pollLimit = pollLimit;
        times.openDelay = 20;
        times.nextDelay = 20;
        OrbelleDialogApp::SetAutomationTimes(times);
    }
    std::string Folder(const std::string& name)
    {
        std::filesystem::create_directories(m_files.Path() / name);
        // The closing slash matches the form in which the database gives its root folder, so the
        // two can be compared as text.
        return m_files.Text() + name + "/";
    }

    LumivaneTest::TempFolder m_files;
    std::unique_ptr<LumivaneTest::LoopbackHttps> m_server;
};

}  // namespace

TEST_F(ApplicationTest, StartUpOpensTheNamedMainWindowAroundTheAccountWorkflowAndActivatesTheMainWorkflow)
{
    SetUpService();
    TestApp app;
    app.atStart = [&](TestApp& a) {
        EXPECT_EQ(a.GetApplicationName(), "Quorvalen Quillomere");
        EXPECT_EQ(Tessarin::App::GetApplicationName(), "Quorvalen Quillomere") << "the captions' name";
        ASSERT_NE(a.GetMainDialog(), nullptr);
        HWND window = a.GetMainDialog()->GetHandle();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsWindowVisible(window));
        RECT rectangle{};
        GetWindowRect(window, &rectangle);
        EXPECT_EQ(rectangle.right - rectangle.left, 1100);
        EXPECT_EQ(rectangle.bottom - rectangle.top, 768);
        char title[64] = {};
        GetWindowTextA(window, title, sizeof title);
        EXPECT_STREQ(title, "Quorvalen Quillomere");

        Tessarin::Kelvora::Workflow* account = a.GetAccountWorkflow();
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->GetApplicationID(), "2");
        EXPECT_EQ(account->GetApplicationVersion(), "2012-07-12");
        EXPECT_EQ(account->GetApplicationWorkflow(), a.GetSharingWorkflow());
        EXPECT_EQ(a.GetSharingWorkflow()->GetAccountWorkflow(), account);
        EXPECT_EQ(a.CreateMainWorkflow(), account) << "a second call makes nothing";
        EXPECT_EQ(a.GetAccountWorkflow(), account);
        EXPECT_EQ(a.GetMainWorkflow(), account);
        // The account workflow is the application's main workflow, yet the active one is the main
        // workflow held by the sharing workflow.
        EXPECT_EQ(a.GetActiveWorkflow(), &a.GetSharingWorkflow()->GetMainWorkflow());
        EXPECT_NE(a.GetSharingWorkflow()->GetLocalDatabase(), nullptr) << "laid out inside the sign-in screen";
        EXPECT_FALSE(a.IsAutomationPending());
        // Closing asks CanExit, which agrees: nothing is unsaved.
        PostMessageA(window, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(app.Run(Command({})), 0);
    EXPECT_EQ(Logins(), 0u);

    TestApp destroyed;
    destroyed.atStart = [](TestApp& a) { a.GetMainDialog()->Destroy(); };
    EXPECT_EQ(destroyed.Run(Command({})), 0) << "destroying the main window ends the run with 0";

    TestApp windowless;
    windowless.refuseMainWindow = true;
    bool initialised = false;
    windowless.atStart = [&](TestApp&) { initialised = true; };
    EXPECT_EQ(windowless.Run(Command({})), -1);
    EXPECT_FALSE(initialised);
    EXPECT_EQ(windowless.GetAccountWorkflow(), nullptr);
}

TEST_F(ApplicationTest, TheUserAndPasswordOptionsFillTheSignInAndOnlyAQaRunSubmitsIt)
{
    SetUpService();
    // Options match in either case and with a slash or a dash. Each takes the next argument
    // whatever it looks like: "/u", "-p", "x" makes "-p" the user name, and "-p" is still read as
    // an option with "x" as the password. An option at the end without a value changes nothing.
    // Submitting takes the QA option together with a user and a password, which only the second
    // case has.
    struct Case {
        Arguments options;
        std::string user;
        std::string password;
        bool submits;
    } cases[] = {
        {{"/U", "ada@x.org", "-P", "pw1"}, "ada@x.org", "pw1", false},
        {{"-u", "ada@x.org", "/p", "pw2", "-QaTest"}, "ada@x.org", "pw2", true},
        {{"/qatest", "-u", "ada@x.org"}, "ada@x.org", "", false},
        {{"/u", "-p", "x"}, "-p", "x", false},
        {{"-p", "y", "/u"}, "", "y", false},
        {{"-x", "1", "/p"}, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        const size_t before = Logins();
        // The user name is kept in a settings store, so without this the cases that give no user
        // would show the name of the case before.
        StringUser_UserAccess::UserName().Set("");
        TestApp app;
        // Declared after app and so destroyed before it, which joins the thread while the
        // application it refers to still exists.
        std::unique_ptr<QuitWhen> quit;
        app.atStart = [&](TestApp& a) {
            EXPECT_EQ(a.Text(Datum_UserAccess::UserName()), c.user);
            EXPECT_EQ(a.Text(Datum_UserAccess::Password()), c.password);
            Tessarin::Kelvora::UserAccess& client = *a.GetAccountWorkflow()->GetUserAccess();
            if (!c.submits) {
                EXPECT_FALSE(client.IsBusy());
                EXPECT_TRUE(client.GetServiceThread().GetWorkQueue().empty()) << "no sign-in was started";
                a.Quit(0);
                return;
            }
            // The sign-in, answered while the screens may still be in the making, ends on the application's page.
            AuthenticationWorkflowInternal* page = a.GetAccountWorkflow()->GetSignInWorkflow();
            ASSERT_NE(page, nullptr);
            // The handle is fetched here on the application's thread, so the waiting thread needs
            // only the handle and not the page object.
            const HWND userName = page->GetUserNameEdit().GetHandle();
            // Three things must hold: the service has received one more request, the client counts
            // as signed in, and the user name field is hidden, which shows that the sign-in page
            // has given way. Quitting on the first alone could end the run before the answer was
            // processed.
            quit = std::make_unique<QuitWhen>(a, [this, before, signedIn = &client, userName] {
                return Logins() == before + 1 && signedIn->IsLoggedIn() && !IsWindowVisible(userName);
            });
        };
        EXPECT_EQ(app.Run(Command(c.options)), 0);
        quit.reset();
        EXPECT_EQ(Logins(), before + (c.submits ? 1 : 0));
        // Submitted while the screens are made, the sign-in still reports its dialog's driver texts.
        if (c.submits && Logins() > before) {
            // The text sought is the vendor entry with an empty value, so a request that carries a
            // real driver text does not match.
            EXPECT_FALSE(KelvoraTest::Contains(KelvoraTest::RequestsOf(*m_server, "/perform_login.php").back(),
                                               R"(["platformGLVendor",""])"));
        }
        // An earlier -qatest would otherwise still be in force for the next case, which may expect
        // no sign-in.
        Tessarin::Tools::SetQATestMode(false);
    }
}

TEST_F(ApplicationTest, APasswordGivenOnTheCommandLineLeavesTheArgumentsAndMayComeFromElsewhere)
{
    SetUpService();
    std::vector<std::string> storage = {"Lumivane", "-u", "ada@x.org", "-p", "literal-secret"};
    // The pointers lead into the strings' own buffers, as argv leads into the process's memory, so
    // the application can overwrite the password in place. The strings must not be resized while
    // argv is in use.
    std::vector<char*> argv;
    for (std::string& argument : storage)
        argv.push_back(argument.data());
    TestApp app;
    app.SetArgumentMemory(static_cast<int>(argv.size()), argv.data());
    app.atStart = [&](TestApp& a) {
        EXPECT_EQ(a.Text(Datum_UserAccess::Password()), "literal-secret");
        for (const std::string& argument : a.GetArguments())
            EXPECT_EQ(argument.find("secret"), std::string::npos) << "the kept list";
        // The password is blanked and not removed: the list keeps its five places and the other
        // arguments their positions.
        EXPECT_EQ(a.GetArguments().size(), 5u);
        // The length is passed because the first byte is now zero, and reading argv[4] as a C
        // string would stop there. All 14 bytes of the old password must be zero.
        EXPECT_EQ(std::string(argv[4], storage[4].size()), std::string(storage[4].size(), '\0')) << "the argv";
        EXPECT_STREQ(argv[2], "ada@x.org");
        a.Quit(0);
    };
    EXPECT_EQ(app.Run(Tessarin::App::MakeArgumentList(static_cast<int>(argv.size()), argv.data())), 0);

    setenv("PRODUCT_APP_PASSWORD", "from-env", 1);
    // The line end belongs to the file and not to the password, which must come out as
    // "from-file".
    m_files.Write("pw", "from-file\n");
    const std::string file = m_files.File("pw");
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    for (const auto& [value, expected] : std::vector<std::pair<std::string, std::string>>{
             {"env:PRODUCT_APP_PASSWORD", "from-env"}, {"file:" + file, "from-file"}}) {
        TestApp other;
        other.atStart = [&](TestApp& a) {
            EXPECT_EQ(a.Text(Datum_UserAccess::Password()), expected);
            EXPECT_EQ(a.GetArguments().back(), value) << "a name of where it is kept stays";
            a.Quit(0);
        };
        EXPECT_EQ(other.Run(Command({"-p", value})), 0);
    }
    // Mode 0644 adds reading for the group and for others, and this alone turns the file accepted
    // above into a refused one.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    TestApp refused;
    refused.atStart = [&](TestApp& a) {
        EXPECT_EQ(a.Text(Datum_UserAccess::Password()), "") << "a file others can read is refused";
        a.Quit(0);
    };
    // The user and the QA option are both given, so only the missing password can be what holds
    // the sign-in back.
    EXPECT_EQ(refused.Run(Command({"-p", "file:" + file, "-u", "ada@x.org", "-qatest"})), 0);
    EXPECT_EQ(Logins(), 0u) << "without a password there is no sign-in";
    unsetenv("PRODUCT_APP_PASSWORD");
}

TEST_F(ApplicationTest, TheFolderOptionSetsTheDatabaseRootAndAutomationFilesAppendTheirEntries)
{
    SetUpService();
    const std::string specimens = Folder("specimens");
    TestApp app;
    app.atStart = [&](TestApp& a) {
        EXPECT_EQ(a.Database().GetRootFolder().GetFullPath(), specimens);
        EXPECT_FALSE(a.IsAutomationPending());
        a.Quit(0);
    };
    EXPECT_EQ(app.Run(Command({"-O", specimens})), 0);

    // The keyword is matched in any case, and quotes around a path are dropped, which keeps the
    // blank in "b b.ply".
    m_files.Write("a.txt", "Load: /one/a.ply\nload: \"/two/b b.ply\"\n");
    m_files.Write("b.txt", "LOAD: /three/c.ply\n");
    TestApp automated;
    automated.atStart = [&](TestApp& a) {
        EXPECT_EQ(a.GetAutomationEntries(), (Arguments{"/one/a.ply", "/two/b b.ply", "/three/c.ply"}));
        EXPECT_TRUE(a.IsAutomationPending());
        EXPECT_EQ(a.GetAutomationState(), 1) << "the root is set and the choice waits for the timer";
        // The root is the folder of the first entry: "/one/a.ply" gives "/one/". The other two
        // entries wait their turn.
        EXPECT_EQ(a.Database().GetRootFolder().GetFullPath(), "/one/");
        a.Quit(0);
    };
    // The entries of both readable files are joined in order. Outside a QA run the missing
    // none.txt is passed over, the blanks and quotes around the name of b.txt are trimmed, and the
    // last -automate, which has no value, is ignored.
    EXPECT_EQ(automated.Run(Command({"-automate", m_files.File("a.txt"), "-automate", m_files.File("none.txt"),
                                     "/Automate", " \"" + m_files.File("b.txt") + "\" ", "-automate"})),
              0);
}

TEST_F(ApplicationTest, AQaRunOpensTheFirstSpecimenOfTheEntrysFolderReportsOnceAndEndsWithTheLastEntry)
{
    SetUpService();
    QuickAutomation(60 * 1000);
    const std::string scans = Folder("my scans");
    m_files.Write("my scans/a.ply", kMeshText);
    m_files.Write("f.txt", "Load: \"" + scans + "a.ply\"\n");
    TestApp app;
    // Declared after app, so its loader threads are joined before the application they call is
    // destroyed.
    OpenProbe probe(app);
    app.atStart = [&](TestApp& a) {
        a.GetSharingWorkflow()->Embed(&probe, 0).IsTrue();
        EXPECT_EQ(a.Database().GetRootFolder().GetFullPath(), scans);
    };
    testing::internal::CaptureStdout();
    const int exitCode = app.Run(Command({"-qatest", "-automate", m_files.File("f.txt")}));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(exitCode, 0) << output;
    // The comparison is exact, so a second report or any other line on standard output would fail
    // it.
    EXPECT_EQ(output, "[PASS] Opening scan data.\r\n");
    EXPECT_EQ(probe.opened, Arguments{scans + "a.ply"}) << "the first patient, study and series were chosen";
    // A finished entry is taken off the list, and the run ends when none is left.
    EXPECT_TRUE(app.GetAutomationEntries().empty());
}

// The load's end comes while the source is still busy, as the worker's job ends after it: frames drawn then show
// no specimen, and the run must not end before one begun after the load has shown it.
TEST_F(ApplicationTest, AQaRunEndsOnlyAfterTheMainViewHasShownTheLoadedSpecimen)
{
    SetUpService();
    QuickAutomation(60 * 1000);
    const std::string scans = Folder("scans");
    m_files.Write("scans/a.ply", kMeshText);
    m_files.Write("f.txt", "Load: " + scans + "a.ply\n");

    // The state is read before the base class handles the tick, since that may move it on. The
    // counter is atomic because the application's thread raises it while the loader thread waits
    // on it.
    struct CountingApp : TestApp {
        void OnTimer() override
        {
            if (GetAutomationState() == 3)
                ++ticksAfterLoad;
            TestApp::OnTimer();
        }
        std::atomic<int> ticksAfterLoad{0};
    } app;
    struct BusyLoad : LumivaneTest::TestWorkflow {
        explicit BusyLoad(CountingApp& owner) : TestWorkflow("busy load"), app(owner) {}
        ~BusyLoad() override
        {
            if (loader.joinable())
                loader.join();
        }
        void OnCommand(const Tessarin::Type::CommandID& id) override
        {
            // A second open command is ignored: assigning to a std::thread that is still joinable
            // would end the process.
            if (id != Command_Workflow::OpenPatient() || loader.joinable())
                return;
            loader = std::thread([this] {
                MainWorkflow& main = app.GetSharingWorkflow()->GetMainWorkflow();
                OrbelleSource& source = main.GetSource();
                // The 3-D view's screen shown as a load shows it: a hidden view draws nothing to wait for.
                app.GetSharingWorkflow()->Select(SelectionSet_Workflow::ApplicationTabs(), 2, true).IsTrue();
                // The loop climbs through all parents, as a window is visible only when each
                // window above it is shown too.
                for (HWND window = main.GetMainView().GetHandle(); window != nullptr; window = ::GetParent(window))
                    ShowWindow(window, SW_SHOW);
                // The order matters: the source is busy before the frame number is taken and
                // before the load is reported, so no frame after frameAtLoad can show the specimen
                // until EndBusy.
                source.BeginBusy();
                frameAtLoad = main.GetMainView().GetFramesBegun();
                app.ContinueAutomation(0);
                // Many more ticks than the pause before the next entry takes.
                WaitUntil([this] { return app.ticksAfterLoad.load() >= 8 || app.IsQuitting(); });
                // Both results are taken before EndBusy, because once the source is free a frame
                // may show the specimen and the run may properly end.
                endedWhileBusy = app.IsQuitting();
                shownWhileBusy = main.GetMainView().HasShownSourceAfter(frameAtLoad);
                source.EndBusy();
            });
        }
        CountingApp& app;
        std::thread loader;
        uint64_t frameAtLoad = 0;
        // Both flags start with the value that fails the test, so a run in which the open command
        // never arrives cannot pass unnoticed.
        bool endedWhileBusy = true;
        bool shownWhileBusy = true;
    } load(app);
    app.atStart = [&](TestApp& a) { a.GetSharingWorkflow()->Embed(&load, 0).IsTrue(); };
    testing::internal::CaptureStdout();
    const int exitCode = app.Run(Command({"-qatest", "-automate", m_files.File("f.txt")}));
    const std::string output = testing::internal::GetCapturedStdout();
    // The loader writes the results read below, so it must be finished here; the join in the
    // destructor would come too late.
    if (load.loader.joinable())
        load.loader.join();
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_EQ(output, "[PASS] Opening scan data.\r\n");
    EXPECT_FALSE(load.endedWhileBusy) << "the pause began before any frame showed the specimen";
    EXPECT_FALSE(load.shownWhileBusy) << "a busy source is not drawn";
    EXPECT_TRUE(app.GetSharingWorkflow()->GetMainWorkflow().GetMainView().HasShownSourceAfter(load.frameAtLoad))
        << "the run ended without a frame of the loaded specimen";
}

TEST_F(ApplicationTest, AQaRunThatFindsNothingToOpenOrNoAutomationFileFailsWithTwo)
{
    SetUpService();
    QuickAutomation(300);
    const std::string empty = Folder("empty");
    m_files.Write("f.txt", "Load: " + empty + "missing.ply\n");
    // The wording of the reason is left open, but a number in parentheses must end the line. The
    // dot does not match a line end and regex_match covers the whole output, so exactly one line
    // fits.
    const std::regex failure(R"(\[FAIL\] Could not open scan data\. : .+\([0-9]+\)\r\n)");
    {
        TestApp app;
        testing::internal::CaptureStdout();
        const int exitCode = app.Run(Command({"-qatest", "-automate", m_files.File("f.txt")}));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(exitCode, 2);
        EXPECT_TRUE(std::regex_match(output, failure)) << output;
    }
    const std::regex unreadable(R"(\[FAIL\] Could not read the automation file\. : .+\([0-9]+\)\r\n)");
    // The second path is the folder itself, which exists but cannot be read as a file.
    for (const std::string& file : {m_files.File("none.txt"), m_files.Text()}) {
        TestApp app;
        testing::internal::CaptureStdout();
        // Here -qatest follows -automate, so the failure must be reported even when the file is
        // named before QA mode.
        const int exitCode = app.Run(Command({"-automate", file, "-qatest"}));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(exitCode, 2);
        EXPECT_TRUE(std::regex_match(output, unreadable)) << output;
    }
}

TEST_F(ApplicationTest, UnsavedChangesAreAskedAboutOnceAndCancelKeepsTheRun)
{
    SetUpService();
    const std::string scans = Folder("scans");
    m_files.Write("scans/a.ply", kMeshText);
    TestApp app;
    std::atomic<int> closes{0};
    app.atStart = [&](TestApp& a) {
        Tessarin::Tellarion::LocalDatabase& database = a.Database();
        MainWorkflow& main = a.GetSharingWorkflow()->GetMainWorkflow();
        // The lists are filled by the folder scan; a selection made earlier could find no row 0.
        ASSERT_TRUE(DatabaseTest::WaitForScanEnd(database));
        // Patient, study and series are chosen in this order, since each list depends on the
        // choice made in the one before.
        a.GetSharingWorkflow()->Select(SelectionSet_LocalDatabase::PatientList(), 0, true).IsTrue();
        a.GetSharingWorkflow()->Select(SelectionSet_LocalDatabase::PatientStudyList(), 0, true).IsTrue();
        a.GetSharingWorkflow()->Select(SelectionSet_LocalDatabase::PatientSeriesList(), 0, true).IsTrue();
        ASSERT_TRUE(main.GetSource().LoadStudy(&main, database, Tessarin::Tools::NullProgressManager::GetInstance()));
        {
            // The inner scope releases the lock before the window is told to close, so that the
            // closing does not run under it.
            Tessarin::Tools::ReaderLock lock(main.GetSource().GetScansLock(), "UnsavedChanges");
            Scan* scan = main.GetSource().GetSelectedScan(main);
            ASSERT_NE(scan, nullptr);
            // A changed scan is what makes closing ask its question.
            scan->SetDirty(true);
        }
        HWND window = a.GetMainDialog()->GetHandle();
        // The answer must be queued before the close, as the message box takes it at once in place
        // of a click.
        Platform::Testing::QueueButtonAnswer(IDCANCEL);
        // Sent and not posted, so the close has been handled completely when the checks below look
        // at the window and the run.
        SendMessageA(window, WM_CLOSE, 0, 0);
        ++closes;
        EXPECT_EQ(Platform::Testing::LastMessageBox().text, "Save current changes?");
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u) << "asked once";
        EXPECT_TRUE(IsWindow(window)) << "Cancel keeps the window";
        EXPECT_FALSE(a.IsQuitting()) << "and the run";
        Platform::Testing::QueueButtonAnswer(IDNO);
        // Posted this time: the loop handles it once the hook has returned, and the queued No then
        // lets the run end.
        PostMessageA(window, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(app.Run(Command({"-o", scans})), 0) << "No ends the run without saving";
    // Shows that the hook got past its assertions to the first close, so the other results mean
    // something.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_files.File("scans/a.qlmr")));
}
