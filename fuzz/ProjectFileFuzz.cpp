// Arbitrary bytes as a project file: reading gives a success or one of the file's error texts, never a crash, a
// hang or an allocation the bytes do not account for, and whatever was read writes again.
//
// The mutator now and then starts over from a seed: a written project with records, surfaces, landmarks, each kind
// of primitive, an image stack and a window.
#include "MemoryFuzzFile.h"
#include "ProjectFile/OrbelleFile.h"
#include "SeedMutator.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Tools/MemoryFile.h"
#include "Workflow/SelectionContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using Tessarin::Tools::MemoryFile;

namespace {

// Shared by the seed builder and the target. Processing is off from construction on, before a
// landmark or primitive can be added, and Stop() runs while the manager is still whole, ahead of
// the base destructor.
class FuzzProjectManager : public OrbelleLandmarkManager {
public:
    FuzzProjectManager() { DisableProcessing(); }
    ~FuzzProjectManager() override { Stop(); }
};

// Both selection sets exist as soon as the context does, so the seed can select a window width and
// the target reads and writes with the same two sets.
class FuzzWorkflow : public Tessarin::Workflow::SelectionContext {
public:
    FuzzWorkflow()
    {
        CreateSelectionSet(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(), true, -1, true, true);
        CreateSelectionSet(SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel(), true, -1, true, true);
    }
};

std::string WrittenProject()
{
    FuzzProjectManager manager;
    Tessarin::Tellarion::PatientRecord record;
    Tessarin::Tellarion::PersonName name;
    name.Set("Doe", "Jane", "", "Dr", "");
    record.patient.Set(name, "P1", "19700101", "F");
    // The leading 3 and 4 are the surface IDs that the landmarks below alternate between.
    record.surfaces = {{3, 300, "bone", 200, 10, 20}, {4, 90, "skin", 1, 2, 3}};
    record.imageStack.SetUnits("mm");
    record.imageStack.SetFiles({Tessarin::Tools::FilePath("/s/a.tif"), Tessarin::Tools::FilePath("/s/b c.tif")});
    std::vector<int32_t> ids;
    // The patch takes ids[3] to ids[11], so fewer than twelve landmarks would run its range past
    // the end of ids. The points lie on a parabola, i = 2 at (2, 4, 1), so no three are in line.
    for (int i = 0; i < 12; ++i) {
        ScanLandmark landmark;
        landmark.AssignRay(Tessarin::Tools::Ray3D<float>({float(i), float(i * i), 1.0f}, {0, 0, 1}));
        // Landmarks 0, 3, 6 and 9 stay unnamed; the others carry quote marks inside the name, as
        // in Mark "4", so the seed covers text that holds the quote character.
        landmark.SetName(i % 3 == 0 ? "" : "Mark \"" + std::to_string(i) + "\"");
        landmark.SetSurfaceID(3 + i % 2);
        landmark.SetMissing(i == 5);
        ids.push_back(manager.AddLandmark(landmark));
    }
    SinglePoint point;
    point.SetMark(0, ids[0]);
    manager.AddPrimitive(point);
    Curve curve;
    for (int i = 0; i < 4; ++i)
        curve.AppendMark(ids[size_t(i)]);
    curve.UpdateAnnotation("curve");
    manager.AddPrimitive(curve);
    Patch patch;
    // A 3 by 3 patch takes nine marks, here landmarks 3 to 11, among them number 5, which is set
    // missing.
    patch.SetMarkInfo(3, 3, std::vector<int32_t>(ids.begin() + 3, ids.begin() + 12), manager);
    manager.AddPrimitive(patch);
    Tessarin::Corlune::LengthPrimitive length;
    length.SetMarks(ids[1], ids[2]);
    length.SetCalibrationLength(Tessarin::Tools::Measurement(12.5, 2));
    manager.AddPrimitive(length);
    Tessarin::Corlune::AnglePrimitive angle;
    angle.SetMarks(ids[0], ids[1], ids[2], ids[3]);
    manager.AddPrimitive(angle);
    Tessarin::Corlune::PlanePrimitive plane;
    for (int i = 4; i < 8; ++i)
        plane.AppendMark(ids[size_t(i)]);
    manager.AddPrimitive(plane);
    FuzzWorkflow context;
    context.Select(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(), 400, true);
    MemoryFile file;
    file.OpenForReadWrite("seed");
    OrbelleFile::Write(&context, file, manager, record);
    // The length is passed explicitly because a zero byte would otherwise end the string early.
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetLength()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("LUMIVANE_HEADLESS", "1", 1);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    // Built on the first call and kept, so later mutations don't pay for writing the project
    // again.
    static const std::string written = WrittenProject();
    return MutateFromSeed(data, size, maxSize, seed, written);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    if (!FillMemoryFile(file, data, size))
        return 0;
    FuzzProjectManager manager;
    Tessarin::Tellarion::PatientRecord record;
    FuzzWorkflow workflow;
    std::string error;
    const bool ok = OrbelleFile::Read(&workflow, file, Tessarin::Tools::Folder("/project/"), &manager, record, error);
    // Success must come with an empty text and failure with a non-empty one: false with "" aborts,
    // and so does true with any text.
    if (ok != error.empty())
        std::abort();
    MemoryFile written;
    written.OpenForReadWrite("out");
    // Runs after a refused read too, so whatever a failed read leaves in the manager and record
    // must still be writable.
    if (!OrbelleFile::Write(&workflow, written, manager, record))
        std::abort();
    return 0;
}
