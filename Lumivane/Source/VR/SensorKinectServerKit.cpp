#include "VR/SensorKinectServerKit.h"

#include <XnStatus.h>
#include <XnStatusCodes.h>
#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace Tessarin::VR {

namespace {

constexpr const char* kOpenNIModuleList = "/var/lib/ni/modules.xml";
constexpr const char* kKinectModuleFile = "libXnDeviceSensorV2.so.0";
// The buffer size the module's configuration call is given.
constexpr uint32_t kSensorConfigPathSize = 260;
// What a call answers when the module could not be loaded or bound.
constexpr SensorStatus kSensorKitUnavailable = XN_STATUS_ERROR;

std::string ReadKinectModuleList()
{
    std::ifstream in(kOpenNIModuleList);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename Call>
bool BindSensorCall(void* module, const char* name, Call& call, std::string& error)
{
    call = reinterpret_cast<Call>(dlsym(module, name));
    if (call == nullptr)
        error = std::string("The Kinect module has no ") + name;
    return call != nullptr;
}

}  // namespace

SensorKinectServerKit::SensorKinectServerKit()
    : SensorKinectServerKit([] {
          std::string path = FindKinectModule(ReadKinectModuleList());
          return path.empty() ? std::string(kKinectModuleFile) : path;
      }())
{
}

SensorKinectServerKit::SensorKinectServerKit(std::string modulePath) : m_modulePath(std::move(modulePath)) {}

// The module stays loaded for the rest of the process: OpenNI loads it too, and a server thread may still be in
// its code.
SensorKinectServerKit::~SensorKinectServerKit() = default;

bool SensorKinectServerKit::Open()
{
    if (m_module != nullptr)
        return true;
    void* module = dlopen(m_modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = dlerror();
        m_error = reason != nullptr ? reason : "The Kinect module could not be loaded";
        return false;
    }
    const bool bound = BindSensorCall(module, "XnSensorServerGetGlobalConfigFile", m_getConfigFile, m_error) &&
                       BindSensorCall(module, "XnSensorServerRun", m_run, m_error) &&
                       BindSensorCall(module, "XnDDKInit", m_ddkInit, m_error) &&
                       BindSensorCall(module, "XnDDKShutdown", m_ddkShutdown, m_error);
    if (!bound) {
        dlclose(module);
        m_getConfigFile = nullptr;
        m_run = nullptr;
        m_ddkInit = nullptr;
        m_ddkShutdown = nullptr;
        return false;
    }
    m_module = module;
    return true;
}

SensorStatus SensorKinectServerKit::ResolveGlobalConfigFile(const std::string& configDirectory,
                                                            std::string& configFile)
{
    if (!Open())
        return kSensorKitUnavailable;
    char buffer[kSensorConfigPathSize] = {};
    const SensorStatus status = m_getConfigFile(configDirectory.c_str(), buffer, kSensorConfigPathSize);
    if (status == XN_STATUS_OK)
        configFile.assign(buffer, strnlen(buffer, kSensorConfigPathSize));
    return status;
}

SensorStatus SensorKinectServerKit::InitializeDDK(const std::string& configFile)
{
    return Open() ? m_ddkInit(configFile.c_str()) : kSensorKitUnavailable;
}

SensorStatus SensorKinectServerKit::RunServerLoop(const std::string& configFile, Tools::IThread&)
{
    return Open() ? m_run(configFile.c_str()) : kSensorKitUnavailable;
}

void SensorKinectServerKit::ShutdownDDK()
{
    if (Open())
        m_ddkShutdown();
}

std::string SensorKinectServerKit::GetModuleFolder()
{
    const std::filesystem::path folder = std::filesystem::path(m_modulePath).parent_path();
    return folder.empty() ? std::string() : std::filesystem::absolute(folder).string();
}

std::string SensorKinectServerKit::FindKinectModule(const std::string& moduleListText)
{
    static const std::regex modulePattern(R"re(<Module\s[^>]*path\s*=\s*"([^"]*XnDeviceSensor[^"]*)")re");
    std::smatch match;
    return std::regex_search(moduleListText, match, modulePattern) ? match[1].str() : std::string();
}

}  // namespace Tessarin::VR
