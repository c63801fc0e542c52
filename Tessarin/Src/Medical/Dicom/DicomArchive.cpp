/*
 * Packs the files of a series into one zip archive together with an information entry that
 * describes patient, study, series and sections, and reads that description back. Write fills the
 * members, builds the archive under a temporary name and renames it at the end, so the final name
 * does not appear while entries are still being added. The readers extract the information entry
 * first, which fills the same members, and then copy them out. Failures go through Fail and end in
 * a false result.
 */
#include "Medical/Dicom/DicomArchive.h"

#include "Tools/File.h"
#include "Tools/MemoryFile.h"
#include "Tools/ProgressManager.h"
#include "Tools/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Tessarin::Medical {

namespace {

// The end record of an archive without entries.
const uint8_t kEmptyArchive[22] = {0x50, 0x4B, 0x05, 0x06};

// A file made exclusively under a private name beside the target, removed unless it is renamed onto it.
class PrivateArchiveFile {
public:
    // Reserves the name by creating the file, in the target's own folder because a rename cannot
    // cross file systems. IsOk is true only if the empty archive was written in full as well.
    explicit PrivateArchiveFile(const Tools::FilePath& target)
    {
        // Not ending in ".zip": the database does not take it for an archive while it is being built.
        std::string pattern = target.GetFolder().GetFullPath() + "." + target.GetNameAndExtension() + ".XXXXXX";
        // mkostemp replaces the X characters in place, so it needs a writable, NUL-terminated
        // copy; the name it chose is read back from the buffer.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_descriptor = mkostemp(buffer.data(), O_CLOEXEC);
        if (m_descriptor < 0)
            return;
        m_path = buffer.data();
        m_ok = write(m_descriptor, kEmptyArchive, sizeof kEmptyArchive) == ssize_t(sizeof kEmptyArchive);
    }
    // This is what cleans up after each early return in Write. The descriptor stays open until
    // here because IsStillOurs compares against it.
    ~PrivateArchiveFile()
    {
        if (!m_path.empty())
            unlink(m_path.c_str());
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    PrivateArchiveFile(const PrivateArchiveFile&) = delete;
    PrivateArchiveFile& operator=(const PrivateArchiveFile&) = delete;

    bool IsOk() const { return m_ok; }
    Tools::FilePath GetPath() const { return Tools::FilePath(m_path); }

    // Whether the name still leads to the file made here (no link put in its place).
    bool IsStillOurs() const
    {
        // lstat does not follow a link, so a link under this name shows as a link and fails the
        // S_ISREG test. Inode and device together identify a file; an inode number alone may recur
        // on another device.
        struct stat ours {}, named {};
        return fstat(m_descriptor, &ours) == 0 && lstat(m_path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
               ours.st_ino == named.st_ino && ours.st_dev == named.st_dev;
    }

    // Moves the file onto the target, never over a file that appeared there meanwhile; false when one did.
    bool MoveOnto(const Tools::FilePath& target, bool& appeared)
    {
        const std::string to = target.GetFullPath();
        appeared = false;
        int result = renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) {
            // A file system without the flag: a hard link is made only where nothing is.
            result = link(m_path.c_str(), to.c_str());
            if (result == 0)
                unlink(m_path.c_str());
        }
        // errno still holds the reason from the call that failed last, rename or link, since
        // nothing runs in between.
        if (result != 0) {
            appeared = errno == EEXIST;
            return false;
        }
        // An empty path tells the destructor that there is no temporary name left to remove.
        m_path.clear();
        return true;
    }

private:
    int m_descriptor = -1;
    std::string m_path;
    bool m_ok = false;
};

}  // namespace

// Copies the series' text fields and lists the files of each group. SectionFiles and Sections run
// in parallel: index i in both belongs to groups[i].
void DicomArchive::SetSeries(const Tellarion::LocalDatabase::Series& series, const DicomSeries& groups)
{
    Series.InstanceUID = series.GetInstanceUID();
    Series.Number = series.GetNumber();
    Series.Date = series.GetDate();
    Series.Time = series.GetTime();
    Series.Modality = series.GetModality();
    Series.ProtocolName = series.GetProtocolName();
    Series.BodyPart = series.GetBodyPart();
    Series.Description = series.GetDescription();
    Series.PerformingPhysician = series.GetPerformingPhysician();
    Series.Operator = series.GetOperator();
    SectionFiles.assign(groups.size(), {});
    Sections.assign(groups.size(), {});
    for (size_t i = 0; i < groups.size(); ++i) {
        const DicomContiguousGroup& group = groups[i];
        for (const DicomFileLight* header : group)
            SectionFiles[i].push_back(header->GetFileName());
        // The first header speaks for the whole group, and an empty group gets 0 by 0 by 0. The
        // third dimension counts list entries, so a file repeated for a missing position counts
        // again.
        const int columns = group.empty() ? 0 : group.front()->GetColumns();
        const int rows = group.empty() ? 0 : group.front()->GetRows();
        Sections[i].Dimensions = {columns, rows, int(group.size())};
        Sections[i].Bounds = ComputeGroupBoundingBox(&group);
    }
}

// Finds the folder whose path can be cut from the front of the file names. Folders /d/a/s1/ and
// /d/a/s2/ share the characters "/d/a/s", which are cut back to the last slash, /d/a/. With
// /d/a/s1/ alone, its closing slash is dropped first, so the root is again /d/a/ and names begin
// with s1/.
void DicomArchive::ComputeRootFolder()
{
    std::string common;
    bool first = true;
    bool isSomeFolder = false;
    for (const auto& files : SectionFiles) {
        for (const Tools::FilePath& file : files) {
            const std::string folder = file.GetFolder().GetFullPath();
            if (first) {
                common = folder;
                first = false;
            } else {
                size_t n = 0;
                while (n < common.size() && n < folder.size() && common[n] == folder[n])
                    ++n;
                common.resize(n);
            }
        }
    }
    for (const auto& files : SectionFiles)
        for (const Tools::FilePath& file : files)
            isSomeFolder = isSomeFolder || file.GetFolder().GetFullPath() == common;
    // So that every name begins at least with the folder that held its file.
    if (isSomeFolder && !common.empty())
        common.pop_back();
    const size_t slash = common.rfind('/');
    common = slash == std::string::npos ? std::string() : common.substr(0, slash + 1);
    RootFolder.Set(common);
}

// With the root /d/a/, the file /d/a/s1/x becomes s1/x. A path that does not begin with the root
// keeps all its folders and loses only its leading slashes.
std::string DicomArchive::GetEntryName(const Tools::FilePath& file) const
{
    std::string name = file.GetFullPath();
    const std::string root = RootFolder.GetFullPath();
    if (name.compare(0, root.size(), root) == 0)
        name.erase(0, root.size());
    // Entry names are relative, also for files directly in "/".
    size_t leading = name.find_first_not_of('/');
    return leading == std::string::npos ? std::string() : name.substr(leading);
}

// Changes the caller's path to end in .zip. An archive already there counts as success and is
// neither opened nor compared with the series.
bool DicomArchive::Write(Tools::FilePath& path, const Tellarion::LocalDatabase::Patient& patient,
                         const Tellarion::LocalDatabase::Study& study, const Tellarion::LocalDatabase::Series& series,
                         const DicomSeries& groups, Tools::ProgressManager& progress)
{
    m_error.clear();
    path.SetExtension(".zip");
    if (path.Exists())
        return true;
    Patient = patient;
    Study = study;
    SetSeries(series, groups);
    size_t count = 0;
    for (const auto& files : SectionFiles)
        count += files.size();
    if (count == 0)
        return Fail("the series has no file");

    // The information text is prepared before any file is created, so a failure here leaves
    // nothing on disk.
    Tools::MemoryFile info;
    if (!info.OpenForReadWrite(kInfoEntryName) || !WriteInfo(info))
        return Fail("the information text cannot be written");
    PrivateArchiveFile building(path);
    if (!building.IsOk())
        return Fail("no file can be made beside " + path.GetFullPath() + ": " + std::strerror(errno));
    Tools::ZipArchive archive;
    // The archive opens the file by name, not by descriptor, so the name is checked again after
    // opening.
    if (!archive.Open(building.GetPath()) || !building.IsStillOurs())
        return Fail("the archive cannot be opened");
    if (!archive.AddEntry(info, Tools::FilePath(kInfoEntryName), kEntryAttributes))
        return Fail("the information entry cannot be added");
    info.Close();
    if (!CopyFiles(archive, progress))
        return false;
    // Closed before the rename, so that whoever finds the final name does not meet an archive
    // still being written.
    archive.Close();
    bool appeared = false;
    if (building.MoveOnto(path, appeared))
        return true;
    // Another writer finished the same archive first: it is there, as a second Write would find it.
    return appeared || Fail("the archive cannot be renamed onto " + path.GetFullPath());
}

// Loads one file at a time into memory and adds it as an entry. It stops at the first failure or
// cancel, and Finish is reached in either case.
bool DicomArchive::CopyFiles(Tools::ZipArchive& archive, Tools::ProgressManager& progress)
{
    size_t count = 0;
    for (const auto& files : SectionFiles)
        count += files.size();
    progress.Reset(static_cast<int32_t>(count));
    bool ok = true;
    bool cancelled = false;
    for (size_t s = 0; ok && !cancelled && s < SectionFiles.size(); ++s) {
        for (size_t f = 0; ok && !cancelled && f < SectionFiles[s].size(); ++f) {
            // The file of the step that sees a cancel is still copied.
            cancelled = !progress.Increment();
            const Tools::FilePath& file = SectionFiles[s][f];
            // A slice that fills a missing position repeats the file before it, which the archive holds once.
            if (f > 0 && file == SectionFiles[s][f - 1])
                continue;
            Tools::File source;
            Tools::MemoryFile data;
            ok = source.OpenForRead(file) && data.OpenForReadWrite(file.GetFullPath()) &&
                 data.ReadFrom(source, source.GetLength()) && source.Close() &&
                 archive.AddEntry(data, Tools::FilePath(GetEntryName(file)), kEntryAttributes);
            if (!ok)
                Fail(file.GetFullPath() + " cannot be copied into the archive");
        }
    }
    progress.SetStatusText("Done.");
    progress.Finish();
    // A cancel seen at the last file still fails, although every file was copied; Write then
    // returns and the temporary file is removed. A copy error keeps its own message, because this
    // applies only while ok is true.
    if (ok && cancelled)
        return Fail("cancelled");
    return ok;
}

bool DicomArchive::ReadInfoEntry(Tools::ZipArchive& archive)
{
    const int32_t index = archive.FindEntry(Tools::FilePath(kInfoEntryName));
    if (index < 0)
        return Fail(std::string(kInfoEntryName) + " not found");
    // The size is tested before extraction, so an oversized entry is never unpacked into memory.
    uint32_t size = 0;
    if (!archive.GetUncompressedSize(index, size) || size > kLargestInfo)
        return Fail(std::string(kInfoEntryName) + " is larger than 64 MiB");
    Tools::MemoryFile text;
    if (!text.OpenForReadWrite(kInfoEntryName) || !archive.ExtractEntry(index, text) || !text.Rewind())
        return Fail(std::string(kInfoEntryName) + " cannot be extracted");
    return ReadInfo(text);
}

// The caller's vectors are assigned only after the entry was read, so on failure they keep what
// they held.
bool DicomArchive::ReadSections(Tools::ZipArchive& archive, std::vector<std::vector<Tools::FilePath>>& sectionFiles,
                                std::vector<SectionInfo>& sections)
{
    m_error.clear();
    if (!ReadInfoEntry(archive))
        return false;
    sectionFiles = SectionFiles;
    sections = Sections;
    return true;
}

bool DicomArchive::ReadRecords(const Tools::FilePath& path, Tellarion::LocalDatabase::Patient& patient,
                               Tellarion::LocalDatabase::Study& study, Tellarion::LocalDatabase::Series& series)
{
    m_error.clear();
    Tools::ZipArchive archive;
    // Opening a missing archive would create it: a reader makes no file.
    if (!path.Exists() || !archive.Open(path))
        return Fail(path.GetFullPath() + " cannot be opened as an archive");
    if (!ReadInfoEntry(archive))
        return false;
    patient = Patient;
    study = Study;

    // Numbers the files across all sections and leaves a gap of one after each: sections of two
    // and three files get 0, 1 and 3, 4, 5. The padding to ten digits makes the order of the keys
    // as text the same as their order as numbers.
    Tellarion::LocalDatabase::FileMap files;
    int counter = 0;
    for (const auto& section : SectionFiles) {
        for (const Tools::FilePath& file : section) {
            char key[16];
            std::snprintf(key, sizeof key, "%010i", counter++);
            files.emplace(key, file);
        }
        ++counter;
    }
    // The mark is added once: "Chest" becomes "Chest[ZIP]", and a description that already
    // contains it stays unchanged.
    std::string description = Series.Description;
    if (description.find("[ZIP]") == std::string::npos)
        description += "[ZIP]";
    // Old contents are cleared first, then the record is set up from the first file and its key,
    // and the whole map is merged in.
    series.Clear();
    series.Set(files.begin()->second, files.begin()->first, Series.InstanceUID, Series.Number, Series.Date,
               Series.Time, Series.Modality, Series.ProtocolName, Series.BodyPart, description,
               Series.PerformingPhysician, Series.Operator);
    series.MergeFiles(files);
    return true;
}

}  // namespace Tessarin::Medical
