#pragma once

#include "VR/ISensorServerKit.h"

#include <string>

namespace Tessarin::VR {

// The server calls of the Kinect module OpenNI registers, bound when the module is loaded: the module exports
// XnSensorServerGetGlobalConfigFile (configuration folder, output buffer, its size) and XnSensorServerRun
// (configuration file); the device-driver kit's XnDDKInit and XnDDKShutdown come with the module's own libraries.
// The module's server routine runs its own loop: it ends when its last client has gone, not at a stop request.
class SensorKinectServerKit : public ISensorServerKit {
public:
    // The module OpenNI registers under the Kinect device's name, else the module's usual file name.
    SensorKinectServerKit();
    explicit SensorKinectServerKit(std::string modulePath);
    ~SensorKinectServerKit() override;
    SensorKinectServerKit(const SensorKinectServerKit&) = delete;
    SensorKinectServerKit& operator=(const SensorKinectServerKit&) = delete;

    // Loads the module and binds its calls; false, with the reason in GetError, when either fails.
    bool Open();
    const std::string& GetError() const { return m_error; }
    const std::string& GetModulePath() const { return m_modulePath; }

    SensorStatus ResolveGlobalConfigFile(const std::string& configDirectory, std::string& configFile) override;
    SensorStatus InitializeDDK(const std::string& configFile) override;
    SensorStatus RunServerLoop(const std::string& configFile, Tools::IThread& thread) override;
    void ShutdownDDK() override;
    std::string GetModuleFolder() override;

    // The path of the Kinect module in an OpenNI module list (modules.xml), or empty when it names none.
    static std::string FindKinectModule(const std::string& moduleListText);

private:
    using GetConfigFileCall = SensorStatus (*)(const char*, char*, uint32_t);
    using RunCall = SensorStatus (*)(const char*);
    using DDKInitCall = SensorStatus (*)(const char*);
    using DDKShutdownCall = SensorStatus (*)();

    std::string m_modulePath;
    std::string m_error;
    void* m_module = nullptr;
    GetConfigFileCall m_getConfigFile = nullptr;
    RunCall m_run = nullptr;
    DDKInitCall m_ddkInit = nullptr;
    DDKShutdownCall m_ddkShutdown = nullptr;
};

}  // namespace Tessarin::VR
