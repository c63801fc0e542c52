/*
 * Shows the platform's open or save dialog and turns its answer into file paths.
 * ShowPlatformFileDialog encodes the filters, start folder and default extension, passes them in
 * one OPENFILENAMEA record, and hands the returned text to ReadFileDialogBuffer. The files buffer
 * works in both directions: it carries the proposed name in and the selection out. The encoding
 * and parsing helpers call no dialog and work on plain strings and buffers.
 */
#include "Tools/FileDialog.h"

#include "Platform/CommDlg.h"

#include <cstring>

namespace Tessarin::Tools {

namespace {

constexpr size_t kFolderBufferSize = 260;
constexpr size_t kExtensionBufferSize = 260;
// OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER |
// OFN_ENABLESIZING. A file that must exist would refuse every new name of a save dialog, which leaves it out.
constexpr DWORD kOpenFlags = 0x881806;
constexpr DWORD kSaveFlags = kOpenFlags & ~OFN_FILEMUSTEXIST;

// The text, cut to leave room for the terminator of the zero-filled buffer.
void CopyBounded(std::vector<char>& buffer, const std::string& text)
{
    // The buffer must hold at least one byte, since size() - 1 would wrap around on an empty one.
    const size_t length = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), length);
}

}  // namespace

std::string MakeFileDialogFilter(const std::vector<FileFilter>& filters)
{
    std::string text;
    for (const FileFilter& filter : filters)
        text += filter.GetDescription() + '\n' + filter.GetPatterns() + '\n';
    if (filters.empty())
        text = "All Files (*.*)\n*.*\n";
    // Newlines stand in for the zeros until the text is complete, because a zero inside a literal
    // would end it when appended. A newline inside a description would therefore split it in two.
    for (char& c : text)
        if (c == '\n')
            c = '\0';
    // The list ends at an empty string, so a second zero follows the last pattern: "Images" with
    // "*.tif" becomes Images, zero, *.tif, zero, zero.
    text.push_back('\0');
    return text;
}

std::string MakeFileDialogDefaultExtension(const std::vector<FileFilter>& filters)
{
    if (filters.empty())
        return std::string();
    const std::string& patterns = filters.front().GetPatterns();
    std::string extension;
    for (char c : patterns.substr(0, patterns.find(';')))
        if (c != '*')
            extension.push_back(c);
    return extension;
}

std::vector<FilePath> ReadFileDialogBuffer(const char* buffer, size_t size, bool multiple)
{
    std::vector<FilePath> files;
    if (buffer == nullptr || size == 0)
        return files;
    // strnlen keeps the scan inside the buffer even when no terminator is found.
    size_t end = strnlen(buffer, size);
    const std::string first(buffer, end);
    if (first.empty())
        return files;
    if (!multiple) {
        files.emplace_back(first);
        return files;
    }
    // A multiple selection arrives as the folder, then each bare name, all zero-terminated, with
    // an empty string at the end. Folder adds the closing slash the names need.
    const Folder folder(first);
    // Here end is the index of the zero behind the last string read, so the next one starts at end
    // + 1 and a zero there closes the list.
    while (end + 1 < size && buffer[end + 1] != '\0') {
        const size_t start = end + 1;
        end = start + strnlen(buffer + start, size - start);
        files.emplace_back(folder, std::string(buffer + start, end - start));
    }
    // When a single file is picked in a multiple-selection dialog, the first string is already its
    // full path and no names follow.
    if (files.empty())
        files.emplace_back(first);
    return files;
}

bool ShowPlatformFileDialog(bool multiple, bool open, const std::vector<FileFilter>& filters,
                            std::vector<FilePath>& chosen, const FilePath& initial, void* owner)
{
    chosen.clear();
    const FilePath start = initial;
    std::vector<char> files(kFileDialogBufferSize, '\0');
    const std::string filter = MakeFileDialogFilter(filters);
    std::vector<char> folder(kFolderBufferSize, '\0');
    std::vector<char> extension(kExtensionBufferSize, '\0');
    CopyBounded(files, start.GetNameAndExtension());
    const std::string startFolder = start.GetFolder().GetFullPath();
    CopyBounded(folder, startFolder);
    const std::string defaultExtension = MakeFileDialogDefaultExtension(filters);
    CopyBounded(extension, defaultExtension);

    OPENFILENAMEA info{};
    info.lStructSize = sizeof(info);
    info.hwndOwner = static_cast<HWND>(owner);
    info.lpstrFile = files.data();
    info.nMaxFile = static_cast<DWORD>(files.size());
    info.lpstrFilter = filter.c_str();
    info.lpstrInitialDir = startFolder.empty() ? nullptr : folder.data();
    info.lpstrDefExt = filters.empty() ? nullptr : extension.data();
    // The filter index counts from one, so this preselects the first pair.
    info.nFilterIndex = 1;
    info.Flags = (open ? kOpenFlags : kSaveFlags) | (multiple ? OFN_ALLOWMULTISELECT : 0);
    const BOOL answer = open ? GetOpenFileNameA(&info) : GetSaveFileNameA(&info);
    // A cancelled dialog and a failed one, such as a selection too long for the buffer, end alike
    // here, with chosen left empty.
    if (answer != TRUE)
        return false;
    chosen = ReadFileDialogBuffer(files.data(), files.size(), multiple);
    return !chosen.empty();
}

}  // namespace Tessarin::Tools
