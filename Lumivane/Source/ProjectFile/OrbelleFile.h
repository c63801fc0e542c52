#pragma once

#include "Tellarion/Database/PatientRecord.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tessarin::Tools {
class IFile;
}
namespace Tessarin::Workflow {
class SelectionContext;
class SelectionContextState;
}  // namespace Tessarin::Workflow

class OrbelleLandmarkManager;

// The project file of the product (".qlmr"): one specimen's records, surfaces, landmarks, primitives, image stack
// and window as CR LF text in sections. Stateless: every function does its whole work in the call.
//
// Inside the file objects refer to each other by file index, their place within their section. The writers fill
// and use two maps (surface id to surface index, landmark id to landmark index), the readers one (landmark index
// to the id the manager gave the landmark as it was read); a missing key stands for -1.
class OrbelleFile {
public:
    using Manager = OrbelleLandmarkManager;
    using Record = Tessarin::Tellarion::PatientRecord;
    using IndexMap = std::map<int32_t, int32_t>;
    using IFile = Tessarin::Tools::IFile;
    using SelectionContext = Tessarin::Workflow::SelectionContext;
    using SelectionContextState = Tessarin::Workflow::SelectionContextState;

    static constexpr int32_t kVersion = 1;
    // The section after the image stack that marks its iso values and window as those of the stack's values read
    // now. Readers before pass over its lines, as they pass over any line that names no section they know, so the
    // version stays.
    static constexpr const char* kStackValuesHeader = "[Stack Values]";

    // Empties the manager, then fills it and the record from the file, and selects the stored window width and
    // level in the workflow. Fields the file does not name keep their values in the record. False, with the
    // reason in error, when the file does not open, is not a project file of this version, or a section ended
    // early; what the sections read stays in either case. The file itself is never written.
    // A landmark or length with a value that is not a finite number (NaN, infinity) is left out, and named in
    // leftOut when it is given ("landmark 2 \"tip\"", "length 4"), so that the rest opens as it was; so is such a
    // spacing of the image stack, which is taken as 1.
    static bool Read(SelectionContext* workflow, const Tessarin::Tools::FilePath& path, Manager* manager,
                     Record& record, std::string& error, std::vector<std::string>* leftOut = nullptr);
    // The same from a file already in memory, positioned at its start; image files are looked for in folder.
    static bool Read(SelectionContext* workflow, IFile& file, const Tessarin::Tools::Folder& folder, Manager* manager,
                     Record& record, std::string& error, std::vector<std::string>* leftOut = nullptr);
    // Writes the whole project through a temporary file beside the path that replaces the old file only once
    // every line is on the disk: a failed save leaves the old file as it was. A failure answers false with error
    // naming the file and, after an empty line, the system's reason when there is one: "Could not open file:
    // <path>" when the file cannot be made, "Could not write file: <path>" when writing it failed.
    static bool Write(SelectionContextState* context, const Tessarin::Tools::FilePath& path, const Manager* manager,
                      const Record& record, std::string& error);
    // Every section in its order into any file; false once a write failed.
    static bool Write(SelectionContextState* context, IFile& file, const Manager& manager, const Record& record);

    // ".qlmr" or ".isi" in any case.
    static bool IsProjectFile(const Tessarin::Tools::FilePath& path);
    // Any ".isi" path, or a ".qlmr" file with an [Image Stack] line.
    static bool HasImageStack(const Tessarin::Tools::FilePath& path);
    // A ".qlmr" file with a [Contrast and Brightness] line.
    static bool HasContrastAndBrightness(const Tessarin::Tools::FilePath& path);
    // A ".qlmr" file with a [Stack Values] line: its image stack's iso values and window are in the values that
    // JPEG stacks read as 0 to 255 and another program's unsigned 16-bit TIFF as stored. Projects saved before
    // have none.
    static bool HasCurrentStackValues(const Tessarin::Tools::FilePath& path);
    static std::string GetProjectFileExtension() { return ".qlmr"; }

    // "a, b" becomes "a^ b": the display form of a person's name back in the DICOM form.
    static std::string CommasToCarets(const std::string& text);
    // The text as a landmark index, looked up in the read map; -1 when the map has no such index.
    static int32_t LookupLandmarkId(const std::string& text, const IndexMap& readMap);
    // The index the landmark was written under; -1 when it was not written.
    static int32_t LookupFileIndex(int32_t landmark, const IndexMap& landmarkMap);

