// Loading a specimen into the scan: the choice between a volume and a single mesh file, the window defaults and
// default isosurface found from the voxels, and the scan's answers to the slicing behaviours and to the question
// whether anything needs saving.
#include "Scan/Scan.h"
#include "Scan/LoadNotice.h"
#include "ProjectFile/OrbelleFile.h"
#include "Scan/VolumeHistogram.h"

#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Medical/Dicom/DicomSampleLayout.h"
#include "Medical/Dicom/DicomSeries.h"
#include "Medical/DataSet/DicomTransferSyntax.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/BlockPool.h"
#include "Tools/FileBuffering.h"
#include "Tools/KestrowSteps.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/ObjFile.h"
#include "ToolsGL/PlyFile.h"
#include "Tools/ReaderLock.h"
#include "ToolsGL/StlFile.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"
#include "ToolsGL/VRMLFile.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>

using Tessarin::Tools::FilePath;
using Tessarin::Tools::ProgressManager;
using Tessarin::Tools::TriangleMesh;
using Tessarin::Workflow::SelectionContext;

namespace {

constexpr int kApplicationTabVolume = 2;
constexpr int kApplicationTabSurface = 3;
constexpr int32_t kLoadedMillimetres = 2;
constexpr int kViewOptionNaturalColor = 109;
// The priority the views draw the volume's bricks with.
constexpr float kTextureUploadPriority = 0.5f;

// The extensions of the single files that hold a volume of the scan's own kinds, in the order they are tried.
constexpr const char* kVolumeFileExtensions[] = {".qlmr", ".isi", ".nii", ".hdr", ".oct"};

bool IsVolumeFile(const FilePath& path)
{
    for (const char* extension : kVolumeFileExtensions)
        if (Tessarin::Tools::EqualsIgnoreCase(path.GetExtension(), extension))
            return true;
    return false;
}

// The extensions of the mesh files that the mesh route reads.
constexpr const char* kMeshFileExtensions[] = {".ply", ".stl", ".obj", ".wrl"};

bool IsMeshFile(const FilePath& path)
{
    for (const char* extension : kMeshFileExtensions)
        if (Tessarin::Tools::EqualsIgnoreCase(path.GetExtension(), extension))
            return true;
    return false;
}

// A series of DICOM files of which none gave a slice: every file was refused on its own. The first file is read
// again, so that a damaged one is named with the place where it breaks.
std::string NoSliceText(const std::vector<FilePath>& files)
{
    if (files.empty())
        return "The series holds no files.";
    if (AreAllFilesGone(files))
        return FilesGoneText(files);
    Tessarin::Medical::DicomFileLight header;
    const bool read = header.Read(files.front());
    const std::string damage = !read && !header.GetReadError().empty()
                                   ? " is damaged at " + header.GetReadError() + " and"
                                   : std::string();
    if (files.size() == 1)
        return "The file " + files.front().GetFullPath() + damage + " holds no image that this program reads.";
    if (!damage.empty())
        return Tessarin::Tools::FormatToString("None of the %zu files of the series holds an image that this program "
                                               "reads; the first of them, %s,%s holds none.",
                                               files.size(), files.front().GetFullPath().c_str(),
                                               damage.substr(0, damage.size() - 4).c_str());
    return Tessarin::Tools::FormatToString("None of the %zu files of the series, the first of them %s, holds an "
                                           "image that this program reads.",
                                           files.size(), files.front().GetFullPath().c_str());
}

// The run that could not be given memory for its voxels, named by its size and first file.
std::string TooLargeText(int32_t columns, int32_t rows, size_t slices, const FilePath& first)
{
    return Tessarin::Tools::FormatToString("The series (%d x %d x %zu, %s first) is too large to hold in memory.",
                                           int(columns), int(rows), slices, first.GetFullPath().c_str());
}

// Runs of slices in planes at angles to each other (radial or scout images in one series) are sections of their
// own, each drawn as an axial stack: the user is told, since they are not placed as they were taken. Empty when
// every run lies in one orientation.
template <typename Runs>
std::string PlanesText(const Runs& runs)
{
    std::vector<Tessarin::Tools::Point3D<float>> planes;
    for (const auto& run : runs) {
        const auto differs = [&run](const Tessarin::Tools::Point3D<float>& normal) {
            return Tessarin::Medical::NormalsDiffer(normal, run.normal);
        };
        if (std::all_of(planes.begin(), planes.end(), differs))
            planes.push_back(run.normal);
    }
    if (planes.size() < 2)
        return std::string();
    return Tessarin::Tools::FormatToString("The slices of the series lie in %zu planes at angles to each other: the "
                                           "slices of each plane are a section of their own, and every section is "
                                           "shown as if it were axial.",
                                           planes.size());
}

// The files that are not read for one reason, the first of them by name.
std::string UndecodedText(const std::string& reason, const std::vector<FilePath>& files)
{
    if (files.size() == 1)
        return files.front().GetFullPath() + ": " + reason + ".";
    return Tessarin::Tools::FormatToString("%s and %zu more slices: %s.", files.front().GetFullPath().c_str(),
                                           files.size() - 1, reason.c_str());
}

// Why the samples of a header are not read, where their layout is none that the slice reader converts.
std::string UnreadLayoutReason(const Tessarin::Medical::DicomFile& header,
                               const Tessarin::Medical::DicomSampleLayout& layout)
{
    // The JPEG 2000 decoder gives the first of the colour components only.
    constexpr const char* kJpeg2000Syntaxes = "1.2.840.10008.1.2.4.9";
    const int samples = std::atoi(header.GetSamplesPerPixelText().c_str());
    if (samples == 3 && header.GetValue({0x0002, 0x0010}).rfind(kJpeg2000Syntaxes, 0) == 0)
        return "colour in JPEG 2000 is not read";
    if (layout.photometric == "PALETTE COLOR")
        return Tessarin::Tools::FormatToString("PALETTE COLOR images of %d bits whose lookup tables are missing, "
                                               "segmented or of another kind than 8 or 16 bits an entry are not read",
                                               int(header.GetBitsAllocated()));
    const std::string kind = layout.photometric.empty() ? std::string() : layout.photometric + " ";
    return Tessarin::Tools::FormatToString("%simages of %d samples per pixel of %d bits are not read", kind.c_str(),
                                           samples, int(header.GetBitsAllocated()));
}

// Colour slices are shown as grey: the user is told once, with the first of them.
std::string ColourText(const Tessarin::Tools::FilePath& first, const std::string& photometric, size_t slices)
{
    if (slices == 1)
        return first.GetNameAndExtension() + " holds a colour image (" + photometric +
               "); it is shown as grey, the mean of its red, green and blue.";
    return Tessarin::Tools::FormatToString("The %zu slices from %s hold colour images (%s); they are shown as grey, "
                                           "the mean of their red, green and blue.",
                                           slices, first.GetNameAndExtension().c_str(), photometric.c_str());
}

// Below this angle between the stacking and the slices' normal, the shear is lost in the positions' rounding.
constexpr float kNoticedTiltDegrees = 0.5f;

// Slices stacked askew to their planes (a tilted gantry) are shown stacked straight, each slice where it is
// in its plane: the user is told, since the image is then sheared. Empty for slices stacked straight.
std::string TiltText(const Tessarin::Medical::DicomContiguousGroup& group)
{
    const float degrees = Tessarin::Medical::GetStackTiltDegrees(group);
    if (degrees < kNoticedTiltDegrees)
        return std::string();
    return Tessarin::Tools::FormatToString(
        "The %zu slices from %s are stacked %.1f degrees off the normal of their planes (a tilted gantry): they "
        "are shown stacked straight, so the image is sheared by that angle.",
        group.size(), group.front()->GetFileName().GetNameAndExtension().c_str(), double(degrees));
}

// One gap of a series, named by what it lacks and the slices on either side of it.
std::string GapText(int missing, float from, float to, const Tessarin::Medical::DicomFileLight& below,
                    const Tessarin::Medical::DicomFileLight& above)
{
    const std::string place = missing == 1 ? Tessarin::Tools::FormatToString("1 slice at %.2f mm", double(from))
                                           : Tessarin::Tools::FormatToString("%d slices from %.2f to %.2f mm", missing,
                                                                             double(from), double(to));
    return place + ", between " + below.GetFileName().GetNameAndExtension() + " and " +
           above.GetFileName().GetNameAndExtension();
}

// Slices missing from a series are told once: where along the slices' normal, and how the scan is shown. The
// gaps that loading filled stand in the groups as their filled slices; those too wide to fill lie between two
// groups. Empty when no slice is missing.
std::string MissingSlicesText(const Tessarin::Medical::DicomSeries& series)
{
    using Tessarin::Medical::DicomContiguousGroup;
    std::vector<std::string> gaps;
    bool filled = false, apart = false;
    for (size_t g = 0; g < series.size(); ++g) {
        const DicomContiguousGroup& group = series[g];
        const std::vector<size_t>& slices = group.GetFilledSlices();
        for (size_t k = 0; k < slices.size();) {
            size_t last = k;
            while (last + 1 < slices.size() && slices[last + 1] == slices[last] + 1)
                ++last;
            const size_t first = slices[k], end = slices[last];
            if (first > 0 && end + 1 < group.size())
                gaps.push_back(GapText(int(last - k + 1), group[first]->GetSliceLocation(),
                                       group[end]->GetSliceLocation(), *group[first - 1], *group[end + 1]));
            filled = true;
            k = last + 1;
        }
        if (g + 1 == series.size())
            break;
        const DicomContiguousGroup& above = series[g + 1];
        const int missing = Tessarin::Medical::CountMissingSlices(group, above);
        if (missing < 1)
            continue;
        const float low = group.back()->GetSliceLocation(), high = above.front()->GetSliceLocation();
        const float step = (high - low) / float(missing + 1);
        gaps.push_back(GapText(missing, low + step, high - step, *group.back(), *above.front()));
        apart = true;
    }
    if (gaps.empty())
        return std::string();
    std::string text = "Slice positions are missing from the series, along the slices' normal: ";
    for (size_t i = 0; i < gaps.size(); ++i)
        text += (i == 0 ? "" : "; ") + gaps[i];
    text += ".";
    if (filled) {
        text += " Each missing slice is interpolated from the slices on either side of its gap";
        const DicomContiguousGroup& whole = series.front();
        if (series.size() == 1 && whole.size() >= 2)
            text += Tessarin::Tools::FormatToString(
                ", and the series is shown whole: %zu slices, %.2f mm apart.", whole.size(),
                double(std::fabs(whole.back()->GetSliceLocation() - whole.front()->GetSliceLocation()) /
                       float(whole.size() - 1)));
        else
            text += ".";
    }
    if (apart)
        text += Tessarin::Tools::FormatToString(" Where more than %d slices are missing in a row, the gap is not "
                                                "filled: the series is shown in %zu sections, with an empty band "
                                                "between them.",
                                                Tessarin::Medical::kMostFilledSlices, series.size());
    return text;
}

void SelectLoaded(SelectionContext* selection, const Tessarin::Type::SelectionSet& set, int item)
{
    if (selection != nullptr)
        selection->Select(set, item, true).IsTrue();
}

void UnSelectLoaded(SelectionContext* selection, const Tessarin::Type::SelectionSet& set, int item)
{
    if (selection != nullptr)
        selection->UnSelect(set, item, true, true).IsTrue();
}

void UnSelectAllLoaded(SelectionContext* selection, const Tessarin::Type::SelectionSet& set)
{
    if (selection != nullptr)
        selection->UnSelectAll(set, true, true).IsTrue();
}

// At most this many slices are named one by one; the rest are counted.
constexpr size_t kNamedIncompleteSlices = 10;

// The first slices of several by name, the rest counted: "a.dcm, b.dcm and 3 more".
std::string NamedSlices(const std::vector<FilePath>& slices)
{
    std::string text;
    for (size_t i = 0; i < slices.size() && i < kNamedIncompleteSlices; ++i)
        text += (i == 0 ? "" : ", ") + slices[i].GetNameAndExtension();
    if (slices.size() > kNamedIncompleteSlices)
        text += Tessarin::Tools::FormatToString(" and %zu more", slices.size() - kNamedIncompleteSlices);
    return text;
}

// The slices of a load that did not read whole (a file cut short, pixel data that ends early), named for the user:
// the specimen is shown with their missing voxels 0. Empty when there are none.
std::string IncompleteSlicesText(const std::vector<FilePath>& slices)
{
    if (slices.empty())
        return std::string();
    std::string text;
    if (slices.size() == 1)
        text = "The slice " + slices.front().GetNameAndExtension() + " could not be read whole";
    else
        text = Tessarin::Tools::FormatToString("%zu slices could not be read whole: ", slices.size()) +
               NamedSlices(slices);
    text += slices.size() == 1 ? "; its missing voxels are shown as 0." : "; their missing voxels are shown as 0.";
    return text;
}

// The bytes the native pixel data of a header's frames take, padded to an even length as DICOM stores them.
uint64_t ImageBytes(const Tessarin::Medical::DicomFile& header)
{
    const uint64_t frames = uint64_t(std::max(1, std::atoi(header.GetValue({0x0028, 0x0008}).c_str())));
    const uint64_t samples = uint64_t(std::max(1, std::atoi(header.GetSamplesPerPixelText().c_str())));
    const uint64_t pixels = uint64_t(std::max(0, header.GetColumns())) * uint64_t(std::max(0, header.GetRows()));
    const uint64_t bits = frames * pixels * samples * uint64_t(std::max(0, header.GetBitsAllocated()));
    const uint64_t bytes = (bits + 7) / 8;
    return bytes + bytes % 2;
}

// Whether a header's native pixel data is longer than its frames: the bytes past them are not shown.
bool HoldsMorePixelDataThanItsImage(const Tessarin::Medical::DicomFile& header)
{
    const int64_t stored = header.GetStoredPixelDataLength();
    return stored >= 0 && header.GetBitsAllocated() > 0 && uint64_t(stored) > ImageBytes(header);
}

// The slices whose pixel data runs past their image, named for the user. Empty when there are none.
std::string LongPixelDataText(const std::vector<const Tessarin::Medical::DicomFileLight*>& headers)
{
    if (headers.empty())
        return std::string();
    if (headers.size() == 1) {
        const Tessarin::Medical::DicomFileLight& header = *headers.front();
        const int frames = std::atoi(header.GetValue({0x0028, 0x0008}).c_str());
        const std::string image = frames > 1 ? std::to_string(frames) + " frames take" : "image takes";
        return Tessarin::Tools::FormatToString(
            "The slice %s holds %lld bytes of pixel data where its %s %llu; the bytes past the %s are not shown.",
            header.GetFileName().GetNameAndExtension().c_str(), (long long)header.GetStoredPixelDataLength(),
            image.c_str(), (unsigned long long)ImageBytes(header), frames > 1 ? "frames" : "image");
    }
    std::vector<FilePath> slices;
    for (const Tessarin::Medical::DicomFileLight* header : headers)
        slices.push_back(header->GetFileName());
    return Tessarin::Tools::FormatToString("%zu slices hold more pixel data than their images take: ", slices.size()) +
           NamedSlices(slices) + "; the bytes past each image are not shown.";
}

// The notices of one load as one message, one paragraph each; nothing is shown when there are none.
void ShowLoadNotices(const std::vector<std::string>& notices)
{
    std::string text;
    for (const std::string& notice : notices)
        if (!notice.empty())
            text += (text.empty() ? "" : "\r\n\r\n") + notice;
    if (!text.empty())
        ShowLoadNotice(text);
}

// VRML's default diffuse colour, which the shapes without a Material of their own take beside coloured ones.
const Tessarin::Tools::ColorRgba<float> kVrmlDefaultGrey(0.8f, 0.8f, 0.8f, 1.0f);

// Every shape of a scene in one mesh, each moved to its place in the scene. coloured tells whether any shape had a
// colour of its own; empty counts the shapes that gave no triangle.
std::unique_ptr<TriangleMesh> MergedShapes(Tessarin::Tools::VRMLFile::PlacedMeshes& shapes, bool& coloured,
                                           int& empty)
{
    coloured = std::any_of(shapes.begin(), shapes.end(), [](const auto& placed) { return placed.coloured; });
    empty = 0;
    // A scene of one shape where it stands is taken over, not copied: a large scan keeps one copy in memory.
    if (shapes.size() == 1 && *shapes.front().placement == Tessarin::Math::Identity4x4<float>()) {
        empty = shapes.front().mesh->GetNumberOfTriangles() == 0 ? 1 : 0;
        return std::move(shapes.front().mesh);
    }
    auto merged = std::make_unique<TriangleMesh>();
    std::vector<TriangleMesh::Triangle> triangles;
    for (const Tessarin::Tools::VRMLFile::PlacedMesh& placed : shapes) {
        TriangleMesh& mesh = *placed.mesh;
        empty += mesh.GetNumberOfTriangles() == 0 ? 1 : 0;
        const int32_t first = merged->GetNumberOfVertices();
        for (int32_t v = 0; v < mesh.GetNumberOfVertices(); ++v) {
            Tessarin::Tools::Point3D<float> position;
            Tessarin::Tools::ColorRgba<float> colour;
            mesh.GetVertexPosition(v, position);
            mesh.GetVertexColor(v, colour);
            const int32_t added = merged->AddVertex(placed.placement->TransformPoint(position), false);
            merged->SetVertexColor(added, placed.coloured ? colour : kVrmlDefaultGrey);
        }
        for (int32_t t = 0; t < mesh.GetNumberOfTriangles(); ++t) {
            TriangleMesh::Triangle triangle;
            mesh.GetTriangle(t, triangle);
            for (int32_t& corner : triangle.corner)
                corner += first;
            triangles.push_back(triangle);
        }
    }
    merged->AdoptTriangles(std::move(triangles));
    return merged;
}

// The STL, OBJ and VRML readers answer only whether they read the file: a file that is not there is told apart
// from one that is there and does not read.
std::string MeshFailureText(const FilePath& file)
{
    const char* format = file.Exists() ? "Could not read the mesh file: %s" : "Could not open file: %s";
    return Tessarin::Tools::FormatToString(format, file.GetFullPath().c_str());
}

// A mesh's surface is named after its file. Its project may hold a name of its own; the text of the iso value that
// a mesh lacks ("-1"), which projects stored as its name before, is none.
std::string MeshSurfaceName(const FilePath& file, const Tessarin::Tellarion::PatientRecord& record)
{
    const std::string stored = record.surfaces.empty() ? std::string() : record.surfaces.front().name;
    return stored.empty() || stored == std::to_string(-1) ? file.GetNameAndExtension() : stored;
}

}  // namespace

