/*
 * Tests the two shared threads that run callbacks in GL contexts, and one handler thread of its
 * own that is stopped with work still queued. The usual course is to block a thread inside a
 * callback, queue further works behind it, release it and then drain it, so that the results are
 * complete before they are read. Callbacks are plain functions that get their state through a void
 * pointer, which is why that state must outlive the drain. Their last argument tells whether the
 * work was run or only answered, and most expectations compare these two outcomes.
 */
#include "GLWindowFixture.h"
#include "WaitUntil.h"

#include "App/IWindow.h"
#include "GL/ThreadToContextMapping.h"
#include "Platform/Menus.h"
#include "Platform/Testing.h"
#include "Tools/ThreadIdentity.h"
#include "GLUI/IGL/SharedHandlerThread.h"
#include "GLUI/IGL/SharedRenderingThread.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace UIGLTest;
using Tessarin::Tools::ThreadEvent;
using Tessarin::UI::CallbackWork;
using Tessarin::UI::GetSharedHandlerThread;
using Tessarin::UI::GetSharedRenderingThread;
using Tessarin::UI::RunOnSharedHandlerThread;
using Tessarin::UI::RunOnSharedRenderingThread;

namespace {

// What the callbacks of one test were called with, in order.
struct CallLog {
    // Guards calls, which callbacks on other threads append to. entries is filled by the test
    // thread alone and is not covered.
    std::mutex mutex;
    std::vector<std::pair<int, bool>> calls;
    // The record of every call: the log and a number of its own.
    struct Entry {
        CallLog* log;
        int number;
    };
    // Held through pointers so that an Entry keeps its address when the vector grows: earlier
    // addresses are already queued as user data.
    std::vector<std::unique_ptr<Entry>> entries;

    // The returned pointer stays owned by this log, so the log has to live until the callback has
    // been answered.
    void* Record(int number)
    {
        entries.push_back(std::make_unique<Entry>(Entry{this, number}));
        return entries.back().get();
    }
    // May run on the worker or, for a work that is answered at once, on the thread that sent it;
    // hence the lock even though there is one worker.
    static void Note(void* record, int32_t, bool notRun)
    {
        auto* entry = static_cast<Entry*>(record);
        std::lock_guard<std::mutex> lock(entry->log->mutex);
        entry->log->calls.emplace_back(entry->number, notRun);
    }
    int Count(bool notRun)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int count = 0;
        for (const auto& call : calls)
            count += call.second == notRun ? 1 : 0;
        return count;
    }
    // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
    std::vector<std::pair<int, bool>> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// A window that is nothing but a surface the threads can tell about the end of its works.
class AfterEndWindow : public IGLWindow {
public:
    // Atomic because the handler thread counts up while the test thread reads.
    std::atomic<int> afterContext{0};
    void OnAfterGLContextEnd() override { ++afterContext; }
};

class GLCallbackThreads : public testing::Test {
protected:
    // Any context starts the threads; these two stay for the whole test.
    void SetUp() override
    {
        first = std::make_unique<HiddenContext>();
        second = std::make_unique<HiddenContext>();
        // A fatal failure here also keeps the next line from using a null pointer and skips the
        // test body.
        ASSERT_NE(GetSharedRenderingThread(), nullptr);
        ASSERT_TRUE(GetSharedRenderingThread()->IsRunning());
    }

    // Ten frames while the thread is held by another window's work.
    void SendWhileHeld(BaseGLContextImp* held, const std::vector<BaseGLContextImp*>& contexts, bool merge)
    {
        // The gate lives on this stack frame, and Hold still uses it after the open event is set.
        // The drain at the end keeps the frame alive until Hold has returned.
        ThreadGate gate;
        RunOnSharedRenderingThread(held, nullptr, nullptr, &gate, 1, &ThreadGate::Hold, false, false);
        // From here on the thread is known to be inside Hold, so all that is sent next has to wait
        // in the queue.
        gate.entered.Wait();
        // The index becomes the logged number, which makes the order of sending visible in the
        // log.
        for (size_t i = 0; i < contexts.size(); ++i)
            RunOnSharedRenderingThread(contexts[i], nullptr, nullptr, log.Record(int(i)), 1, &CallLog::Note, merge,
                                       true);
        gate.open.Set();
        DrainRenderingThread();
    }

    std::unique_ptr<HiddenContext> first;
    std::unique_ptr<HiddenContext> second;
    CallLog log;
};

}  // namespace

