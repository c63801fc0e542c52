#pragma once

#include "Tools/IThread.h"

#include <string>

namespace Tessarin::Tools {

// The thread object that application code derives from. A deriving class whose OnRun uses its own members
// calls Stop in its own destructor or is wrapped in SafeThreadDestroy<T>.
class Thread : public IThread {
public:
    explicit Thread(const std::string& name);
    // A thread of its own under the other's name, not running.
    Thread(const Thread& other);
    Thread& operator=(const Thread&) { return *this; }
    ~Thread() override;
};

}  // namespace Tessarin::Tools
