// Posting, sending, retrieving and dispatching messages; quit, registered messages and message hooks.

#include "../Core/KeyboardLayout.h"
#include "../Core/MessageRetrieval.h"
#include "../Core/WindowManager.h"
#include "../Gdi/NonClient.h"
#include "Platform/SendCheck.h"

#include <algorithm>
#include <atomic>

using namespace Platform::Detail;

namespace {

// A filter value and not a real window, which is why GetMessageA and PeekMessageA exempt it from
// their IsWindow test.
const HWND ThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
// As a timeout this means no deadline at all, not a wait of 4294967295 ms.
constexpr UINT Infinite = 0xFFFFFFFF;

// Atomic because it is read without the manager's mutex. Null means that no check is installed.
std::atomic<Platform::CrossThreadSendCheck> g_sendCheck{nullptr};

// Requires the mutex. Stamps the message with the current tick count and the cursor position at
// posting time, and wakes the queue once the message is in place.
void PostLocked(WindowManager& manager, MessageQueue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PostedMessage posted;
    posted.msg = MSG{window, message, wParam, lParam, GetTickCount(), manager.cursor};
    queue.posted.push_back(posted);
    queue.Wake();
}

enum class SendOutcome { Done, TimedOut, NoWindow };

// Hands the message to the window's thread and serves messages sent to this thread until it is answered.
SendOutcome SendToOtherThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout,
                              LRESULT& result)
{
    WindowManager& manager = WindowManager::Instance();
    // Shared, because the target queue holds the message as well as this call, and a sender that
    // times out may leave first.
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    MessageQueue* self;
    MessageQueue* target;
    {
        Lock lock(manager.mutex);
        WindowRecord* record = manager.FindLocked(window);
        if (!record)
            return SendOutcome::NoWindow;
        self = &CurrentQueueLocked();
        target = record->queue;
        // Names the queue that waits for the answer; SendNotifyMessageA leaves this null because
        // nobody waits there.
        sent->sender = self;
        target->incoming.push_back(sent);
        target->Wake();
    }
    // Kept in 64 bits: a timeout of 500 at time 1000 gives deadline 1500, and Infinite becomes the
    // largest value, which the clock will not reach.
    uint64_t deadline = timeout == Infinite ? UINT64_MAX : SteadyMilliseconds() + timeout;
    for (;;) {
        // Drained before the state is examined, so a wake that arrives during the checks stays
        // pending and ends the wait below. Draining after the checks could swallow the wake that
        // announces the answer.
        self->DrainWake();
        // Runs without the lock, since window procedures are called from here. Serving while
        // waiting keeps two threads that send to each other from blocking forever.
        ServeIncomingSends(*self);
        int wait = -1;
        {
            Lock lock(manager.mutex);
            // Tested before the deadline, so an answer that is already there wins over a timeout.
            if (sent->done) {
                result = sent->result;
                return SendOutcome::Done;
            }
            uint64_t now = SteadyMilliseconds();
            if (now >= deadline) {
                sent->abandoned = true;
                if (MessageQueue* queue = manager.FindQueueLocked(target->ThreadId()); queue == target)
                    std::erase(target->incoming, sent);
                return SendOutcome::TimedOut;
            }
            // Clamped so that the int cannot turn negative: 4294967294 ms left would otherwise
            // become -2, while -1 is the value used for no limit.
            if (deadline != UINT64_MAX)
                wait = static_cast<int>(std::min<uint64_t>(deadline - now, 0x7FFFFFFF));
            // A message that came in after the serving step is handled at once instead of being
            // slept on.
            if (!self->incoming.empty())
                continue;
        }
        WaitForWake(*self, wait);
    }
}

// Tells three cases apart: own window, another thread's window, and no window, the last through
// exists. The answer is a snapshot, as the lock is released on return, so the cross-thread paths
// look the window up again.
bool IsOwnWindow(HWND window, bool& exists)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    exists = record != nullptr;
    return record && record->threadId == GetCurrentThreadId();
}

// Window, id, calling thread and procedure must all match, so a timer belonging to another thread
// does not count.
bool IsKnownTimer(HWND window, UINT_PTR id, LPARAM procedure)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    DWORD self = GetCurrentThreadId();
    return std::any_of(manager.timers.begin(), manager.timers.end(), [&](const TimerRecord& timer) {
        return timer.window == window && timer.id == id && timer.threadId == self &&
               reinterpret_cast<LPARAM>(timer.procedure) == procedure;
    });
}

