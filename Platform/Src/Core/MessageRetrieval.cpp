/*
 * Finds the next message for a thread and puts the thread to sleep when there is none.
 * RetrieveMessage loops over draining the wake signal, reading display events, serving sends from
 * other threads and trying the message sources, then waits in poll. The queues, timers and key
 * states are read and changed under the manager's lock, which is let go before window procedures,
 * hooks and the back end's event processing run.
 */
#include "MessageRetrieval.h"

#include <poll.h>

#include <algorithm>
#include <climits>

namespace Platform::Detail {

namespace {

// The window filter -1 asks for messages that belong to no window.
const HWND ThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

// A range of 0 to 0 means no range; otherwise both ends are included. A window filter also lets
// through messages for the windows below it.
bool PassesFilterLocked(WindowManager& manager, HWND window, UINT message, HWND filter, UINT filterMin,
                        UINT filterMax)
{
    if (filterMin || filterMax)
        if (message < filterMin || message > filterMax)
            return false;
    if (!filter)
        return true;
    if (filter == ThreadMessagesOnly)
        return window == nullptr;
    return window == filter || manager.IsDescendantLocked(filter, window);
}

// Brings the thread-visible key state up to date as a key message is removed, so it matches the
// messages read so far. Bit 0x80 means down and bit 0x01 is the toggle: from 0x00 a press gives
// 0x81, a repeat leaves 0x81, the release gives 0x01 and the next press 0x80.
void ApplyKeyChange(WindowManager& manager, const PostedMessage& posted)
{
    if (!posted.keyChanged)
        return;
    BYTE& state = manager.syncKeys[posted.keyChanged & 0xFF];
    if (posted.keyDown && !(state & 0x80))
        state ^= 0x01;  // toggle state, as caps lock keeps it
    state = static_cast<BYTE>(posted.keyDown ? (state | 0x80) : (state & ~0x80));
}

bool TakePostedLocked(WindowManager& manager, MessageQueue& queue, MSG& out, HWND filter, UINT filterMin,
                      UINT filterMax, bool remove)
{
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!PassesFilterLocked(manager, it->msg.hwnd, it->msg.message, filter, filterMin, filterMax))
            continue;
        // Copied before the erase, which ends the entry's life.
        out = it->msg;
        if (remove) {
            ApplyKeyChange(manager, *it);
            queue.posted.erase(it);
        }
        return true;
    }
    return false;
}

// A paint is not consumed here, so there is no remove flag: the window stays listed, and gives
// WM_PAINT again, until ValidateLocked takes it off. Hidden windows are passed over but keep their
// place.
bool TakePaintLocked(WindowManager& manager, MessageQueue& queue, MSG& out, HWND filter, UINT filterMin,
                     UINT filterMax)
{
    for (HWND window : queue.invalidWindows) {
        if (!manager.IsVisibleLocked(window) ||
            !PassesFilterLocked(manager, window, WM_PAINT, filter, filterMin, filterMax))
            continue;
        out = MSG{window, WM_PAINT, 0, 0, 0, {}};
        return true;
    }
    return false;
}

bool TakeTimerLocked(WindowManager& manager, MessageQueue& queue, MSG& out, HWND filter, UINT filterMin,
                     UINT filterMax, bool remove)
{
    uint64_t now = MonotonicMilliseconds();
    for (TimerRecord& timer : manager.timers) {
        if (timer.threadId != queue.ThreadId() || timer.due > now ||
            !PassesFilterLocked(manager, timer.window, WM_TIMER, filter, filterMin, filterMax))
            continue;
        out = MSG{timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure), 0, {}};
        // Counted from now and not from the missed due time, so a late timer gives one message and
        // no burst. Due at 1000 with period 50 and read at 1230, it is next due at 1280. A period
        // of 0 counts as 1.
        if (remove)
            timer.due = now + std::max<UINT>(timer.period, 1);
        return true;
    }
    return false;
}

bool TakeMessageLocked(WindowManager& manager, MessageQueue& queue, MSG& out, HWND filter, UINT filterMin,
                       UINT filterMax, bool remove)
{
    if (TakePostedLocked(manager, queue, out, filter, filterMin, filterMax, remove))
        return true;
    // Quit waits until no posted message passes the filter, and is itself delivered whatever the
    // filter says.
    if (queue.quitPosted) {
        out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, 0, {}};
        if (remove)
            queue.quitPosted = false;
        return true;
    }
    if (TakePaintLocked(manager, queue, out, filter, filterMin, filterMax))
        return true;
    return TakeTimerLocked(manager, queue, out, filter, filterMin, filterMax, remove);
}

bool OwnsBackendLocked(const WindowManager& manager, const MessageQueue& queue)
{
    return manager.backend && manager.backendThread == queue.ThreadId();
}

void ProcessBackendEvents(MessageQueue& queue)
{
    WindowManager& manager = WindowManager::Instance();
    DisplayBackend* backend;
    {
        Lock lock(manager.mutex);
        if (!OwnsBackendLocked(manager, queue))
            return;
        backend = manager.backend.get();
    }
    pollfd descriptor{backend->EventDescriptor(), POLLIN, 0};
    // A zero timeout only looks whether events are there, so this step does not block.
    if (descriptor.fd >= 0 && poll(&descriptor, 1, 0) > 0)
        backend->ProcessEvents();
}

