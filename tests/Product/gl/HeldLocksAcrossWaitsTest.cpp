// Every kind of lock the code holds is seen by the check of every kind of wait for the main thread: a worker plants
// a hold of one and waits in one way, the test's thread (the main thread) serves it, and the check must have
// reported that wait; with nothing held it reports none.
#include "App/IWindow.h"
#include "GL/GLCommonContextSingleton.h"
#include "LockedWaitCount.h"
#include "MessagePump.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Platform/Testing.h"
#include "Product/MainThreadNotice.h"
#include "Tools/Mutex.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/ReaderWriter.h"
#include "Tools/ThreadIdentity.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>

using namespace Tessarin;

namespace {

// A hold the worker takes before it waits and gives back after.
struct PlantedHold {
    const char* name;
    std::function<std::shared_ptr<void>(OrbelleSource& source)> take;
};

// A wait of the worker; what the main thread does for it besides serving its messages, before the worker starts
// and once it is on its way (null: nothing).
struct WaitKind {
    const char* name;
    std::function<void(HWND window)> wait;
    std::function<void()> before;
    std::function<void(const std::atomic<uint32_t>& waiter)> serve;
};

class HeldLocksAcrossWaits : public testing::Test {
protected:
    void SetUp() override
    {
        App::IWindow::SetMainThread(Tools::GetCurrentThreadID());
        window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(UI::GetGLCommonContextSingleton(), nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(window);
        Platform::Testing::ClearAnswers();
        App::IWindow::SetMainThread(0);
    }

    // The number of waits the check reported while the worker held the hold across the wait.
    int ReportedWaits(const PlantedHold& hold, const WaitKind& kind)
    {
        const LumivaneTest::LockedWaitCount waits;
        std::atomic<uint32_t> waiter{0};
        if (kind.before)
            kind.before();
        auto worker = std::async(std::launch::async, [&] {
            const std::shared_ptr<void> held = hold.take(source);
            waiter = LumivaneTest::ThreadSystemId();
            kind.wait(window);
        });
        if (kind.serve)
            kind.serve(waiter);
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil(
            [&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        worker.get();
        return waits.Waits();
    }

    OrbelleSource source;
    HWND window = nullptr;
};

TEST_F(HeldLocksAcrossWaits, EveryKindOfHoldIsReportedAtEveryKindOfWaitForTheMainThread)
{
    Tools::ReaderWriter readerWriter;
    Tools::Mutex mutex;
    const PlantedHold holds[] = {
        {"nothing", [](OrbelleSource&) { return std::shared_ptr<void>(); }},
        {"a reader-writer lock",
         [&](OrbelleSource&) { return std::make_shared<Tools::ReaderLock>(&readerWriter, "planted"); }},
        {"a mutex guard", [&](OrbelleSource&) { return std::make_shared<Tools::MutexLock>(&mutex, "planted"); }},
        {"the edit gate",
         [](OrbelleSource& gate) {
             EXPECT_TRUE(gate.EnterEdit());
             return std::shared_ptr<void>(nullptr, [&gate](void*) { gate.LeaveEdit(); });
         }},
    };
    const WaitKind kinds[] = {
        {"a box carried over", [](HWND) { App::IWindow::MessageBoxOnMainThread(nullptr, "text", "box", MB_OK); },
         nullptr, nullptr},
        {"a dialog carried over", [](HWND) { App::IWindow::RunModalDialogOnMainThread([] {}); }, nullptr, nullptr},
        {"a send", [](HWND window) { SendMessageA(window, WM_NULL, 0, 0); }, nullptr, nullptr},
        {"a send with a time limit",
         [](HWND window) { SendMessageTimeoutA(window, WM_NULL, 0, 0, 0, 60000, nullptr); }, nullptr,
         nullptr},
        {"a GL context the main thread holds",
         [](HWND) {
             if (UI::BeginSharedContext())
                 UI::EndSharedContext();
         },
         [] { ASSERT_TRUE(UI::BeginSharedContext()); },
         // Held until the worker sleeps on it, then given back.
         [](const std::atomic<uint32_t>& waiter) {
             EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(waiter));
             UI::EndSharedContext();
         }},
        {"a notice's thread that waits for the main thread",
         [](HWND) {
             MainThreadNotice notice;
             notice.Show("text");
         },
         nullptr, nullptr},
    };
    for (const WaitKind& kind : kinds)
        for (const PlantedHold& hold : holds) {
            SCOPED_TRACE(std::string(kind.name) + " holding " + hold.name);
            const int reported = ReportedWaits(hold, kind);
            if (std::string(hold.name) == "nothing")
                EXPECT_EQ(reported, 0);
            else
                EXPECT_GE(reported, 1);
        }
}

}  // namespace