// ---- Loading ----

bool Scan::Load(const FilePath& projectPath, Tessarin::Workflow::IWorkflow* workflow, const Patient& patient,
                const Study& study, const Series& series, bool isDicom, ProgressManager& progress)
{
    const Tessarin::Tools::TraceTime timed("open: load");
    SelectionContext* selection = workflow;
    UnSelectAllLoaded(selection, SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth());
    UnSelectAllLoaded(selection, SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel());
    FreeMemory();
    const std::vector<FilePath> files = series.GetSortedFiles();
    const bool imageStack = !files.empty() && IsVolumeFile(files.front());
    m_patient = patient;
    m_study = study;
    m_series = series;
    m_isDicom = isDicom;
    Tessarin::Tellarion::PatientRecord record;
    UnSelectAllLoaded(selection, SelectionSet_Scan::SelectedSurface());
    // A DICOM series of one slice is a volume of depth one; only a single file of another kind is a mesh.
    if (isDicom || files.size() != 1 || imageStack)
        return LoadVolume(projectPath, workflow, files, imageStack, record, progress);
    return LoadMesh(projectPath, workflow, files.front(), record, progress);
}

bool Scan::LoadVolume(const FilePath& projectPath, Tessarin::Workflow::IWorkflow* workflow,
                      const std::vector<FilePath>& files, bool imageStack, Tessarin::Tellarion::PatientRecord& record,
                      ProgressManager& progress)
{
    SelectionContext* selection = workflow;
    SelectLoaded(selection, SelectionSet_Workflow::ApplicationTabs(), kApplicationTabVolume);
    SelectLoaded(selection, SelectionSet_Scan::LengthUnits(), kLoadedMillimetres);
    UnSelectLoaded(selection, SelectionSet_ViewOptions::ViewOptions(), kViewOptionNaturalColor);

    Tessarin::Tools::KestrowSteps steps(&progress, 2);
    if (steps.Begin(std::string())) {
        Tessarin::Tools::KestrowSteps volume(steps.Sub(), 3);
        m_stackedSliceNotices.clear();
        m_groupedRuns.clear();
        m_undecodedSlices.clear();
        if (volume.Begin(imageStack ? "Loading stack" : "Loading DICOM")) {
            const Tessarin::Tools::TraceTime timed("open: volume");
            const bool loaded = imageStack ? SetupDicomFromImageStack(files.front(), workflow, *volume.Sub())
                                           : LoadSeries(workflow, m_patient, m_study, m_series, *volume.Sub());
            if (!imageStack && !ExplainDicomLoad(loaded, progress.IsCancelled()))
                return false;
            if (!loaded)
                return false;
            LoadProjectFile(projectPath, workflow, Tessarin::Tools::NullProgressManager::GetInstance(), record);
            if (imageStack)
                ConvertOldStackValues(projectPath, selection, record);
        }
        if (volume.Begin("Analyzing data")) {
            const Tessarin::Tools::TraceTime timed("open: histogram");
            AnalyzeVolume(selection, projectPath, record, *volume.Sub());
        }
        if (volume.Begin("Allocating memory")) {
            const Tessarin::Tools::TraceTime timed("open: textures");
            if (!AllocateMemory(*volume.Sub()))
                return false;
            RequestTextureUploads(m_textureUploadView.load(), kTextureUploadPriority);
        }
        volume.Done();
    }
    // Files that hold no slice at all (or a load cancelled before any) are not a volume.
    if (GetNumberOfSections() == 0) {
        if (!imageStack && !progress.IsCancelled())
            ShowLoadNotice(NoSliceText(files));
        return false;
    }
    if (steps.Begin(std::string()) && !ExtractRecordedSurfaces(selection, record, *steps.Sub()))
        return false;
    steps.Done();

    UpdateHasSurface();
    if (!record.surfaces.empty()) {
        SelectLoaded(selection, SelectionSet_Scan::SelectedSurface(), record.surfaces.front().id);
        // Behind the volume's bricks, for the surface the Surface tab will show: the open shows the Volume tab,
        // and the Surface tab's first frame then needs no upload.
        RequestSurfaceUpload(record.surfaces.front().id, m_textureUploadView.load(), kTextureUploadPriority);
    }
    SetDirty(false);
    m_hasVolume = true;
    m_projectPath = projectPath;
    return true;
}

