#include "Tools/Version.h"

#include "Tools/StringUtilities.h"

#include <csignal>
#include <fstream>
#include <mutex>
#include <string>

namespace Tessarin::Tools {

namespace {

std::mutex g_stampMutex;
LibraryStamp g_stamp = kLumivaneStamp;

LibraryStamp Stamp()
{
    std::lock_guard<std::mutex> lock(g_stampMutex);
    return g_stamp;
}

}  // namespace

void SetLibraryStamp(const LibraryStamp& stamp)
{
    std::lock_guard<std::mutex> lock(g_stampMutex);
    g_stamp = stamp;
}

int GetLibraryYear()
{
    return Stamp().year;
}

int GetLibraryMonth()
{
    return Stamp().month;
}

int GetLibraryDay()
{
    return Stamp().day;
}

int GetLibraryBuildNumber()
{
    return Stamp().buildNumber;
}

std::string GetLibraryBuildString()
{
    LibraryStamp stamp = Stamp();
    return FormatToString("%d.%02d.%02d.%d", stamp.year, stamp.month, stamp.day, stamp.buildNumber);
}

std::string GetLibraryPlatform()
{
    return "LINUX";
}

int GetLibraryBits()
{
    return static_cast<int>(sizeof(void*) * 8);
}

std::string GetLibraryConfiguration()
{
#ifdef NDEBUG
    return "release";
#else
    return "debug";
#endif
}

std::string GetLibraryVersionText()
{
    return FormatToString("%s %s x%d (%s)", GetLibraryBuildString().c_str(), GetLibraryPlatform().c_str(),
                          GetLibraryBits(), GetLibraryConfiguration().c_str());
}

std::string GetLibraryCreditText()
{
    return FormatToString("Tessarin Library Copyright (c) 2004-%d Quorvalen. All rights reserved.\r\n"
                          "Tessarin Library Version %s",
                          GetLibraryYear(), GetLibraryVersionText().c_str());
}

bool IsDebuggerAttached()
{
    // A traced process names its tracer in /proc/self/status.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::stoi(line.substr(10)) != 0;
    }
    return false;
}

bool BreakIfDebugging()
{
    if (!IsDebuggerAttached())
        return false;
    std::raise(SIGTRAP);
    return true;
}

}  // namespace Tessarin::Tools
