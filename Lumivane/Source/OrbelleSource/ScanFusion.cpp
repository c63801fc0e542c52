// The fusion tab: the fused list beside the open scans, and the export that resamples the atlas and every fused
// scan onto one regular grid over the region they share, written as a 16-bit TIFF stack with a project file
// beside it, so that the fused volume opens like any other specimen; the placements of the fused scans and the
// slice views' keys that move them over the atlas.
#include "ScanFusion.h"

#include "OrbelleSource.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "ProjectFile/OrbelleFile.h"
#include "Scan/Scan.h"

#include "Medical/Dicom/DicomSection.h"
#include "Tools/Array3DLarge.h"
#include "Tools/FileBuffering.h"
#include "Tools/GrayScaleTiff.h"
#include "Tools/ProgressManager.h"
#include "Tools/ReaderLock.h"
#include "UI/CommonDialogs.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using Tessarin::Math::Matrix4x4;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::ProgressManager;
using Tessarin::Tools::ReaderLock;

namespace {

using FusionVolume = Tessarin::Tools::Array3DLarge<short>;
using SectionSampler = Tessarin::Medical::DicomSection::Sampler;

// A grid point this close to a voxel centre, in voxels, takes the centre itself. The grid puts its first and last
// samples on the region's faces, which are a scan's outer voxel planes, and where the spacings agree every sample
// on a voxel centre: rounding must move none of them out of the scan or off its centre.
constexpr float kFusionVoxelSnap = 1e-3f;
// A mean this close to a whole number, relative to its size, is that number: the mean of equal samples comes back
// within rounding of the sample, and truncation must not take one off it.
constexpr double kFusionMeanSnap = 1e-6;

// One scan of the export and the matrix that carries its space into the atlas's.
struct FusionEntry {
    Scan* scan = nullptr;
    Matrix4x4<float> toAtlas;
};

// What the sampling reads of one entry: the map from atlas space into the scan's and the scan's sections.
struct FusionScanSampler {
    Matrix4x4<float> toScan;
    std::vector<const SectionSampler*> sections;
};

// The output grid: samples per axis, their spacing and the first sample's place.
struct FusionGrid {
    Point3D<int> size;
    Point3D<float> spacing;
    Point3D<float> origin;
};

int TruncateFusionMean(double mean)
{
    if (!std::isfinite(mean))
        return 0;
    mean = std::clamp(mean, double(INT_MIN), double(INT_MAX));
    const double nearest = std::nearbyint(mean);
    if (std::fabs(mean - nearest) <= kFusionMeanSnap * std::max(1.0, std::fabs(mean)))
        return int(nearest);
    return int(std::trunc(mean));
}

float FusionVoxelCoordinate(float p, float low, float spacing)
{
    const float v = (p - low) / spacing;
    const float nearest = std::nearbyint(v);
    return std::fabs(v - nearest) <= kFusionVoxelSnap ? nearest : v;
}

// The first section whose voxels reach the point, upper faces included, gives the sample; false when none does.
bool SampleFusionScan(const FusionScanSampler& scan, const Point3D<float>& atlasPoint,
                      ScanFusion::FusionSample& sample)
{
    const Point3D<float> p = scan.toScan.TransformPoint(atlasPoint);
    for (const SectionSampler* section : scan.sections) {
        const Box3D<float>& box = section->GetBounds();
        const Point3D<float>& spacing = section->GetSpacing();
        const Point3D<float> v(FusionVoxelCoordinate(p.x, box.GetX(), spacing.x),
                               FusionVoxelCoordinate(p.y, box.GetY(), spacing.y),
                               FusionVoxelCoordinate(p.z, box.GetZ(), spacing.z));
        if (section->Interpolate(v, sample.value, &sample.distance))
            return true;
    }
    return false;
}

// Each carried box starts as the all-zero box, so it holds the origin besides the carried corners.
Box3D<float> FusedRegion(const std::vector<FusionEntry>& entries)
{
    Box3D<float> region(0, 0, 0, 0, 0, 0);
    entries.front().scan->GetDataBounds(region);
    for (size_t e = 1; e < entries.size(); ++e) {
        Box3D<float> bounds(0, 0, 0, 0, 0, 0);
        entries[e].scan->GetDataBounds(bounds);
        const Point3D<float> maximum(bounds.GetMaxX(), bounds.GetMaxY(), bounds.GetMaxZ());
        Box3D<float> carried(0, 0, 0, 0, 0, 0);
        carried.Include(entries[e].toAtlas.TransformPoint(bounds.GetPosition()));
        carried.Include(entries[e].toAtlas.TransformPoint(maximum));
        region = region.Intersect(carried);
    }
    return region;
}

// The smallest voxel spacing of any scan on any axis, and the longest voxel diagonal. An axis of one voxel has no
// spacing and does not count; false when no axis has one.
bool FusionSpacing(const std::vector<FusionEntry>& entries, float& spacing, float& radius)
{
    spacing = std::numeric_limits<float>::infinity();
    radius = 0.0f;
    for (const FusionEntry& entry : entries) {
        Tessarin::Tools::Vector3D<float> voxel;
        entry.scan->GetSection(0)->GetVoxelSpacing(voxel);
        for (float component : {voxel.x, voxel.y, voxel.z})
            if (component > 0.0f)
                spacing = std::min(spacing, component);
        radius = std::max(radius, voxel.Length());
    }
    return std::isfinite(spacing);
}

// n = trunc(L / s + 0.5) + 1 samples per axis, the first and last on the region's faces; an axis of one sample
// keeps the spacing s. False when the grid cannot be counted in ints.
bool MakeFusionGrid(const Box3D<float>& region, float s, FusionGrid& grid)
{
    const float lengths[3] = {region.GetWidth(), region.GetHeight(), region.GetDepth()};
    int counts[3] = {1, 1, 1};
    float spacings[3] = {s, s, s};
    for (int axis = 0; axis < 3; ++axis) {
        const double steps = std::trunc(double(std::max(0.0f, lengths[axis])) / s + 0.5);
        if (!(steps < double(INT_MAX)))
            return false;
        counts[axis] = int(steps) + 1;
        if (counts[axis] > 1)
            spacings[axis] = lengths[axis] / float(counts[axis] - 1);
    }
    grid.size = Point3D<int>(counts[0], counts[1], counts[2]);
    grid.spacing = Point3D<float>(spacings[0], spacings[1], spacings[2]);
    grid.origin = region.GetPosition();
    return true;
}

bool AllocateFusionVolume(FusionVolume& volume, const Point3D<int>& size)
{
    try {
        return volume.AllocateOnHugePages(size.x, size.y, size.z);
    } catch (const std::bad_alloc&) {
        volume.FreeMemory();
        return false;
    }
}

// Every voxel the weighted mean of the scans that cover it, slice by slice; progress once per slice.
void SuperSampleFusion(const std::vector<FusionScanSampler>& scans, const FusionGrid& grid, float radius,
                       FusionVolume& volume, ProgressManager& progress)
{
    std::vector<ScanFusion::FusionSample> samples(scans.size());
    progress.Reset(grid.size.z);
    for (int k = 0; k < grid.size.z; ++k) {
        progress.SetStatusText("%d of %d", k + 1, grid.size.z);
        const float z = grid.origin.z + float(k) * grid.spacing.z;
        for (int j = 0; j < grid.size.y; ++j) {
            const float y = grid.origin.y + float(j) * grid.spacing.y;
            short* row = volume.GetSlice(k).GetRow(j);
            for (int i = 0; i < grid.size.x; ++i) {
                const Point3D<float> p(grid.origin.x + float(i) * grid.spacing.x, y, z);
                int count = 0;
                for (const FusionScanSampler& scan : scans)
                    if (SampleFusionScan(scan, p, samples[size_t(count)]))
                        ++count;
                const int mean = ScanFusion::FusionWeightedMean(samples.data(), count, radius);
                row[i] = short(std::clamp(mean, int(SHRT_MIN), int(SHRT_MAX)));
            }
        }
    }
    progress.SetStatusText("%s", "");
}

std::string FormatFusionWrittenText(const FilePath& stack, const FilePath& project)
{
    return "The fused volume was written to " + stack.GetFullPath() + ", with the project file " +
           project.GetFullPath() + " that opens it.";
}

// The stack replaces the chosen file only once it is written whole; the project file beside it names the stack,
// the grid's spacing in millimetres and the atlas's patient, and holds no landmarks.
bool SaveFusionResults(Tessarin::Workflow::IWorkflow* workflow, const Scan& atlas, const FilePath& path,
                       const FusionVolume& volume, const FusionGrid& grid, ProgressManager& progress)
{
    ProgressManager* stackProgress = progress.GetSubProgressManager();
    const bool stackWritten = Tessarin::Tools::ReplacePath(
        path,
        [&](const FilePath& temporary) {
            return Tessarin::Tools::SaveGrayScaleTiff(temporary, volume, stackProgress).IsTrue();
        },
        true);
    if (!stackWritten)
        return false;
    FilePath projectPath = path;
    projectPath.SetExtension(OrbelleFile::GetProjectFileExtension());
    Tessarin::Tellarion::PatientRecord atlasRecord;
    atlas.FillPatientRecord(atlasRecord);
    Tessarin::Tellarion::PatientRecord record;
    record.patient = atlasRecord.patient;
    record.imageStack.SetSpacing(grid.spacing);
    record.imageStack.SetUnits("mm");
    record.imageStack.SetFiles({path});
    const OrbelleLandmarkManager noLandmarks;
    std::string error;
    return OrbelleFile::Write(workflow, projectPath, &noLandmarks, record, error);
}

// ---- Fusion keys ----

constexpr float kCoarseTurn = float(std::numbers::pi / 8.0);
constexpr float kFineTurn = float(std::numbers::pi * 0.000488281);
constexpr float kShiftStep = 0.5f;
constexpr float kBlendStep = 0.1f;
constexpr float kBlendMinimum = 0.1f;
constexpr float kBlendMaximum = 1.0f;

// The axis normal to a view's plane: Z for XY, Y for XZ, X for ZY.
Point3D<float> PlaneNormal(int32_t plane)
{
    switch (plane) {
    case 0:
        return Point3D<float>(0, 0, 1);
    case 1:
        return Point3D<float>(0, 1, 0);
    default:
        return Point3D<float>(1, 0, 0);
    }
}

// The shift of an arrow key in a view's plane; zero for any other key.
Point3D<float> ArrowShift(int32_t plane, int32_t key)
{
    const float s = kShiftStep;
    // Left, Up, Right, Down per plane.
    static const Point3D<float> table[3][4] = {
        {{-s, 0, 0}, {0, -s, 0}, {s, 0, 0}, {0, s, 0}},
        {{-s, 0, 0}, {0, 0, s}, {s, 0, 0}, {0, 0, -s}},
        {{0, s, 0}, {0, 0, s}, {0, -s, 0}, {0, 0, -s}},
    };
    if (plane < 0 || plane > 2 || key < OrbelleSource::kKeyLeft || key > OrbelleSource::kKeyDown)
        return Point3D<float>(0, 0, 0);
    return table[plane][key - OrbelleSource::kKeyLeft];
}

}  // namespace

