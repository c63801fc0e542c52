#pragma once

#include "Tools/SingletonAccess.h"
#include "VR/VRIdentifiers.h"
#include "Tools/WorkerThread.h"
#include "VR/ISensorServerKit.h"
#include "VR/SingletonSensorServerThread.h"

#include <memory>
#include <string>

namespace Tessarin::VR {

// The Kinect module's sensor server, run inside the application: started on the first client's demand and
// stopped when the singletons are destroyed at exit. Its progress lines go to the kit's Print.
class SensorServerSingleton : public Tools::Singleton<SensorServerSingleton, ClassID_SensorServerSingleton, 0>,
                              public Tools::SafeThreadDestroy<SingletonSensorServerThread> {
public:
    SensorServerSingleton();
    // Stops the server (within one pass of its loop) before anything of the singleton goes.
    ~SensorServerSingleton() override;

    void OnRun(void* data) override;

    static SensorServerSingleton* Get();
    // Starts the server with the configuration folder unless it runs already; a server that ended is run again.
    static void Start(const char* configDirectory);
    // The server's start-up, loop and shut-down, printing its progress; runs on the server thread.
    static SensorStatus RunServer(const std::string& configDirectory, Tools::IThread& thread);

    // The kit the server runs on; an empty one restores the Kinect module's own. Answers the kit it replaced.
    static std::shared_ptr<ISensorServerKit> SetKit(std::shared_ptr<ISensorServerKit> kit);
    static std::shared_ptr<ISensorServerKit> GetKit();

    std::string GetConfigDirectory() const;

private:
    std::string m_configDirectory;
};

}  // namespace Tessarin::VR
