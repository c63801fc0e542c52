/*
 * Adds single mesh, volume and project files to a DICOM patient list by overriding steps of the
 * base class's scan and display. The extension decides the path: a file with a product extension
 * passes ShouldSkipFile and gets its entry from FillProductEntry by way of ProcessFile, while
 * other files go to the base class. The entry keeps the file's full path as patient ID, and the
 * two Format methods turn that ID back into a path when their dicom argument is false. The
 * extension set is filled in the constructor and only read afterwards.
 */
#include "Product/OrbelleLocalDatabase.h"

#include "Scan/LoadNotice.h"
#include "ProjectFile/OrbelleFile.h"
#include "Product/TextTable.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/File.h"
#include "Tools/StringUtilities.h"

#include <sys/stat.h>

#include <cinttypes>
#include <utility>

using Database = OrbelleDialogApp::MyTellarionWorkflow::OrbelleLocalDatabase;

namespace {

// The whole length of a regular file that opens for reading. Anything else (a pipe, a device, a folder) is not
// opened, so that asking for a text never waits on it.
bool GetRegularFileLength(const Tessarin::Tools::FilePath& path, uint64_t& length)
{
    struct stat status {};
    if (stat(path.GetFullPath().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    Tessarin::Tools::File file;
    if (!file.Open(path, 1))
        return false;
    length = file.GetLength();
    return true;
}

bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix)
{
    // The size test comes first, so a text shorter than the prefix is a plain no; an empty prefix
    // matches every text.
    return text.size() >= prefix.size() && Tessarin::Tools::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// The entries are lower case and begin with the dot, because IsProductFile lowers a file's
// extension before looking it up; an entry with a capital letter would never match.
Database::OrbelleLocalDatabase()
    : m_productExtensions{".ply", ".obj", ".stl", ".qlmr", ".isi", ".wrl", ".nii", ".hdr", ".oct"}
{
}

Database::~OrbelleLocalDatabase()
{
    // This cannot be left to the base class: its destructor runs only after m_productExtensions is
    // gone.
    StopScanning();
}

Tessarin::Tools::FileFilter Database::GetFileMask()
{
    return LocalDatabaseDICOM::GetFileMask();
}

bool Database::IsProductFile(const FilePath& file) const
{
    return m_productExtensions.count(Tessarin::Tools::ToLower(file.GetExtension())) != 0;
}

bool Database::ShouldSkipFile(const FilePath& file)
{
    return !IsProductFile(file) && LocalDatabaseDICOM::ShouldSkipFile(file);
}

bool Database::FormatPatientInfo(const Patient& patient, bool dicom, std::string& text) const
{
    if (dicom)
        return LocalDatabaseDICOM::FormatPatientInfo(patient, dicom, text);
    const FilePath path(patient.GetID());
    text = Tessarin::Tools::FormatToString("Filename:\t\t%s\r\nFolder:\t\t%s", path.GetNameAndExtension().c_str(),
                                           path.GetFolder().GetFullPath().c_str());
    // 64 bits: a volume may well be larger than 4 GiB.
    uint64_t length = 0;
    if (GetRegularFileLength(path, length))
        text += Tessarin::Tools::FormatToString("\r\nSize:\t\t%" PRIu64 " bytes", length);
    return true;
}

bool Database::FormatPatientListItem(const Patient& patient, bool dicom, std::string& text) const
{
    if (dicom)
        return LocalDatabaseDICOM::FormatPatientListItem(patient, dicom, text);
    std::string folder = FilePath(patient.GetID()).GetFolder().GetFullPath();
    const std::string root = GetRootFolder().GetFullPath();
    // An empty root would count as a prefix of every folder, so it is ruled out first and the
    // folder is then shown whole.
    if (!root.empty() && StartsWithIgnoreCase(folder, root))
        folder = "./" + folder.substr(root.size());
    text = Tessarin::Tools::FormatToString("%s\t%s", patient.GetName().GetTabForm().c_str(), folder.c_str());
    return true;
}

bool Database::ProcessFile(const FilePath& file, FileEntry& entry)
{
    if (!IsProductFile(file))
        return LocalDatabaseDICOM::ProcessFile(file, entry);
    // An .isi file passes on its extension alone, while a .qlmr file is searched for its image
    // stack header and gets no entry without one.
    if (OrbelleFile::IsProjectFile(file) && !OrbelleFile::HasImageStack(file))
        return false;
    FillProductEntry(file, entry);
    return true;
}

void Database::FillProductEntry(const FilePath& file, FileEntry& entry)
{
    Tessarin::Tellarion::PersonName name;
    name.Set(file.GetName(), file.GetExtension(), "", "", "");
    Tessarin::Tellarion::PersonName nobody;
    nobody.Clear();
    entry.isDicom = false;
    // With the full path as ID, two files of the same name in different folders keep different
    // IDs.
    entry.patient.Set(name, file.GetFullPath(), "", "");
    entry.study.Set("", "", "", "", "", nobody, nobody);
    entry.series.Set(file, file.GetName(), "", "", "", "", "", "", "", "", nobody, nobody);
    // The folder is what the open gate waits for the scan to finish.
    entry.series.SetFolder(file.GetFolder());
}

bool Database::Get(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::BaseID& id,
                   std::string& value)
{
    static const TextEntry texts[] = {
        {Datum_LocalDatabase::UIText_RootPatientFolder(), "Root specimen folder:"},
        {Datum_LocalDatabase::UIText_Search(), "Search (name, ID, birthdate, etc.):"},
        {Datum_LocalDatabase::UIText_OpenButton(), "Open Specimen"},
        {Datum_LocalDatabase::UIText_SupportedFileTypes(), kSupportedFileTypesText},
        {Datum_LocalDatabase::UIText_Study(), "Study:"},
        {Datum_LocalDatabase::UIText_Series(), "Series:"},
    };
    // The product's own texts win; the base class is asked only for identifiers that the table
    // lacks.
    return LookUpText(texts, id, value) || LocalDatabaseDICOM::Get(state, id, value);
}
