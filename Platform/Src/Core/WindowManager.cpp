/*
 * Keeps the process-wide window state: the tree of window records under a desktop, classes,
 * queues, timers, hooks and the platform clock. Functions ending in Locked expect the caller to
 * hold the manager's mutex, while the free functions near the end take it themselves. Positions
 * are stored relative to the parent's client area and turned into screen coordinates by climbing
 * the tree. Invalidating a window puts it on its thread's paint list, and validating or releasing
 * it takes it off. When a thread ends, its windows, hooks, timers and queue go with it.
 */
#include "WindowManager.h"
#include "Styles.h"

#include "BuiltInClasses.h"
#include "Metrics.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace Platform::Detail {

namespace {

// Folds only A to Z and leaves other bytes alone, so the result does not depend on the locale.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Ends the thread's queue when the thread ends.
struct QueueOwner {
    DWORD threadId = 0;
    MessageQueue* queue = nullptr;
    // A thread that never asked for a queue has nothing to clean up and does not take the lock.
    ~QueueOwner()
    {
        if (!queue)
            return;
        WindowManager& manager = WindowManager::Instance();
        Lock lock(manager.mutex);
        manager.ThreadExitedLocked(threadId);
    }
};

thread_local QueueOwner t_queueOwner;

void Erase(std::vector<HWND>& list, HWND window)
{
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// Goes down from a window known to exist, one level per turn, and stops when the point is outside
// the client area or no child takes it. Hidden and disabled children are passed over, so a click
// on a disabled control goes to what lies beneath it or to the parent.
HWND DeepestChildAtLocked(const WindowManager& manager, HWND window, POINT screen)
{
    for (;;) {
        const WindowRecord* record = manager.FindLocked(window);
        // Children are clipped to the client area of their parent.
        RECT client = manager.ClientRectLocked(*record);
        POINT origin = manager.ClientOriginLocked(*record);
        OffsetRect(&client, origin.x, origin.y);
        if (!PtInRect(&client, screen))
            return window;
        HWND hit = nullptr;
        for (HWND child : record->children) {
            const WindowRecord* childRecord = manager.FindLocked(child);
            if (!childRecord || !(childRecord->style & WS_VISIBLE) || (childRecord->style & WS_DISABLED))
                continue;
            if (!ContainsLocked(manager, *childRecord, screen))
                continue;
            // Children are listed topmost first, so the first hit is the one on top.
            hit = child;
            break;
        }
        if (!hit)
            return window;
        window = hit;
    }
}

}  // namespace

// An ordering that ignores ASCII case: "Button" and "BUTTON" compare as equal keys.
bool CaseLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

// The hold of the platform's clock: whether it is held, its reading, and what holds added to the steady clock.
static std::atomic<bool> g_platformClockHeld{false};
static std::atomic<uint64_t> g_platformClockReading{0};
static std::atomic<uint64_t> g_platformClockOffset{0};

uint64_t SteadyMilliseconds()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// While held, the clock stands at its stored reading; otherwise it is the steady clock plus the
// offset gathered from earlier holds.
uint64_t MonotonicMilliseconds()
{
    if (g_platformClockHeld.load())
        return g_platformClockReading.load();
    return SteadyMilliseconds() + g_platformClockOffset.load();
}

void SetPlatformClockHeld(bool held)
{
    if (held == g_platformClockHeld.load())
        return;
    if (held) {
        // Stored before the flag is set, so a thread that sees the clock held also sees the new
        // reading.
        g_platformClockReading = MonotonicMilliseconds();
        g_platformClockHeld = true;
        return;
    }
    // The running clock takes up the held reading and goes on from there.
    const uint64_t running = SteadyMilliseconds() + g_platformClockOffset.load();
    const uint64_t reading = g_platformClockReading.load();
    // The offset only grows, so the clock does not step back. Held at 10000 and advanced by 500,
    // with 200 ms really gone, reading is 10500 and running 10200: the offset gains 300 and the
    // clock goes on from 10500. Without the advance it would go on from 10200.
    if (reading > running)
        g_platformClockOffset += reading - running;
    g_platformClockHeld = false;
}

// Counts only during a hold, since the start of the next hold overwrites the reading.
void AdvanceHeldPlatformClock(uint64_t milliseconds)
{
    g_platformClockReading += milliseconds;
}

WindowManager& WindowManager::Instance()
{
    // Never destroyed: threads that end during process exit still reach it.
    static WindowManager* instance = new WindowManager();
    return *instance;
}

WindowManager::WindowManager()
{
    auto desktopClass = std::make_shared<ClassRecord>();
    desktopClass->name = "#32769";
    desktopClass->system = true;
    // The desktop is the root of the window tree. It has no parent, queue or window procedure.
    WindowRecord& record = windows.Add();
    record.windowClass = desktopClass;
    record.style = WS_VISIBLE | WS_CLIPCHILDREN;
    record.rect = {0, 0, Metrics::ScreenWidth, Metrics::ScreenHeight};
    record.created = true;
    desktop = record.handle;
    // Given this object directly, because Instance() is still initialising its static here and
    // must not be entered again.
    RegisterBuiltInClassesLocked(*this);
}

MessageQueue* WindowManager::FindQueueLocked(DWORD threadId) const
{
    auto found = queues.find(threadId);
    return found == queues.end() ? nullptr : found->second.get();
}

// Makes the calling thread's queue on first use and then answers from the thread-local pointer.
// Touching t_queueOwner also arranges for its destructor to remove the queue when the thread ends.
MessageQueue& CurrentQueueLocked()
{
    if (t_queueOwner.queue)
        return *t_queueOwner.queue;
    WindowManager& manager = WindowManager::Instance();
    DWORD threadId = GetCurrentThreadId();
    auto queue = std::make_unique<MessageQueue>(threadId);
    t_queueOwner.threadId = threadId;
    t_queueOwner.queue = queue.get();
    manager.queues[threadId] = std::move(queue);
    return *t_queueOwner.queue;
}

// A null parent stands for the desktop, and so does a handle that is no longer known, so there is
// a list to return in each case. Message-only windows are kept apart from the tree.
std::vector<HWND>& WindowManager::ChildListLocked(HWND parent)
{
    if (parent == HWND_MESSAGE)
        return messageOnlyWindows;
    WindowRecord* record = FindLocked(parent ? parent : desktop);
    return record ? record->children : FindLocked(desktop)->children;
}

// The flag is tested first because a message-only window is listed outside its parent's children.
std::vector<HWND>& WindowManager::SiblingsLocked(const WindowRecord& record)
{
    if (record.messageOnly)
        return messageOnlyWindows;
    return ChildListLocked(record.parent);
}

// Climbs to the record without a parent. An unknown window, or a parent that cannot be found on
// the way, gives null.
HWND WindowManager::RootLocked(HWND window) const
{
    const WindowRecord* record = FindLocked(window);
    while (record && record->parent)
        record = FindLocked(record->parent);
    return record ? record->handle : nullptr;
}

// A window is visible only if it and all its ancestors have WS_VISIBLE. Message-only windows count
// as hidden, which also keeps them from getting WM_PAINT.
bool WindowManager::IsVisibleLocked(HWND window) const
{
    const WindowRecord* record = FindLocked(window);
    if (!record || record->messageOnly)
        return false;
    for (; record; record = FindLocked(record->parent))
        if (!(record->style & WS_VISIBLE))
            return false;
    return true;
}

// Covers children at any depth, but a window is not its own descendant, so callers test for
// equality themselves.
bool WindowManager::IsDescendantLocked(HWND ancestor, HWND window) const
{
    for (const WindowRecord* record = FindLocked(window); record; record = FindLocked(record->parent))
        if (record->parent == ancestor)
            return true;
    return false;
}

// Gives the width of the frame on each side, not a rectangle. A sizing window with a caption, a
// menu and a vertical scroll bar has left 4, top 4 + 23 + 20 = 47, right 4 + 17 = 21 and bottom 4.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu)
{
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = Metrics::SizingFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = Metrics::DialogFrame;
    else if (style & WS_BORDER)
        frame = Metrics::Border;
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += Metrics::Edge;
    if (exStyle & WS_EX_STATICEDGE)
        frame += Metrics::Border;
    RECT insets{frame, frame, frame, frame};
    // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME, so both bits must be present; a plain
    // border alone adds no caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += Metrics::CaptionHeight;
    if (hasMenu && !IsChildStyle(style))
        insets.top += Metrics::MenuBarHeight;
    if (style & WS_VSCROLL)
        insets.right += Metrics::ScrollBarSize;
    if (style & WS_HSCROLL)
        insets.bottom += Metrics::ScrollBarSize;
    return insets;
}

RECT WindowManager::ClientAreaLocked(const WindowRecord& record) const
{
    // The id of a child is just its number, but in other windows a non-zero id means there is a
    // menu.
    bool hasMenu = record.id != 0 && !IsChildStyle(record.style);
    RECT insets = NonClientInsets(record.style, record.exStyle, hasMenu);
    LONG width = record.rect.right - record.rect.left;
    LONG height = record.rect.bottom - record.rect.top;
    RECT area{insets.left, insets.top, width - insets.right, height - insets.bottom};
    // Keeps the area from turning inside out in a window smaller than its frame. With width 6 and
    // a frame of 4, left is 4 and right would be 2; right is raised to 4 and the client area is
    // empty.
    area.left = std::min(area.left, width);
    area.top = std::min(area.top, height);
    area.right = std::max(area.right, area.left);
    area.bottom = std::max(area.bottom, area.top);
    return area;
}

// Works with ClientOriginLocked, each calling the other one level further up until there is no
// parent. A top-level window at (100, 100) with a sizing frame and caption has its client origin
// at (104, 127), so its child at (10, 10) is at (114, 137) on screen.
RECT WindowManager::ScreenRectLocked(const WindowRecord& record) const
{
    RECT rect = record.rect;
    if (const WindowRecord* parent = FindLocked(record.parent)) {
        POINT origin = ClientOriginLocked(*parent);
        rect.left += origin.x;
        rect.right += origin.x;
        rect.top += origin.y;
        rect.bottom += origin.y;
    }
    return rect;
}

POINT WindowManager::ClientOriginLocked(const WindowRecord& record) const
{
    RECT screen = ScreenRectLocked(record);
    RECT area = ClientAreaLocked(record);
    return {screen.left + area.left, screen.top + area.top};
}

RECT WindowManager::ClientRectLocked(const WindowRecord& record) const
{
    RECT area = ClientAreaLocked(record);
    return {0, 0, area.right - area.left, area.bottom - area.top};
}

SIZE WindowManager::ScreenSizeLocked() const
{
    if (backend)
        return backend->ScreenSize();
    return {Metrics::ScreenWidth, Metrics::ScreenHeight};
}

RECT WindowManager::WorkAreaLocked() const
{
    if (backend)
        return backend->WorkArea();
    return {0, 0, Metrics::ScreenWidth, Metrics::ScreenHeight};
}

// Adds a rectangle in client coordinates, or the whole client area for null, to what must be
// painted. The part outside the client area is cut off, and nothing happens if none is left.
void WindowManager::InvalidateLocked(WindowRecord& record, const RECT* clientRect, bool erase, bool children)
{
    RECT client = ClientRectLocked(record);
    RECT area = client;
    if (clientRect && !IntersectRect(&area, clientRect, &client))
        return;
    if (IsRectEmpty(&area))
        return;
    // One bounding rectangle is kept: (0, 0, 10, 10) and (50, 50, 60, 60) together become (0, 0,
    // 60, 60).
    if (record.invalid)
        UnionRect(&record.updateRect, &record.updateRect, &area);
    else
        record.updateRect = area;
    record.erase = record.erase || erase;
    ++record.invalidCount;
    // Listed only on the change from valid to invalid, so a window appears once in its queue's
    // list and keeps its age there. The flag must therefore be set after this test.
    if (!record.invalid && record.queue) {
        record.queue->invalidWindows.push_back(record.handle);
        record.queue->Wake();
    }
    record.invalid = true;
    if (!children)
        return;
    for (HWND childHandle : record.children) {
        WindowRecord* child = FindLocked(childHandle);
        // A hidden child is drawn whole when it is shown again; one that is going needs no drawing.
        if (!child || !(child->style & WS_VISIBLE) || child->destroying)
            continue;
        // The child's client rectangle, in this window's client coordinates.
        RECT childArea = ClientAreaLocked(*child);
        RECT inParent = childArea;
        OffsetRect(&inParent, child->rect.left, child->rect.top);
        RECT overlap;
        if (!IntersectRect(&overlap, &inParent, &area))
            continue;
        // Moves the overlap into the child's own client coordinates. With a child at (20, 30) and
        // a border of 1, its client area starts at (21, 31), so the parent's point (25, 40)
        // becomes (4, 9).
        OffsetRect(&overlap, -inParent.left, -inParent.top);
        InvalidateLocked(*child, &overlap, erase, true);
    }
}

void WindowManager::ValidateLocked(WindowRecord& record)
{
    // The flag tells whether the window is listed, so it is read before being cleared.
    if (record.invalid && record.queue)
        Erase(record.queue->invalidWindows, record.handle);
    record.invalid = false;
    record.erase = false;
    record.updateRect = {};
}

// UINT64_MAX means the thread has no timer; TimeoutToNextTimerLocked turns it into an endless
// wait.
uint64_t WindowManager::NextTimerDueLocked(DWORD threadId) const
{
    uint64_t due = UINT64_MAX;
    for (const TimerRecord& timer : timers)
        if (timer.threadId == threadId)
            due = std::min(due, timer.due);
    return due;
}

// Drops one window and the manager's references to it, without sending it any message. Its
// children are not handled here; ReleaseTreeLocked releases them first.
void WindowManager::ReleaseWindowLocked(HWND window)
{
    WindowRecord* record = FindLocked(window);
    if (!record)
        return;
    // Needs the record to find the right list, so it comes before the record is removed.
    Erase(SiblingsLocked(*record), window);
    ValidateLocked(*record);
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [window](const TimerRecord& timer) { return timer.window == window; }),
                 timers.end());
    if (focus == window)
        focus = nullptr;
    if (active == window)
        active = nullptr;
    if (capture == window)
        capture = nullptr;
    if (lastPress.window == window)
        lastPress = {};
    if (record->windowClass)
        --record->windowClass->windowCount;
    // Last, because the steps above still use the record.
    windows.Remove(window);
}