void RunGetMessageHooks(MSG& msg, UINT flags)
{
    WindowManager& manager = WindowManager::Instance();
    HOOKPROC first = nullptr;
    {
        Lock lock(manager.mutex);
        DWORD self = GetCurrentThreadId();
        // Searched from the newest hook back, and only the first match is called. A thread id of 0
        // matches all threads.
        for (auto it = manager.hooks.rbegin(); it != manager.hooks.rend(); ++it)
            if (it->kind == WH_GETMESSAGE && (it->threadId == 0 || it->threadId == self)) {
                first = it->procedure;
                break;
            }
    }
    // Called after the lock is released, with a pointer to the message, so the hook can change
    // what the caller receives.
    if (first)
        first(HC_ACTION, flags & PM_REMOVE, reinterpret_cast<LPARAM>(&msg));
}

}  // namespace

void ServeIncomingSends(MessageQueue& queue)
{
    WindowManager& manager = WindowManager::Instance();
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            Lock lock(manager.mutex);
            if (queue.incoming.empty())
                return;
            sent = queue.incoming.front();
            queue.incoming.pop_front();
            // Raised before the lock is let go, so the depth is above zero for as long as the
            // window procedure runs.
            ++queue.sendDepth;
        }
        LRESULT result = 0;
        if (sent->message == ShowWindowAsyncMessage())
            ShowWindow(sent->window, static_cast<int>(sent->wParam));
        else
            result = CallWindow(sent->window, sent->message, sent->wParam, sent->lParam);
        // Result and done flag are set under the lock before the wake, so a sender that wakes
        // finds both. The sender of an abandoned message is not touched, as it no longer waits.
        Lock lock(manager.mutex);
        --queue.sendDepth;
        sent->result = result;
        sent->done = true;
        if (!sent->abandoned)
            sent->sender->Wake();
    }
}

// A wake, a time-out and a failed poll all simply return; the caller has to look at the queue
// again. The wake signal is left set for the next DrainWake.
void WaitForWake(MessageQueue& queue, int timeoutMilliseconds)
{
    WindowManager& manager = WindowManager::Instance();
    pollfd descriptors[2] = {{queue.WakeHandle(), POLLIN, 0}, {-1, POLLIN, 0}};
    DisplayBackend* backend = nullptr;
    {
        Lock lock(manager.mutex);
        if (OwnsBackendLocked(manager, queue)) {
            backend = manager.backend.get();
            descriptors[1].fd = backend->EventDescriptor();
        }
    }
    // A back end without a descriptor gives -1, and then only the wake handle is polled.
    nfds_t count = descriptors[1].fd >= 0 ? 2 : 1;
    if (poll(descriptors, count, timeoutMilliseconds) > 0 && count == 2 && (descriptors[1].revents & POLLIN))
        backend->ProcessEvents();
}

int TimeoutToNextTimerLocked(WindowManager& manager, const MessageQueue& queue)
{
    uint64_t due = manager.NextTimerDueLocked(queue.ThreadId());
    if (due == UINT64_MAX)
        return -1;
    uint64_t now = MonotonicMilliseconds();
    if (due <= now)
        return 0;
    // Limited to what poll's int timeout can hold. A timer due at 5000 with the clock at 4200
    // gives 800.
    return static_cast<int>(std::min<uint64_t>(due - now, INT_MAX));
}

// Looks with no filter and without removing, so posted messages, the quit flag and timers stay as
// they are.
bool HasWorkLocked(WindowManager& manager, MessageQueue& queue)
{
    MSG ignored;
    return !queue.incoming.empty() || TakeMessageLocked(manager, queue, ignored, nullptr, 0, 0, false);
}

Retrieval RetrieveMessage(MSG& out, HWND filter, UINT filterMin, UINT filterMax, UINT flags, bool wait,
                          bool runHooks)
{
    WindowManager& manager = WindowManager::Instance();
    MessageQueue* queue;
    {
        Lock lock(manager.mutex);
        queue = &CurrentQueueLocked();
    }
    bool remove = (flags & PM_REMOVE) != 0;
    for (;;) {
        // Drained before the sources are checked: a wake that comes after this leaves the handle
        // readable, and the poll below returns at once. Draining after the check could swallow the
        // signal for a message that had just arrived.
        queue->DrainWake();
        ProcessBackendEvents(*queue);
        ServeIncomingSends(*queue);
        int timeout;
        {
            Lock lock(manager.mutex);
            if (TakeMessageLocked(manager, *queue, out, filter, filterMin, filterMax, remove)) {
                // Quit, paint and timer messages are built with time 0 and get their time here; a
                // posted message that has a time keeps it.
                if (!out.time)
                    out.time = GetTickCount();
                queue->lastTime = out.time;
                queue->lastPoint = out.pt;
                break;
            }
            if (!wait)
                return Retrieval::Empty;
            timeout = TimeoutToNextTimerLocked(manager, *queue);
            // A send that arrived since ServeIncomingSends ran still counts as work, so the thread
            // is not marked idle then.
            queue->idle = queue->incoming.empty();
        }
        WaitForWake(*queue, timeout);
        Lock lock(manager.mutex);
        queue->idle = false;
    }
    if (runHooks)
        RunGetMessageHooks(out, flags);
    return Retrieval::Found;
}

}  // namespace Platform::Detail
