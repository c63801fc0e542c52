#include "App/IApp.h"

#include "Platform/Display.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Tessarin::App {

namespace {

// The folder's path for a lost display's end, which may not take the folder's lock and allocates nothing.
char g_folderAtLostDisplay[PATH_MAX] = {};
std::atomic<bool> g_folderAtLostDisplayKept{false};

// As at the exit: the folder goes when nothing is left in it.
void RemoveFolderAtLostDisplay()
{
    if (g_folderAtLostDisplayKept.load())
        rmdir(g_folderAtLostDisplay);
}

void KeepFolderForLostDisplay(const std::string& path)
{
    g_folderAtLostDisplayKept.store(false);
    if (path.empty() || path.size() >= sizeof g_folderAtLostDisplay)
        return;
    std::memcpy(g_folderAtLostDisplay, path.c_str(), path.size() + 1);
    g_folderAtLostDisplayKept.store(true);
    Platform::SetLostDisplayHook(&RemoveFolderAtLostDisplay);
}

// One folder per process under the system's temporary folder, made by mkdtemp (mode 0700, so no other user can
// see, replace or link what is made in it), removed at exit when nothing is left in it.
class PrivateTemporaryFolder {
public:
    ~PrivateTemporaryFolder()
    {
        if (!m_path.empty())
            rmdir(m_path.c_str());
    }

    // Empty when it cannot be made.
    std::string Get()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_path.empty() || access(m_path.c_str(), W_OK) != 0)
            Make();
        return m_path;
    }

private:
    void Make()
    {
        const char* system = std::getenv("TMPDIR");
        std::string base = system != nullptr && *system != '\0' ? system : "/tmp";
        if (base.back() != '/')
            base.push_back('/');
        std::string pattern = base + "tessarin-XXXXXX";
        m_path = mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
        KeepFolderForLostDisplay(m_path);
    }

    std::mutex m_mutex;
    std::string m_path;
};

PrivateTemporaryFolder& GetPrivateFolder()
{
    static PrivateTemporaryFolder folder;
    return folder;
}

}  // namespace

Tools::FilePath GetTemporaryFileName(const std::string& prefix, const std::string& extension)
{
    const std::string folder = GetPrivateFolder().Get();
    if (folder.empty() || prefix.find_first_of("/\\") != std::string::npos ||
        extension.find_first_of("/\\") != std::string::npos)
        return Tools::FilePath();
    std::string suffix = extension;
    if (!suffix.empty() && suffix.front() != '.')
        suffix.insert(suffix.begin(), '.');
    std::string name = folder + prefix + "XXXXXX" + suffix;
    int descriptor = mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (descriptor < 0)
        return Tools::FilePath();
    close(descriptor);
    return Tools::FilePath(name);
}

Tools::Folder GetTemporaryFolder()
{
    return Tools::Folder(GetPrivateFolder().Get());
}

}  // namespace Tessarin::App
