#pragma once

#include "Type/IBridge.h"

#include <cstdint>

namespace Tessarin::Tools {

// A periodic or one-shot timer; the deriving class overrides OnTimer. The delivery mode says where OnTimer runs:
// 0 on the process's shared timer thread, 1 on the timer's own thread, 2 on the thread whose message loop
// received the tick. A deriving class whose OnTimer uses its own members calls Stop in its destructor: Stop
// waits for a tick being delivered on another thread.
class ITimer : public Type::IBridge {
public:
    explicit ITimer(int deliveryMode) : m_deliveryMode(deliveryMode) {}
    ITimer(ITimer* owner, int deliveryMode) : Type::IBridge(owner), m_deliveryMode(deliveryMode) {}
    ITimer(const ITimer& other) : Type::IBridge(other), m_deliveryMode(other.m_deliveryMode) {}
    ITimer& operator=(const ITimer&) { return *this; }
    ~ITimer() override = default;

    virtual void Start(uint32_t milliseconds, bool repeat);
    virtual void Stop();
    virtual bool IsRunning();
    virtual int GetTimerID();
    virtual void OnTimer() {}
    // Stop without waiting for a tick being delivered: for callers that hold a lock the tick may be waiting for.
    virtual void Disarm();

    int GetDeliveryMode() const { return m_deliveryMode; }

private:
    ITimer* CheckedImplementation(int line) const;

    int m_deliveryMode;
};

ITimer* CreateTimerImp(ITimer* owner);

}  // namespace Tessarin::Tools
