// Every kind of lock the code holds is seen by the check of every kind of wait for the main thread: a worker plants
// a hold of one and waits in one way, the test's thread (the main thread) serves it, and the check must have
// reported that very wait; with nothing held it reports none. The main thread's own boxes, which it runs itself,
// are checked the same way.
#include "App/IWindow.h"
#include "App/Tessarin_Internal_MainThreadIDSingleton.h"
#include "GL/GLCommonContextSingleton.h"
#include "MessagePump.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Platform/Testing.h"
#include "Product/MainThreadNotice.h"
#include "Tools/HeldLocks.h"
#include "Tools/Mutex.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/ReaderWriter.h"
#include "Tools/ThreadIdentity.h"
#include "UI/CommonDialogs.h"
#include "UI/Dialog.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Tessarin;

namespace {

constexpr const char* kPlantedDialogTitle = "Planted dialog";

// A hold the worker takes before it waits and gives back after.
struct PlantedHold {
    const char* name;
    std::function<std::shared_ptr<void>(OrbelleSource& source)> take;
};

// What the main thread knows of the worker while it serves it: the worker's system thread id, once it is on its way
// to its wait, and whether the check has reported its wait (always true when nothing is held, which no check
// reports).
struct WorkerState {
    const std::atomic<uint32_t>& waiter;
    std::function<bool()> checked;
};

// A wait of the worker, the name its check reports it by, and what the main thread does for it besides serving its
// messages, before the worker starts and once it is on its way (null: nothing).
struct WaitKind {
    const char* name;
    const char* reportedAs;
    std::function<void(HWND window)> wait;
    std::function<void()> before;
    std::function<void(const WorkerState& worker)> serve;
};

// The names of the waits the check reports while it lives, the checks on meanwhile.
class ReportedWaitNames {
public:
    ReportedWaitNames() : m_checked(Tools::CheckedWaitsOn())
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Names().clear();
        Tools::SetCheckedWaits(true);
        m_report = Tools::SetLockedWaitReport(&Note);
    }
    ~ReportedWaitNames()
    {
        Tools::SetLockedWaitReport(m_report);
        Tools::SetCheckedWaits(m_checked);
    }
    ReportedWaitNames(const ReportedWaitNames&) = delete;
    ReportedWaitNames& operator=(const ReportedWaitNames&) = delete;

    std::vector<std::string> Get() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Names();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Names()
    {
        static std::vector<std::string> names;
        return names;
    }
    static void Note(const char* wait, int)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Names().push_back(wait);
    }

    bool m_checked;
    Tools::LockedWaitReport m_report = nullptr;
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

    // The waits the check reported while the worker held the hold across the wait.
    std::vector<std::string> ReportedWaits(const PlantedHold& hold, const WaitKind& kind)
    {
        const ReportedWaitNames reported;
        std::atomic<uint32_t> waiter{0};
        if (kind.before)
            kind.before();
        auto worker = std::async(std::launch::async, [&] {
            const std::shared_ptr<void> held = hold.take(source);
            waiter = LumivaneTest::ThreadSystemId();
            kind.wait(window);
        });
        const bool held = std::string(hold.name) != "nothing";
        const WorkerState state{waiter, [&] {
                                    const std::vector<std::string> names = reported.Get();
                                    return !held ||
                                           std::find(names.begin(), names.end(), kind.reportedAs) != names.end();
                                }};
        if (kind.serve)
            kind.serve(state);
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil(
            [&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        worker.get();
        return reported.Get();
    }

    OrbelleSource source;
    HWND window = nullptr;
};

// The holds the code counts, each planted on the calling thread and given back when the pointer goes.
std::vector<PlantedHold> EveryKindOfHold(Tools::ReaderWriter& readerWriter, Tools::Mutex& mutex)
{
    return {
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
}

TEST_F(HeldLocksAcrossWaits, EveryKindOfHoldIsReportedAtEveryKindOfWaitForTheMainThread)
{
    Tools::ReaderWriter readerWriter;
    Tools::Mutex mutex;
    const std::vector<PlantedHold> holds = EveryKindOfHold(readerWriter, mutex);
    const WaitKind kinds[] = {
        {"a box carried over", "WM_TESSARIN_THREADED_MESSAGEBOX",
         [](HWND) { App::IWindow::MessageBoxOnMainThread(nullptr, "text", "box", MB_OK); }, nullptr, nullptr},
        {"a dialog carried over", "WM_TESSARIN_THREADED_MODALDIALOG",
         [](HWND) { App::IWindow::RunModalDialogOnMainThread([] {}); }, nullptr, nullptr},
        {"a modal dialog's wait for its window", "DialogImp::DoModal on another thread than the dialog's",
         [](HWND) {
             UI::Dialog dialog;
             dialog.DoModal(nullptr, kPlantedDialogTitle, nullptr, UI::IWindow::Point(0, 0),
                            UI::IWindow::Point(0, 0));
         },
         nullptr,
         // Closed once it is there and the worker is at its wait, as its close box closes it; the application's
         // loop gives the worker the dialog's lock back once the window is gone.
         [](const WorkerState& worker) {
             HWND dialog = nullptr;
             EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
                 dialog = FindWindowA(nullptr, kPlantedDialogTitle);
                 return dialog != nullptr && worker.checked();
             }));
             PostMessageA(dialog, WM_CLOSE, 0, 0);
             EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !IsWindow(dialog); }));
             Tessarin_Internal_MainThreadIDSingleton::GetInstance()->ReleaseFrontWindowLock();
         }},
        {"a send", "SendMessageA to a window of another thread",
         [](HWND window) { SendMessageA(window, WM_NULL, 0, 0); }, nullptr, nullptr},
        {"a send with a time limit", "SendMessageTimeoutA to a window of another thread",
         [](HWND window) { SendMessageTimeoutA(window, WM_NULL, 0, 0, 0, 60000, nullptr); }, nullptr, nullptr},
        {"a GL context the main thread holds", "A begin of a GL context that the main thread holds",
         [](HWND) {
             if (UI::BeginSharedContext())
                 UI::EndSharedContext();
         },
         [] { ASSERT_TRUE(UI::BeginSharedContext()); },
         // Held until the worker sleeps on it, then given back.
         [](const WorkerState& worker) {
             EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(worker.waiter));
             UI::EndSharedContext();
         }},
        {"a notice's thread that waits for the main thread",
         "A wait for another thread that waits for the main thread",
         [](HWND) {
             MainThreadNotice notice;
             notice.Show("text");
         },
         nullptr, nullptr},
    };
    for (const WaitKind& kind : kinds)
        for (const PlantedHold& hold : holds) {
            SCOPED_TRACE(std::string(kind.name) + " holding " + hold.name);
            const std::vector<std::string> reported = ReportedWaits(hold, kind);
            if (std::string(hold.name) == "nothing")
                EXPECT_TRUE(reported.empty()) << reported.front();
            else
                EXPECT_NE(std::find(reported.begin(), reported.end(), kind.reportedAs), reported.end())
                    << testing::PrintToString(reported);
        }
}

