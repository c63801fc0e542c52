#include "Tools/ApplicationInformation.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace Tessarin::Tools {

namespace {

const ApplicationInformation g_defaults;
std::atomic<ApplicationInformation*> g_installed{nullptr};

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

Folder ApplicationInformation::GetExecutableFolder() const
{
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return Folder("");
    std::string path(buffer.data(), static_cast<size_t>(length));
    return Folder(path.substr(0, path.rfind('/') + 1));
}

Folder ApplicationInformation::GetMyDocumentsFolder() const
{
    std::string documents = Environment("XDG_DOCUMENTS_DIR");
    if (documents.empty()) {
        std::string home = Environment("HOME");
        if (home.empty())
            return Folder("");
        documents = Folder(Folder(home), "Documents").GetFullPath();
    }
    Folder folder(documents);
    if (!folder.Exists())
        folder.Create(true);
    return folder;
}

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