    // ---- Record sections. A reader takes the file just after its header line; version is not used. ----
    static bool WriteSpecimenInformation(IFile& file, const Manager& manager, const Record& record);
    static bool ReadSpecimenInformation(IFile& file, int32_t version, Manager& manager, Record& record);
    static bool WriteSpecimenStudy(IFile& file, const Manager& manager, const Record& record);
    static bool ReadSpecimenStudy(IFile& file, int32_t version, Manager& manager, Record& record);
    static bool WriteSpecimenSeries(IFile& file, const Manager& manager, const Record& record);
    static bool ReadSpecimenSeries(IFile& file, int32_t version, Manager& manager, Record& record);
    // Not read back: the series' files are found again from the specimen.
    static bool WriteSpecimenFiles(IFile& file, const Manager& manager, const Record& record);
    static bool WriteSurfaceInformation(IFile& file, const Manager& manager, const Record& record,
                                        IndexMap& surfaceMap);
    static bool ReadSurfaceInformation(IFile& file, int32_t version, Manager& manager, Record& record);
    // Writes nothing for a stack without files; a stack is followed by the mark of its values.
    static bool WriteImageStack(IFile& file, int32_t version, const Record& record);
    // The files are taken to lie in the project's folder; a name that would lead out of it fails the section. A
    // spacing that is not a finite number is taken as 1, and named in leftOut.
    static bool ReadImageStack(IFile& file, const Tessarin::Tools::Folder& projectFolder, int32_t version,
                               Record& record, std::vector<std::string>* leftOut = nullptr);
    // Without a selection state both values are -1; without a workflow the values are read and not selected.
    static bool WriteContrastAndBrightness(SelectionContextState* context, IFile& file, const Record& record);
    static bool ReadContrastAndBrightness(SelectionContext* workflow, IFile& file, Record& record);

    // ---- Landmark and primitive sections. ----
    static bool WriteLandmarks(IFile& file, const Manager& manager, const Record& record, const IndexMap& surfaceMap,
                               IndexMap& landmarkMap);
    // A landmark with a value that is not a finite number is not added, and is named in leftOut; ReadLengths does
    // the same for a calibration value.
    static bool ReadLandmarks(IFile& file, int32_t version, Manager& manager, Record& record, IndexMap& readMap,
                              std::vector<std::string>* leftOut = nullptr);
    static bool WriteSinglePoints(IFile& file, const Manager& manager, const Record& record,
                                  const IndexMap& landmarkMap);
    static bool ReadSinglePoints(IFile& file, int32_t version, Manager& manager, Record& record,
                                 const IndexMap& readMap);
    static bool WriteCurves(IFile& file, const Manager& manager, const Record& record, const IndexMap& landmarkMap);
    static bool ReadCurves(IFile& file, int32_t version, Manager& manager, Record& record, const IndexMap& readMap);
    static bool WritePatches(IFile& file, const Manager& manager, const Record& record, const IndexMap& landmarkMap);
    static bool ReadPatches(IFile& file, int32_t version, Manager& manager, Record& record, const IndexMap& readMap);
    static bool WriteLengths(IFile& file, const Manager& manager, const Record& record, const IndexMap& landmarkMap);
    static bool ReadLengths(IFile& file, int32_t version, Manager& manager, Record& record, const IndexMap& readMap,
                            std::vector<std::string>* leftOut = nullptr);
    static bool WriteAngles(IFile& file, const Manager& manager, const Record& record, const IndexMap& landmarkMap);
    static bool ReadAngles(IFile& file, int32_t version, Manager& manager, Record& record, const IndexMap& readMap);
    static bool WritePlanes(IFile& file, const Manager& manager, const Record& record, const IndexMap& landmarkMap);
    static bool ReadPlanes(IFile& file, int32_t version, Manager& manager, Record& record, const IndexMap& readMap);

    // Drops, in place and keeping the order of the rest, every primitive that is not valid (or is null), so
    // that the writers store only primitives that can be read back.
    template <typename Primitive>
    static void RemoveInvalidPrimitives(std::vector<Primitive*>& primitives)
    {
        std::erase_if(primitives, [](const Primitive* primitive) { return primitive == nullptr || !primitive->IsValid(); });
    }
};
