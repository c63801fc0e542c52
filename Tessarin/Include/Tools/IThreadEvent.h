#pragma once

#include "Type/IBridge.h"

namespace Tessarin::Tools {

// A wake-up signal between threads, manual or automatic reset. Waits never time out.
class IThreadEvent : public Type::IBridge {
public:
    explicit IThreadEvent(bool automaticReset);
    IThreadEvent(IThreadEvent* owner, bool automaticReset);
    IThreadEvent(const IThreadEvent& other);
    IThreadEvent& operator=(const IThreadEvent&) { return *this; }
    ~IThreadEvent() override = default;

    virtual bool Wait();
    virtual bool Set();
    virtual bool Reset();
    // True when signalled; on an automatic-reset event a true answer also resets it.
    virtual bool IsSet();

    bool IsAutomaticReset() const { return m_automaticReset; }
    int GetRunningNumber() const { return m_runningNumber; }

private:
    IThreadEvent* CheckedImplementation(int line) const;

    int m_runningNumber;
    bool m_automaticReset;
};

IThreadEvent* CreateThreadEventImp(IThreadEvent* owner);

}  // namespace Tessarin::Tools
