#pragma once

#include "MutexBaseImp.h"

#include <mutex>

namespace Tessarin::Tools {

// A mutex on a recursive pthread mutex; the owner check is made before the native lock is touched, so a
// thread that does not hold the lock never releases it.
class MutexImp : public MutexBaseImp {
public:
    explicit MutexImp(IMutex* owner) : MutexBaseImp(owner) {}

    Type::Result Lock(const char* who) override;
    Type::Result Unlock() override;
    Type::Result TryLock(const char* who) override;

private:
    void RecordHold(const char* who);

    std::recursive_mutex m_native;
    // The holds that pushed a text (diagnostics were on when they were taken); only the holder changes it.
    int m_holdTexts = 0;
};

}  // namespace Tessarin::Tools
