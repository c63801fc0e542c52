#pragma once

#include "SemaphoreBaseImp.h"
#include "Tools/Mutex.h"

#include <condition_variable>
#include <mutex>

namespace Tessarin::Tools {

// Counts on a condition variable. Acquisitions that need counts go one at a time through the acquire mutex,
// so a thread collecting several counts is not overtaken by later arrivals.
class SemaphoreImp : public SemaphoreBaseImp {
public:
    SemaphoreImp(ISemaphore* owner, int maximumCount);

    Type::Result Acquire(int count, const char* who, int* handle, bool reentry) override;
    Type::Result Release(int count) override;

private:
    void WaitForOneCount();

    Mutex m_acquireMutex;
    std::mutex m_countMutex;
    std::condition_variable m_countFreed;
    int m_available;
};

}  // namespace Tessarin::Tools