void Scan::AnalyzeVolume(SelectionContext* selection, const FilePath& projectPath,
                         Tessarin::Tellarion::PatientRecord& record, ProgressManager& progress)
{
    std::vector<const Tessarin::Tools::Array3DLarge<short>*> volumes;
    for (int32_t i = 0; i < GetNumberOfSections(); ++i)
        volumes.push_back(GetRawVolume(i));
    m_histogramFilled = FillVolumeHistogram(m_histogram, volumes, progress);

    const float centre = HistogramCentreValue(m_histogram);
    const std::optional<int32_t> iso = HistogramDefaultIsoValue(m_histogram);
    const VolumeWindowDefaults defaults =
        ComputeWindowDefaults(m_histogram.GetMinimum(), m_histogram.GetMaximum(), centre,
                              Tessarin::Tools::EqualsIgnoreCase(m_series.GetModality(), "MR"));
    m_defaultWidth = defaults.width;
    m_defaultLevel = defaults.level;
    m_widthRange = defaults.widthRange;
    m_levelRange = defaults.levelRange;
    // The project file's reader has already selected the window the user saved.
    if (selection != nullptr && OrbelleFile::HasContrastAndBrightness(projectPath)) {
        m_defaultWidth = selection->GetSelection(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth());
        m_defaultLevel = selection->GetSelection(SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel());
    }
    ResetDefaultWidthAndLevel(selection);
    if (record.surfaces.empty() && iso.has_value())
        record.surfaces.push_back(IsoSurfaceSetting{0, *iso, std::string(), 200, 200, 200});
}

