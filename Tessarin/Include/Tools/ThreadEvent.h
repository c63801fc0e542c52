#pragma once

#include "Tools/IThreadEvent.h"

namespace Tessarin::Tools {

// An event that owns its implementation; it starts unset.
class ThreadEvent : public IThreadEvent {
public:
    explicit ThreadEvent(bool automaticReset);
    // A new, unset event with the other's reset mode.
    ThreadEvent(const ThreadEvent& other);
    ThreadEvent& operator=(const ThreadEvent&) { return *this; }
    ~ThreadEvent() override = default;
};

}  // namespace Tessarin::Tools
