#pragma once

#include "Tellarion/Database/LocalDatabase.h"

#include <set>
#include <string>

namespace Tessarin::Medical {
class DicomFile;
}

namespace Tessarin::Tellarion {

// The local patient database of DICOM files and study archives: every file of a folder is a candidate, files
// that are certainly not DICOM images are skipped by extension, and a header is read only up to the end of its
// identification (group 0020), never its pixel data.
class LocalDatabaseDICOM : public LocalDatabase {
public:
    LocalDatabaseDICOM();
    // Stops the scan first: its thread reads the extension set.
    ~LocalDatabaseDICOM() override;

    Tools::FileFilter GetFileMask() override;
    bool ShouldSkipFile(const Tools::FilePath& file) override;
    bool ProcessFile(const Tools::FilePath& file, FileEntry& entry) override;

    // The 21 identifying tags of a header into the entry's records; always true.
    bool ReadFileEntry(const Medical::DicomFile& header, FileEntry& entry);

private:
    std::set<std::string> m_skippedExtensions;
};

}  // namespace Tessarin::Tellarion
