#include "Tools/FolderListing.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>

namespace Tessarin::Tools {

namespace {

struct Entry {
    std::string name;
    bool isFolder;
};

// One pattern's matches in name order (the order a listing would show on the systems the format came from).
std::vector<Entry> Search(const std::string& folder, const std::string& pattern)
{
    std::vector<Entry> entries;
    // "*.*" means every entry, dotted or not. Patterns ignore letter case, as the media they list were made on
    // systems that do ("*.dcm" finds IM0001.Dcm); the names found keep their bytes.
    // "*." means a name without extension, as on those systems (DICOM media often name their files so).
    std::string match = pattern == "*.*" ? std::string("*") : pattern;
    bool withoutExtension = pattern == "*.";
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr)
        return entries;
    while (dirent* item = readdir(directory)) {
        std::string name = item->d_name;
        if (withoutExtension ? name.find('.') != std::string::npos
                             : fnmatch(match.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        bool isFolder = item->d_type == DT_DIR;
        if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
            struct stat info {};
            isFolder = stat((folder + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back({std::move(name), isFolder});
    }
    closedir(directory);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace

FolderListing::FolderListing() : m_folder("") {}

void FolderListing::List(const Folder& folder, const FileFilter& filter, bool includeDotEntries)
{
    m_folder = folder;
    m_filter = filter;
    m_files.clear();
    m_folders.clear();
    std::string base = folder.GetFullPath();
    std::set<FilePath> seen;
    std::string pattern;
    for (int i = 0; filter.GetItem(i, pattern); ++i) {
        for (const Entry& entry : Search(base, pattern)) {
            if (entry.isFolder) {
                if (!includeDotEntries && (entry.name == "." || entry.name == ".."))
                    continue;
                m_folders.emplace_back(base + entry.name);
                continue;
            }
            FilePath file(folder, entry.name);
            if (seen.insert(file).second)
                m_files.push_back(std::move(file));
        }
    }
}

void FolderListing::List(const Folder& folder, const std::string& patterns, bool includeDotEntries)
{
    List(folder, FileFilter("", patterns), includeDotEntries);
}

bool FolderListing::GetFiles(std::vector<FilePath>& files) const
{
    files = m_files;
    return !m_files.empty();
}

bool FolderListing::GetFolders(std::vector<Folder>& folders) const
{
    folders = m_folders;
    return !m_folders.empty();
}

void FolderListing::Clear()
{
    *this = FolderListing();
}

}  // namespace Tessarin::Tools
