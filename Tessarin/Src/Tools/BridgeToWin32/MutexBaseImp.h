#pragma once

#include "Tools/IMutex.h"

#include <atomic>
#include <cstdint>

namespace Tessarin::Tools {

// The portable half of a mutex implementation: the hold record, read by any thread without a lock.
class MutexBaseImp : public IMutex {
public:
    explicit MutexBaseImp(IMutex* owner) : IMutex(owner) {}

    Type::Result IsLocked() override;
    bool IsHeld() override { return m_locked.load(); }
    uint32_t GetLockingThreadID() override { return m_lockingThread.load(); }
    void PushLockInfo(const std::string& text) override;
    void PopLockInfo() override;

protected:
    std::atomic<bool> m_locked{false};
    std::atomic<int> m_holdCount{0};
    std::atomic<uint32_t> m_lockingThread{0};
};

}  // namespace Tessarin::Tools