bool Scan::ExtractRecordedSurfaces(SelectionContext* selection, const Tessarin::Tellarion::PatientRecord& record,
                                   ProgressManager& progress)
{
    const int count = int(record.surfaces.size());
    Tessarin::Tools::KestrowSteps steps(&progress, count);
    for (int l = 0; l < count; ++l) {
        const IsoSurfaceSetting& entry = record.surfaces[size_t(l)];
        Surface surface(entry.isoValue, entry.id);
        surface.SetName(entry.name);
        surface.SetColor(MakeColor(entry.red, entry.green, entry.blue));
        if (!steps.Begin(Tessarin::Tools::FormatToString("Isosurfacing (%d of %d)", l + 1, count)))
            break;
        if (!ExtractSurfaceOfSections(selection, surface, *steps.Sub(), "Extracting", "Processing")) {
            surface.FreeMeshes();
            return false;
        }
        if (!surface.meshes.empty())
            AddSurface(surface);
    }
    steps.Done();
    return true;
}

bool Scan::ExtractSurfaceOfSections(SelectionContext* selection, Surface& surface, ProgressManager& progress,
                                    const char* extractingText, const char* processingText)
{
    const int32_t sections = GetNumberOfSections();
    int existing = 0;
    for (int32_t i = 0; i < sections; ++i)
        existing += GetSection(i) != nullptr ? 1 : 0;
    Tessarin::Tools::KestrowSteps steps(&progress, 2 * existing);
    surface.ResetMeshes(size_t(std::max(sections, 0)));
    int cutoff = 0;
    ConfirmLargeScan(selection, cutoff);
    bool extracted = true;
    for (int32_t i = 0; i < sections; ++i) {
        Tessarin::Medical::DicomSection* section = GetSection(i);
        if (section == nullptr)
            continue;
        TriangleMesh& mesh = *surface.meshes[size_t(i)];
        if (steps.Begin(extractingText)) {
            const Tessarin::Tools::TraceTime timed("open: extraction");
            try {
                if (!ExtractSectionSurface(*section, float(surface.GetIsoValue()), mesh, cutoff, *steps.Sub()))
                    extracted = false;
            } catch (const std::exception&) {
                ShowLoadNotice(kExtractionFailedText);
            }
        }
        Tessarin::Tools::Trace("open: the surface of section %d at %d, cutoff %d: %d triangles\r\n", int(i),
                               int(surface.GetIsoValue()), cutoff, mesh.GetNumberOfTriangles());
        // The extraction's freed blocks are of its own sizes, which the surface's derived data do not take: kept,
        // they would add to the most memory the octree's build holds, and to that of the drawing afterwards.
        Tessarin::Tools::BlockPool::Instance().Release();
        if (steps.Begin(processingText)) {
            const Tessarin::Tools::TraceTime timed("open: surface data");
            mesh.PerformWork(kSurfaceWork, steps.Sub());
        }
        Tessarin::Tools::BlockPool::Instance().Release();
    }
    steps.Done();
    return extracted;
}

