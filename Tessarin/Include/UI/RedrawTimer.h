#pragma once

#include "Tools/ReaderWriter.h"
#include "Tools/Timer.h"

#include <atomic>
#include <cstdint>

namespace Tessarin::UI {

class BaseImp;

// The one-shot timer behind a window's redraw requests. Requests made while a tick is pending merge into it;
// the tick, on the shared timer thread, invalidates the window, whose paint then comes on the window's thread.
// The window with the keyboard focus is served in half the interval.
class RedrawTimer : public Tools::Timer, public Tools::ReaderWriter {
public:
    explicit RedrawTimer(int32_t intervalMilliseconds);
    // Waits for a tick being delivered.
    ~RedrawTimer() override;

    void OnTimer() override;
    void SetWindow(BaseImp* window);
    void Trigger();
    int32_t GetInterval() const { return m_interval; }
    // The delay the last Trigger started the timer with.
    uint32_t GetLastStart() const { return m_lastStart.load(); }

private:
    BaseImp* m_window = nullptr;
    int32_t m_interval;
    std::atomic<uint32_t> m_lastStart{0};
};

}  // namespace Tessarin::UI
