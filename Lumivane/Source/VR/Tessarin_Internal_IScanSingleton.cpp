#include "VR/Tessarin_Internal_IScanSingleton.h"

#include "Tools/SingletonAccess.h"
#include "VR/ScanDevices.h"
#include "VR/VRIdentifiers.h"

#include <atomic>
#include <mutex>

namespace Tessarin::VR {

namespace {

Tools::SingletonCleanup<Tessarin_Internal_IScanSingleton> g_scanRegistryCleanup;

std::mutex& ScanAvailabilityMutex()
{
    static std::mutex mutex;
    return mutex;
}

Tessarin_Internal_IScanSingleton::AvailabilityQuery& ScanAvailabilityQuery()
{
    static Tessarin_Internal_IScanSingleton::AvailabilityQuery query;
    return query;
}

bool IsScanDeviceAvailable()
{
    Tessarin_Internal_IScanSingleton::AvailabilityQuery query;
    {
        std::lock_guard<std::mutex> lock(ScanAvailabilityMutex());
        query = ScanAvailabilityQuery();
    }
    return query ? query() : IsKinectReachable();
}

}  // namespace

Tessarin_Internal_IScanSingleton::~Tessarin_Internal_IScanSingleton()
{
    Forget(this);
}

Tessarin_Internal_IScanSingleton* Tessarin_Internal_IScanSingleton::Get()
{
    return Tessarin_Internal_IScanSingleton::Obtain();
}

void Tessarin_Internal_IScanSingleton::RegisterKinectSensor()
{
    m_devices.clear();
    if (IsScanDeviceAvailable())
        m_devices[1] = ScanDeviceInfo{1, "Microsoft", "Kinect Sensor"};
}

Tessarin_Internal_IScanSingleton::AvailabilityQuery Tessarin_Internal_IScanSingleton::SetAvailabilityQuery(
    AvailabilityQuery query)
{
    std::lock_guard<std::mutex> lock(ScanAvailabilityMutex());
    std::swap(ScanAvailabilityQuery(), query);
    return query;
}

}  // namespace Tessarin::VR
