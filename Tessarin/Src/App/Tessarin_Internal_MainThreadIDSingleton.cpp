/*
 * Carries window work from other threads to the main thread and wakes them when it is done. A
 * request is entered in m_pending and posted as a registered message; the message hook meets it on
 * the main thread, takes it out of m_pending and carries it out, while the asking thread waits on
 * m_done. ServeWaitingRequests does the same without waiting for the message. Whoever removes a
 * request from m_pending settles it, so none is carried out twice. m_mutex guards this shared
 * state and is not held while window work runs.
 */
#include "App/Tessarin_Internal_MainThreadIDSingleton.h"

#include "Platform/Controls.h"
#include "Platform/Menus.h"
#include "Tools/HeldLocks.h"
#include "Tools/IMutex.h"
#include "Tools/SingletonAccess.h"
#include "Tools/ThreadIdentity.h"

namespace Tessarin {

namespace {

Tools::SingletonCleanup<Tessarin_Internal_MainThreadIDSingleton> g_mainThreadIDCleanup;

// Indexed by Kind, so the order must be that of the enumeration. PostAndWait also gives these
// names to the check for held locks.
const char* const kMessageNames[Tessarin_Internal_MainThreadIDSingleton::NumberOfKinds] = {
    "WM_TESSARIN_THREADED_CREATEWINDOW", "WM_TESSARIN_THREADED_CREATEWINDOWEX",
    "WM_TESSARIN_THREADED_DESTROYWINDOW", "WM_TESSARIN_THREADED_MESSAGEBOX",
    "WM_TESSARIN_THREADED_MODIFYSCROLLBARS", "WM_TESSARIN_THREADED_TRACKPOPUPMENU",
    "WM_TESSARIN_THREADED_MODALDIALOG"};

}  // namespace

Tessarin_Internal_MainThreadIDSingleton::~Tessarin_Internal_MainThreadIDSingleton()
{
    Forget(this);
}

void Tessarin_Internal_MainThreadIDSingleton::OnCreate()
{
    // Registered messages get numbers from a range of their own, so they cannot be mistaken for a
    // window's ordinary or private messages.
    for (int kind = 0; kind < NumberOfKinds; ++kind)
        m_messages[kind] = RegisterWindowMessageA(kMessageNames[kind]);
}

void Tessarin_Internal_MainThreadIDSingleton::OnDestroy()
{
    HHOOK hook;
    std::vector<ThreadedScrollBarsRequest*> unserved;
    {
        // Refusing new requests and failing the pending ones happen under one lock, so no request
        // can slip in between and leave its thread waiting.
        std::lock_guard<std::mutex> lock(m_mutex);
        hook = m_hook;
        m_hook = nullptr;
        m_accepting = false;
        unserved = FailAllPendingLocked();
    }
    m_done.notify_all();
    for (ThreadedScrollBarsRequest* request : unserved)
        delete request;
    // The hook is removed with m_mutex free, because GetMsgProc takes the same mutex.
    if (hook != nullptr)
        UnhookWindowsHookEx(hook);
}

Tessarin_Internal_MainThreadIDSingleton* Tessarin_Internal_MainThreadIDSingleton::GetInstance()
{
    return Tessarin_Internal_MainThreadIDSingleton::Obtain();
}

uint32_t Tessarin_Internal_MainThreadIDSingleton::GetMainThreadID()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mainThreadID;
}

