/*
 * Checks how window calls made on a worker are carried to the main thread, and when they run
 * directly or fail instead. The fixture makes the test's own thread the main thread, and OnWorker
 * pumps its messages so that the waiting worker gets its answer. Pending requests and the queue of
 * window locks live in one process-wide singleton, so a test that ends the main loop there has to
 * start it again.
 */
#include "App/IWindow.h"
#include "App/Tessarin_Internal_MainThreadIDSingleton.h"
#include "LockedWaitCount.h"
#include "MessagePump.h"
#include "Platform/Controls.h"
#include "Platform/Menus.h"
#include "Platform/Testing.h"
#include "TestApplication.h"
#include "Tools/Mutex.h"
#include "Tools/ReaderLock.h"
#include "Tools/ReaderWriter.h"
#include "Tools/ThreadIdentity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace Tessarin;
using App::IWindow;

namespace {

using Singleton = Tessarin_Internal_MainThreadIDSingleton;

// The test's thread is the main thread, and it serves the carried-over work while it waits for a worker.
class Marshalling : public testing::Test {
protected:
    // Set again for each test, because some of them leave it at 0 or at the ID of another thread.
    void SetUp() override { IWindow::SetMainThread(Tools::GetCurrentThreadID()); }
    void TearDown() override
    {
        Platform::Testing::ClearAnswers();
        LumivaneTest::DrainQueue();
    }

    // Runs the work on a new thread and pumps messages here until its result is ready. Calling
    // get() straight away would block both sides, since the worker waits for this thread to serve
    // its request. The wait of zero seconds only polls, so pumping goes on between the checks.
    template <typename Work>
    auto OnWorker(Work work)
    {
        auto result = std::async(std::launch::async, work);
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&result] {
            return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }));
        return result.get();
    }

    // The thread that gets the window depends on the caller: a worker's request is normally
    // carried over, while a call on the main thread is direct. The lock is optional.
    static HWND CreateStatic(Tools::IMutex* lock = nullptr)
    {
        return IWindow::CreateWindowOnMainThread("STATIC", "", 0, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr,
                                                 lock);
    }
};

TEST_F(Marshalling, AWindowAskedForOnAWorkerBelongsToTheMainThreadAndExistsWhenTheWorkerGetsIt)
{
    const DWORD mainThread = GetCurrentThreadId();
    auto [window, existed, worker] = OnWorker([] {
        HWND made = IWindow::CreateWindowExOnMainThread(WS_EX_TOOLWINDOW, "STATIC", "made", WS_POPUP, 1, 2, 30, 40,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr);
        // IsWindow is asked on the worker itself, right after the call, which shows that the
        // window exists by then and not merely once pumping has ended.
        return std::make_tuple(made, IsWindow(made) != FALSE, GetCurrentThreadId());
    });
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(existed);
    EXPECT_NE(worker, mainThread);
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), mainThread);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);

    OnWorker([window] {
        IWindow::DestroyWindowOnMainThread(window);
        return 0;
    });
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Marshalling, AMessageBoxFromAWorkerAnswersWithTheMainThreadsChoice)
{
    // The answer is queued before the worker asks, so no user is needed. The count of 0 at the end
    // shows that the box used it up.
    Platform::Testing::QueueButtonAnswer(IDNO);
    int answer = OnWorker([] { return IWindow::MessageBoxOnMainThread(nullptr, "Save?", "Test", MB_YESNO); });
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
}

TEST_F(Marshalling, CallsOnTheMainThreadOrBeforeItIsKnownAreDirectAndIgnoreTheLock)
{
    Tools::Mutex lock;
    // A direct call creates the window on the calling thread and leaves the lock untouched.
    HWND here = CreateStatic(&lock);
    EXPECT_EQ(GetWindowThreadProcessId(here, nullptr), GetCurrentThreadId());
    EXPECT_FALSE(lock.IsLocked().IsTrue());
    IWindow::DestroyWindowOnMainThread(here);
    EXPECT_FALSE(IsWindow(here));

    IWindow::SetMainThread(0);
    EXPECT_EQ(IWindow::GetMainThreadID(), 0u);
    // With no main thread known the worker creates the window itself. Nothing is carried to this
    // thread, so get() may block here without pumping.
    auto made = std::async(std::launch::async, [&lock] {
        HWND window = CreateStatic(&lock);
        bool own = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
        DestroyWindow(window);
        return own;
    });
    EXPECT_TRUE(made.get());
    EXPECT_FALSE(lock.IsLocked().IsTrue());
    // A scroll-bar change asked for before the main thread is known goes nowhere and is freed.
    IWindow::ModifyScrollBarsOnMainThread(nullptr, 100, 100, 10, 10);
}

TEST_F(Marshalling, AThreadWithAMessageLoopOfItsOwnCallsDirectly)
{
    auto own = std::async(std::launch::async, [] {
        // The mark applies to the calling thread. With it set, the window belongs to this worker
        // although the fixture has named a main thread, and again no pumping is needed.
        IWindow::SetMessageLoopRunning(true);
        HWND window = CreateStatic();
        bool mine = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
        DestroyWindow(window);
        IWindow::SetMessageLoopRunning(false);
        return mine && !IWindow::IsMessageLoopThread();
    });
    EXPECT_TRUE(own.get());
}

