#include "Tellarion/Database/LocalDatabaseDICOM.h"

#include "Medical/Dicom/DicomArchive.h"
#include "Medical/Dicom/DicomFile.h"
#include "Tools/StringUtilities.h"

#include <mutex>

namespace Tessarin::Tellarion {

namespace {

// Only the patient, study and series identification lies before it.
Medical::DicomTag GetDicomDatabaseStopTag()
{
    static std::once_flag once;
    static Medical::DicomTag stop;
    std::call_once(once, [] { stop = Medical::DicomTag{0x0020, 0xFFFF}; });
    return stop;
}

PersonName ParsedPersonName(const std::string& value)
{
    PersonName name;
    name.Parse(value);
    return name;
}

}  // namespace

LocalDatabaseDICOM::LocalDatabaseDICOM()
{
    for (const char* extension : {".doc", ".pdf", ".exe", ".dll", ".com", ".sys", ".bat", ".bak", ".ini", ".txt", ".inf",
                                  ".tmp", ".jpg", ".jpeg", ".bmp", ".gif", ".tif", ".tiff", ".mov", ".mpg", ".mpeg",
                                  ".avi"})
        m_skippedExtensions.insert(extension);
}

LocalDatabaseDICOM::~LocalDatabaseDICOM()
{
    StopScanning();
}

Tools::FileFilter LocalDatabaseDICOM::GetFileMask()
{
    return Tools::FileFilter("", "*");
}

bool LocalDatabaseDICOM::ShouldSkipFile(const Tools::FilePath& file)
{
    if (m_skippedExtensions.count(Tools::ToLower(file.GetExtension())) != 0)
        return true;
    return Tools::EqualsIgnoreCase(file.GetName(), "DICOMDIR");
}

bool LocalDatabaseDICOM::ProcessFile(const Tools::FilePath& file, FileEntry& entry)
{
    if (Tools::ToLower(file.GetExtension()) == ".zip") {
        Medical::DicomArchive archive;
        if (!archive.ReadRecords(file, entry.patient, entry.study, entry.series))
            return false;
        entry.isDicom = true;
        entry.series.SetFolder(file.GetFolder());
        return true;
    }
    if (!Medical::IsDicomFile(file))
        return false;
    Medical::DicomFile header;
    if (!header.Read(file, false, GetDicomDatabaseStopTag()))
        return false;
    entry.series.SetFolder(file.GetFolder());
    return ReadFileEntry(header, entry);
}

bool LocalDatabaseDICOM::ReadFileEntry(const Medical::DicomFile& header, FileEntry& entry)
{
    entry.isDicom = true;
    entry.patient.Set(ParsedPersonName(header.GetPatientName()), header.GetPatientID(), header.GetPatientBirthDate(),
                      header.GetPatientSex());
    entry.study.Set(header.GetStudyID(), header.GetStudyInstanceUID(), header.GetStudyDate(), header.GetStudyTime(),
                    header.GetStudyDescription(), ParsedPersonName(header.GetReferringPhysicianName()),
                    ParsedPersonName(header.GetNameOfPhysiciansReadingStudy()));
    entry.series.Set(header.GetFileName(), header.ToString(), header.GetSeriesInstanceUID(), header.GetSeriesNumber(),
                     header.GetSeriesDate(), header.GetSeriesTime(), header.GetModality(), header.GetProtocolName(),
                     header.GetBodyPartExamined(), header.GetSeriesDescription(),
                     ParsedPersonName(header.GetPerformingPhysicianName()),
                     ParsedPersonName(header.GetOperatorsName()));
    return true;
}

}  // namespace Tessarin::Tellarion
