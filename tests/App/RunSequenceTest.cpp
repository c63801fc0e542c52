/*
 * Runs whole applications from the entry points to the exit code and compares the ordered log that
 * a TestApplication and its implementation write with the exact sequence expected. Entry points
 * join a global list when constructed and leave it when destroyed, so their scope in a test
 * decides what a run executes. Several tests let the implementation's initialisation fail, which
 * ends a run before the main loop while both exit hooks are still called. A quit message can
 * outlive the application that asked for it, so the fixture empties the thread's queue after each
 * test.
 */
#include "App/IApp.h"
#include "App/IStaticEntryPoint.h"
#include "TestApplication.h"
#include "Tools/ApplicationInformation.h"
#include "Tools/LowMemoryNotice.h"

#include <gtest/gtest.h>

using namespace Tessarin;
using LumivaneTest::TestApplication;

namespace {

class LoggingEntryPoint : public App::IStaticEntryPoint {
public:
    // The log is held by reference and must outlive the entry point. The first test declares the
    // application ahead of its entry points, so they are destroyed before its log.
    LoggingEntryPoint(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void Execute() override { m_log.push_back("entry " + m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class RunSequence : public testing::Test {
protected:
    // A quit message left in the queue would otherwise reach the message loop of the next test on
    // this thread.
    void TearDown() override { LumivaneTest::DrainQueue(); }
};

}  // namespace

// The implementation's loop ends at once here: the application quits from its own initialisation.
TEST_F(RunSequence, EntryPointsRunInOrderBeforeInitialisationAndBothSidesSeeTheExitCode)
{
    TestApplication application;
    LoggingEntryPoint first(application.log, "first");
    LoggingEntryPoint second(application.log, "second");
    // Initialisation still returns true after asking to quit, so the run goes on into OnRun, asks
    // CanExit once and hands 4 to both OnExit calls.
    application.onInitialize = [] { App::Quit(4); };

    EXPECT_EQ(application.Run({"program", "input.qlmr"}), 4);
    EXPECT_EQ(application.log,
              (std::vector<std::string>{"entry first", "entry second", "implementation OnInitialize",
                                        "application OnInitialize", "implementation OnRun", "implementation CanExit",
                                        "implementation OnExit 4", "application OnExit 4"}));
    EXPECT_EQ(application.GetArguments(), (std::vector<std::string>{"program", "input.qlmr"}));
    EXPECT_EQ(App::IApp::GetApplication(), &application);
}

TEST_F(RunSequence, AFailedInitialisationSkipsTheRestAndExitsWithMinusOne)
{
    // One side fails in each pass. If the implementation fails, the application's initialisation
    // is not reached; if the application fails, both OnInitialize lines are logged. Either way
    // OnRun is missing from the log.
    for (bool implementationFails : {true, false}) {
        TestApplication application;
        application.Implementation().initializes = !implementationFails;
        application.initializes = implementationFails;
        EXPECT_EQ(application.Run({"program"}), -1);
        std::vector<std::string> expected{"implementation OnInitialize"};
        if (!implementationFails)
            expected.push_back("application OnInitialize");
        expected.insert(expected.end(), {"implementation OnExit -1", "application OnExit -1"});
        EXPECT_EQ(application.log, expected) << "implementation fails: " << implementationFails;
    }
}

TEST_F(RunSequence, AnExitHookChangesTheExitCode)
{
    TestApplication application;
    application.Implementation().initializes = false;
    application.onExit = [](int& code) { code = 3; };
    EXPECT_EQ(application.Run({"program"}), 3);

    TestApplication second;
    second.Implementation().initializes = false;
    second.Implementation().onExit = [](int& code) { code = 7; };
    // The code is passed by reference, first through the implementation's hook and then through
    // the application's: -1 becomes 7, and 7 + 1 gives 8. The other order would end at 7.
    second.onExit = [](int& code) { code += 1; };
    EXPECT_EQ(second.Run({"program"}), 8);
}

TEST_F(RunSequence, EntryPointsLeaveTheListWhenDestroyedAndLateOnesWaitForTheNextRun)
{
    std::vector<std::string> log;
    // Later counts are relative to this one, so the test holds whatever entry points are
    // registered already.
    size_t before = App::IStaticEntryPoint::GetNumberOfEntryPoints();
    auto kept = std::make_unique<LoggingEntryPoint>(log, "kept");
    {
        LoggingEntryPoint gone(log, "gone");
        EXPECT_EQ(App::IStaticEntryPoint::GetNumberOfEntryPoints(), before + 2);
    }
    EXPECT_EQ(App::IStaticEntryPoint::GetNumberOfEntryPoints(), before + 1);

    struct Spawning : App::IStaticEntryPoint {
        std::vector<std::unique_ptr<LoggingEntryPoint>>* made;
        std::vector<std::string>* log;
        // This adds to the list while ExecuteAll is going through it.
        void Execute() override { made->push_back(std::make_unique<LoggingEntryPoint>(*log, "late")); }
    };
    std::vector<std::unique_ptr<LoggingEntryPoint>> made;
    Spawning spawning;
    spawning.made = &made;
    spawning.log = &log;
    // The first pass logs only "kept". The second runs "kept" and the first "late", while spawning
    // makes another one that waits in its turn, so the log has three lines and not four.
    App::IStaticEntryPoint::ExecuteAll();
    EXPECT_EQ(log, (std::vector<std::string>{"entry kept"}));
    App::IStaticEntryPoint::ExecuteAll();
    EXPECT_EQ(log, (std::vector<std::string>{"entry kept", "entry kept", "entry late"}));
}

TEST_F(RunSequence, TheApplicationIsForgottenWhenDestroyed)
{
    EXPECT_EQ(App::GetApplicationName(), "Quorvalen Tessarin Application");
    {
        TestApplication application;
        application.Implementation().initializes = false;
        application.Run({"program"});
        EXPECT_EQ(App::GetApplicationName(), "Test Application");
        EXPECT_EQ(Tools::GetApplicationInformation().GetApplicationName(), "Test Application");
    }
    EXPECT_EQ(App::IApp::GetApplication(), nullptr);
    EXPECT_EQ(App::GetApplicationName(), "Quorvalen Tessarin Application");
    EXPECT_EQ(Tools::GetApplicationInformation().GetApplicationName(), "Quorvalen Tessarin Application");
    EXPECT_FALSE(App::IsQuitting());
    // Quitting with no application alive has to return normally; TearDown removes whatever it
    // leaves in the queue.
    App::Quit(1);
}

TEST_F(RunSequence, QATestModeIsSwitchedOnByEitherSpellingInAnyCaseOnly)
{
    const struct {
        const char* argument;
        bool on;
    } cases[] = {{"/qatest", true}, {"-QATest", true}, {"/QATEST", true}, {"/qatestx", false},
                 {"qatest", false}, {"--qatest", false}};
    for (const auto& c : cases) {
        // The mode does not belong to an application, so it is reset before each case and once
        // more after the loop, or one case would decide the next.
        Tools::SetQATestMode(false);
        TestApplication application;
        application.Implementation().initializes = false;
        application.Run({"program", c.argument});
        EXPECT_EQ(Tools::IsQATestMode(), c.on) << c.argument;
    }
    Tools::SetQATestMode(false);
}
