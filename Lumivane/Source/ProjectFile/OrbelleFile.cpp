// The container of the project file: its header, the order of its sections, how a reader finds them, and the
// queries that look into a file without reading it.
#include "ProjectFile/OrbelleFile.h"
#include "ProjectFile/ProjectFileText.h"

#include "Landmark/OrbelleLandmarkManager.h"

#include "Tools/File.h"
#include "Tools/FileBuffering.h"
#include "Tools/MemoryFile.h"
#include "Workflow/SelectionContext.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

using namespace ProjectFileText;
using Tessarin::Tools::FilePath;

namespace {

const char kVersionWord[] = "Version";
const char kMarker[] = "Quorvalen Quillomere (TM)";
const char kImageStackHeader[] = "[Image Stack]";
const char kContrastHeader[] = "[Contrast and Brightness]";

std::string CouldNotOpen(const FilePath& path)
{
    return "Could not open file: " + path.GetFullPath();
}

// What failed, the file, and the system's reason when it gave one.
std::string FailedSave(const std::string& what, int reason)
{
    return reason == 0 ? what : what + "\r\n\r\n" + std::generic_category().message(reason) + ".";
}

// Only a regular file is opened: a pipe or a device of that name would hold the reader forever.
bool OpenRegularFile(Tessarin::Tools::File& file, const FilePath& path)
{
    // With the error code argument, a missing or unreachable path gives false instead of an
    // exception.
    std::error_code ignored;
    return std::filesystem::is_regular_file(path.GetFullPath(), ignored) && file.OpenForRead(path);
}

bool HasExtension(const FilePath& path, const char* extension)
{
    return SameNoCase(path.GetExtension(), extension);
}

// Whether a line of the file is the header, compared whole without regard to case; reads the file a piece at a
// time and stops at the first match.
bool HasSectionLine(const FilePath& path, const std::string& header)
{
    // A file that cannot be opened counts as one without the header, so callers cannot tell the
    // two apart.
    Tessarin::Tools::File file;
    if (!OpenRegularFile(file, path))
        return false;
    Tessarin::Tools::ByteCursor cursor(file);
    std::string line;
    while (cursor.ReadLine(line))
        if (SameNoCase(line, header))
            return true;
    return false;
}

// The caller's manager, or an empty one of the call's own when there is none.
template <typename Manager>
Manager& ManagerOrStandIn(Manager* manager, std::unique_ptr<OrbelleLandmarkManager>& standIn)
{
    if (manager != nullptr)
        return *manager;
    standIn = std::make_unique<OrbelleLandmarkManager>();
    return *standIn;
}

}  // namespace

// Copies the whole file into memory, closes it and leaves the parsing to the other Read. The
// manager is cleared before the file is opened, so a failed open leaves it empty and not with the
// landmarks of an earlier project.
bool OrbelleFile::Read(SelectionContext* workflow, const FilePath& path, Manager* manager, Record& record,
                       std::string& error, std::vector<std::string>* leftOut)
{
    error.clear();
    if (manager != nullptr)
        manager->Clear();
    Tessarin::Tools::File file;
    if (!OpenRegularFile(file, path)) {
        error = CouldNotOpen(path);
        return false;
    }
    Tessarin::Tools::MemoryFile memory;
    const uint64_t length = file.GetLength();
    // A length of 0 skips the copy, so an empty file gets as far as the parser and fails there on
    // the missing version word. The rewind is needed because copying leaves the position at the
    // end.
    if (!memory.OpenForReadWrite(path.GetFullPath()) || (length > 0 && !file.ReadIntoBuffer(memory, length)) ||
        !memory.Rewind()) {
        error = CouldNotOpen(path);
        return false;
    }
    file.Close();
    return Read(workflow, memory, path.GetFolder(), manager, record, error, leftOut);
}

