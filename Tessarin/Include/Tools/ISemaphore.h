#pragma once

#include "Type/IBridge.h"
#include "Type/Result.h"

#include <string>

namespace Tessarin::Tools {

// A counting semaphore that knows how many counts each thread holds, so a holder can ask again without
// blocking itself, give back only what it holds, or collect all counts.
class ISemaphore : public Type::IBridge {
public:
    ISemaphore();
    explicit ISemaphore(ISemaphore* owner);
    ISemaphore(const ISemaphore& other);
    ISemaphore& operator=(const ISemaphore&) { return *this; }
    ~ISemaphore() override = default;

    // handle receives the number of counts this call acquired. With reentry set, a thread that already holds
    // counts takes none.
    virtual Type::Result Acquire(int count, const char* who, int* handle, bool reentry);
    virtual Type::Result Release(int count);
    virtual int GetMaximumCount();
    virtual int GetCountHeldByThisThread();
    virtual void AddToHistory(const std::string& text);

    int GetRunningNumber() const { return m_runningNumber; }

private:
    ISemaphore* CheckedImplementation(int line) const;

    int m_runningNumber;
};

ISemaphore* CreateSemaphoreImp(ISemaphore* owner, int count);

}  // namespace Tessarin::Tools
