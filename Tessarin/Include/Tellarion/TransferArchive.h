#pragma once

#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <string>

namespace Tessarin::Tellarion {

// The folder to send, packed into one ZIP file inside a folder of its own (mode 0700) in the process's private
// temporary folder. The file and its folder are removed when the archive goes or is packed again, whatever
// happened in between, so nothing of the data is left behind.
class TransferArchive {
public:
    // The name of the archive file when the folder's own name gives none.
    static constexpr const char* kDefaultName = "data";

    TransferArchive() = default;
    TransferArchive(const TransferArchive&) = delete;
    TransferArchive& operator=(const TransferArchive&) = delete;
    ~TransferArchive();

    // Packs every regular file below the folder under its path relative to the folder ('/' between the parts);
    // links to files are followed, linked folders are not (a link may lead back up the tree). False, with
    // nothing left on disk, when the folder cannot be read, holds no file, or a file cannot be read or added.
    bool Pack(const Tools::Folder& folder);
    // The packed file; empty unless the last Pack succeeded.
    const Tools::FilePath& GetPath() const { return m_path; }
    // Removes the file and its folder.
    void Remove();

    // The archive's file name for a folder: the folder's last part with every byte but letters, digits, '-', '_'
    // and '.' turned into '_', at most 64 bytes, then ".zip"; kDefaultName where that leaves nothing.
    static std::string ArchiveNameFor(const Tools::Folder& folder);

private:
    bool PackInto(const Tools::Folder& folder, const std::string& archivePath);

    std::string m_workFolder;
    Tools::FilePath m_path;
};

}  // namespace Tessarin::Tellarion