bool OrbelleFile::Read(SelectionContext* workflow, IFile& file, const Tessarin::Tools::Folder& folder, Manager* manager,
                       Record& record, std::string& error, std::vector<std::string>* leftOut)
{
    error.clear();
    if (leftOut != nullptr)
        leftOut->clear();
    std::unique_ptr<Manager> standIn;
    Manager& landmarks = ManagerOrStandIn(manager, standIn);
    landmarks.Clear();
    std::string word;
    if (!file.ReadWord(word) || !SameNoCase(word, kVersionWord)) {
        error = "Error reading file version.";
        return false;
    }
    // ReadWord took only the word "Version", so this reads the rest of that line, the number.
    std::string line;
    file.ReadLine(line);
    const int32_t version = Integer(line);
    if (version != kVersion) {
        error = "Unable to open file. The file was created by a newer version of the software.";
        return false;
    }
    file.ReadLine(line);
    if (!SameNoCase(line, kMarker)) {
        error = "This file is not a Quorvalen Quillomere file.";
        return false;
    }

    // One map is shared by reference among ReadLandmarks and the readers from [SinglePoints] to
    // [Planes], so what one of them puts in is there for those that run later.
    IndexMap readMap;
    using Reader = std::function<bool()>;
    // Each header is paired with a call that runs only when its line turns up. The calls capture
    // this function's variables by reference and must not outlive it.
    const std::pair<const char*, Reader> sections[] = {
        {"[Specimen Information]", [&] { return ReadSpecimenInformation(file, version, landmarks, record); }},
        {"[Specimen Study]", [&] { return ReadSpecimenStudy(file, version, landmarks, record); }},
        {"[Specimen Series]", [&] { return ReadSpecimenSeries(file, version, landmarks, record); }},
        {"[Surface Information]", [&] { return ReadSurfaceInformation(file, version, landmarks, record); }},
        {"[Landmarks]", [&] { return ReadLandmarks(file, version, landmarks, record, readMap, leftOut); }},
        {"[SinglePoints]", [&] { return ReadSinglePoints(file, version, landmarks, record, readMap); }},
        {"[Curves]", [&] { return ReadCurves(file, version, landmarks, record, readMap); }},
        {"[Patches]", [&] { return ReadPatches(file, version, landmarks, record, readMap); }},
        {"[Lengths]", [&] { return ReadLengths(file, version, landmarks, record, readMap, leftOut); }},
        {"[Angles]", [&] { return ReadAngles(file, version, landmarks, record, readMap); }},
        {"[Planes]", [&] { return ReadPlanes(file, version, landmarks, record, readMap); }},
        {kImageStackHeader, [&] { return ReadImageStack(file, folder, version, record, leftOut); }},
        {kContrastHeader, [&] { return ReadContrastAndBrightness(workflow, file, record); }},
    };
    // Lines that name no section, [Specimen File(s)] and its lines among them, are passed over.
    bool ok = true;
    // The file's own order decides which reader runs when, not the order of the table. Each reader
    // starts on the line after its header and moves the same file position on; the loop resumes
    // wherever it stopped.
    while (file.GetBytesLeft() > 0 && file.ReadLine(line)) {
        if (line.empty())
            continue;
        for (const auto& [header, read] : sections) {
            if (!SameNoCase(line, header))
                continue;
            // A failed section does not end the reading: its message is added to the error, later
            // sections are still tried, and the record keeps what was read. The caller can
            // therefore get false together with partly filled data.
            if (!read()) {
                ok = false;
                error += "Error while reading section: " + line;
            }
            break;
        }
    }
    // Runs once after the last section, even if one failed, when all landmarks and primitives that
    // could be read are in the manager.
    landmarks.UpdateAllPrimitives(workflow);
    return ok;
}

