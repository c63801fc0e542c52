#pragma once

#include "Tools/SingletonAccess.h"
#include "VR/VRIdentifiers.h"
#include "VR/ScanDeviceInfo.h"

#include <functional>
#include <map>

namespace Tessarin::VR {

// The devices that can be offered to the user, by key. Rebuilt and read on the thread that asks for the device
// list; it has no lock of its own.
class Tessarin_Internal_IScanSingleton
    : public Tools::Singleton<Tessarin_Internal_IScanSingleton, ClassID_Tessarin_Internal_IScanSingleton, 0> {
public:
    // Whether a device can be reached; the real one asks the build's devices (IsKinectReachable).
    using AvailabilityQuery = std::function<bool()>;

    Tessarin_Internal_IScanSingleton() = default;
    ~Tessarin_Internal_IScanSingleton() override;

    static Tessarin_Internal_IScanSingleton* Get();

    // Clears the registry and, when the Kinect can be reached, registers it under key 1.
    void RegisterKinectSensor();
    const std::map<int32_t, ScanDeviceInfo>& GetDevices() const { return m_devices; }

    // Replaces the availability query (an empty one restores the real query); answers the one it replaced.
    static AvailabilityQuery SetAvailabilityQuery(AvailabilityQuery query);

private:
    std::map<int32_t, ScanDeviceInfo> m_devices;
};

}  // namespace Tessarin::VR