void WindowManager::ReleaseTreeLocked(HWND window)
{
    WindowRecord* record = FindLocked(window);
    if (!record)
        return;
    // Goes over a copy, since releasing a child erases it from this record's list. Children go
    // before their parent, whose list they must still be able to find.
    for (HWND child : std::vector<HWND>(record->children))
        ReleaseTreeLocked(child);
    ReleaseWindowLocked(window);
}

void WindowManager::ThreadExitedLocked(DWORD threadId)
{
    auto found = queues.find(threadId);
    if (found == queues.end())
        return;
    MessageQueue& queue = *found->second;
    // Senders still waiting are released with the result the message already holds, 0 unless it
    // was set, so they do not wait for a thread that is gone.
    for (auto& sent : queue.incoming) {
        sent->done = true;
        if (!sent->abandoned)
            sent->sender->Wake();
    }
    queue.incoming.clear();
    // Handles are gathered first because releasing changes the window table. A window that went
    // with its parent's tree is simply not found when its own turn comes.
    std::vector<HWND> owned;
    for (WindowRecord* record : windows.All())
        if (record->threadId == threadId)
            owned.push_back(record->handle);
    for (HWND window : owned)
        ReleaseTreeLocked(window);
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                               [threadId](const HookRecord& hook) { return hook.threadId == threadId; }),
                hooks.end());
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [threadId](const TimerRecord& timer) { return timer.threadId == threadId; }),
                 timers.end());
    // The queue goes last: releasing the windows still takes them off its paint list.
    queues.erase(found);
}