bool Scan::LoadMesh(const FilePath& projectPath, Tessarin::Workflow::IWorkflow* workflow, const FilePath& file,
                    Tessarin::Tellarion::PatientRecord& record, ProgressManager& progress)
{
    SelectionContext* selection = workflow;
    LoadProjectFile(projectPath, workflow, Tessarin::Tools::NullProgressManager::GetInstance(), record);
    Surface surface(-1, -1);
    surface.SetName(MeshSurfaceName(file, record));
    if (!record.surfaces.empty()) {
        const IsoSurfaceSetting& first = record.surfaces.front();
        surface.SetColor(MakeColor(first.red, first.green, first.blue));
    }
    SelectLoaded(selection, SelectionSet_Workflow::ApplicationTabs(), kApplicationTabSurface);

    Tessarin::Tools::KestrowSteps steps(&progress, 2);
    bool loaded = false;
    if (steps.Begin("Loading surface")) {
        std::string failure, notice;
        loaded = ReadMeshFile(file, surface, *steps.Sub(), failure, notice);
        if (!surface.meshes.empty())
            AddSurface(surface);
        if (!loaded && !steps.Sub()->IsCancelled())
            ShowLoadNotice(!failure.empty() && file.Exists() ? failure
                           : IsMeshFile(file)                  ? MeshFailureText(file)
                                                               : UnopenableFileText(file));
        if (loaded && !notice.empty())
            ShowLoadNotice(notice);
    }
    if (steps.Begin("Examining surface") && loaded && surface.meshes.size() == 1)
        surface.meshes.front()->PerformWork(kSurfaceWork, steps.Sub());
    steps.Done();

    UpdateHasSurface();
    SelectLoaded(selection, SelectionSet_Scan::SelectedSurface(), 0);
    if (m_hasNaturalColor)
        SelectLoaded(selection, SelectionSet_ViewOptions::ViewOptions(), kViewOptionNaturalColor);
    else
        UnSelectLoaded(selection, SelectionSet_ViewOptions::ViewOptions(), kViewOptionNaturalColor);
    Tessarin::Corlune::LandmarkManager3D* landmarks = GetLandmarkManager();
    Tessarin::Tools::Box3D<float> bounds;
    GetDataBounds(bounds);
    if (landmarks != nullptr) {
        landmarks->SetLandmarkSizeFromBounds(bounds, 1.0f);
        if (!projectPath.Exists())
            landmarks->SetLengthUnits(kLoadedMillimetres);
        SelectLoaded(selection, SelectionSet_Scan::LengthUnits(), landmarks->GetLengthUnits());
    }
    SetDirty(false);
    if (loaded)
        m_projectPath = projectPath;
    return loaded;
}

