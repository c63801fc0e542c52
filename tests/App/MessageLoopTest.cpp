#include "App/IWindow.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace Tessarin;
using LumivaneTest::TestApplication;

namespace {

constexpr UINT kStream = WM_USER + 1;
constexpr UINT kStart = WM_USER + 2;

// A window that keeps its thread's queue busy: every stream message it receives posts the next one, and the
// test's handler sees each message after Quit was first called.
struct StreamWindow {
    static inline std::function<void(UINT)> handler;
    static inline int afterQuit = 0;
    static inline bool streaming = true;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kStream || message == kStart || message == WM_TIMER) {
            if (App::IsQuitting())
                ++afterQuit;
            if (handler)
                handler(message);
            if (streaming && message != WM_TIMER)
                PostMessageA(window, kStream, 0, 0);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    StreamWindow()
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = &Procedure;
            windowClass.lpszClassName = "AppTestsStream";
            RegisterClassA(&windowClass);
            registered = true;
        }
        handler = nullptr;
        afterQuit = 0;
        streaming = true;
        window = CreateWindowExA(0, "AppTestsStream", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~StreamWindow()
    {
        DestroyWindow(window);
        handler = nullptr;
    }
    void Start() const { PostMessageA(window, kStart, 0, 0); }

    HWND window = nullptr;
};

class MessageLoop : public testing::Test {
protected:
    void TearDown() override { LumivaneTest::DrainQueue(); }
};

TEST_F(MessageLoop, QuitDispatchesTwentyFiveMoreMessagesAndEndsWithItsCodeBeforeTheQuitMessageComes)
{
    TestApplication application;
    StreamWindow stream;
    int calls = 0;
    StreamWindow::handler = [&calls](UINT) {
        ++calls;
        if (calls == 3)
            App::Quit(5);
        if (calls == 10)
            App::Quit(7);
    };
    application.onInitialize = [&stream] { stream.Start(); };

    EXPECT_EQ(application.Run({"program"}), 5);
    EXPECT_EQ(StreamWindow::afterQuit, App::IWindow::kQuitCountdown);
    EXPECT_FALSE(application.IsQuitting());
    // The quit message the countdown overtook goes with its run: left queued, it would end the next application
    // run on this thread before that run did anything.
    MSG leftover;
    EXPECT_FALSE(PeekMessageA(&leftover, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    StreamWindow::streaming = false;
    TestApplication next;
    int nextCalls = 0;
    StreamWindow::handler = [&nextCalls](UINT) {
        if (++nextCalls == 2)
            App::Quit(8);
    };
    next.onInitialize = [&stream] { stream.Start(); PostMessageA(stream.window, kStream, 0, 0); };
    EXPECT_EQ(next.Run({"program"}), 8);
    EXPECT_EQ(nextCalls, 2);
}

// A worker that finishes as the run winds down (a load, a timer) may ask to quit once more after the loop ended:
// that asks nothing of the next application run on this thread, which runs until its own quit.
TEST_F(MessageLoop, AQuitAskedAfterTheLoopEndedLeavesNothingForTheNextRun)
{
    StreamWindow stream;
    StreamWindow::streaming = false;
    {
        TestApplication application;
        application.onInitialize = [] { App::Quit(3); };
        EXPECT_EQ(application.Run({"program"}), 3);
        std::thread([] { App::Quit(4); }).join();
        application.Quit(5);
        MSG leftover;
        EXPECT_FALSE(PeekMessageA(&leftover, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    }
    TestApplication next;
    bool started = false;
    StreamWindow::handler = [&started](UINT) {
        started = true;
        App::Quit(8);
    };
    next.onInitialize = [&stream] { stream.Start(); };
    EXPECT_EQ(next.Run({"program"}), 8);
    EXPECT_TRUE(started) << "the next run ran until its own quit";
}

TEST_F(MessageLoop, AfterCanExitRefusesTheLoopRunsOnUntilTheNextQuit)
{
    TestApplication application;
    StreamWindow stream;
    StreamWindow::streaming = false;
    application.Implementation().canExitAnswers = {false};
    int resumed = 0;
    // The refusal starts a burst of more than 25 messages; the last one quits again.
    application.Implementation().onCanExit = [&stream, &resumed] {
        if (resumed == 0)
            for (int i = 0; i < 40; ++i)
                PostMessageA(stream.window, kStream, 0, 0);
    };
    StreamWindow::handler = [&resumed](UINT message) {
        if (message == kStart)
            App::Quit(1);
        else if (++resumed == 40)
            App::Quit(2);
    };
    application.onInitialize = [&stream] { stream.Start(); };

    EXPECT_EQ(application.Run({"program"}), 2);
    EXPECT_EQ(resumed, 40);
    EXPECT_EQ(std::count(application.log.begin(), application.log.end(), "implementation CanExit"), 2);
}

// When the countdown ran out under a flood, the quit message is still queued; a refusal drops it with the quit
// it belongs to, so the resumed loop is not ended by it and nobody is asked twice for one quit.
TEST_F(MessageLoop, ARefusedQuitLeavesNoQuitMessageBehind)
{
    TestApplication application;
    StreamWindow stream;
    application.Implementation().canExitAnswers = {false};
    int calls = 0;
    StreamWindow::handler = [&calls, &stream](UINT message) {
        if (message == WM_TIMER) {
            KillTimer(stream.window, 1);
            App::Quit(6);
            return;
        }
        if (++calls == 2)
            App::Quit(5);
    };
    application.Implementation().onCanExit = [&stream] {
        StreamWindow::streaming = false;
        SetTimer(stream.window, 1, 20, nullptr);
    };
    application.onInitialize = [&stream] { stream.Start(); };

    EXPECT_EQ(application.Run({"program"}), 6);
    EXPECT_EQ(std::count(application.log.begin(), application.log.end(), "implementation CanExit"), 2);
}

TEST_F(MessageLoop, TheEndSubmitsTheExitCommandToTheActiveWorkflow)
{
    TestApplication application;
    LumivaneTest::CommandLogWorkflow workflow;
    application.SetActiveWorkflow(&workflow);
    EXPECT_EQ(application.GetActiveWorkflow(), &workflow);
    application.onInitialize = [] { App::Quit(0); };

    EXPECT_EQ(application.Run({"program"}), 0);
    EXPECT_EQ(workflow.commands, (std::vector<std::string>{"Command_IWindow::OnExit"}));
    Type::CommandID exit = Command_IWindow::OnExit();
    EXPECT_EQ(exit.GetLabel(), "App::IApp::IWindow::OnExit");
    EXPECT_EQ(exit.GetHelp(), "App::IApp::IWindow::OnExit");
}

TEST_F(MessageLoop, QuitFromAnotherThreadReachesTheMainLoop)
{
    TestApplication application;
    std::thread worker;
    application.onInitialize = [&worker] { worker = std::thread([] { App::Quit(9); }); };
    EXPECT_EQ(application.Run({"program"}), 9);
    worker.join();
}

TEST_F(MessageLoop, TheLoopCountsAsAMessageLoopOfItsThreadWhileItRuns)
{
    TestApplication application;
    bool during = false;
    StreamWindow stream;
    StreamWindow::streaming = false;
    StreamWindow::handler = [&during](UINT) {
        during = App::IWindow::IsMessageLoopThread();
        App::Quit(0);
    };
    application.onInitialize = [&stream] { stream.Start(); };
    EXPECT_FALSE(App::IWindow::IsMessageLoopThread());
    application.Run({"program"});
    EXPECT_TRUE(during);
    EXPECT_FALSE(App::IWindow::IsMessageLoopThread());
}

}  // namespace
