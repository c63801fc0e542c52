/*
 * Forwards the reachability probe and the connection request to KinectSensor, whose own thread
 * then connects.
 */
#include "VR/ScanDevices.h"

#include "VR/KinectSensor.h"

namespace Tessarin::VR {

bool IsKinectReachable()
{
    return KinectSensor::IsAvailable();
}

IScan* ConnectKinect(int32_t deviceIndex, Workflow::IWorkflow* owner)
{
    return CreateKinectSensor(deviceIndex, owner);
}

}  // namespace Tessarin::VR