// A dialog of the main thread's own, closed from its loop once it is there.
void CALLBACK ClosePlantedDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (HWND dialog = FindWindowA(nullptr, kPlantedDialogTitle)) {
        KillTimer(nullptr, timer);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    }
}

// The main thread waits for the user itself, in a box's loop, while the other threads wait for it: a lock it holds
// across a box it asks for (the question "Close the current scan?", a dialog, a menu) is reported as a worker's is.
TEST_F(HeldLocksAcrossWaits, EveryKindOfHoldIsReportedAtEveryBoxTheMainThreadShowsItself)
{
    Tools::ReaderWriter readerWriter;
    Tools::Mutex mutex;
    struct OwnBox {
        const char* name;
        const char* reportedAs;
        std::function<void(HWND window)> show;
    };
    const OwnBox boxes[] = {
        {"a question", "A message box that the asking thread shows itself",
         [](HWND) { UI::ShowMessageBox("Close the current scan?", nullptr,
                                         UI::kButtonYes | UI::kButtonNo | UI::kButtonCancel); }},
        {"a dialog carried by the main thread", "A dialog that the asking thread shows itself",
         [](HWND) { App::IWindow::RunModalDialogOnMainThread([] {}); }},
        {"a popup menu", "A popup menu that the asking thread shows itself",
         [](HWND window) {
             HMENU menu = CreatePopupMenu();
             AppendMenuA(menu, MF_STRING, 1, "item");
             App::IWindow::TrackPopupMenuOnMainThread(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr);
             DestroyMenu(menu);
         }},
        {"a modal dialog", "DialogImp::DoModal on the dialog's own thread",
         [](HWND) {
             const UINT_PTR timer = SetTimer(nullptr, 0, 10, &ClosePlantedDialog);
             UI::Dialog dialog;
             dialog.DoModal(nullptr, kPlantedDialogTitle, nullptr, UI::IWindow::Point(0, 0),
                            UI::IWindow::Point(0, 0));
             KillTimer(nullptr, timer);
         }},
    };
    for (const OwnBox& box : boxes)
        for (const PlantedHold& hold : EveryKindOfHold(readerWriter, mutex)) {
            SCOPED_TRACE(std::string(box.name) + " holding " + hold.name);
            const ReportedWaitNames reported;
            {
                const std::shared_ptr<void> held = hold.take(source);
                box.show(window);
            }
            const std::vector<std::string> names = reported.Get();
            if (std::string(hold.name) == "nothing")
                EXPECT_TRUE(names.empty()) << names.front();
            else
                EXPECT_NE(std::find(names.begin(), names.end(), box.reportedAs), names.end())
                    << testing::PrintToString(names);
        }
}

}  // namespace
