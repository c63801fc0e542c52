#pragma once

#include "MessageQueue.h"
#include "WindowManager.h"

namespace Platform::Detail {

// Handles every message other threads have sent to the calling thread's windows.
void ServeIncomingSends(MessageQueue& queue);
// Sleeps until the queue is woken, the display back end (when this thread owns it) has events, or the time
// (milliseconds, negative for none) runs out.
void WaitForWake(MessageQueue& queue, int timeoutMilliseconds);
// Milliseconds until the thread's next timer is due, or -1 when it has none.
int TimeoutToNextTimerLocked(WindowManager& manager, const MessageQueue& queue);
// Whether GetMessageA would return at once.
bool HasWorkLocked(WindowManager& manager, MessageQueue& queue);

enum class Retrieval { Found, Empty };
// The heart of GetMessageA and PeekMessageA: serves sent messages, then takes the first posted message, the quit
// message, a paint or a due timer that passes the filter. With wait it sleeps until one comes.
Retrieval RetrieveMessage(MSG& out, HWND filter, UINT filterMin, UINT filterMax, UINT flags, bool wait,
                          bool runHooks);

// The message that ShowWindowAsync sends without waiting; the window's thread carries it out as it serves it.
UINT ShowWindowAsyncMessage();

}  // namespace Platform::Detail
