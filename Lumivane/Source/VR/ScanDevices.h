#pragma once

#include <cstdint>

namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::VR {

class IScan;

// The devices this build drives, for the device registry and the acquisition screen: the Kinect where OpenNI is
// built in (KinectDevices.cpp), none in a build without it (NoScanDevices.cpp), whose device list then holds
// "none" alone.
bool IsKinectReachable();
// A Kinect that starts connecting in the background, or null where the build has none.
IScan* ConnectKinect(int32_t deviceIndex, Workflow::IWorkflow* owner);

}  // namespace Tessarin::VR
