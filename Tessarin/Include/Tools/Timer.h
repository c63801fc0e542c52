#pragma once

#include "Tools/ITimer.h"

namespace Tessarin::Tools {

// The timer object application code derives from; it owns its implementation.
class Timer : public ITimer {
public:
    explicit Timer(int deliveryMode);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() override;
};

}  // namespace Tessarin::Tools