TEST_F(Marshalling, AWindowLockStaysTakenUntilItsWindowIsGoneAndAtTheFront)
{
    Singleton* singleton = Singleton::GetInstance();
    size_t before = singleton->GetNumberOfQueuedWindowLocks();
    Tools::Mutex first;
    Tools::Mutex second;
    auto [a, b] = OnWorker([&first, &second] {
        // The order of creation fixes the order of the queue: the entry for first is in front of
        // the one for second.
        HWND made = CreateStatic(&first);
        return std::make_pair(made, CreateStatic(&second));
    });
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The main thread holds the lock, not the worker that passed it in.
    EXPECT_EQ(first.GetLockingThreadID(), Tools::GetCurrentThreadID());
    EXPECT_TRUE(second.IsLocked().IsTrue());
    EXPECT_EQ(singleton->GetNumberOfQueuedWindowLocks(), before + 2);

    // The window of the second entry goes first on purpose. Only the front of the queue is looked
    // at, so second stays taken as long as window a exists, however often the release is called.
    DestroyWindow(b);
    singleton->ReleaseFrontWindowLock();
    EXPECT_TRUE(second.IsLocked().IsTrue()) << "the window at the front still exists";
    singleton->ReleaseFrontWindowLock();
    EXPECT_TRUE(first.IsLocked().IsTrue());

    DestroyWindow(a);
    // Each call lets go of at most one entry. This one frees first; second needs another call
    // although its window went long ago.
    singleton->ReleaseFrontWindowLock();
    EXPECT_FALSE(first.IsLocked().IsTrue());
    EXPECT_TRUE(second.IsLocked().IsTrue()) << "one pair per retrieved message";
    singleton->ReleaseFrontWindowLock();
    EXPECT_FALSE(second.IsLocked().IsTrue());
    EXPECT_EQ(singleton->GetNumberOfQueuedWindowLocks(), before);
}

// A creation that fails still queues its lock, and the loop lets it go at once since no window exists.
TEST_F(Marshalling, AFailedCreationReleasesItsLockAtTheNextLoopStep)
{
    Tools::Mutex lock;
    HWND window = OnWorker([&lock] {
        return IWindow::CreateWindowOnMainThread("NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr,
                                                 &lock);
    });
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(lock.IsLocked().IsTrue());
    Singleton::GetInstance()->ReleaseFrontWindowLock();
    EXPECT_FALSE(lock.IsLocked().IsTrue());
}

TEST_F(Marshalling, AScrollBarChangeOnTheMainThreadWaitsForTheNextRetrievedMessage)
{
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // Even on the main thread the change is put off, so the style must still be without bars right
    // after the call.
    IWindow::ModifyScrollBarsOnMainThread(window, 500, 300, 180, 80);
    const DWORD bars = WS_HSCROLL | WS_VSCROLL;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & bars, 0u);

    MSG message;
    // The messages are taken out but never dispatched: retrieving them is enough for the change to
    // be carried out.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & bars, bars);
    // Content of 500 by 300 in a view of 180 by 80 needs both bars. The content size becomes nMax
    // and the view size nPage in each direction.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(window, SB_HORZ, &info));
    EXPECT_EQ(info.nMax, 500);
    EXPECT_EQ(info.nPage, 180u);
    ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &info));
    EXPECT_EQ(info.nMax, 300);
    EXPECT_EQ(info.nPage, 80u);
    RECT rectangle{};
    GetWindowRect(window, &rectangle);
    // The bars take their room from the client area, so the outer size stays 200 by 100.
    EXPECT_EQ(rectangle.right - rectangle.left, 200);
    EXPECT_EQ(rectangle.bottom - rectangle.top, 100);

    // Content that fits takes both bars away again.
    IWindow::ModifyScrollBarsOnMainThread(window, 100, 50, 180, 80);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & bars, 0u);
    DestroyWindow(window);
}

TEST_F(Marshalling, WorkThatCannotReachTheMainThreadFailsAtOnce)
{
    // A main thread with no queue takes no post.
    auto noQueue = std::async(std::launch::async, [] { return Tools::GetCurrentThreadID(); });
    IWindow::SetMainThread(noQueue.get());
    // This thread is no longer the main thread, so the calls try to post and cannot. They must
    // return null or 0 at once, as nobody would ever answer a wait.
    EXPECT_EQ(CreateStatic(), nullptr);
    EXPECT_EQ(IWindow::MessageBoxOnMainThread(nullptr, "text", "caption", MB_OK), 0);
    IWindow::ModifyScrollBarsOnMainThread(nullptr, 10, 10, 1, 1);
}

