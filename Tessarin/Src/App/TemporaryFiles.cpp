#include "App/IApp.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace Tessarin::App {

namespace {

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
