/*
 * Answers for a build with no scanner: nothing is reachable, and connecting yields null.
 */
#include "VR/ScanDevices.h"

namespace Tessarin::VR {

bool IsKinectReachable()
{
    return false;
}

IScan* ConnectKinect(int32_t, Workflow::IWorkflow*)
{
    return nullptr;
}

}  // namespace Tessarin::VR