bool Scan::ReadMeshFile(const FilePath& file, Surface& surface, ProgressManager& progress, std::string& failure,
                        std::string& notice)
{
    bool colours = false;
    bool loaded = false;
    if (Tessarin::Tools::EqualsIgnoreCase(file.GetExtension(), ".ply")) {
        surface.ResetMeshes(1);
        Tessarin::Tools::PlyFile reader;
        loaded = reader.LoadFromFile(file, *surface.meshes.front(), &progress, &colours);
        failure = reader.GetLoadFailure().GetMessages();
        notice = reader.GetLoadNotice().GetMessages();
    } else if (Tessarin::Tools::EqualsIgnoreCase(file.GetExtension(), ".stl")) {
        surface.ResetMeshes(1);
        Tessarin::Tools::StlFile reader;
        loaded = reader.LoadFromFile(file, *surface.meshes.front(), false, &progress, &colours);
        failure = reader.GetLoadFailure().GetMessages();
        notice = reader.GetLoadNotice().GetMessages();
    } else if (Tessarin::Tools::EqualsIgnoreCase(file.GetExtension(), ".obj")) {
        surface.ResetMeshes(1);
        Tessarin::Tools::ObjFile reader;
        loaded = reader.LoadFromFile(file, *surface.meshes.front(), &progress, &colours);
        failure = reader.GetLoadFailure().GetMessages();
        notice = reader.GetLoadNotice().GetMessages();
    } else if (Tessarin::Tools::EqualsIgnoreCase(file.GetExtension(), ".wrl")) {
        loaded = ReadSceneFile(file, surface, progress, failure, notice, colours);
    }
    m_hasNaturalColor = colours;
    return loaded;
}