ScanFusion::ScanFusion(OrbelleSource& source) : m_source(source) {}

// ---- The fused list ----

std::set<int> ScanFusion::CopyFusedScans()
{
    std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
    return m_fusedScans;
}

void ScanFusion::FusionMoveRight(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const int scanId = workflow->GetSelection(SelectionSet_OrbelleSource::FusionOpen());
    if (scanId == -1)
        return;
    {
        std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
        m_fusedScans.insert(scanId);
    }
    workflow->UnSelect(SelectionSet_OrbelleSource::FusionOpen(), scanId, true, true).IsTrue();
    workflow->Select(SelectionSet_OrbelleSource::FusionFused(), scanId, true).IsTrue();
    m_source.UpdateListeners(Datum_OrbelleSource::FusionState()).IsTrue();
}

void ScanFusion::FusionMoveLeft(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const int scanId = workflow->GetSelection(SelectionSet_OrbelleSource::FusionFused());
    if (scanId == -1)
        return;
    {
        std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
        if (m_fusedScans.erase(scanId) == 0)
            return;
    }
    workflow->Select(SelectionSet_OrbelleSource::FusionOpen(), scanId, true).IsTrue();
    workflow->UnSelect(SelectionSet_OrbelleSource::FusionFused(), scanId, true, true).IsTrue();
    m_source.UpdateListeners(Datum_OrbelleSource::FusionState()).IsTrue();
}

