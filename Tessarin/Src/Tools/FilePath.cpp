/*
 * Keeps a file path as folder, name and extension, and asks the file system about the whole. The
 * constructors that take text go through Set, which cuts the normalized text at the last slash and
 * the last dot. Comparison works part by part, while Exists and Delete use the joined path.
 */
#include "Tools/FilePath.h"

#include "Tools/FileFilter.h"

#include <unistd.h>

#include <cerrno>

namespace Tessarin::Tools {

FilePath::FilePath() : m_folder("") {}

FilePath::FilePath(const std::string& text) : m_folder("")
{
    Set(text);
}

FilePath::FilePath(const Folder& folder, const std::string& name) : m_folder("")
{
    Set(folder.GetFullPath() + name);
}

FilePath::FilePath(const std::string& text, const FileFilter& filter) : m_folder("")
{
    Set(text);
    // The filter only fills a gap: "scan" with "*.tif;*.tiff" becomes "scan.tif", while "scan.dcm"
    // keeps its own extension.
    if (!m_extension.empty())
        return;
    std::string patterns = filter.GetPatterns();
    std::string first = patterns.substr(0, patterns.find(';'));
    std::string extension;
    for (char c : first) {
        if (c != '*')
            extension += c;
    }
    m_extension = extension;
}

bool FilePath::Set(const std::string& text)
{
    std::string path = NormalizePath(text, false);
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is sought in the file part alone, so one in a folder name does not count. The
    // extension keeps its dot, and ".profile" is an empty name with the extension ".profile".
    size_t dot = file.rfind('.');
    std::string name = dot == std::string::npos ? file : file.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);

    // A part over its limit empties the whole path, so a truncated path never stands for another
    // file. The constructors drop the result of Set, and their callers see only the empty path.
    if (directory.size() > Folder::kMaximumDirectoryLength || name.size() > kMaximumNameLength ||
        extension.size() > kMaximumNameLength) {
        m_folder = Folder("");
        m_name.clear();
        m_extension.clear();
        return false;
    }
    m_folder = Folder(directory);
    // "scan." and "scan.." are the name "scan" with the extension ".".
    while (!name.empty() && name.back() == '.') {
        name.pop_back();
        if (extension.empty())
            extension.assign(1, '.');
    }
    m_name = std::move(name);
    m_extension = std::move(extension);
    return true;
}

void FilePath::SetExtension(const std::string& extension)
{
    // Both "tif" and ".tif" give ".tif".
    m_extension = !extension.empty() && extension.front() == '.' ? extension : "." + extension;
}

bool FilePath::operator==(const FilePath& other) const
{
    return m_folder == other.m_folder && m_name == other.m_name && m_extension == other.m_extension;
}

bool FilePath::operator<(const FilePath& other) const
{
    // The order uses the same three parts as operator==, so an ordered set takes two paths as
    // duplicates exactly when they are equal.
    if (!(m_folder == other.m_folder))
        return m_folder < other.m_folder;
    if (m_name != other.m_name)
        return m_name < other.m_name;
    return m_extension < other.m_extension;
}

bool FilePath::Exists() const
{
    std::string path = GetFullPath();
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

bool FilePath::Delete() const
{
    // A file that is not there counts as deleted.
    if (!Exists())
        return true;
    return unlink(GetFullPath().c_str()) == 0;
}

}  // namespace Tessarin::Tools
