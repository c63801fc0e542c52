#pragma once

#include "Tools/ISemaphore.h"

#include <cstdint>

namespace Tessarin::Tools {

// The portable half of a semaphore implementation: its maximum and the calling thread's hold record.
class SemaphoreBaseImp : public ISemaphore {
public:
    SemaphoreBaseImp(ISemaphore* owner, int maximumCount);

    int GetMaximumCount() override { return m_maximumCount; }
    int GetCountHeldByThisThread() override;
    void AddToHistory(const std::string& text) override;

protected:
    // Changes the calling thread's hold record by delta; a record that falls to 0 or below is removed.
    void AddToHeldCount(int delta);

private:
    int m_maximumCount;
    // Hold records are keyed by this number, never by address, so a new semaphore at a reused address does not
    // inherit a dead one's records.
    uint64_t m_uniqueID;
};

}  // namespace Tessarin::Tools
