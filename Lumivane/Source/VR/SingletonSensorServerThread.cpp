#include "VR/SingletonSensorServerThread.h"

namespace Tessarin::VR {

SingletonSensorServerThread::SingletonSensorServerThread() : Tools::Thread("SingletonSensorServerThread") {}

SingletonSensorServerThread::~SingletonSensorServerThread() = default;

}  // namespace Tessarin::VR
