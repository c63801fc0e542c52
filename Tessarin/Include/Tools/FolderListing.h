#pragma once

#include "Tools/FileFilter.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <vector>

namespace Tessarin::Tools {

// The files and sub-folders of one folder that match a filter, pattern after pattern; a file matched by two
// patterns is listed once. Within one pattern entries come in name order.
class FolderListing {
public:
    FolderListing();

    void List(const Folder& folder, const FileFilter& filter, bool includeDotEntries);
    void List(const Folder& folder, const std::string& patterns, bool includeDotEntries);

    bool GetFiles(std::vector<FilePath>& files) const;
    bool GetFolders(std::vector<Folder>& folders) const;
    const Folder& GetFolder() const { return m_folder; }
    const FileFilter& GetFilter() const { return m_filter; }
    void Clear();

private:
    Folder m_folder;
    FileFilter m_filter;
    std::vector<FilePath> m_files;
    std::vector<Folder> m_folders;
};

}  // namespace Tessarin::Tools