// Moves the service to another thread: fails what the former one has not served, swaps the hook
// and attaches the input of threads that registered early. Zero only ends the service.
void Tessarin_Internal_MainThreadIDSingleton::SetMainThread(uint32_t threadID)
{
    std::vector<uint32_t> waiting;
    std::vector<ThreadedScrollBarsRequest*> unserved;
    HHOOK oldHook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Work posted to a former main thread would never be served there.
        if (threadID != m_mainThreadID)
            unserved = FailAllPendingLocked();
        // Naming the same thread again keeps the pending requests, as their messages are already
        // in its queue.
        m_mainThreadID = threadID;
        m_accepting = threadID != 0;
        // Copied, not emptied, so the threads in the list are attached to a later main thread too.
        waiting = m_waitingThreads;
        oldHook = m_hook;
        m_hook = nullptr;
    }
    m_done.notify_all();
    for (ThreadedScrollBarsRequest* request : unserved)
        delete request;
    if (oldHook != nullptr)
        UnhookWindowsHookEx(oldHook);
    if (threadID == 0)
        return;
    for (uint32_t thread : waiting)
        AttachThreadInput(thread, threadID, TRUE);
    // The main thread's queue must exist before anything is posted to it.
    if (threadID == Tools::GetCurrentThreadID()) {
        MSG ignored;
        PeekMessageA(&ignored, nullptr, 0, 0, PM_NOREMOVE);
    }
    // The hook runs in whatever loop on that thread fetches messages, so requests are served even
    // while a message box or a menu runs its own loop there.
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, &GetMsgProc, nullptr, threadID);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = hook;
}

void Tessarin_Internal_MainThreadIDSingleton::AttachThreadInputToMainThread(uint32_t threadID)
{
    uint32_t mainThread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        mainThread = m_mainThreadID;
        // Tested and recorded under one lock: either SetMainThread finds this thread in the list,
        // or this call sees the new main thread.
        if (mainThread == 0) {
            m_waitingThreads.push_back(threadID);
            return;
        }
    }
    AttachThreadInput(threadID, mainThread, TRUE);
}

void Tessarin_Internal_MainThreadIDSingleton::SetMessageLoopRunning(uint32_t threadID, bool running)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (running) {
        ++m_messageLoopCounts[threadID];
        return;
    }
    auto found = m_messageLoopCounts.find(threadID);
    // The entry goes when the outermost loop ends. An end without a start finds no entry and
    // changes nothing.
    if (found != m_messageLoopCounts.end() && --found->second <= 0)
        m_messageLoopCounts.erase(found);
}

bool Tessarin_Internal_MainThreadIDSingleton::IsMessageLoopThread(uint32_t threadID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messageLoopCounts.count(threadID) != 0;
}

// True when the thread must do its window work itself: there is no main thread to ask, it is the
// main thread and would wait for itself, or it has a loop that can serve its own windows.
bool Tessarin_Internal_MainThreadIDSingleton::IsDirectCall(uint32_t threadID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mainThreadID == 0 || m_mainThreadID == threadID || m_messageLoopCounts.count(threadID) != 0;
}

// Blocks until the request is settled; true means it was carried out, false that it was not. The
// caller must have ruled out a direct call first, as the main thread would wait here for itself.
bool Tessarin_Internal_MainThreadIDSingleton::PostAndWait(MainThreadRequest& request, Kind kind)
{
    // A lock held here could be the one the main thread needs before it gets to this request, and
    // then neither would go on.
    Tools::CheckNoLockHeldForWait(kMessageNames[kind]);
    uint32_t mainThread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Results are kept per thread, so the last ones are dropped here; otherwise a later lookup
        // could give an earlier window or answer.
        m_createdWindows.erase(request.callerThreadID);
        m_messageBoxAnswers.erase(request.callerThreadID);
        if (!m_accepting)
            return false;
        mainThread = m_mainThreadID;
        // Entered before the message is posted, since the main thread may meet the message at once
        // and ignores a request that is not pending.
        m_pending[&request] = kind;
    }
    if (!PostThreadMessageA(mainThread, m_messages[kind], reinterpret_cast<WPARAM>(&request), 0)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Still pending: nothing can serve it. Otherwise a loop ending in between failed it, or a stale message
        // of an earlier request at this address carried it out, and it is done or about to be.
        if (m_pending.erase(&request) != 0)
            return false;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // All waiting threads share m_done, so each wake-up has to be tested against this request's
    // own flag. The test also covers a request that was done before the wait began.
    m_done.wait(lock, [&request] { return request.done; });
    return !request.failed;
}

