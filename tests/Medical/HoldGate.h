#pragma once

#include <atomic>
#include <future>

namespace MedicalTest {

// Holds the first thread that reaches it until another releases it, so that the other sees the state in between.
class HoldGate {
public:
    // Waits here until Release, the first time only.
    void HoldOnce()
    {
        if (m_held.exchange(true))
            return;
        m_entered.set_value();
        m_release.get_future().wait();
    }
    void WaitUntilHeld() { m_entered.get_future().wait(); }
    void Release() { m_release.set_value(); }

private:
    std::atomic<bool> m_held{false};
    std::promise<void> m_entered;
    std::promise<void> m_release;
};

}  // namespace MedicalTest
