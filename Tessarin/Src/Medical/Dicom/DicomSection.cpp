#include "Medical/Dicom/DicomSection.h"

#include "Medical/Dicom/DicomSeries.h"
#include "Medical/Viewing/DicomWindowWidthLevelBehavior.h"
#include "Tools/KestrowFile.h"
#include "Tools/KestrowSteps.h"
#include "Tools/MipMap3D.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/TriangleMesh.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <algorithm>

namespace Tessarin::Medical {

namespace {

// The smallest stored slice record: version, an empty file name and a tag count.
constexpr uint64_t kSmallestStoredRecord = 4 + 4 + 4;

float SpacingAlong(float extent, int32_t count)
{
    return extent / float(std::max(1, count - 1));
}

}  // namespace

bool DicomSection::ReadWindowWidthLevel(Workflow::SelectionContextSnapshot* snapshot, WindowWidthLevel& out)
{
    if (snapshot == nullptr || snapshot->GetContext() == nullptr)
        return false;
    DicomWindowWidthLevelBehavior* behavior = nullptr;
    if (!GetWindowWidthLevelBehavior(snapshot->GetContext(), ClassID_DicomWindowWidthLevelBehavior(), behavior))
        return false;
    out = DicomWindowWidthLevelBehavior::GetWindowWidthLevel(*snapshot);
    return true;
}

DicomSection::DicomSection(bool fromDatabase) : m_fromDatabase(fromDatabase) {}

DicomSection::DicomSection(const DicomSection& other)
    : Workflow::DataContext(other), Tools::Isosurface::IGrid(other), Tools::IKestrowTwoPass(other),
      m_fromDatabase(other.m_fromDatabase)
{
    Assign(other);
}

// The renderer's bricks are made from the voxels: it goes first, so that no upload reads voxels already freed.
DicomSection::~DicomSection()
{
    m_insight.reset();
}

DicomSection& DicomSection::operator=(const DicomSection& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void DicomSection::Assign(const DicomSection& other)
{
    BusyScope busy(m_busyCount);
    SetDirty();
    GetInsight()->FreeMemory();
    m_header = other.m_header;
    m_box = other.m_box;
    m_sliceRecords = other.m_sliceRecords;
    m_depth = other.m_depth;
    m_voxels.AllocateOnHugePages(other.m_voxels.GetSize());
    for (int32_t z = 0; z < m_voxels.GetDepth(); ++z)
        m_voxels.GetSlice(z) = other.m_voxels.GetSlice(z);
    m_fromDatabase = other.m_fromDatabase;
    UpdateSampler();
}

bool DicomSection::Allocate(const Tools::Box3D<float>& box, const Tools::Point3D<int>& size)
{
    FreeMemory();
    // A section built in memory holds all of its voxels (an empty one holds none to load): a save keeps them.
    SetHeavyLoaded(true);
    if (size.z < 1)
        return true;
    BusyScope busy(m_busyCount);
    const bool allocated =
        m_voxels.AllocateOnHugePages(std::max(0, size.x), std::max(0, size.y), std::max(0, size.z));
    // Voxels that were not all allocated are freed rather than left claiming a size their slices lack.
    if (!allocated) {
        m_voxels.FreeMemory();
        SetHeavyLoaded(false);
    }
    m_sliceRecords.resize(size_t(std::max(0, size.z)));
    m_depth = std::max(0, size.z);
    m_box = box;
    UpdateSampler();
    SetDirty();
    return allocated;
}

bool DicomSection::AllocateFromFiles(const DicomContiguousGroup& group)
{
    FreeMemory();
    SetHeavyLoaded(true);
    if (group.empty())
        return true;
    BusyScope busy(m_busyCount);
    m_header = *group.front();
    const int32_t count = int32_t(group.size());
    const bool allocated =
        m_voxels.AllocateOnHugePages(std::max(0, m_header.GetColumns()), std::max(0, m_header.GetRows()), count);
    if (!allocated) {
        m_voxels.FreeMemory();
        SetHeavyLoaded(false);
    }
    m_sliceRecords.resize(group.size());
    m_depth = int32_t(group.size());
    for (size_t i = 0; i < group.size(); ++i)
        m_sliceRecords[i].SetToDifference(m_header, *group[i]);
    m_box = ComputeGroupBoundingBox(&group);
    UpdateSampler();
    SetDirty();
    return allocated;
}

void DicomSection::SetGeometry(const DicomFile& header, std::vector<DicomFile> sliceRecords,
                               const Tools::Box3D<float>& box)
{
    BusyScope busy(m_busyCount);
    m_header = header;
    m_depth = int32_t(sliceRecords.size());
    m_sliceRecords = std::move(sliceRecords);
    m_box = box;
    UpdateSampler();
    SetDirty();
}

bool DicomSection::SetSliceHeader(const DicomFile& header, int32_t index)
{
    if (index < 0 || index >= GetDepth())
        return false;
    BusyScope busy(m_busyCount);
    if (size_t(index) >= m_sliceRecords.size())
        m_sliceRecords.resize(size_t(index) + 1);
    if (index == 0)
        m_header = header;
    m_sliceRecords[size_t(index)].SetToDifference(m_header, header);
    SetDirty();
    return true;
}

bool DicomSection::GetSlice(int32_t index, DicomFile& header) const
{
    if (index < 0 || index >= GetDepth())
        return false;
    // A slice whose record was never filled (a section read from its light part alone) differs in nothing.
    static const DicomFile kNoDifference;
    header.SetToUnion(m_header, size_t(index) < m_sliceRecords.size() ? m_sliceRecords[size_t(index)] : kNoDifference);
    return true;
}

int32_t DicomSection::GetWidth() const
{
    return m_header.GetColumns();
}

int32_t DicomSection::GetHeight() const
{
    return m_header.GetRows();
}

int32_t DicomSection::GetDepth() const
{
    return m_depth;
}

Tools::Point3D<int> DicomSection::GetSize() const
{
    return Tools::Point3D<int>(GetWidth(), GetHeight(), GetDepth());
}

bool DicomSection::IsFromDatabase() const
{
    return m_fromDatabase;
}

void DicomSection::FreeMemory()
{
    SetDirty();
    m_header.FreeMemory();
    m_box = Tools::Box3D<float>();
    GetInsight()->FreeMemory();
    m_voxels.FreeMemory();
    m_sliceRecords.clear();
    m_depth = 0;
    UpdateSampler();
}

const DicomFile& DicomSection::GetHeader() const
{
    return m_header;
}

void DicomSection::GetVoxelSpacing(Tools::Vector3D<float>& spacing) const
{
    spacing = Tools::Vector3D<float>(SpacingAlong(m_box.GetWidth(), GetWidth()),
                                     SpacingAlong(m_box.GetHeight(), GetHeight()),
                                     SpacingAlong(m_box.GetDepth(), GetDepth()));
}

void DicomSection::GetBoundingBox(Tools::Box3D<float>& box) const
{
    box = m_box;
}

bool DicomSection::Contains(const Tools::Point3D<float>& point, int flags) const
{
    return m_box.Contains(point, flags);
}

Type::Result DicomSection::GetSlicePlane(const GL::Texture3D::SliceAvatarParams& params,
                                         std::vector<Tools::Point3D<float>>& polygon)
{
    polygon.clear();
    GL::SlicePolygon corners;
    Type::Result cut = GL::Texture3D::ComputeSlicePolygon(params, m_box, GetSize(), GetSize(), corners);
    if (!cut.IsTrue()) {
        // A plane that reaches the box in an edge or a corner has a polygon of fewer than three corners.
        Tools::Point3D<float> point, normal;
        float spacing = 0.0f;
        if (params.IsValid() && params.GetSlicePlane(point, normal, spacing) && normal.Normalize()) {
            float low = 0.0f, high = 0.0f;
            for (int k = 0; k < 8; ++k) {
                const float level = (m_box.GetCorner(k) - point).Dot(normal);
                low = k == 0 ? level : std::min(low, level);
                high = k == 0 ? level : std::max(high, level);
            }
            const float tolerance = 1e-5f * std::max(1.0f, std::max(std::abs(low), std::abs(high)));
            if (low <= tolerance && high >= -tolerance)
                return Type::False();
        }
        return Type::Warning().Set("DicomSection", "GetSlicePlane", "Slice not found in this section", -2);
    }
    for (const Tools::Ray3D<float>& corner : corners)
        polygon.push_back(corner.origin);
    if (polygon.size() < 3)
        return Type::False();
    return Type::True();
}

void DicomSection::FreeHeavyData()
{
    // The texture holds the only copy once the voxels go; a texture that cannot take one keeps them.
    if (SectionInsight* insight = FindInsight(); insight != nullptr && !insight->KeepOwnLevels())
        return;
    m_voxels.FreeMemory();
    SetHeavyLoaded(false);
    UpdateSampler();
}

bool DicomSection::IsBusyDontRender() const
{
    return m_busyCount.load() > 0;
}

void DicomSection::UpdateSampler()
{
    m_sampler.Set(&m_voxels, m_box, 0.0f);
}

Tools::Point3D<int> DicomSection::GetMinimumIndex()
{
    return Tools::Point3D<int>(0, 0, 0);
}

Tools::Point3D<int> DicomSection::GetMaximumIndex()
{
    return Tools::Point3D<int>(std::max(0, m_gridSize.x - 1), std::max(0, m_gridSize.y - 1),
                               std::max(0, m_gridSize.z - 1));
}

Tools::Point3D<float> DicomSection::GetOrigin()
{
    return m_box.GetPosition();
}

Tools::Point3D<float> DicomSection::GetSpacing()
{
    return Tools::Point3D<float>(SpacingAlong(m_box.GetWidth(), m_gridSize.x),
                                 SpacingAlong(m_box.GetHeight(), m_gridSize.y),
                                 SpacingAlong(m_box.GetDepth(), m_gridSize.z));
}

void DicomSection::GetCubeValues(int i, int j, int k, float values[8])
{
    const short* r00;
    const short* r10;
    const short* r01;
    const short* r11;
    if (m_gridUsesFullVoxels) {
        r00 = m_voxels.GetSlice(k).GetRow(j);
        r10 = m_voxels.GetSlice(k).GetRow(j + 1);
        r01 = m_voxels.GetSlice(k + 1).GetRow(j);
        r11 = m_voxels.GetSlice(k + 1).GetRow(j + 1);
    } else {
        r00 = m_isosurfaceGrid.GetSlice(k)[j];
        r10 = m_isosurfaceGrid.GetSlice(k)[j + 1];
        r01 = m_isosurfaceGrid.GetSlice(k + 1)[j];
        r11 = m_isosurfaceGrid.GetSlice(k + 1)[j + 1];
    }
    values[0] = r00[i];
    values[1] = r00[i + 1];
    values[2] = r10[i + 1];
    values[3] = r10[i];
    values[4] = r01[i];
    values[5] = r01[i + 1];
    values[6] = r11[i + 1];
    values[7] = r11[i];
}

void DicomSection::GetRowValues(int j, int k, float* values)
{
    const short* row = m_gridUsesFullVoxels ? m_voxels.GetSlice(k).GetRow(j) : m_isosurfaceGrid.GetSlice(k)[j];
    // In blocks of a fixed length, which the compiler turns into vector conversions.
    constexpr int kBlock = 16;
    int i = 0;
    for (; i + kBlock <= m_gridSize.x; i += kBlock)
        for (int b = 0; b < kBlock; ++b)
            values[i + b] = row[i + b];
    for (; i < m_gridSize.x; ++i)
        values[i] = row[i];
}

bool DicomSection::ExtractIsosurface(float iso, Tools::TriangleMesh& mesh, int32_t limit,
                                     Tools::ProgressManager& progress)
{
    const int32_t longest = std::max({m_voxels.GetWidth(), m_voxels.GetHeight(), m_voxels.GetDepth()});
    // The level of a three-level mip-map the surface is taken from; level 0 is the voxels themselves.
    const int32_t level = longest > limit ? ChooseSurfaceLevel(m_voxels.GetSize(), 3, limit) : 0;
    Tools::KestrowSteps steps(&progress, level > 0 ? 2 : 1);
    Tools::MipMap3D mipMap;
    if (level > 0 && steps.Begin("Generating mipmap")) {
        // The levels down to the chosen one, reduced from the voxels without a padded copy of them.
        const Tools::Box3D<int> whole(0, 0, 0, m_voxels.GetWidth(), m_voxels.GetHeight(), m_voxels.GetDepth());
        Type::Result made = mipMap.SetCoarserData(m_voxels, whole, 1, level, steps.Sub(), true);
        if (!made.IsTrue() && mipMap.GetNumberOfLevels() < 1)
            return false;
    }
    bool extracted = true;
    if (steps.Begin("Extracting surface")) {
        // Finer levels are freed as soon as they are passed over; a level that could not be made leaves the
        // last one that was.
        while (mipMap.GetNumberOfLevels() > 1)
            mipMap.RemoveLevel(0);
        if (mipMap.GetNumberOfLevels() > 0) {
            m_isosurfaceGrid.AttachSlices(*mipMap.GetLevelBuffer(0), mipMap.GetSize(0));
            m_gridSize = mipMap.GetDataSize(0);
            m_gridUsesFullVoxels = false;
        } else {
            m_gridSize = m_voxels.GetSize();
            m_gridUsesFullVoxels = true;
        }
        extracted = Tools::Isosurface::ExtractSurface(iso, *this, mesh, *steps.Sub());
    }
    m_isosurfaceGrid.FreeMemory();
    if (!extracted)
        return false;
    steps.Done();
    return true;
}

int32_t DicomSection::ChooseSurfaceLevel(const Tools::Point3D<int>& size, int32_t levels, int32_t limit)
{
    Tools::Point3D<int> level = size;
    for (int32_t index = 0; index + 1 < levels; ++index) {
        if (std::min({level.x, level.y, level.z}) < 8 || std::max({level.x, level.y, level.z}) <= limit)
            return index;
        level = Tools::Point3D<int>(std::max(level.x / 2, 1), std::max(level.y / 2, 1), std::max(level.z / 2, 1));
    }
    return std::max(levels - 1, 0);
}

bool DicomSection::IsLightDirty() const
{
    return IKestrowTwoPass::IsLightDirty() || m_header.IsModified();
}

bool DicomSection::IsHeavyDirty() const
{
    for (const DicomFile& record : m_sliceRecords)
        if (record.IsModified())
            return true;
    return IKestrowTwoPass::IsHeavyDirty();
}

bool DicomSection::NeedsLightWrite() const
{
    return IsLightDirty();
}

bool DicomSection::OnSaveLightChildren(Tools::Kestrow&, Tools::ProgressManager*)
{
    return true;
}

bool DicomSection::OnSaveHeavyChildren(Tools::Kestrow&, Tools::ProgressManager*)
{
    return true;
}

bool DicomSection::ReadLight(Tools::KestrowFile& file, Tools::ProgressManager*)
{
    return ReadLight(static_cast<Tools::IFile&>(file));
}

bool DicomSection::WriteLight(Tools::KestrowFile& file, Tools::ProgressManager*)
{
    return WriteLight(static_cast<Tools::IFile&>(file));
}

bool DicomSection::ReadHeavy(Tools::KestrowFile& file, Tools::ProgressManager* progress)
{
    return ReadHeavy(static_cast<Tools::IFile&>(file), progress);
}

bool DicomSection::WriteHeavy(Tools::KestrowFile& file, Tools::ProgressManager* progress)
{
    // The voxels go from where they lie into the store when the file is closed, which the save does at once while
    // the section is busy; a store that compresses or keeps digests takes a copy as before.
    file.LendLargeWrites();
    return WriteHeavy(static_cast<Tools::IFile&>(file), progress);
}

bool DicomSection::WriteLight(Tools::IFile& file)
{
    int32_t object = 0;
    file.BeginObject("", &object);
    bool ok = file.WriteInt(kLightVersion, "DicomSection::VERSION_LIGHT");
    ok = ok && file.WriteInt(GetDepth(), "Number of Slices");
    ok = ok && file.WriteBox3D(m_box, "Bounding box");
    ok = ok && m_header.Write(file);
    file.EndObject(object);
    ClearLightDirty();
    return ok;
}

bool DicomSection::ReadLight(Tools::IFile& file)
{
    int32_t version = 0;
    if (!file.ReadInt(version) || version > kLightVersion)
        return false;
    BusyScope busy(m_busyCount);
    int32_t count = 0;
    bool ok = file.ReadInt(count);
    if (!ok)
        count = 0;
    // The light part holds no slice records, so nothing bounds the count but its type: no record is made for
    // it, the records are made as slices are filled (the heavy part's count is held against its bytes).
    if (count < 0) {
        ok = false;
    } else if (count != m_depth) {
        m_sliceRecords.resize(std::min(m_sliceRecords.size(), size_t(count)));
        m_depth = count;
    }
    Tools::Box3D<float> box;
    if (ok && (ok = file.ReadBox3D(box)))
        m_box = box;
    ok = ok && m_header.Read(file);
    UpdateSampler();
    ClearLightDirty();
    return ok;
}

bool DicomSection::WriteHeavy(Tools::IFile& file, Tools::ProgressManager* progress)
{
    Tools::ProgressManager* reporter = progress ? progress : &Tools::NullProgressManager::GetInstance();
    int32_t object = 0;
    file.BeginObject("DicomSection::WriteHeavy", &object);
    bool ok = file.WriteInt(kHeavyVersion, "DicomSection::VERSION_HEAVY");
    if (ok && !m_fromDatabase)
        ok = WriteHeavyData(file, reporter);
    ClearHeavyDirty();
    file.EndObject(object);
    return ok;
}

bool DicomSection::WriteHeavyData(Tools::IFile& file, Tools::ProgressManager* progress)
{
    const int32_t width = m_voxels.GetWidth(), height = m_voxels.GetHeight(), depth = m_voxels.GetDepth();
    bool ok = file.WriteInt(width, "Width") && file.WriteInt(height, "Height") && file.WriteInt(depth, "Depth");
    Tools::KestrowSteps steps(progress, 2);
    if (ok && steps.Begin("Writing headers.")) {
        Tools::ProgressManager* sub = steps.Sub();
        sub->Reset(depth);
        DicomFile missing;
        for (int32_t z = 0; ok && z < depth; ++z) {
            ok = (size_t(z) < m_sliceRecords.size() ? m_sliceRecords[size_t(z)] : missing).Write(file);
            sub->Increment();
        }
    }
    if (ok && steps.Begin("Writing slices.")) {
        Tools::ProgressManager* sub = steps.Sub();
        sub->Reset(depth);
        const uint64_t count = uint64_t(width) * uint64_t(height);
        for (int32_t z = 0; ok && z < depth; ++z) {
            ok = file.WriteShortArray(m_voxels.GetSlice(z).GetData(), count, "Slice data");
            sub->Increment();
        }
    }
    steps.Done();
    return ok && !steps.WasCancelled();
}

bool DicomSection::ReadHeavy(Tools::IFile& file, Tools::ProgressManager* progress)
{
    int32_t version = 0;
    if (!file.ReadInt(version) || version > kHeavyVersion)
        return false;
    BusyScope busy(m_busyCount);
    bool ok = true;
    if (version < kHeavyVersion || !m_fromDatabase)
        ok = ReadHeavyData(file, progress ? progress : &Tools::NullProgressManager::GetInstance());
    UpdateSampler();
    ClearHeavyDirty();
    return ok;
}

bool DicomSection::ReadHeavyData(Tools::IFile& file, Tools::ProgressManager* progress)
{
    Tools::KestrowSteps steps(progress, 3);
    int32_t width = 0, height = 0, depth = 0;
    bool ok = true;
    if (steps.Begin("Allocating memory.")) {
        ok = file.ReadInt(width) && file.ReadInt(height) && file.ReadInt(depth);
        if (!ok)
            depth = 0;
        // The sizes are held against the bytes left before anything is resized or allocated.
        const uint64_t voxels = uint64_t(std::max(0, width)) * uint64_t(std::max(0, height));
        const uint64_t left = file.GetBytesLeft();
        // Each slice keeps a row pointer per row even where the rows are empty (width 0): the rows are held
        // against the bytes left too, which a stored section with voxels always passes.
        ok = ok && width >= 0 && height >= 0 && depth >= 0 && voxels <= left / 2 &&
             uint64_t(depth) <= left / (kSmallestStoredRecord + voxels * 2) &&
             uint64_t(height) * uint64_t(depth) <= left;
        if (ok) {
            m_sliceRecords.resize(size_t(depth));
            m_depth = depth;
            // A texture made from the voxels read before keeps what it shows until it is filled again.
            if (SectionInsight* insight = FindInsight())
                ok = insight->KeepOwnLevels();
            ok = ok && m_voxels.AllocateOnHugePages(width, height, depth);
        }
    }
    if (ok && steps.Begin("Reading headers.")) {
        Tools::ProgressManager* sub = steps.Sub();
        sub->Reset(depth);
        for (int32_t z = 0; ok && z < depth; ++z) {
            ok = m_sliceRecords[size_t(z)].Read(file);
            sub->Increment();
        }
    }
    if (ok && steps.Begin("Reading slices.")) {
        Tools::ProgressManager* sub = steps.Sub();
        sub->Reset(depth);
        // The slices lie one after the other: a store's item read in place reads them on several threads.
        std::vector<int16_t*> slices(static_cast<size_t>(depth));
        for (int32_t z = 0; z < depth; ++z)
            slices[size_t(z)] = m_voxels.GetSlice(z).GetData();
        ok = file.ReadShortArrays(slices.data(), slices.size(), uint64_t(width) * uint64_t(height));
        for (int32_t z = 0; z < depth; ++z)
            sub->Increment();
    }
    steps.Done();
    return ok && !steps.WasCancelled();
}

}  // namespace Tessarin::Medical
