#pragma once

#include "VR/ISensorServerKit.h"

namespace Tessarin::VR {

// The sensor client's routine that starts the sensor server, here a thread of the application.
class XnSensorClient {
public:
    // A relative configuration folder is taken as a full path within the Kinect module's folder; the process's
    // current directory is left alone. Answers OK once the server's start was asked for.
    static SensorStatus StartInProcessServer(const char* configDirectory);
};

}  // namespace Tessarin::VR
