/*
 * Finds the program's own folder and the user's documents folder, and keeps one process-wide
 * pointer to an installed object that answers in place of the defaults.
 */
#include "Tools/ApplicationInformation.h"

#include "Platform/Shell.h"

#include <unistd.h>

#include <atomic>
#include <vector>

namespace Tessarin::Tools {

namespace {

const ApplicationInformation g_defaults;
std::atomic<ApplicationInformation*> g_installed{nullptr};

}  // namespace

Folder ApplicationInformation::GetExecutableFolder() const
{
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and cuts a long path without an error, so a result that fills
    // the buffer counts as truncated.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return Folder("");
    std::string path(buffer.data(), static_cast<size_t>(length));
    // The slash is kept: "/opt/app/run" gives "/opt/app/".
    return Folder(path.substr(0, path.rfind('/') + 1));
}

Folder ApplicationInformation::GetMyDocumentsFolder() const
{
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return Folder("");
    return Folder(path);
}

// Returns the previous pointer, which is not deleted here; null brings the defaults back.
ApplicationInformation* SetApplicationInformation(ApplicationInformation* information)
{
    return g_installed.exchange(information);
}

const ApplicationInformation& GetApplicationInformation()
{
    const ApplicationInformation* installed = g_installed.load();
    return installed != nullptr ? *installed : g_defaults;
}

}  // namespace Tessarin::Tools