void ScanFusion::OnFusionAtlasChanged(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    SetFusionBlend(0.5f);
    {
        std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
        m_fusedScans.clear();
    }
    workflow->UnSelectAll(SelectionSet_OrbelleSource::FusionOpen(), true, true).IsTrue();
    workflow->UnSelectAll(SelectionSet_OrbelleSource::FusionFused(), true, true).IsTrue();
    m_source.UpdateListeners(Datum_OrbelleSource::FusionState()).IsTrue();
}

bool ScanFusion::CanFusionExport(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr || workflow->GetSelection(SelectionSet_OrbelleSource::FusionAtlas()) == -1)
        return false;
    std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
    return !m_fusedScans.empty();
}

// ---- The export ----

int ScanFusion::FusionWeightedMean(const FusionSample* samples, int count, float radius)
{
    if (samples == nullptr || count <= 0)
        return 0;
    if (count == 1)
        return TruncateFusionMean(samples[0].value);
    double sum = 0.0;
    double weights = 0.0;
    for (int s = 0; s < count; ++s) {
        const double weight =
            radius > 0.0f ? std::clamp((double(radius) - samples[s].distance) / radius, 0.0, 1.0) : 1.0;
        sum += double(samples[s].value) * weight;
        weights += weight;
    }
    return weights > 0.0 ? TruncateFusionMean(sum / weights) : 0;
}