LRESULT DispatchPaint(const MSG& msg)
{
    WindowManager& manager = WindowManager::Instance();
    unsigned before;
    {
        Lock lock(manager.mutex);
        const WindowRecord* record = manager.FindLocked(msg.hwnd);
        if (!record)
            return 0;
        // Remembered so that an invalidation made while painting can be told from one that was
        // there before.
        before = record->invalidCount;
    }
    // The frame is drawn with every paint: it is cheap, and nothing else tells when it was covered.
    if (HasNonClientArea(msg.hwnd))
        CallWindow(msg.hwnd, WM_NCPAINT, 1, 0);
    // The window procedure runs unlocked and may destroy the window, so the record is looked up
    // again afterwards and no pointer is kept across the call.
    LRESULT result = CallWindow(msg.hwnd, WM_PAINT, msg.wParam, msg.lParam);
    // A window that painted nothing is not asked again until it is invalidated anew.
    Lock lock(manager.mutex);
    // If the count was 3 before and is still 3 with the window invalid, the procedure did not
    // validate it, and it is validated here. A changed count means a new invalidation, which must
    // stay for the next paint.
    if (WindowRecord* record = manager.FindLocked(msg.hwnd); record && record->invalid && record->invalidCount == before)
        manager.ValidateLocked(*record);
    return result;
}

void CheckSendToOtherThread(const char* wait)
{
    // Loaded once into a local, so that another thread clearing the check between the test and the
    // call cannot lead to a null call.
    if (Platform::CrossThreadSendCheck check = g_sendCheck.load())
        check(wait);
}

}  // namespace

// Replaces the earlier check; null turns checking off.
void Platform::SetCrossThreadSendCheck(CrossThreadSendCheck check)
{
    g_sendCheck.store(check);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    // Without a window the message goes to the calling thread's own queue, with a null handle.
    if (!window) {
        PostLocked(manager, CurrentQueueLocked(), nullptr, message, wParam, lParam);
        return TRUE;
    }
    if (window == HWND_BROADCAST) {
        // Each top-level window gets its own copy, posted to its own thread's queue under its own
        // handle.
        for (HWND topLevel : manager.ChildListLocked(nullptr))
            if (WindowRecord* record = manager.FindLocked(topLevel))
                PostLocked(manager, *record->queue, topLevel, message, wParam, lParam);
        return TRUE;
    }
    WindowRecord* record = manager.FindLocked(window);
    if (!record || window == manager.desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PostLocked(manager, *record->queue, window, message, wParam, lParam);
    return TRUE;
}

// The message carries no window, so DispatchMessageA will drop it; the receiving thread's loop has
// to pick it out itself.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    MessageQueue* queue = manager.FindQueueLocked(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    PostLocked(manager, *queue, nullptr, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool exists;
    // A window of this thread is called directly, without passing through a queue or waiting.
    if (IsOwnWindow(window, exists))
        return CallWindow(window, message, wParam, lParam);
    if (!exists) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    CheckSendToOtherThread("SendMessageA to a window of another thread");
    // Stays 0 if the window disappears between the ownership test and the send.
    LRESULT result = 0;
    SendToOtherThread(window, message, wParam, lParam, Infinite, result);
    return result;
}

// The flags parameter is ignored, and the timeout applies only to windows of other threads. The
// result is written on success alone, so it keeps its old value when 0 is returned.
LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            DWORD_PTR* result)
{
    LRESULT answer = 0;
    bool exists;
    if (IsOwnWindow(window, exists)) {
        answer = CallWindow(window, message, wParam, lParam);
    } else if (!exists) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    } else {
        CheckSendToOtherThread("SendMessageTimeoutA to a window of another thread");
        // A window that vanished before the send is reported as ERROR_TIMEOUT too.
        if (SendToOtherThread(window, message, wParam, lParam, timeout, answer) != SendOutcome::Done) {
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
    }
    if (result)
        *result = static_cast<DWORD_PTR>(answer);
    return 1;
}

// For another thread's window this queues the message and returns without an answer; for an own
// window the procedure has finished before the return.
BOOL SendNotifyMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool exists;
    if (IsOwnWindow(window, exists)) {
        CallWindow(window, message, wParam, lParam);
        return TRUE;
    }
    if (!exists) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    // Looked up again because the lock was released after the ownership test and the window may be
    // gone by now.
    WindowRecord* record = manager.FindLocked(window);
    if (!record)
        return FALSE;
    auto sent = std::make_shared<SentMessage>();
    *sent = SentMessage{window, message, wParam, lParam, 0, false, true, nullptr};
    record->queue->incoming.push_back(sent);
    record->queue->Wake();
    return TRUE;
}

BOOL InSendMessage()
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    // True while the calling thread's queue records at least one send in progress.
    return CurrentQueueLocked().sendDepth > 0;
}

// Has three results: 0 for WM_QUIT, -1 for a bad argument and 1 otherwise. Since -1 also counts as
// true, a loop that tests only for nonzero would go on after an error.
BOOL GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (window && window != ThreadMessagesOnly && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    RetrieveMessage(*message, window, filterMin, filterMax, PM_REMOVE, true, true);
    return message->message != WM_QUIT;
}

// FALSE stands both for an error and for no matching message. Unlike GetMessageA it does not wait,
// and the caller's flags decide about removal.
BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!message)
        return FALSE;
    if (window && window != ThreadMessagesOnly && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return RetrieveMessage(*message, window, filterMin, filterMax, removeFlags, false, true) == Retrieval::Found;
}

