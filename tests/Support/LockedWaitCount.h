#pragma once

// Counts, for the length of a test, the waits for another thread that found a lock held by the waiting thread: the
// checks are on meanwhile and report here rather than aborting the test program.
#include "Tools/HeldLocks.h"

#include <atomic>

namespace LumivaneTest {

class LockedWaitCount {
public:
    LockedWaitCount() : m_checked(Tessarin::Tools::CheckedWaitsOn())
    {
        Count() = 0;
        Tessarin::Tools::SetCheckedWaits(true);
        m_report = Tessarin::Tools::SetLockedWaitReport(&Note);
    }
    ~LockedWaitCount()
    {
        Tessarin::Tools::SetLockedWaitReport(m_report);
        Tessarin::Tools::SetCheckedWaits(m_checked);
    }
    LockedWaitCount(const LockedWaitCount&) = delete;
    LockedWaitCount& operator=(const LockedWaitCount&) = delete;

    int Waits() const { return Count().load(); }

private:
    static std::atomic<int>& Count()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static void Note(const char*, int) { ++Count(); }

    bool m_checked;
    Tessarin::Tools::LockedWaitReport m_report = nullptr;
};

}  // namespace LumivaneTest
