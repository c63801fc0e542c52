#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Tools {
class IThread;
}

namespace Tessarin::VR {

// An OpenNI status word: 0 is success.
using SensorStatus = uint32_t;
constexpr SensorStatus kSensorStatusOK = 0;

// The Kinect module's server calls that the in-process sensor server runs, in its order: resolve the global
// configuration file, initialise the device-driver kit, serve clients, shut the kit down. The real kit binds them
// from the Kinect module OpenNI registers; tests hand the server a kit of their own.
class ISensorServerKit {
public:
    virtual ~ISensorServerKit() = default;

    // The full path of the module's global configuration file for the client's configuration folder.
    virtual SensorStatus ResolveGlobalConfigFile(const std::string& configDirectory, std::string& configFile) = 0;
    virtual SensorStatus InitializeDDK(const std::string& configFile) = 0;
    // Serves clients until the thread is asked to stop: each pass waits at most 100 ms for a connection and then
    // checks the stop request.
    virtual SensorStatus RunServerLoop(const std::string& configFile, Tools::IThread& thread) = 0;
    virtual void ShutdownDDK() = 0;
    // The folder of the Kinect module, against which a relative configuration folder is resolved.
    virtual std::string GetModuleFolder() = 0;
    // The server's progress lines; standard output unless a kit sends them elsewhere.
    virtual void Print(const std::string& text);
};

// OpenNI's text for a status.
std::string GetSensorStatusText(SensorStatus status);

}  // namespace Tessarin::VR