// Returns false with a message in error if either making the text or storing it fails. A null
// manager is written as an empty one.
bool OrbelleFile::Write(SelectionContextState* context, const FilePath& path, const Manager* manager,
                        const Record& record, std::string& error)
{
    error.clear();
    std::unique_ptr<Manager> standIn;
    const Manager& landmarks = ManagerOrStandIn(manager, standIn);
    // The text is made in memory and goes to the disk in one piece.
    Tessarin::Tools::MemoryFile text;
    const std::string couldNotWrite = "Could not write file: " + path.GetFullPath();
    // If a section cannot be written, the function returns before WritePath is called, so nothing
    // incomplete is sent to the disk.
    if (!text.OpenForReadWrite(path.GetFullPath()) || !Write(context, text, landmarks, record)) {
        error = couldNotWrite;
        return false;
    }
    // Set by the callback, which runs only once there is a file to write to. It selects the
    // message: still false means that the file could not be opened, true that writing it failed.
    bool opened = false;
    const bool written = Tessarin::Tools::WritePath(
        path, -1,
        [&](IFile& file) {
            opened = true;
            return text.GetLength() == 0 || file.WriteRaw(text.GetData(), text.GetLength());
        },
        true);
    if (!written)
        error = FailedSave(opened ? couldNotWrite : CouldNotOpen(path), errno);
    return written;
}

bool OrbelleFile::Write(SelectionContextState* context, IFile& file, const Manager& manager, const Record& record)
{
    // The maps carry results between the section writers: surfaceMap goes from
    // WriteSurfaceInformation to WriteLandmarks, and landmarkMap from there to the writers from
    // WriteSinglePoints to WritePlanes. Moving a writer ahead of the one that first receives its
    // map would hand it an empty map.
    IndexMap surfaceMap;
    IndexMap landmarkMap;
    using Writer = std::function<bool()>;
    // The order here is the order of the sections in the file.
    const Writer sections[] = {
        [&] { return WriteSpecimenInformation(file, manager, record); },
        [&] { return WriteSpecimenStudy(file, manager, record); },
        [&] { return WriteSpecimenSeries(file, manager, record); },
        [&] { return WriteSpecimenFiles(file, manager, record); },
        [&] { return WriteSurfaceInformation(file, manager, record, surfaceMap); },
        [&] { return WriteLandmarks(file, manager, record, surfaceMap, landmarkMap); },
        [&] { return WriteSinglePoints(file, manager, record, landmarkMap); },
        [&] { return WriteCurves(file, manager, record, landmarkMap); },
        [&] { return WritePatches(file, manager, record, landmarkMap); },
        [&] { return WriteLengths(file, manager, record, landmarkMap); },
        [&] { return WriteAngles(file, manager, record, landmarkMap); },
        [&] { return WritePlanes(file, manager, record, landmarkMap); },
        [&] { return WriteImageStack(file, kVersion, record); },
        [&] { return WriteContrastAndBrightness(context, file, record); },
    };
    // These are the lines that Read checks before any section, so the two must change together.
    bool ok = WriteLine(file, std::string(kVersionWord) + " " + std::to_string(kVersion)) &&
              WriteLine(file, kMarker) && WriteLine(file, "");
    // The && stops at the first failure: no later writer runs. The empty line after each section
    // is one that Read's loop passes over.
    for (const Writer& write : sections)
        ok = ok && write() && WriteLine(file, "");
    return ok;
}

bool OrbelleFile::IsProjectFile(const FilePath& path)
{
    return HasExtension(path, ".qlmr") || HasExtension(path, ".isi");
}

bool OrbelleFile::HasImageStack(const FilePath& path)
{
    // An .isi file is accepted by its extension alone, without being opened, so this is true even
    // for one that does not exist.
    if (HasExtension(path, ".isi"))
        return true;
    return HasExtension(path, ".qlmr") && HasSectionLine(path, kImageStackHeader);
}

bool OrbelleFile::HasContrastAndBrightness(const FilePath& path)
{
    // The extension is tested first, so files of other kinds are answered without being opened. An
    // .isi file gives false here, unlike in HasImageStack.
    return HasExtension(path, ".qlmr") && HasSectionLine(path, kContrastHeader);
}

bool OrbelleFile::HasCurrentStackValues(const FilePath& path)
{
    // Like the contrast query, this only looks for the header line and does not check that the
    // section under it can be read.
    return HasExtension(path, ".qlmr") && HasSectionLine(path, kStackValuesHeader);
}