// The ten requests share context, callback and kind and differ only in their record, which must
// not count when twins are looked for.
TEST_F(GLCallbackThreads, TwinsWaitingTogetherMakeOneFrameWhateverTheirUserData)
{
    // The gate runs in the other context, so none of the ten can be a twin of the work that is
    // already running.
    SendWhileHeld(first->Imp(), std::vector<BaseGLContextImp*>(10, second->Imp()), true);
    EXPECT_EQ(log.Count(false), 1);
    EXPECT_EQ(log.Count(true), 9);
    // The first one waits and is run; the later ones are answered at once.
    const auto calls = log.Calls();
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_EQ(calls.size(), 10u);
    // Request 0 was sent first but is logged last: the other nine were answered while the thread
    // was still held.
    EXPECT_EQ(calls.back(), std::make_pair(0, false));
}

TEST_F(GLCallbackThreads, RequestsOfTwoContextsOrWithoutMergingAreAllRun)
{
    // Requests 2 and 3 repeat the contexts of 0 and 1 and are dropped, which leaves two runs. The
    // hold shares the first context but has another callback, so it absorbs nothing.
    SendWhileHeld(first->Imp(), {first->Imp(), second->Imp(), first->Imp(), second->Imp()}, true);
    EXPECT_EQ(log.Count(false), 2) << "one per context";
    // The drain is over, so no callback is writing now. Without the clearing, the two runs from
    // above would be counted again.
    log.calls.clear();
    SendWhileHeld(first->Imp(), std::vector<BaseGLContextImp*>(10, second->Imp()), false);
    EXPECT_EQ(log.Count(false), 10);
    EXPECT_EQ(log.Count(true), 0);
}

namespace {

// One state serves all four requests, so runs and dropped add up over the held request and its
// twins.
struct SelfTwin {
    ThreadEvent entered{false};
    ThreadEvent open{false};
    std::atomic<int> runs{0};
    std::atomic<int> dropped{0};
};

// The same callback for the held request and its twins.
void HoldOrCount(void* record, int32_t kind, bool notRun)
{
    auto* state = static_cast<SelfTwin*>(record);
    if (notRun) {
        ++state->dropped;
        return;
    }
    ++state->runs;
    // Only the first run blocks. The follow-up is run number 2 and passes through, so a single Set
    // of open is enough.
    if (kind == 1 && state->runs == 1) {
        state->entered.Set();
        state->open.Wait();
    }
}

}  // namespace

TEST_F(GLCallbackThreads, AFrameAskedForWhileItsTwinIsDrawnIsDrawnAfterIt)
{
    SelfTwin state;
    RunOnSharedRenderingThread(second->Imp(), nullptr, nullptr, &state, 1, &HoldOrCount, true, true);
    // The first request must have started before the others are sent. Were it still waiting, all
    // three would merge into it and the counts would be 1 run and 3 dropped.
    state.entered.Wait();
    for (int i = 0; i < 3; ++i)
        RunOnSharedRenderingThread(second->Imp(), nullptr, nullptr, &state, 1, &HoldOrCount, true, true);
    state.open.Set();
    DrainRenderingThread();
    // The held run plus one follow-up. Of the three later requests the first waits and the other
    // two are dropped as its twins.
    EXPECT_EQ(state.runs.load(), 2) << "the follow-up shows the last change";
    EXPECT_EQ(state.dropped.load(), 2);
}

TEST_F(GLCallbackThreads, AContextThatCannotBeBegunIsNotRunAndEndsNothing)
{
    HiddenContext dead;
    // Clears the handle as well, so the destructor of dead does not destroy the window a second
    // time.
    dead.KillWindow();
    AfterEndWindow window;
    RunOnSharedHandlerThread(dead.Imp(), &window, log.Record(1), 0, &CallLog::Note, false, true);
    RunOnSharedHandlerThread(first->Imp(), &window, log.Record(2), 0, &CallLog::Note, false, true);
    DrainHandlerThread();
    // Work 1 is answered with notRun set, and its failure does not keep work 2 from running in a
    // good context.
    EXPECT_EQ(log.Calls(), (std::vector<std::pair<int, bool>>{{1, true}, {2, false}}));
    EXPECT_EQ(window.afterContext.load(), 1) << "only for the work that ran";
}