// The file is asked for, and how the export ended told, with no lock held: the dialog and the boxes wait for the
// main thread, which may need the scans map meanwhile. What can be exported is found again once the name is known.
void ScanFusion::FusionExport(Tessarin::Workflow::IWorkflow* workflow, ProgressManager& progress)
{
    if (workflow == nullptr)
        return;
    const auto fail = [] {
        Tessarin::UI::ShowMessageBox(OrbelleSource::kExportFailedText, nullptr, Tessarin::UI::kButtonOk);
    };
    FilePath path;
    switch (ExportFusion(*workflow, nullptr, progress)) {
    case FusionOutcome::Nothing:
        return;
    case FusionOutcome::Failed:
        return fail();
    default:
        break;
    }
    const std::vector<Tessarin::Tools::FileFilter> filters = {{"TIFF Image Stack (*.tif)", "*.tif"}};
    if (!Tessarin::UI::BrowseForFileName(false, filters, path, FilePath(), nullptr) ||
        path.GetFullPath().empty())
        return;
    const FusionOutcome outcome = ExportFusion(*workflow, &path, progress);
    if (outcome == FusionOutcome::Failed)
        return fail();
    if (outcome == FusionOutcome::Written) {
        FilePath projectPath = path;
        projectPath.SetExtension(OrbelleFile::GetProjectFileExtension());
        Tessarin::UI::ShowMessageBox(FormatFusionWrittenText(path, projectPath), nullptr, Tessarin::UI::kButtonOk);
    }
}

