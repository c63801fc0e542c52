#pragma once

#include "Tools/IThreadEvent.h"

#include <condition_variable>
#include <mutex>

namespace Tessarin::Tools {

// An event on a condition variable. Setting and resetting cannot fail here, so there is nothing to retry.
class ThreadEventImp : public IThreadEvent {
public:
    explicit ThreadEventImp(IThreadEvent* owner);

    bool Wait() override;
    bool Set() override;
    bool Reset() override;
    bool IsSet() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    bool m_signalled;
    int m_waiters = 0;
};

}  // namespace Tessarin::Tools