// Takes over the request: it is deleted here when it cannot be posted, otherwise by whoever takes
// it out of m_pending.
void Tessarin_Internal_MainThreadIDSingleton::PostScrollBars(ThreadedScrollBarsRequest* request)
{
    uint32_t mainThread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        mainThread = m_mainThreadID;
        if (!m_accepting) {
            delete request;
            return;
        }
        m_pending[request] = ScrollBarsKind;
    }
    if (PostThreadMessageA(mainThread, m_messages[ScrollBarsKind], reinterpret_cast<WPARAM>(request), 0))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Deleted only if it was still pending; if not, someone else has taken it and deletes it.
    if (m_pending.erase(request) != 0)
        delete request;
}

// Does nothing off the main thread. The requests are collected under the lock and carried out
// after it is released, as Carry takes m_mutex itself and a box or menu may bring further requests
// in here.
void Tessarin_Internal_MainThreadIDSingleton::ServeWaitingRequests()
{
    std::vector<Pending> taken;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_mainThreadID == 0 || Tools::GetCurrentThreadID() != m_mainThreadID)
            return;
        for (auto entry = m_pending.begin(); entry != m_pending.end();) {
            // No thread waits for scroll bars, so they are left for their message.
            if (entry->second == ScrollBarsKind) {
                ++entry;
                continue;
            }
            taken.push_back(Pending{entry->second, entry->first});
            entry = m_pending.erase(entry);
        }
    }
    for (const Pending& pending : taken)
        Carry(pending.kind, pending.request);
}

void Tessarin_Internal_MainThreadIDSingleton::ServeWaitingRequestsOfExisting()
{
    if (Tessarin_Internal_MainThreadIDSingleton* self = Tessarin_Internal_MainThreadIDSingleton::Find())
        self->ServeWaitingRequests();
}

// The entry is read but stays until the same thread's next PostAndWait. Null stands both for no
// entry and for a window that could not be made.
HWND Tessarin_Internal_MainThreadIDSingleton::TakeCreatedWindow(uint32_t threadID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_createdWindows.find(threadID);
    return found != m_createdWindows.end() ? found->second : nullptr;
}

int Tessarin_Internal_MainThreadIDSingleton::TakeMessageBoxAnswer(uint32_t threadID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_messageBoxAnswers.find(threadID);
    return found != m_messageBoxAnswers.end() ? found->second : 0;
}

void Tessarin_Internal_MainThreadIDSingleton::OnMainLoopStarted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Opens the service again after OnMainLoopEnded, unless no main thread is set.
    m_accepting = m_mainThreadID != 0;
}

// With the loop gone nothing would fetch the messages, so the waiting threads are released with a
// failure and new requests are refused until a loop starts or a main thread is set.
void Tessarin_Internal_MainThreadIDSingleton::OnMainLoopEnded()
{
    std::vector<ThreadedScrollBarsRequest*> unserved;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_accepting = false;
        unserved = FailAllPendingLocked();
    }
    m_done.notify_all();
    for (ThreadedScrollBarsRequest* request : unserved)
        delete request;
}

// Needs m_mutex held. Afterwards the caller must notify m_done and delete the requests returned:
// scroll-bar requests are on the heap, while the others belong to their waiting threads and are
// only marked.
std::vector<ThreadedScrollBarsRequest*> Tessarin_Internal_MainThreadIDSingleton::FailAllPendingLocked()
{
    std::vector<ThreadedScrollBarsRequest*> unserved;
    for (auto& [request, kind] : m_pending) {
        if (kind == ScrollBarsKind) {
            unserved.push_back(static_cast<ThreadedScrollBarsRequest*>(request));
            continue;
        }
        request->failed = true;
        request->done = true;
    }
    m_pending.clear();
    return unserved;
}

// Lets go of the oldest window lock once its window is gone. Locks are released in queue order:
// while the front window exists, those behind it stay, even if their windows are gone. A null
// window from a failed creation counts as gone.
void Tessarin_Internal_MainThreadIDSingleton::ReleaseFrontWindowLock()
{
    std::pair<HWND, Tools::IMutex*> front;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_windowLockQueue.empty())
            return;
        front = m_windowLockQueue.front();
    }
    if (IsWindow(front.first))
        return;
    front.second->Unlock();
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_mutex was free during Unlock, so the entry is removed only if it is still the one at the
    // front.
    if (!m_windowLockQueue.empty() && m_windowLockQueue.front() == front)
        m_windowLockQueue.pop_front();
}