ScanFusion::FusionOutcome ScanFusion::ExportFusion(Tessarin::Workflow::IWorkflow& workflow,
                                                         const FilePath* path, ProgressManager& progress)
{
    ReaderLock lock(&m_source.m_scans, "OrbelleSource::FusionExport");
    const int atlasId = workflow.GetSelection(SelectionSet_OrbelleSource::FusionAtlas());
    Scan* atlas = m_source.FindScan(atlasId);
    if (atlas == nullptr || atlas->GetSection(0) == nullptr)
        return FusionOutcome::Nothing;

    // The list and the matrices are read once, together, under the guard the main thread changes them under.
    std::vector<std::pair<int, Matrix4x4<float>>> fusedPlacements;
    {
        std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
        const auto pairs = m_fusionTransforms.find(atlasId);
        for (int fusedId : m_fusedScans) {
            Matrix4x4<float> toAtlas = Tessarin::Math::Identity4x4<float>();
            if (pairs != m_fusionTransforms.end()) {
                const auto stored = pairs->second.find(fusedId);
                if (stored != pairs->second.end())
                    toAtlas = stored->second;
            }
            fusedPlacements.emplace_back(fusedId, toAtlas);
        }
    }
    // Scans that were closed, and any without a volume, are left out.
    std::vector<FusionEntry> entries{{atlas, Tessarin::Math::Identity4x4<float>()}};
    for (const auto& [fusedId, toAtlas] : fusedPlacements) {
        Scan* fused = m_source.FindScan(fusedId);
        if (fusedId != atlasId && fused != nullptr && fused->GetSection(0) != nullptr)
            entries.push_back({fused, toAtlas});
    }
    if (entries.size() < 2)
        return FusionOutcome::Nothing;

    const Box3D<float> region = FusedRegion(entries);
    float spacing = 0.0f;
    float radius = 0.0f;
    FusionGrid grid;
    const bool gridMade = FusionSpacing(entries, spacing, radius) && MakeFusionGrid(region, spacing, grid);
    if (!gridMade)
        return FusionOutcome::Failed;
    // The maps into the scans' spaces, made once; a placement that cannot be undone maps nowhere.
    std::vector<FusionScanSampler> scans;
    for (const FusionEntry& entry : entries) {
        scans.push_back({entry.toAtlas, {}});
        if (!scans.back().toScan.Invert())
            return FusionOutcome::Failed;
    }
    if (path == nullptr)
        return FusionOutcome::Ready;

    std::vector<std::unique_ptr<ReaderLock>> sectionLocks;
    for (size_t e = 0; e < entries.size(); ++e) {
        Tessarin::Medical::DicomScan::SectionList& sections = entries[e].scan->GetSectionList();
        sectionLocks.push_back(std::make_unique<ReaderLock>(&sections, "OrbelleSource::FusionExport"));
        for (const Tessarin::Medical::DicomSection* section : sections)
            if (section != nullptr)
                scans[e].sections.push_back(&section->GetSampler());
    }

    // A step whose report asks to stop still runs; the steps after it do not.
    progress.Reset(3);
    bool proceed = progress.SetStatusText("Allocating memory");
    FusionVolume volume;
    bool failed = !AllocateFusionVolume(volume, grid.size);
    bool saved = false;
    if (!failed && proceed) {
        proceed = progress.SetStatusText("Super Sampling");
        SuperSampleFusion(scans, grid, radius, volume, *progress.GetSubProgressManager());
        if (proceed) {
            progress.SetStatusText("Saving Results");
            failed = !SaveFusionResults(&workflow, *atlas, *path, volume, grid, progress);
            saved = !failed;
        }
    }
    progress.SetStatusText("Done.");
    progress.Increment();
    return failed ? FusionOutcome::Failed : saved ? FusionOutcome::Written : FusionOutcome::Nothing;
}

// ---- Placements and blend ----