TEST_F(Marshalling, RequestsPendingWhenTheMainLoopEndsAndLaterOnesFail)
{
    Singleton* singleton = Singleton::GetInstance();
    auto pending = std::async(std::launch::async, [] { return CreateStatic(); });
    // This thread does not pump here, so the request stays pending. The loop gives the worker
    // about five seconds or more to make it.
    for (int i = 0; i < 5000 && singleton->GetNumberOfPendingRequests() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(singleton->GetNumberOfPendingRequests(), 1u);
    // Ending the main loop fails the pending request, which wakes the worker with a null window.
    // Without that, get() on the next line would never return.
    singleton->OnMainLoopEnded();
    EXPECT_EQ(pending.get(), nullptr);

    // A request made after the end fails by itself, so this one needs no pumping either and leaves
    // nothing pending.
    auto later = std::async(std::launch::async, [] {
        return IWindow::MessageBoxOnMainThread(nullptr, "text", "caption", MB_OK);
    });
    EXPECT_EQ(later.get(), 0);
    EXPECT_EQ(singleton->GetNumberOfPendingRequests(), 0u);
    // The message of the failed request is served by nobody when it comes out.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    // The singleton outlives the test; left in the ended state, it would fail the requests of
    // later tests as well.
    singleton->OnMainLoopStarted();
}

TEST_F(Marshalling, TheMessagesAreRegisteredUnderTheirNames)
{
    Singleton* singleton = Singleton::GetInstance();
    // The names are indexed by Kind, so they must stand in the order of that enumeration, and a
    // new kind needs an entry here. Registering the same name again gives the same ID, which makes
    // the comparison possible.
    const char* names[] = {"WM_TESSARIN_THREADED_CREATEWINDOW", "WM_TESSARIN_THREADED_CREATEWINDOWEX",
                           "WM_TESSARIN_THREADED_DESTROYWINDOW", "WM_TESSARIN_THREADED_MESSAGEBOX",
                           "WM_TESSARIN_THREADED_MODIFYSCROLLBARS", "WM_TESSARIN_THREADED_TRACKPOPUPMENU",
                           "WM_TESSARIN_THREADED_MODALDIALOG"};
    for (int kind = 0; kind < Singleton::NumberOfKinds; ++kind)
        EXPECT_EQ(singleton->GetMessageID(static_cast<Singleton::Kind>(kind)), RegisterWindowMessageA(names[kind]));
    // A forged message naming no pending request does nothing.
    PostThreadMessageA(GetCurrentThreadId(), RegisterWindowMessageA(names[2]), 12345, 0);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// A file dialog asked on a worker runs its loop where the platform can show it, and the worker gets its answer.
TEST_F(Marshalling, ADialogFromAWorkerRunsOnTheMainThreadWhileTheWorkerWaits)
{
    const DWORD mainThread = GetCurrentThreadId();
    auto [ran, dialogThread, answered] = OnWorker([] {
        DWORD thread = 0;
        bool answer = false;
        // The lambda writes to locals on the worker's stack from the main thread. That works
        // because the call returns only after the lambda has run.
        const bool ran = IWindow::RunModalDialogOnMainThread([&] {
            thread = GetCurrentThreadId();
            answer = true;
        });
        return std::make_tuple(ran, thread, answer);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialogThread, mainThread);
    EXPECT_TRUE(answered);
    // On the main thread it is a plain call.
    DWORD direct = 0;
    EXPECT_TRUE(IWindow::RunModalDialogOnMainThread([&] { direct = GetCurrentThreadId(); }));
    EXPECT_EQ(direct, mainThread);
}

TEST_F(Marshalling, APopupMenuFromAWorkerIsTrackedOnTheMainThread)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 42, "Item");
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The answer names the item's ID, 42. The worker looks at no result, so the used-up answer is
    // what shows that the menu was tracked.
    Platform::Testing::QueueMenuAnswer(42);
    OnWorker([menu, owner] {
        IWindow::TrackPopupMenuOnMainThread(menu, TPM_RETURNCMD, 5, 5, 0, owner, nullptr);
        return 0;
    });
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    DestroyWindow(owner);
    DestroyMenu(menu);
}

}  // namespace

// A worker that asks for a box on the main thread while it holds a reader-writer lock is reported before it waits;
// the same box asked with no lock held is not.
TEST_F(Marshalling, ABoxAskedForWhileALockIsHeldIsReported)
{
    const LumivaneTest::LockedWaitCount waits;
    Tools::ReaderWriter lock;
    // Two answers, one for each of the boxes below.
    Platform::Testing::QueueButtonAnswer(IDOK);
    Platform::Testing::QueueButtonAnswer(IDOK);
    OnWorker([] { return IWindow::MessageBoxOnMainThread(nullptr, "free", "caption", MB_OK); });
    EXPECT_EQ(waits.Waits(), 0);
    OnWorker([&lock] {
        // The lock is held until the lambda returns, and so for the whole time the box is waited
        // for.
        Tools::ReaderLock held(&lock, "Marshalling");
        return IWindow::MessageBoxOnMainThread(nullptr, "held", "caption", MB_OK);
    });
    // The count runs on from the 0 checked above, so 1 means that only the second box was
    // reported.
    EXPECT_EQ(waits.Waits(), 1);
}
