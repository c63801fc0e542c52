#pragma once

#include "Medical/Dicom/DicomSeries.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/PersonName.h"
#include "Tools/Box3D.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"
#include "Tools/IFile.h"
#include "Tools/Point3D.h"

#include <string>
#include <vector>

namespace Tessarin::Tools {
class ProgressManager;
class ZipArchive;
}  // namespace Tessarin::Tools

namespace Tessarin::Medical {

// The study ZIP archive: the DICOM files of one loaded series with "ArchiveInfo.txt" first, which names the
// patient, study and series, the shape of every section and the entry name of every file. A value made for
// one operation.
class DicomArchive {
public:
    static constexpr int32_t kInfoVersion = 256;
    static constexpr const char* kInfoEntryName = "ArchiveInfo.txt";
    static constexpr const char* kMagicKey = "__DATABASE_ZIP_ARCHIVE__";
    // The archive attribute, given to every entry.
    static constexpr uint32_t kEntryAttributes = 32;
    // An information entry larger than this is not inflated.
    static constexpr uint64_t kLargestInfo = uint64_t(64) << 20;

    struct SeriesInfo {
        std::string InstanceUID;
        std::string Number;
        std::string Date;
        std::string Time;
        std::string Modality;
        std::string ProtocolName;
        std::string BodyPart;
        std::string Description;
        Tellarion::PersonName PerformingPhysician;
        Tellarion::PersonName Operator;
    };

    struct SectionInfo {
        // Columns, rows and the section's number of files.
        Tools::Point3D<int> Dimensions;
        Tools::Box3D<float> Bounds;
    };

    Tellarion::LocalDatabase::Study Study;
    Tellarion::LocalDatabase::Patient Patient;
    SeriesInfo Series;
    std::vector<std::vector<Tools::FilePath>> SectionFiles;
    std::vector<SectionInfo> Sections;
    Tools::Folder RootFolder{std::string()};

    DicomArchive() = default;
    ~DicomArchive() = default;

    // Packs the grouped files into the path with the extension ".zip" (changed in place). A file already there
    // counts as done and is left alone. All or nothing: the archive is built under a private name beside the
    // target and takes the target's name only when every entry is in; a failure or cancel leaves no file.
    bool Write(Tools::FilePath& path, const Tellarion::LocalDatabase::Patient& patient,
               const Tellarion::LocalDatabase::Study& study, const Tellarion::LocalDatabase::Series& series,
               const DicomSeries& groups, Tools::ProgressManager& progress);
    // The file lists (entry names) and shapes of the open archive's sections; on false both stay as they were.
    bool ReadSections(Tools::ZipArchive& archive, std::vector<std::vector<Tools::FilePath>>& sectionFiles,
                      std::vector<SectionInfo>& sections);
    // The archive's patient, study and series, the series' files keyed by entry number and its description
    // tagged "[ZIP]"; on false the records stay as they were.
    bool ReadRecords(const Tools::FilePath& path, Tellarion::LocalDatabase::Patient& patient,
                     Tellarion::LocalDatabase::Study& study, Tellarion::LocalDatabase::Series& series);

    void SetSeries(const Tellarion::LocalDatabase::Series& series, const DicomSeries& groups);
    // The deepest folder that strictly contains the folder of every file.
    void ComputeRootFolder();
    // The entry name of a file: its path without the root folder's text, never with a leading '/'.
    std::string GetEntryName(const Tools::FilePath& file) const;

    bool WriteInfo(Tools::IFile& file);
    // Values are found by line position and word count. Refuses newer versions, foreign texts, counts that the
    // text cannot hold, sections whose shape does not fit their files and unsafe entry names.
    bool ReadInfo(Tools::IFile& file);

    // Why the last operation answered false.
    const std::string& GetErrorText() const { return m_error; }

private:
    bool Fail(const std::string& reason);
    bool ReadInfoEntry(Tools::ZipArchive& archive);
    bool CopyFiles(Tools::ZipArchive& archive, Tools::ProgressManager& progress);

    std::string m_error;
};

}  // namespace Tessarin::Medical