size_t Tessarin_Internal_MainThreadIDSingleton::GetNumberOfQueuedWindowLocks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_windowLockQueue.size();
}

size_t Tessarin_Internal_MainThreadIDSingleton::GetNumberOfPendingRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.size();
}

LRESULT Tessarin_Internal_MainThreadIDSingleton::GetMsgProc(int code, WPARAM wParam, LPARAM lParam)
{
    Tessarin_Internal_MainThreadIDSingleton* self = Tessarin_Internal_MainThreadIDSingleton::Find();
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    // A negative code must be passed on without being handled. The hook may also see one message
    // twice, first peeked at and then removed; the second time its request is no longer pending
    // and nothing is done.
    if (self == nullptr || code < 0 || message == nullptr || !self->Serve(*message)) {
        HHOOK hook = nullptr;
        if (self != nullptr) {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            hook = self->m_hook;
        }
        return CallNextHookEx(hook, code, wParam, lParam);
    }
    return 0;
}

// True says that the message is one of the registered kinds, even when there was nothing left to
// carry out for it.
bool Tessarin_Internal_MainThreadIDSingleton::Serve(const MSG& message)
{
    int kind = 0;
    while (kind < NumberOfKinds && m_messages[kind] != message.message)
        ++kind;
    if (kind == NumberOfKinds)
        return false;
    // Until it is found in m_pending the pointer is only compared, never followed: the request of
    // a stale message may no longer exist.
    MainThreadRequest* request = reinterpret_cast<MainThreadRequest*>(message.wParam);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (request == nullptr || Tools::GetCurrentThreadID() != m_mainThreadID ||
            !TakePendingLocked(request, static_cast<Kind>(kind)))
            return true;
    }
    Carry(static_cast<Kind>(kind), request);
    return true;
}

bool Tessarin_Internal_MainThreadIDSingleton::TakePendingLocked(MainThreadRequest* request, Kind kind)
{
    auto found = m_pending.find(request);
    // The kind is compared as well, because a new request of another kind may lie at the address
    // of an earlier one.
    if (found == m_pending.end() || found->second != kind)
        return false;
    m_pending.erase(found);
    return true;
}

// Runs the work on the main thread with m_mutex free. The request must already be out of
// m_pending. Except for scroll bars, a thread is waiting for it, so it has to end in Finish.
void Tessarin_Internal_MainThreadIDSingleton::Carry(Kind kind, MainThreadRequest* request)
{
    switch (kind) {
    case CreateWindowKind:
    case CreateWindowExKind: {
        auto* create = static_cast<ThreadedCreateWindowRequest*>(request);
        HWND window = CreateWindowExA(create->exStyle, create->className, create->windowName, create->style,
                                      create->x, create->y, create->width, create->height, create->parent,
                                      create->menu, create->instance, create->parameter);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Stored before Finish, so that the asking thread finds the window as soon as it
            // wakes.
            m_createdWindows[create->callerThreadID] = window;
            if (create->windowLock != nullptr)
                m_windowLockQueue.emplace_back(window, create->windowLock);
        }
        // Locked on the main thread before the asking thread wakes, and outside m_mutex, so that a
        // wait for this lock does not hold up threads that need the other.
        if (create->windowLock != nullptr)
            create->windowLock->Lock(kind == CreateWindowKind
                                         ? "Tessarin_Internal_MainThreadIDSingleton::GetMsgProc 1"
                                         : "Tessarin_Internal_MainThreadIDSingleton::GetMsgProc 2");
        break;
    }
    case DestroyWindowKind:
        DestroyWindow(static_cast<ThreadedDestroyWindowRequest*>(request)->window);
        break;
    case MessageBoxKind: {
        auto* box = static_cast<ThreadedMessageBoxRequest*>(request);
        int answer = MessageBoxA(box->owner, box->text, box->caption, box->type);
        // Held only to the end of this case's block, which matters because Finish locks the same
        // mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messageBoxAnswers[box->callerThreadID] = answer;
        break;
    }
    case TrackPopupMenuKind: {
        auto* menu = static_cast<ThreadedTrackPopupMenuRequest*>(request);
        TrackPopupMenu(menu->menu, menu->flags, menu->x, menu->y, menu->reserved, menu->owner, menu->rectangle);
        break;
    }
    case ModalDialogKind:
        static_cast<ThreadedModalDialogRequest*>(request)->prompt();
        break;
    case ScrollBarsKind: {
        // Copied so that the request can be freed before the work. It returns past Finish, which
        // would write to the freed request.
        ThreadedScrollBarsRequest copy = *static_cast<ThreadedScrollBarsRequest*>(request);
        delete static_cast<ThreadedScrollBarsRequest*>(request);
        ApplyScrollBars(copy);
        return;
    }
    case NumberOfKinds:
        return;
    }
    Finish(request);
}

