/*
 * Finds the user's documents and local application data folders from HOME and the XDG variables,
 * and makes them when asked. SHGetFolderPathA checks the id, FolderOf turns it into an absolute
 * path, and the folder is then looked for on disk and created if the caller's flag allows it. The
 * caller's buffer holds an empty string until the last step, so a failure leaves no half-written
 * path in it.
 */
#include "Platform/Shell.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The size test keeps the root: "/data//" becomes "/data", but "/" stays "/".
std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Relative values in the variables are ignored, as the base-directory convention asks.
std::string FolderOf(int folder)
{
    std::string home = Environment("HOME");
    std::string chosen;
    switch (folder) {
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS:
        chosen = Environment("XDG_DOCUMENTS_DIR");
        if (chosen.empty() || chosen.front() != '/')
            chosen = home.empty() ? "" : home + "/Documents";
        break;
    case CSIDL_LOCAL_APPDATA:
        chosen = Environment("XDG_DATA_HOME");
        if (chosen.empty() || chosen.front() != '/')
            chosen = home.empty() ? "" : home + "/.local/share";
        break;
    default:
        break;
    }
    // With HOME unset or relative the fallback fails here too, and the caller reports E_FAIL.
    if (chosen.empty() || chosen.front() != '/')
        return {};
    return WithoutTrailingSeparators(chosen);
}

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Each missing level is made with mode 0700, as a user's own data folders are.
bool MakeFolders(const std::string& path)
{
    // For "/a/b" the levels are "/a" and "/a/b"; starting at 1 skips the root slash, and npos
    // makes the last level the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string level = path.substr(0, slash);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // EEXIST is also reported for a plain file of that name, so the result is checked to be a
    // folder.
    return IsFolder(path);
}

}  // namespace

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path)
{
    if (path == nullptr)
        return E_INVALIDARG;
    path[0] = '\0';
    const int id = folder & ~CSIDL_FLAG_MASK;
    if (id != CSIDL_PERSONAL && id != CSIDL_COMMON_DOCUMENTS && id != CSIDL_LOCAL_APPDATA)
        return E_INVALIDARG;
    std::string chosen = FolderOf(id);
    // The length must stay below MAX_PATH to leave room for the terminating zero.
    if (chosen.empty() || chosen.size() >= static_cast<size_t>(MAX_PATH))
        return E_FAIL;
    if (!IsFolder(chosen)) {
        if ((folder & CSIDL_FLAG_CREATE) == 0)
            return E_FOLDER_NOT_FOUND;
        if (!MakeFolders(chosen))
            return E_FAIL;
    }
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return S_OK;
}
