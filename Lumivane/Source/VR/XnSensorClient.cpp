/*
 * Turns the configuration folder into a full path and starts the sensor server singleton with it.
 */
#include "VR/XnSensorClient.h"

#include "VR/SensorServerSingleton.h"

#include <filesystem>

namespace Tessarin::VR {

SensorStatus XnSensorClient::StartInProcessServer(const char* configDirectory)
{
    // Null becomes an empty path, which is relative and so resolves to the module folder.
    std::filesystem::path folder(configDirectory != nullptr ? configDirectory : "");
    if (folder.is_relative())
        folder = (std::filesystem::path(SensorServerSingleton::GetKit()->GetModuleFolder()) / folder).lexically_normal();
    SensorServerSingleton::Start(folder.string().c_str());
    return kSensorStatusOK;
}

}  // namespace Tessarin::VR
