#include "VR/SensorServerSingleton.h"

#include "Tools/SingletonAccess.h"
#include "Tools/StringUtilities.h"
#include "VR/SensorKinectServerKit.h"
#include "VR/VRIdentifiers.h"

#include <atomic>
#include <mutex>

namespace Tessarin::VR {

namespace {

// At exit, while the process is still whole, the server thread is stopped with the module's other singletons.
Tools::SingletonCleanup<SensorServerSingleton> g_sensorServerCleanup;

std::mutex& SensorKitMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ISensorServerKit>& SensorKit()
{
    static std::shared_ptr<ISensorServerKit> kit;
    return kit;
}

// The configuration folder is held apart from the singleton's other state: Start writes it before the thread
// starts, the thread reads it when it begins.
std::mutex& SensorDirectoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

void PrintSensorFailure(ISensorServerKit& kit, const char* format, SensorStatus status)
{
    kit.Print(Tools::FormatToString(format, GetSensorStatusText(status).c_str()));
}

}  // namespace

SensorServerSingleton::SensorServerSingleton() = default;

SensorServerSingleton::~SensorServerSingleton()
{
    Forget(this);
    // The thread runs this object's OnRun: it must end before the members and the derived part go.
    Stop();
}

void SensorServerSingleton::OnRun(void*)
{
    RunServer(GetConfigDirectory(), *this);
}

SensorServerSingleton* SensorServerSingleton::Get()
{
    return SensorServerSingleton::Obtain();
}

void SensorServerSingleton::Start(const char* configDirectory)
{
    SensorServerSingleton* server = Get();
    if (server == nullptr || server->IsRunning())
        return;
    {
        std::lock_guard<std::mutex> lock(SensorDirectoryMutex());
        server->m_configDirectory = configDirectory != nullptr ? configDirectory : "";
    }
    static_cast<Tools::IThread*>(server)->Start(nullptr).IsTrue();
}

std::string SensorServerSingleton::GetConfigDirectory() const
{
    std::lock_guard<std::mutex> lock(SensorDirectoryMutex());
    return m_configDirectory;
}

SensorStatus SensorServerSingleton::RunServer(const std::string& configDirectory, Tools::IThread& thread)
{
    const std::shared_ptr<ISensorServerKit> kit = GetKit();
    kit->Print("Starting sensor server...\n");
    std::string configFile;
    SensorStatus status = kit->ResolveGlobalConfigFile(configDirectory, configFile);
    if (status != kSensorStatusOK) {
        PrintSensorFailure(*kit, "Failed to Resolving global config file: %s\n", status);
        return status;
    }
    status = kit->InitializeDDK(configFile);
    if (status != kSensorStatusOK) {
        PrintSensorFailure(*kit, "Failed to Initializing DDK: %s\n", status);
        return status;
    }
    kit->Print("Running...\n");
    status = kit->RunServerLoop(configFile, thread);
    if (status != kSensorStatusOK) {
        PrintSensorFailure(*kit, "Failed to starting sensor server: %s\n", status);
        return status;
    }
    kit->Print("\nShutting down sensor server...\n");
    kit->ShutdownDDK();
    return kSensorStatusOK;
}

std::shared_ptr<ISensorServerKit> SensorServerSingleton::SetKit(std::shared_ptr<ISensorServerKit> kit)
{
    std::lock_guard<std::mutex> lock(SensorKitMutex());
    std::swap(SensorKit(), kit);
    return kit;
}

std::shared_ptr<ISensorServerKit> SensorServerSingleton::GetKit()
{
    std::lock_guard<std::mutex> lock(SensorKitMutex());
    if (!SensorKit())
        SensorKit() = std::make_shared<SensorKinectServerKit>();
    return SensorKit();
}

}  // namespace Tessarin::VR
