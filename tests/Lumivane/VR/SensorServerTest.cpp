/*
 * Runs the sensor server's thread against a scripted kit and checks the order of its calls, its
 * failures and its restarts. The kit writes each call down as a line of text, and the tests wait
 * until it loops or the thread ends before they compare those lines. A run prints, resolves the
 * config file, initialises the kit, prints again and enters the loop; a stop request then leads to
 * the shutdown. The fixture installs the kit before each test and stops the server before it puts
 * the previous kit back. The last test uses the real kit class instead.
 */
#include "Tools/IThread.h"
#include "Tools/SingletonRegistry.h"
#include "Tools/StringUtilities.h"
#include "VR/SensorKinectServerKit.h"
#include "VR/SensorServerSingleton.h"
#include "VR/XnSensorClient.h"

#include "TempFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Tessarin::VR;
using LumivaneTest::WaitUntil;

namespace {

// Failure statuses of the module's calls; the server prints OpenNI's text for whichever it gets.
constexpr SensorStatus kResolveFailure = 0x10001;
constexpr SensorStatus kKitFailure = 0x10002;
constexpr SensorStatus kLoopFailure = 0x10003;

// A kit whose calls answer what the test sets and write down what they were given, in order. Its loop waits at
// most 100 ms a pass, as the module's does, and ends at the thread's stop request.
class ScriptedServerKit : public ISensorServerKit {
public:
    // The server thread reads these four without the mutex, so a test sets them before a start or
    // after the thread has ended.
    SensorStatus resolveStatus = kSensorStatusOK;
    SensorStatus initStatus = kSensorStatusOK;
    SensorStatus loopStatus = kSensorStatusOK;
    std::string moduleFolder = "/opt/kinect/lib";

    SensorStatus ResolveGlobalConfigFile(const std::string& configDirectory, std::string& configFile) override
    {
        Note("resolve " + configDirectory);
        // The path is filled in even when the status is a failure, so the server has to go by the
        // status and not by the string.
        configFile = configDirectory + "/GlobalDefaults.ini";
        return resolveStatus;
    }
    SensorStatus InitializeDDK(const std::string& configFile) override
    {
        Note("init " + configFile);
        return initStatus;
    }
    SensorStatus RunServerLoop(const std::string& configFile, Tessarin::Tools::IThread& thread) override
    {
        // Note takes the mutex itself, so it has to run before the lock below; std::mutex cannot
        // be locked twice by one thread.
        Note("loop " + configFile);
        // A failing loop returns before it counts a pass, so IsLooping stays false for it.
        if (loopStatus != kSensorStatusOK)
            return loopStatus;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!thread.IsStopRequested()) {
            ++m_passes;
            // Waiting releases the mutex, which lets the test call Events and IsLooping meanwhile.
            // Nothing notifies the condition, so a pass normally lasts its full 100 ms before the
            // stop request is looked at again.
            m_wake.wait_for(lock, std::chrono::milliseconds(100));
        }
        return kSensorStatusOK;
    }
    void ShutdownDDK() override { Note("shutdown"); }
    std::string GetModuleFolder() override { return moduleFolder; }
    void Print(const std::string& text) override { Note("print " + text); }

    // Returns a copy, so a test can go through it without the lock while the server thread adds
    // more.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    bool Saw(const std::string& event)
    {
        const std::vector<std::string> events = Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    bool IsLooping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_passes > 0;
    }

private:
    void Note(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::string> m_events;
    int m_passes = 0;
};

std::string SensorFailureLine(const char* format, SensorStatus status)
{
    // Without this check, an empty status text would still match a line that gives no reason.
    EXPECT_FALSE(GetSensorStatusText(status).empty());
    return std::string("print ") + Tessarin::Tools::FormatToString(format, GetSensorStatusText(status).c_str());
}

// Hands the server a scripted kit for one test; the test's server is stopped and destroyed after it.
class SensorServer : public ::testing::Test {
protected:
    void SetUp() override { m_previous = SensorServerSingleton::SetKit(kit); }
    void TearDown() override
    {
        // The server thread uses the kit, so the singletons are destroyed first and the kit is
        // exchanged once that thread is gone.
        Tessarin::Tools::DestroyAllSingletons();
        SensorServerSingleton::SetKit(m_previous);
    }
    bool WaitForEnd()
    {
        return WaitUntil([] { return !SensorServerSingleton::Get()->IsRunning(); });
    }