bool ContainsLocked(const WindowManager& manager, const WindowRecord& record, POINT screen)
{
    RECT rect = manager.ScreenRectLocked(record);
    if (!PtInRect(&rect, screen))
        return false;
    // The shape test gets the point relative to the window's top left corner, frame included. A
    // window without one is hit anywhere in its rectangle.
    return !record.shape || record.shape(screen.x - rect.left, screen.y - rect.top);
}

// Takes the first top-level window, from the top down, that contains the point, then goes down
// into its children. Where none does, the desktop is the answer, not null.
HWND WindowManager::WindowFromPointLocked(POINT screen) const
{
    const WindowRecord* desktopRecord = FindLocked(desktop);
    for (HWND topLevel : desktopRecord->children) {
        const WindowRecord* record = FindLocked(topLevel);
        if (!record || !(record->style & WS_VISIBLE) || (record->style & WS_DISABLED))
            continue;
        // A see-through pop-up (a tip) is never hit: the pointer works the window beneath it.
        if (record->exStyle & WS_EX_TRANSPARENT)
            continue;
        if (ContainsLocked(*this, *record, screen))
            return DeepestChildAtLocked(*this, topLevel, screen);
    }
    return desktop;
}

// Lists a window before its children, in painting order. For a root with children A (on top) and
// B, where A has a child C, the result is root, B, A, C.
std::vector<HWND> WindowTreeLocked(WindowManager& manager, HWND root)
{
    std::vector<HWND> order;
    std::vector<HWND> pending{root};
    while (!pending.empty()) {
        HWND window = pending.back();
        pending.pop_back();
        const WindowRecord* record = manager.FindLocked(window);
        if (!record)
            continue;
        order.push_back(window);
        // Pushed topmost first, so the bottom child comes out first and the topmost is painted last.
        for (HWND child : record->children)
            pending.push_back(child);
    }
    return order;
}