namespace {

struct Nested {
    BaseGLContextImp* outerContext;
    BaseGLContextImp* innerContext;
    AfterEndWindow* innerWindow;
    // Written on the handler thread without a lock; the test reads it only after the drain.
    std::vector<std::string> steps;
    // Starts at -1 so that an outer work that never ran cannot be taken for a count of 0.
    int afterEndsSeenByOuter = -1;
    bool innerHadItsContext = false;
    bool outerHasItsContextAgain = false;
};

void InnerWork(void* record, int32_t, bool notRun)
{
    auto* nested = static_cast<Nested*>(record);
    nested->steps.push_back(notRun ? "inner not run" : "inner");
    nested->innerHadItsContext = wglGetCurrentContext() == nested->innerContext->GetRenderingContext();
}

void OuterWork(void* record, int32_t, bool notRun)
{
    auto* nested = static_cast<Nested*>(record);
    nested->steps.push_back(notRun ? "outer not run" : "outer begins");
    // Sent from the handler thread itself. If it were queued, "inner" would come after "outer
    // ends" in the steps.
    RunOnSharedHandlerThread(nested->innerContext, nested->innerWindow, nested, 5, &InnerWork, true, false);
    nested->steps.push_back("outer ends");
    nested->afterEndsSeenByOuter = nested->innerWindow->afterContext.load();
    // The inner work made another context current, so the outer one's has to be restored before
    // its callback goes on.
    nested->outerHasItsContextAgain = wglGetCurrentContext() == nested->outerContext->GetRenderingContext();
}

}  // namespace

TEST_F(GLCallbackThreads, WorkAddedByTheWorkerItselfRunsAtOnceInsideTheRunningOne)
{
    AfterEndWindow outerWindow;
    AfterEndWindow innerWindow;
    Nested nested{first->Imp(), second->Imp(), &innerWindow, {}};
    RunOnSharedHandlerThread(first->Imp(), &outerWindow, &nested, 4, &OuterWork, false, false);
    DrainHandlerThread();
    EXPECT_EQ(nested.steps, (std::vector<std::string>{"outer begins", "inner", "outer ends"}));
    EXPECT_TRUE(nested.innerHadItsContext);
    EXPECT_TRUE(nested.outerHasItsContextAgain);
    EXPECT_EQ(nested.afterEndsSeenByOuter, 1) << "the inner work's own end";
    EXPECT_EQ(innerWindow.afterContext.load(), 2) << "and once more at the end of the outer one";
    EXPECT_EQ(outerWindow.afterContext.load(), 1);
}

// Change runs first with state saving and then without. The first must leave no trace for the Read
// after it, the second must leave both the matrix and the attribute changed.
TEST_F(GLCallbackThreads, StateSavingKeepsTheContextsMatricesAndAttributes)
{
    struct Probe {
        static void Change(void*, int32_t, bool notRun)
        {
            if (notRun)
                return;
            glMatrixMode(GL_MODELVIEW);
            glTranslatef(1.0f, 2.0f, 3.0f);
            glEnable(GL_LINE_STIPPLE);
        }
        static void Read(void* record, int32_t, bool notRun)
        {
            auto* values = static_cast<std::vector<double>*>(record);
            if (notRun)
                return;
            double m[16] = {};
            glGetDoublev(GL_MODELVIEW_MATRIX, m);
            // Element 12 is the x translation of a column-major matrix: 0 when untouched, 1 after
            // one Change.
            values->push_back(m[12]);
            values->push_back(glIsEnabled(GL_LINE_STIPPLE) ? 1.0 : 0.0);
        }
    };
    std::vector<double> values;
    RunOnSharedHandlerThread(first->Imp(), nullptr, nullptr, 0, &Probe::Change, false, true);
    RunOnSharedHandlerThread(first->Imp(), nullptr, &values, 0, &Probe::Read, false, false);
    // Merging is off for all four works, so this repeated Change and the Read after it are not
    // dropped as twins.
    RunOnSharedHandlerThread(first->Imp(), nullptr, nullptr, 0, &Probe::Change, false, false);
    RunOnSharedHandlerThread(first->Imp(), nullptr, &values, 0, &Probe::Read, false, false);
    DrainHandlerThread();
    // Two values per Read: 0, 0 after the saved Change, then 1, 1 after the unsaved one.
    EXPECT_EQ(values, (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
}

TEST(GLCallbackThreadLife, WorkStillQueuedWhenTheThreadStopsIsAnsweredAsNotRun)
{
    HiddenContext context;
    CallLog log;
    auto thread = std::make_unique<Tessarin::Tools::SafeThreadDestroy<Tessarin::UI::SharedHandlerThread>>();
    CallbackWork before;
    before.userData = log.Record(0);
    before.callback = &CallLog::Note;
    // The callback is called within AddWork with notRun set, which gives the log its first entry
    // {0, true}.
    EXPECT_TRUE(thread->AddWork(before)) << "a thread that does not run answers at once";
    ASSERT_TRUE(thread->Start(nullptr).IsTrue());
    ThreadGate gate;
    CallbackWork hold;
    hold.context = context.Imp();
    hold.userData = &gate;
    hold.callback = &ThreadGate::Hold;
    thread->AddWork(hold);
    gate.entered.Wait();
    // Taken after the hold has begun, so time measured from here never overstates how long the
    // work has been held.
    const auto held = std::chrono::steady_clock::now();
    for (int i = 1; i <= 2; ++i) {
        CallbackWork waiting;
        waiting.context = context.Imp();
        waiting.userData = log.Record(i);
        waiting.callback = &CallLog::Note;
        // One waiting work allows merging and the other does not; the stop has to answer both.
        waiting.mergeDuplicates = i == 1;
        thread->AddWork(waiting);
    }
    // Stop gets a thread of its own because this one must still open the gate while the stop is
    // pending.
    std::thread stopper([&] { thread->Stop(); });
    // The worker looks at the stop request between works once 50 ms have passed since the held work began: the
    // gate opens only when the stop is asked and that time is over, however late the stopper runs.
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] {
        return thread->IsStopRequested() && std::chrono::steady_clock::now() - held > std::chrono::milliseconds(60);
    }));
    gate.open.Set();
    stopper.join();
    EXPECT_EQ(log.Calls(), (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}}));
    // The gate was declared after the thread and would be destroyed before it. Resetting here ends
    // the thread while everything its works point to still exists.
    thread.reset();
}