    // Each test gets a new fixture and so a new kit with no events. Sharing it keeps it readable
    // after the server has been destroyed.
    std::shared_ptr<ScriptedServerKit> kit = std::make_shared<ScriptedServerKit>();

private:
    std::shared_ptr<ISensorServerKit> m_previous;
};

}  // namespace

TEST_F(SensorServer, RunsInOrderAndASecondStartKeepsDirectoryAndThread)
{
    SensorServerSingleton::Start("/etc/kinect");
    SensorServerSingleton* server = SensorServerSingleton::Get();
    ASSERT_TRUE(WaitUntil([&] { return kit->IsLooping(); }));
    // Kept to show below that the second start neither replaced nor restarted the thread.
    const uint32_t thread = server->GetThreadID();
    EXPECT_EQ(server->GetName(), "SingletonSensorServerThread");

    SensorServerSingleton::Start("/elsewhere");
    EXPECT_EQ(SensorServerSingleton::Get(), server);
    EXPECT_EQ(server->GetConfigDirectory(), "/etc/kinect");
    EXPECT_EQ(server->GetThreadID(), thread);
    EXPECT_TRUE(server->IsRunning());
    // The whole list is compared, so a second start that printed or resolved anything would show
    // up as an extra entry.
    EXPECT_EQ(kit->Events(), (std::vector<std::string>{"print Starting sensor server...\n", "resolve /etc/kinect",
                                                       "init /etc/kinect/GlobalDefaults.ini", "print Running...\n",
                                                       "loop /etc/kinect/GlobalDefaults.ini"}));

    // At exit the loop sees the stop request within its pass, then the kit is shut down.
    Tessarin::Tools::DestroyAllSingletons();
    const std::vector<std::string> events = kit->Events();
    // Five events from the start and two from the stop. This is an ASSERT because the next lines
    // index into the list.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[5], "print \nShutting down sensor server...\n");
    EXPECT_EQ(events[6], "shutdown");
}

TEST_F(SensorServer, AFailedStartUpEndsTheThreadAndTheNextStartRunsItAgain)
{
    kit->resolveStatus = kResolveFailure;
    SensorServerSingleton::Start("/missing");
    ASSERT_TRUE(WaitForEnd());
    // A failure to resolve ends the run at once: neither the initialisation nor the second print
    // may follow.
    ASSERT_TRUE(kit->Saw(SensorFailureLine("Failed to Resolving global config file: %s\n", kResolveFailure)));
    EXPECT_FALSE(kit->Saw("print Running...\n"));
    EXPECT_FALSE(kit->Saw("init /missing/GlobalDefaults.ini"));

    kit->resolveStatus = kSensorStatusOK;
    // Unlike a start during a run, a start after the thread has ended takes over the new
    // directory.
    SensorServerSingleton::Start("/etc/kinect");
    EXPECT_TRUE(WaitUntil([&] { return kit->IsLooping(); }));
    EXPECT_EQ(SensorServerSingleton::Get()->GetConfigDirectory(), "/etc/kinect");
}

