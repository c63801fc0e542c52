#pragma once

#include "Type/BaseID.h"

namespace Tessarin::Tools {

// A process-wide service object: created on first use, found by its class identifier, destroyed at exit in
// the order of its destruction sequence. The registry owns it from its registration on.
class ISingleton {
public:
    virtual ~ISingleton() = default;
    virtual Type::ClassID GetClassID() = 0;
    virtual void OnCreate() {}
    virtual void OnDestroy() {}
};

}  // namespace Tessarin::Tools