void Tessarin_Internal_MainThreadIDSingleton::Finish(MainThreadRequest* request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so that a waiter cannot miss it between its test and its sleep.
        // Once the mutex is free the request may be gone with its thread's stack, so it is not
        // touched again.
        request->done = true;
    }
    m_done.notify_all();
}

void Tessarin_Internal_MainThreadIDSingleton::ApplyScrollBars(const ThreadedScrollBarsRequest& request)
{
    const HWND window = request.window;
    const bool horizontal = request.contentX > request.visibleX;
    const bool vertical = request.contentY > request.visibleY;
    // Read afresh, as the style may have changed since the request was posted.
    const DWORD oldStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    // Content of 500 by 200 in a view of 300 by 300 sets WS_HSCROLL and clears WS_VSCROLL.
    DWORD newStyle = horizontal ? (oldStyle | WS_HSCROLL) : (oldStyle & ~WS_HSCROLL);
    newStyle = vertical ? (newStyle | WS_VSCROLL) : (newStyle & ~WS_VSCROLL);
    const bool styleChanged = newStyle != oldStyle;
    if (styleChanged) {
        // When both bars are to be shown or both hidden, one call does it.
        if (horizontal == vertical) {
            ShowScrollBar(window, SB_BOTH, horizontal);
        } else {
            ShowScrollBar(window, SB_HORZ, horizontal);
            ShowScrollBar(window, SB_VERT, vertical);
        }
    }
    auto update = [window](int bar, int content, int visible) {
        SCROLLINFO info{};
        info.cbSize = sizeof(SCROLLINFO);
        info.fMask = SIF_RANGE | SIF_PAGE;
        GetScrollInfo(window, bar, &info);
        // A range and page that already fit are left alone, which spares the bar a redraw.
        if (info.nMax == content && static_cast<int>(info.nPage) == visible)
            return;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        info.nMax = content;
        info.nPage = static_cast<UINT>(visible);
        SetScrollInfo(window, bar, &info, TRUE);
    };
    if (horizontal)
        update(SB_HORZ, request.contentX, request.visibleX);
    if (vertical)
        update(SB_VERT, request.contentY, request.visibleY);
    // The frame needs laying out again only when a bar has come or gone.
    if (!styleChanged)
        return;
    RECT rectangle{};
    GetWindowRect(window, &rectangle);
    const int width = rectangle.right - rectangle.left;
    const int height = rectangle.bottom - rectangle.top;
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED;
    // Setting the present size would be no change of size, so it is altered by one pixel and then
    // put back: with a horizontal bar, 400 by 300 becomes 399 by 300 and then 400 by 300. The
    // position of 0, 0 is ignored because of SWP_NOMOVE.
    if (horizontal)
        SetWindowPos(window, nullptr, 0, 0, width - 1, height, flags);
    else if (vertical)
        SetWindowPos(window, nullptr, 0, 0, width, height - 1, flags);
    else
        SetWindowPos(window, nullptr, 0, 0, width + 1, height, flags);
    SetWindowPos(window, nullptr, 0, 0, width, height, flags);
}

}  // namespace Tessarin