// The shapes of a scene become one surface mesh, each where its Transforms put it.
bool Scan::ReadSceneFile(const FilePath& file, Surface& surface, ProgressManager& progress, std::string& failure,
                         std::string& notice, bool& colours)
{
    Tessarin::Tools::VRMLFile reader;
    Tessarin::Tools::VRMLFile::PlacedMeshes shapes;
    if (!reader.LoadFromFile(file, shapes, &progress)) {
        failure = reader.GetLoadFailure().GetMessages();
        return false;
    }
    const long long unchosen = static_cast<long long>(reader.GetUnchosenShapes());
    if (shapes.empty()) {
        const char* reason =
            unchosen > 0 ? "its Switch and LOD nodes show none of its shapes" : "it holds no Shape with a geometry";
        failure = Tessarin::Tools::SurfaceLoadFailure("Scan", file, reason).GetMessages();
        return false;
    }
    int empty = 0;
    const long long all = static_cast<long long>(shapes.size()) + unchosen;
    std::unique_ptr<TriangleMesh> merged = MergedShapes(shapes, colours, empty);
    surface.FreeMeshes();
    surface.meshes.push_back(merged.release());
    notice = reader.GetLoadNotice().GetMessages();
    if (unchosen > 0)
        notice += Tessarin::Tools::FormatToString(
            "The surface file %s was loaded without %lld of its %lld shapes: they lie in children that their Switch or "
            "LOD node does not show.%s",
            file.GetFullPath().c_str(), unchosen, all, empty > 0 ? "\r\n\r\n" : "");
    if (empty > 0)
        notice += Tessarin::Tools::FormatToString(
            "The surface file %s was loaded without %d of its %lld shapes: their geometry gives no faces.",
            file.GetFullPath().c_str(), empty, all);
    return true;
}

bool Scan::ExplainDicomLoad(bool loaded, bool cancelled)
{
    std::vector<std::string> notices = m_stackedSliceNotices;
    // The slices of each compression that is not decoded are told once, apart from those that did not read whole.
    size_t undecoded = 0;
    for (const auto& [compression, files] : m_undecodedSlices) {
        notices.push_back(UndecodedText(compression, files));
        undecoded += files.size();
    }
    std::vector<FilePath> incomplete;
    for (const FilePath& file : GetIncompleteSlices()) {
        const auto isUndecoded = [&file](const auto& entry) {
            return std::find(entry.second.begin(), entry.second.end(), file) != entry.second.end();
        };
        if (std::none_of(m_undecodedSlices.begin(), m_undecodedSlices.end(), isUndecoded))
            incomplete.push_back(file);
    }
    notices.push_back(IncompleteSlicesText(incomplete));
    notices.push_back(PlanesText(m_groupedRuns));
    size_t slices = 0;
    for (const GroupedRun& run : m_groupedRuns)
        slices += run.slices - run.filled;
    // A series of which no slice can be decoded shows nothing but zeros: it is not opened.
    const bool nothingDecoded = slices > 0 && undecoded == slices;
    if (!loaded && !cancelled) {
        for (size_t i = 0; i < m_groupedRuns.size(); ++i) {
            const Tessarin::Medical::DicomSection* section = GetSection(int32_t(i));
            if (section == nullptr || section->GetVoxels().GetDepth() == 0) {
                const GroupedRun& run = m_groupedRuns[i];
                notices.push_back(TooLargeText(run.columns, run.rows, run.slices, run.first));
                break;
            }
        }
    }
    ShowLoadNotices(notices);
    if (nothingDecoded)
        FreeMemory();
    return !nothingDecoded;
}

void Scan::OnSeriesGrouped(Tessarin::Workflow::IWorkflow* workflow, const Tessarin::Medical::DicomSeries& series)
{
    DicomScan::OnSeriesGrouped(workflow, series);
    size_t colourSlices = 0;
    const Tessarin::Medical::DicomFileLight* firstColour = nullptr;
    std::vector<const Tessarin::Medical::DicomFileLight*> longPixelData;
    for (const Tessarin::Medical::DicomContiguousGroup& group : series) {
        if (group.empty())
            continue;
        m_groupedRuns.push_back({group.front()->GetColumns(), group.front()->GetRows(), group.size(),
                                 group.GetFilledSlices().size(), group.front()->GetFileName(),
                                 group.front()->GetNormal()});
        if (std::string tilt = TiltText(group); !tilt.empty())
            m_stackedSliceNotices.push_back(std::move(tilt));
        for (size_t index = 0; index < group.size(); ++index) {
            // A slice that fills a missing position is its neighbour's file again, told with the gaps.
            if (group.IsFilled(index))
                continue;
            const Tessarin::Medical::DicomFileLight* header = group[index];
            // Every file is one slice: the frames after a file's first are not read.
            const int frames = std::atoi(header->GetValue({0x0028, 0x0008}).c_str());
            if (frames > 1)
                m_stackedSliceNotices.push_back(Tessarin::Tools::FormatToString(
                    "%s holds %d frames; only the first is shown.", header->GetFileName().GetFullPath().c_str(),
                    frames));
            const std::string compression =
                Tessarin::Medical::UndecodedCompressionName(header->GetValue({0x0002, 0x0010}));
            const Tessarin::Medical::DicomSampleLayout layout = Tessarin::Medical::GetSampleLayout(*header);
            if (!compression.empty())
                m_undecodedSlices[compression + " compression is not supported"].push_back(header->GetFileName());
            else if (layout.kind == Tessarin::Medical::DicomSampleLayout::Kind::Unread)
                m_undecodedSlices[UnreadLayoutReason(*header, layout)].push_back(header->GetFileName());
            else if (layout.IsColour() && colourSlices++ == 0)
                firstColour = header;
            if (compression.empty() && layout.kind != Tessarin::Medical::DicomSampleLayout::Kind::Unread &&
                HoldsMorePixelDataThanItsImage(*header))
                longPixelData.push_back(header);
        }
    }
    if (std::string missing = MissingSlicesText(series); !missing.empty())
        m_stackedSliceNotices.push_back(std::move(missing));
    if (firstColour != nullptr)
        m_stackedSliceNotices.push_back(ColourText(firstColour->GetFileName(),
                                                    Tessarin::Medical::GetSampleLayout(*firstColour).photometric,
                                                    colourSlices));
    if (std::string text = LongPixelDataText(longPixelData); !text.empty())
        m_stackedSliceNotices.push_back(std::move(text));
    for (const Tessarin::Medical::DicomContiguousGroup& group : series) {
        if (!Tessarin::Medical::IsStackedAtOnePosition(group))
            continue;
        const Tessarin::Medical::FallbackSliceSpacing spacing =
            Tessarin::Medical::GetFallbackSliceSpacing(*group.front());
        std::string notice = Tessarin::Tools::FormatToString(
            "The %zu slices from %s lie at one position: they are shown %g mm apart", group.size(),
            group.front()->GetFileName().GetNameAndExtension().c_str(), double(spacing.spacing));
        notice += spacing.source.empty() ? ", as their header gives no spacing."
                                         : ", the " + spacing.source + " of their header.";
        m_stackedSliceNotices.push_back(notice);
    }
}

