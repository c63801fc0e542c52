#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

// An event that, once set, lets exactly one wait through and then is clear again.
class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    // True when the event was set within the time (and clears it); false on time-out.
    bool Wait(unsigned milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_signalled;
    bool m_set = false;
};

// Events are shared as handles are: the ring may hand out the event its signaller owns, and a waiter keeps it
// alive while it waits.
using EventHandle = std::shared_ptr<AutoResetEvent>;
