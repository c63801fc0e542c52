#pragma once

#include <condition_variable>
#include <mutex>

// A counting semaphore with the meaning the frame ring's protocol was written for: a count between 0 and a fixed
// maximum, a wait with a time-out, and a release that would pass the maximum fails and changes nothing. A maximum
// of 0 or less makes a semaphore that no wait and no release ever succeeds on.
class CountedSemaphore {
public:
    CountedSemaphore(int initialCount, int maximumCount);
    CountedSemaphore(const CountedSemaphore&) = delete;
    CountedSemaphore& operator=(const CountedSemaphore&) = delete;

    // Takes one count, waiting at most that long; false on time-out.
    bool Wait(unsigned milliseconds);
    // Adds count; false, with nothing added, when the maximum would be passed or count is not positive.
    bool Release(int count = 1);

    int GetCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_available;
    int m_count;
    int m_maximum;
};
