/*
 * Asks for one file name through the installed hook, or through the platform file dialog when no
 * hook is set.
 */
#include "Tools/BrowseForFileName.h"

#include "Tools/FileDialog.h"

#include <mutex>

namespace Tessarin::Tools {

namespace {

std::mutex g_hookMutex;
BrowseForFileNameHook g_hook;

bool PlatformBrowse(bool open, const std::vector<FileFilter>& filters, FilePath& path, const FilePath& start,
                    void* owner)
{
    std::vector<FilePath> chosen;
    // The first entry is read only after the dialog succeeds; on failure or an empty name, path
    // stays untouched.
    if (!ShowPlatformFileDialog(false, open, filters, chosen, start, owner) || chosen.front().GetFullPath().empty())
        return false;
    path = chosen.front();
    return true;
}

}  // namespace

bool BrowseForFileName(bool open, const std::vector<FileFilter>& filters, FilePath& path, const FilePath& start,
                       void* owner)
{
    BrowseForFileNameHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        // Copied so that the hook runs without the mutex: a hook that calls
        // SetBrowseForFileNameHook would otherwise lock a non-recursive mutex twice.
        hook = g_hook;
    }
    if (hook)
        return hook(open, filters, path, start, owner);
    return PlatformBrowse(open, filters, path, start, owner);
}

BrowseForFileNameHook SetBrowseForFileNameHook(BrowseForFileNameHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    BrowseForFileNameHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

}  // namespace Tessarin::Tools