namespace {

// A GL window that leaves the callback threads when the test says so, as the overlays do before they go.
class LeavingWindow : public Counting2D {
public:
    void Leave() { this->LeaveGLThreads(); }
};

// What the handler thread's callback needs to show a popup menu over the window on the main thread.
struct MenuFromCallback {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    // Tells the test that the callback has begun, before the menu is asked for.
    ThreadEvent inside{false};
    std::atomic<bool> shown{false};
    static void Show(void* record, int32_t, bool notRun)
    {
        auto* self = static_cast<MenuFromCallback*>(record);
        // Set before notRun is looked at, so the waiting test wakes even if the work is refused.
        self->inside.Set();
        if (notRun)
            return;
        Tessarin::App::IWindow::TrackPopupMenuOnMainThread(self->menu, TPM_LEFTBUTTON, 5, 5, 0, self->owner, nullptr);
        self->shown = true;
    }
};

}  // namespace

using GLWindowsLeavingThreads = GLWindowTest;

// The main thread waits in Leave for the callback while the callback waits for the main thread to
// show the menu. This ends only if the wait in Leave serves the menu request.
TEST_F(GLWindowsLeavingThreads, LeavingWhileACallbackShowsAPopupMenuOnTheMainThreadServesTheMenu)
{
    LeavingWindow window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 40, 40));
    Settle();
    // The test thread plays the main thread, so the menu request from the handler thread is
    // directed here.
    Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    MenuFromCallback request;
    request.menu = CreatePopupMenu();
    AppendMenuA(request.menu, MF_STRING, 7, "Seven");
    request.owner = window.GetHandle();
    // Prepared beforehand, since nobody is there to pick an item once the menu is up.
    Platform::Testing::QueueMenuAnswer(7);
    // A message already waiting in the main thread's queue stands before the menu's.
    PostMessageA(window.GetHandle(), WM_NULL, 0, 0);
    auto* implementation = dynamic_cast<IGLWindow*>(window.GetBridge());
    ASSERT_NE(implementation, nullptr);
    RunOnSharedHandlerThread(window.Context(), implementation, &request, 0, &MenuFromCallback::Show, false, false);
    // Without this wait the window could leave before the callback had begun, and the two threads
    // would never wait for each other.
    request.inside.Wait();
    window.Leave();
    EXPECT_TRUE(request.shown) << "the callback the window waited for showed its menu";
    // The main thread's ID is static and would otherwise carry over into later tests.
    Tessarin::App::IWindow::SetMainThread(0);
    Settle();
    DestroyMenu(request.menu);
    Platform::Testing::ClearAnswers();
}
