#pragma once

#include "Platform/User.h"

#include <deque>
#include <memory>
#include <vector>

namespace Platform::Detail {

class MessageQueue;

// A message sent from another thread, waiting to be handled by the window's thread. Shared, because a sender that
// stops waiting (time-out, notification) leaves it to the receiver.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool abandoned = false;  // the sender does not wait (any more); nobody reads the result
    MessageQueue* sender = nullptr;
};

// A posted message, with the key-state change it carries (taken into the thread's key state when removed).
struct PostedMessage {
    MSG msg{};
    int keyChanged = 0;  // virtual key whose state changes, 0 for none
    bool keyDown = false;
};

// The queue of one thread. Its fields are guarded by the manager's lock; the wake handle (an eventfd) is signalled
// whenever something arrives, so a waiting thread can sleep on it together with other descriptors.
class MessageQueue {
public:
    explicit MessageQueue(DWORD threadId);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    DWORD ThreadId() const { return m_threadId; }
    int WakeHandle() const { return m_wakeHandle; }
    void Wake() const;
    void DrainWake() const;

    std::deque<PostedMessage> posted;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    std::vector<HWND> invalidWindows;  // windows of this thread waiting for WM_PAINT, oldest first
    bool quitPosted = false;
    int quitCode = 0;
    int sendDepth = 0;  // > 0 while a message sent from another thread is being handled
    bool idle = false;  // waiting in GetMessageA with nothing to do
    DWORD lastTime = 0;
    POINT lastPoint{};

private:
    DWORD m_threadId;
    int m_wakeHandle;
};

}  // namespace Platform::Detail