// Runs the window procedure on the calling thread. The procedure is looked up under the lock but
// called without it, as it may well call back into the window system. An unknown window gives 0.
LRESULT CallWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowManager& manager = WindowManager::Instance();
    WNDPROC procedure;
    {
        Lock lock(manager.mutex);
        const WindowRecord* record = manager.FindLocked(window);
        if (!record)
            return 0;
        procedure = record->procedure;
    }
    // A window without a procedure of its own, such as the desktop, gets the default handling.
    if (!procedure)
        return DefWindowProcA(window, message, wParam, lParam);
    return procedure(window, message, wParam, lParam);
}

}  // namespace Platform::Detail

DWORD GetCurrentThreadId()
{
    // The kernel's thread id, asked for once per thread. It is not 0, so 0 can stand for "no
    // thread" in the back end and hook records.
    thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

namespace Platform::Detail {

void SetWindowShape(HWND window, std::function<bool(int x, int y)> shape)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    if (WindowRecord* record = manager.FindLocked(window))
        record->shape = std::move(shape);
}

// Hands over the pending area and erase flag and validates the window in one locked step, so an
// invalidation from another thread falls either before it or after it and is not lost. An unknown
// window gives false and leaves both outputs alone; a window with nothing pending gives true and
// an empty area.
bool TakeUpdateArea(HWND window, RECT& area, bool& erase)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    WindowRecord* record = manager.FindLocked(window);
    if (!record)
        return false;
    area = record->invalid ? record->updateRect : RECT{};
    erase = record->erase;
    manager.ValidateLocked(*record);
    return true;
}

// Returns a copy, so the caller can run the test without the lock. An unknown window gives an
// empty function, the same as a window without a shape.
std::function<bool(int x, int y)> WindowShape(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    return record ? record->shape : nullptr;
}

// Null means either an unknown window or a class without a brush, as the built-in classes are.
HBRUSH ClassBackground(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    return record ? record->windowClass->background : nullptr;
}

// 0 is also a real answer: the tooltip and MDI client classes have no style bits.
UINT ClassStyle(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    return record ? record->windowClass->style : 0;
}

}  // namespace Platform::Detail