BOOL WaitMessage()
{
    MSG ignored;
    // Waits as GetMessageA does, but PM_NOREMOVE leaves the message for the next retrieval.
    RetrieveMessage(ignored, nullptr, 0, 0, PM_NOREMOVE, true, false);
    return TRUE;
}

// Adds a character message to the queue and leaves the key message as it is, so the caller still
// dispatches that. Returns TRUE only if the key yields a character.
BOOL TranslateMessage(const MSG* message)
{
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    // GetKeyState sets the high bit of a signed SHORT for a held key, hence the test for a
    // negative value.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    int character = CharacterForKey(static_cast<int>(message->wParam), shift, control);
    if (!character)
        return FALSE;
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    PostedMessage posted;
    // Copying keeps the window, time, point and lParam of the key press; only the message and
    // wParam change.
    posted.msg = *message;
    posted.msg.message = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    posted.msg.wParam = static_cast<WPARAM>(character);
    // The character comes next, before anything else waiting in the queue.
    CurrentQueueLocked().posted.push_front(posted);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (!message)
        return 0;
    if (message->message == WM_TIMER && message->lParam) {
        // Only a timer set with this procedure may call it: a posted WM_TIMER cannot make us jump anywhere.
        if (IsKnownTimer(message->hwnd, message->wParam, message->lParam)) {
            // Called after IsKnownTimer has released the lock. A WM_TIMER whose procedure is not
            // recognised goes on to the window procedure like any other message.
            reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
            return 0;
        }
    }
    bool exists;
    // Messages without a window, and those for windows that are gone or belong to another thread,
    // are dropped with result 0.
    if (!message->hwnd || !IsOwnWindow(message->hwnd, exists))
        return 0;
    if (message->message == WM_PAINT)
        return DispatchPaint(*message);
    return CallWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    MessageQueue& queue = CurrentQueueLocked();
    // Quitting is a flag on the queue and not a posted entry, so a second call merely replaces the
    // exit code.
    queue.quitPosted = true;
    queue.quitCode = exitCode;
    queue.Wake();
}

UINT RegisterWindowMessageA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    // The same name yields the same id for every caller, which lets separate parts of the program
    // agree on a message.
    auto found = manager.registeredMessages.find(name);
    if (found != manager.registeredMessages.end())
        return found->second;
    // Ids end at 0xFFFF; after that new names get 0, while names already registered still find
    // theirs.
    if (manager.nextRegisteredMessage > 0xFFFF)
        return 0;
    UINT id = manager.nextRegisteredMessage++;
    manager.registeredMessages.emplace(name, id);
    return id;
}

DWORD GetMessageTime()
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    return CurrentQueueLocked().lastTime;
}

DWORD GetMessagePos()
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    POINT point = CurrentQueueLocked().lastPoint;
    // Packed like a mouse lParam, 16 bits for each coordinate, so negative positions need sign
    // extension when read.
    return MAKELONG(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

// Only WH_GETMESSAGE hooks are accepted, and the module handle is ignored. A thread id of 0 makes
// the hook count for all threads.
HHOOK SetWindowsHookExA(int hookId, HOOKPROC procedure, HINSTANCE, DWORD threadId)
{
    if (hookId != WH_GETMESSAGE || !procedure) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    HookRecord hook;
    // The handle is a running number and not a pointer, so it must never be dereferenced.
    hook.handle = reinterpret_cast<HHOOK>(manager.nextHook++);
    hook.kind = hookId;
    hook.procedure = procedure;
    hook.threadId = threadId;
    // Appending keeps the list in order of installation, which CallNextHookEx relies on.
    manager.hooks.push_back(hook);
    return hook.handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    auto found = std::find_if(manager.hooks.begin(), manager.hooks.end(),
                              [hook](const HookRecord& record) { return record.handle == hook; });
    if (found == manager.hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    manager.hooks.erase(found);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    HOOKPROC next = nullptr;
    {
        WindowManager& manager = WindowManager::Instance();
        Lock lock(manager.mutex);
        DWORD self = GetCurrentThreadId();
        // Searches from the newest hook backwards. With A, B and C installed in that order, C
        // passes on to B and B to A.
        auto current = std::find_if(manager.hooks.rbegin(), manager.hooks.rend(),
                                    [hook](const HookRecord& record) { return record.handle == hook; });
        if (current == manager.hooks.rend())
            return 0;
        // Skips hooks of another kind and those bound to other threads, so the next one is the
        // nearest older hook that applies here.
        for (auto it = current + 1; it != manager.hooks.rend(); ++it)
            if (it->kind == current->kind && (it->threadId == 0 || it->threadId == self)) {
                next = it->procedure;
                break;
            }
    }
    // The procedure is called after the lock is released. The oldest hook has no successor and
    // gets 0.
    return next ? next(code, wParam, lParam) : 0;
}