void Scan::UpdateHasSurface()
{
    // A mesh of vertices only (a point cloud) is a surface too: it is drawn as its points.
    const auto hasVertices = [](const Surface& surface) {
        return std::any_of(surface.meshes.begin(), surface.meshes.end(),
                           [](const TriangleMesh* mesh) { return mesh != nullptr && mesh->GetNumberOfVertices() > 0; });
    };
    for (const auto& [id, surface] : m_surfaces)
        if (surface.GetNumberOfTriangles() > 0 || hasVertices(surface))
            m_hasSurface = true;
}

void Scan::ResetDefaultWidthAndLevel(SelectionContext* selection)
{
    if (selection == nullptr)
        return;
    const Tessarin::Type::SelectionSet width = SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth();
    const Tessarin::Type::SelectionSet level = SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel();
    selection->SetSelectionSetRange(width, m_widthRange.GetPosition(), m_widthRange.GetMax()).IsTrue();
    selection->SetSelectionSetRange(level, m_levelRange.GetPosition(), m_levelRange.GetMax()).IsTrue();
    selection->Select(width, m_defaultWidth, true).IsTrue();
    selection->Select(level, m_defaultLevel, true).IsTrue();
}

bool Scan::AllocateMemory(ProgressManager& progress)
{
    return AllocateTextures(&progress, false);
}

// ---- Slicing hooks ----

const Scan::Surface* Scan::FindSelectedSurface(Tessarin::Workflow::SelectionContextState& selection) const
{
    const int32_t id = selection.GetSelection(SelectionSet_Scan::SelectedSurface());
    auto found = m_surfaces.find(id);
    return id == -1 || found == m_surfaces.end() ? nullptr : &found->second;
}

bool Scan::GetDefaultSliceAvatar(Tessarin::Workflow::SelectionContextState& selection,
                                 Tessarin::Tools::Point3D<float>& point)
{
    if (DicomScan::GetDefaultSliceAvatar(selection, point))
        return true;
    // A volume of one slice has a flat box, which the library's sections take for no room at all; the slice
    // planes go through the middle of that slice.
    Tessarin::Tools::Box3D<float> flat;
    if (HasVolume() && DicomScan::GetSectionBoundingBox(selection, GetNumberOfSections() / 2, flat)) {
        point = flat.GetCenter();
        return true;
    }
    const Surface* surface = FindSelectedSurface(selection);
    if (surface == nullptr)
        return false;
    Tessarin::Tools::Box3D<float> bounds;
    const bool found = GetSurfaceBounds(*surface, bounds);
    point = bounds.GetCenter();
    return found;
}

int32_t Scan::GetNumberOfSlicingSections(Tessarin::Workflow::SelectionContextState& selection)
{
    if (HasVolume())
        return DicomScan::GetNumberOfSlicingSections(selection);
    return FindSelectedSurface(selection) != nullptr ? 1 : 0;
}

bool Scan::GetSectionBoundingBox(Tessarin::Workflow::SelectionContextState& selection, int32_t index,
                                 Tessarin::Tools::Box3D<float>& box)
{
    if (HasVolume() && DicomScan::GetSectionBoundingBox(selection, index, box))
        return true;
    const Surface* surface = FindSelectedSurface(selection);
    return surface != nullptr && GetSurfaceBounds(*surface, box);
}

// ---- Modified state and records ----

bool Scan::IsDirty() const
{
    Tessarin::Tools::ReaderLock lock(const_cast<Scan*>(this)->GetScanLock(), "Scan::IsDirty()");
    const Tessarin::Corlune::LandmarkManager3D* landmarks = const_cast<Scan*>(this)->GetLandmarkManager();
    if (landmarks != nullptr && landmarks->IsModified())
        return true;
    for (const auto& [id, surface] : m_surfaces)
        if (surface.IsModified())
            return true;
    return false;
}

void Scan::SetDirty(bool dirty)
{
    Tessarin::Tools::ReaderLock lock(GetScanLock(), "Scan::IsDirty()");
    if (Tessarin::Corlune::LandmarkManager3D* landmarks = GetLandmarkManager())
        landmarks->SetModified(dirty);
    for (auto& [id, surface] : m_surfaces)
        surface.SetModified(dirty);
}

void Scan::FillPatientRecord(Tessarin::Tellarion::PatientRecord& record) const
{
    record = Tessarin::Tellarion::PatientRecord();
    record.patient = m_patient;
    record.study = m_study;
    record.series = m_series;
    record.imageStack = m_imageStackInfo;
    for (const auto& [id, surface] : m_surfaces)
        record.surfaces.push_back(IsoSurfaceSetting{surface.id, surface.isoValue, surface.name, surface.color.red,
                                                    surface.color.green, surface.color.blue});
}
