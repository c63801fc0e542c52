/*
 * Holds a folder as text with forward slashes and a closing slash, and runs the file system calls
 * on it. NormalizePath makes that form and Set stores it; GetParent and GetLastComponent depend on
 * the closing slash when they look for the one before it. An empty directory stands for no folder,
 * and is also what a text that is too long leaves behind.
 */
#include "Tools/Folder.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace Tessarin::Tools {

namespace {

constexpr char kSeparator = '/';

}  // namespace

std::string NormalizePath(const std::string& text, bool addSeparator)
{
    std::string result;
    result.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Only a quote at either end is dropped, as around a quoted path; one in the middle stays.
        if (c == '"' && (i == 0 || i + 1 == text.size()))
            continue;
        result += c == '\\' ? kSeparator : c;
    }
    // Empty text stays empty, since a slash added to it would name the root.
    if (addSeparator && !result.empty() && result.back() != kSeparator)
        result += kSeparator;
    return result;
}

Folder::Folder()
{
    SetToCurrent();
}

Folder::Folder(const std::string& text)
{
    Set(text);
}

Folder::Folder(const Folder& folder, const std::string& relativePath)
{
    // The closing slash of folder separates the two parts, so relativePath needs none in front.
    Set(folder.GetFullPath() + relativePath);
}

bool Folder::Set(const std::string& text)
{
    m_drive.clear();
    std::string directory = NormalizePath(text, true);
    // The limit applies to the normalized text, with the added slash counted.
    if (directory.size() > kMaximumDirectoryLength) {
        m_directory.clear();
        return false;
    }
    m_directory = std::move(directory);
    return true;
}

bool Folder::GetParent(Folder& parent) const
{
    parent.m_drive = m_drive;
    parent.m_directory.clear();
    if (m_directory.size() <= 1)
        return false;
    char separator = m_directory.back();
    // The search starts before the closing slash: in "/data/scans/" it begins at index 10, finds
    // the slash at 5 and gives "/data/". For "scans/" nothing is found, and the parent is empty
    // though the result is true.
    size_t previous = m_directory.rfind(separator, m_directory.size() - 2);
    if (previous != std::string::npos)
        parent.m_directory = m_directory.substr(0, previous + 1);
    return true;
}

std::string Folder::GetLastComponent() const
{
    if (m_directory.size() <= 1)
        return {};
    size_t previous = m_directory.rfind(m_directory.back(), m_directory.size() - 2);
    // The closing slash stays on the component, as in "scans/".
    return previous == std::string::npos ? m_directory : m_directory.substr(previous + 1);
}

bool Folder::operator==(const Folder& other) const
{
    return m_drive == other.m_drive && m_directory == other.m_directory;
}

bool Folder::operator<(const Folder& other) const
{
    if (m_drive != other.m_drive)
        return m_drive < other.m_drive;
    return m_directory < other.m_directory;
}

bool Folder::Exists() const
{
    std::string path = GetFullPath();
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

bool Folder::Create(bool createParents) const
{
    // The empty text avoids the default constructor, which would look up the current folder.
    Folder parent("");
    // The recursion climbs to the nearest existing ancestor and creates the folders on its way
    // back down. An empty parent, as of a relative "scans/", ends the climb.
    if (createParents && GetParent(parent) && !parent.IsEmpty() && !parent.Exists()) {
        if (!parent.Create(true))
            return false;
    }
    std::string path = GetFullPath();
    // mkdir also fails for a folder that already exists, so true means this call created it. The
    // process's umask narrows the 0777.
    return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

bool Folder::MakeCurrent() const
{
    if (!Exists())
        return false;
    return chdir(GetFullPath().c_str()) == 0;
}

void Folder::ChangeTo() const
{
    // Unlike MakeCurrent, a failure goes unreported and the current folder stays as it was.
    [[maybe_unused]] int ignored = chdir(GetFullPath().c_str());
}

void Folder::SetToCurrent()
{
    // With a null buffer and size zero getcwd allocates the text itself, so it must be released
    // with free. If it fails, this folder keeps its former value.
    std::unique_ptr<char, decltype(&free)> current(getcwd(nullptr, 0), &free);
    if (current)
        Set(current.get());
}

// The type comes from the file system that holds the path, so the folder must exist; an empty path
// or a failed statfs gives NoRootDirectory.
DriveType Folder::GetDriveType() const
{
    struct statfs info {};
    std::string path = GetFullPath();
    if (path.empty() || statfs(path.c_str(), &info) != 0)
        return DriveType::NoRootDirectory;
    switch (static_cast<unsigned long>(info.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
        return DriveType::Remote;
    case ISOFS_SUPER_MAGIC:
        return DriveType::CdRom;
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return DriveType::RamDisk;
    default:
        return DriveType::Fixed;
    }
}

}  // namespace Tessarin::Tools
