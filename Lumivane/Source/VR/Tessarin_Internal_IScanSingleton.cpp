#include "VR/Tessarin_Internal_IScanSingleton.h"

#include "Tools/SingletonAccess.h"
#include "VR/ScanDevices.h"
#include "VR/VRIdentifiers.h"

#include <atomic>
#include <mutex>

namespace Tessarin::VR {

namespace {

constexpr int32_t kScanRegistryDestructionSequence = 0;

std::atomic<Tessarin_Internal_IScanSingleton*> g_scanRegistry{nullptr};
Tools::SingletonCleanup<Tessarin_Internal_IScanSingleton> g_scanRegistryCleanup(g_scanRegistry);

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
    Tools::ReleaseCachedSingleton(g_scanRegistry, this);
}

Type::ClassID Tessarin_Internal_IScanSingleton::GetClassID()
{
    return ClassID_Tessarin_Internal_IScanSingleton();
}

Tessarin_Internal_IScanSingleton* Tessarin_Internal_IScanSingleton::Get()
{
    return Tools::ObtainSingleton(g_scanRegistry, ClassID_Tessarin_Internal_IScanSingleton(),
                                  kScanRegistryDestructionSequence);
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