const Matrix4x4<float>& ScanFusion::GetFusionTransform(const Scan* atlas, const Scan* fused)
{
    static const Tessarin::Math::Identity4x4<float> noPair;
    if (atlas == nullptr || fused == nullptr)
        return noPair;
    int atlasId = -1, fusedId = -1;
    {
        ReaderLock lock(&m_source.m_scans, "OrbelleSource::GetFusionTransform");
        for (const auto& [id, scan] : m_source.m_scans) {
            if (scan.get() == atlas)
                atlasId = id;
            if (scan.get() == fused)
                fusedId = id;
        }
    }
    return GetFusionTransform(atlasId, fusedId);
}

const Matrix4x4<float>& ScanFusion::GetFusionTransform(int atlasId, int fusedId)
{
    static const Tessarin::Math::Identity4x4<float> noScan;
    if (atlasId == -1 || fusedId == -1)
        return noScan;
    std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
    auto& pairs = m_fusionTransforms[atlasId];
    auto found = pairs.find(fusedId);
    if (found == pairs.end())
        found = pairs.emplace(fusedId, Tessarin::Math::Identity4x4<float>()).first;
    return found->second;
}

Matrix4x4<float> ScanFusion::CopyFusionTransform(const Scan* atlas, const Scan* fused)
{
    const Matrix4x4<float>& stored = GetFusionTransform(atlas, fused);
    std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
    return stored;
}

Matrix4x4<float> ScanFusion::CopyFusionTransform(int atlasId, int fusedId)
{
    const Matrix4x4<float>& stored = GetFusionTransform(atlasId, fusedId);
    std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
    return stored;
}

void ScanFusion::SetFusionTransform(int atlasId, int fusedId, const Matrix4x4<float>& transform)
{
    if (atlasId == -1 || fusedId == -1)
        return;
    std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
    m_fusionTransforms[atlasId][fusedId] = transform;
}

void ScanFusion::SetFusionBlend(float blend)
{
    m_fusionBlend = std::clamp(blend, kBlendMinimum, kBlendMaximum);
}

// ---- Fusion keys ----

void ScanFusion::HandleFusionKey(Tessarin::Workflow::IWorkflow* workflow, int32_t key, int32_t modifiers,
                                    int32_t plane)
{
    if (workflow == nullptr || m_source.GetFusionAtlasScan(*workflow) == nullptr ||
        m_source.GetFusionFusedScan(*workflow) == nullptr)
        return;
    const int atlas = workflow->GetSelection(SelectionSet_OrbelleSource::FusionAtlas());
    const int fused = workflow->GetSelection(SelectionSet_OrbelleSource::FusionFused());
    const bool turnsForward = key == OrbelleSource::kKeyLeft || key == OrbelleSource::kKeyUp;
    const bool turnsBack = key == OrbelleSource::kKeyRight || key == OrbelleSource::kKeyDown;
    Tessarin::Math::Identity4x4<float> step;
    if ((modifiers & (OrbelleSource::kModifierControl | OrbelleSource::kModifierShift)) != 0) {
        const float angle = (modifiers & OrbelleSource::kModifierControl) != 0 ? kCoarseTurn : kFineTurn;
        if (turnsForward || turnsBack)
            step.RotateAboutAxis(PlaneNormal(plane), turnsForward ? angle : -angle);
    } else if (key == OrbelleSource::kKeyPlus || key == OrbelleSource::kKeyMinus) {
        SetFusionBlend(m_fusionBlend + (key == OrbelleSource::kKeyPlus ? kBlendStep : -kBlendStep));
    } else {
        step.Translate(ArrowShift(plane, key));
    }
    if (key != OrbelleSource::kKeyPlus && key != OrbelleSource::kKeyMinus)
        SetFusionTransform(atlas, fused, step * CopyFusionTransform(atlas, fused));
    m_source.UpdateListeners(Datum_OrbelleSource::FusionState()).IsTrue();
}