TEST_F(SensorServer, KitAndLoopFailuresArePrintedWithTheirStatus)
{
    kit->initStatus = kKitFailure;
    SensorServerSingleton::Start("/etc/kinect");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(kit->Saw(SensorFailureLine("Failed to Initializing DDK: %s\n", kKitFailure)));
    // This has to be checked before the second start, because the kit keeps its events across runs
    // and the next run does get as far as this line.
    EXPECT_FALSE(kit->Saw("print Running...\n"));

    kit->initStatus = kSensorStatusOK;
    kit->loopStatus = kLoopFailure;
    SensorServerSingleton::Start("/etc/kinect");
    // Waits for the line itself, then for the end of the thread, so the check for a shutdown looks
    // at a finished run.
    ASSERT_TRUE(WaitUntil([&] {
        return kit->Saw(SensorFailureLine("Failed to starting sensor server: %s\n",
                                          kLoopFailure));
    }));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(kit->Saw("shutdown")) << "the kit stays initialised after a loop failure";
}

TEST_F(SensorServer, TheStartRoutineResolvesAgainstTheModuleFolderAndKeepsTheCurrentDirectory)
{
    const std::filesystem::path before = std::filesystem::current_path();
    // "../config" is taken from the module folder /opt/kinect/lib, which gives /opt/kinect/config.
    // The current directory belongs to the whole process, so it must be the same afterwards.
    EXPECT_EQ(XnSensorClient::StartInProcessServer("../config"), kSensorStatusOK);
    ASSERT_TRUE(WaitUntil([&] { return kit->IsLooping(); }));
    EXPECT_EQ(SensorServerSingleton::Get()->GetConfigDirectory(), "/opt/kinect/config");
    EXPECT_EQ(std::filesystem::current_path(), before);
    // A server that is still running would keep its first directory, so it has to go before the
    // second path can be tried.
    Tessarin::Tools::DestroyAllSingletons();

    // An absolute path is used as it stands, and the module folder plays no part.
    EXPECT_EQ(XnSensorClient::StartInProcessServer("/etc/openni"), kSensorStatusOK);
    ASSERT_TRUE(WaitUntil([&] { return kit->IsLooping(); }));
    EXPECT_EQ(SensorServerSingleton::Get()->GetConfigDirectory(), "/etc/openni");
}

// The Kinect module's own kit: found in OpenNI's module list, loaded, its calls bound (none is run: they need a
// camera), and a clear failure for a module that is not there.
TEST(SensorKinectServerKit, FindsLoadsAndBindsTheKinectModule)
{
    // The sensor module is second in this list, so taking the first path would fail. A list
    // without it gives an empty string.
    EXPECT_EQ(SensorKinectServerKit::FindKinectModule(
                  "<Modules>\n  <Module path=\"/usr/lib/libnimCodecs.so.0\" configDir=\"/etc/openni\" />\n"
                  "  <Module path=\"/usr/lib/libXnDeviceSensorV2.so.0\" configDir=\"/etc/openni\" />\n</Modules>\n"),
              "/usr/lib/libXnDeviceSensorV2.so.0");
    EXPECT_EQ(SensorKinectServerKit::FindKinectModule("<Modules><Module path=\"/usr/lib/libnimRecorder.so.0\"/>"),
              "");

    SensorKinectServerKit missing("/nonexistent/libXnDeviceSensorV2.so.0");
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.GetError().empty());
    // After a failed Open the calls still return an error status, and the output string keeps what
    // the caller had in it.
    std::string file = "kept";
    EXPECT_NE(missing.ResolveGlobalConfigFile("/etc/openni", file), kSensorStatusOK);
    EXPECT_EQ(file, "kept");

    SensorKinectServerKit installed;
    // access returns 0 when the file can be read. On a machine without the module the test ends
    // here as skipped, after the checks above have run.
    if (access(installed.GetModulePath().c_str(), R_OK) != 0)
        GTEST_SKIP() << "no Kinect module at " << installed.GetModulePath();
    ASSERT_TRUE(installed.Open()) << installed.GetError();
    // The folder is the part of the module's path before the file name.
    EXPECT_EQ(installed.GetModuleFolder(), std::filesystem::path(installed.GetModulePath()).parent_path().string());
}
