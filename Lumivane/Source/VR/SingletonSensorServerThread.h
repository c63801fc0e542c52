#pragma once

#include "Tools/Thread.h"

namespace Tessarin::VR {

// The thread "SingletonSensorServerThread" on which the in-process sensor server runs.
class SingletonSensorServerThread : public Tools::Thread {
public:
    SingletonSensorServerThread();
    ~SingletonSensorServerThread() override;
};

}  // namespace Tessarin::VR
