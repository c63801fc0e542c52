#include "Tools/BrowseForFileName.h"

#include "Platform/CommDlg.h"

#include <cstring>
#include <mutex>
#include <string>

namespace Tessarin::Tools {

namespace {

constexpr size_t kFileBufferSize = 260000;
constexpr DWORD kDialogFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                               OFN_EXPLORER | OFN_ENABLESIZING;

std::mutex g_hookMutex;
BrowseForFileNameHook g_hook;

// Descriptions and pattern lists, each NUL-ended, and a final NUL.
std::string FilterText(const std::vector<FileFilter>& filters)
{
    std::string text;
    for (const FileFilter& filter : filters) {
        text += filter.GetDescription();
        text.push_back('\0');
        text += filter.GetPatterns();
        text.push_back('\0');
    }
    if (filters.empty())
        text += std::string("All Files (*.*)") + '\0' + "*.*" + '\0';
    text.push_back('\0');
    return text;
}

// The first pattern of the first filter without its wildcards: "*.csv" gives ".csv".
std::string DefaultExtension(const std::vector<FileFilter>& filters)
{
    if (filters.empty())
        return std::string();
    std::string pattern = filters.front().GetPatterns();
    pattern = pattern.substr(0, pattern.find(';'));
    std::string extension;
    for (char c : pattern)
        if (c != '*')
            extension.push_back(c);
    return extension;
}

bool PlatformBrowse(bool open, const std::vector<FileFilter>& filters, FilePath& path, const FilePath& start,
                    void* owner)
{
    const FilePath initial = start;
    const std::string filterText = FilterText(filters);
    const std::string folder = initial.GetFolder().GetFullPath();
    const std::string extension = DefaultExtension(filters);
    std::string fileBuffer(kFileBufferSize, '\0');
    const std::string name = initial.GetNameAndExtension().substr(0, kFileBufferSize - 1);
    std::memcpy(fileBuffer.data(), name.data(), name.size());

    OPENFILENAMEA info{};
    info.lStructSize = sizeof(info);
    info.hwndOwner = static_cast<HWND>(owner);
    info.lpstrFilter = filterText.c_str();
    info.nFilterIndex = 1;
    info.lpstrFile = fileBuffer.data();
    info.nMaxFile = DWORD(kFileBufferSize);
    info.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    info.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    info.Flags = kDialogFlags;
    const BOOL chosen = open ? GetOpenFileNameA(&info) : GetSaveFileNameA(&info);
    if (chosen != TRUE)
        return false;
    const FilePath result(std::string(fileBuffer.c_str()));
    if (result.GetFullPath().empty())
        return false;
    path = result;
    return true;
}

}  // namespace

bool BrowseForFileName(bool open, const std::vector<FileFilter>& filters, FilePath& path, const FilePath& start,
                       void* owner)
{
    BrowseForFileNameHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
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
