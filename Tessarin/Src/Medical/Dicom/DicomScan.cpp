/*
 * Keeps a scan as a list of sections, each with its own header, bounds, voxels and texture, and
 * loads, draws, samples and stores that list. A load sorts files into groups or reads the section
 * shapes of an archive, makes a section of each group that has files, decodes its slices, then
 * derives type, orientation and landmark size. The list carries a reader-writer lock, and methods
 * ending in Unlocked rely on the caller to hold it. Loading, freeing and reading raise a busy
 * count that turns new render passes away. Stored data has a light and a heavy part, with the
 * sections as children found again through their handles.
 */
#include "Medical/Dicom/DicomScan.h"

#include "Corlune/Landmark/LandmarkManager3D.h"
#include "GL/ISliceAvatar3D.h"
#include "GL/PushAttribGuard.h"
#include "Medical/Dicom/DicomSection.h"
#include "Medical/Dicom/DicomSeries.h"
#include "Medical/Dicom/DicomSliceIO.h"
#include "Medical/Dicom/DicomSliceLoader.h"
#include "Tools/Geometry.h"
#include "Tools/Histogram.h"
#include "Tools/KestrowChildList.h"
#include "Tools/KestrowFile.h"
#include "Tools/KestrowSteps.h"
#include "Tools/MD5.h"
#include "Tools/MachineInfo.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/WriterLock.h"
#include "Workflow/SelectionContext.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Tessarin::Medical {

using Type::Result;

namespace {

constexpr const char* kScanClass = "DicomScan";
// These codes go out with the matching kind of result: -2 with a warning, -3 with an error, -4
// with a fatal error.
constexpr int kScanWarning = -2;
constexpr int kScanError = -3;
constexpr int kScanFatal = -4;
// Every face of a box counts as inside.
constexpr int kScanAllFaces = 63;
// The attribute groups that a render pass of the scan saves and restores around its sections.
constexpr GLbitfield kScanRenderAttributes = 0xFFFFF;
// The drawing mode handed to the landmark manager.
constexpr int kScanLandmarkMode = 3;

Result ScanWarning(const char* function, const char* text)
{
    return Type::Warning().Set(kScanClass, function, text, kScanWarning);
}

// Lower faces inclusive and upper ones exclusive, so that a point on a face shared by two sections samples one
// of them; an axis of no extent (a section one slice thick) holds the points on its plane.
int ScanSamplingFlags(const Tools::Box3D<float>& box)
{
    // With a box from 0 to 10 on x, the point x = 0 is inside and x = 10 is left to the neighbour
    // that begins there. On a flat axis low and high coincide, so without the upper face no point
    // could pass.
    int flags = Tools::IncludeMinX | Tools::IncludeMinY | Tools::IncludeMinZ;
    if (Tools::BoxAxis::IsFlat(box.size.x))
        flags |= Tools::IncludeMaxX;
    if (Tools::BoxAxis::IsFlat(box.size.y))
        flags |= Tools::IncludeMaxY;
    if (Tools::BoxAxis::IsFlat(box.size.z))
        flags |= Tools::IncludeMaxZ;
    return flags;
}

// Turns a position into a voxel index with a fraction: p = 12 with low = 10 and spacing 0.5 gives
// 4.0, and p = 12.25 gives 4.5, halfway between two voxels.
float ScanVoxelCoordinate(float p, float low, float spacing, int size)
{
    // On an axis of one voxel the point lies on its plane only within the box tolerance.
    return size == 1 ? 0.0f : (p - low) / spacing;
}

// Returns false for a point outside the box before value is touched, so a caller can preset value
// and keep that preset. The distance pointer may be null, as GetGradient passes it.
bool SampleSection(const DicomSection::Sampler& sampler, const Tools::Point3D<float>& p, float& value,
                   float* distance)
{
    const Tools::Box3D<float>& box = sampler.GetBounds();
    if (!box.Contains(p, ScanSamplingFlags(box)))
        return false;
    const Tools::Point3D<float>& spacing = sampler.GetSpacing();
    const Tools::Point3D<int>& size = sampler.GetSize();
    const Tools::Point3D<float> v(ScanVoxelCoordinate(p.x, box.GetX(), spacing.x, size.x),
                                  ScanVoxelCoordinate(p.y, box.GetY(), spacing.y, size.y),
                                  ScanVoxelCoordinate(p.z, box.GetZ(), spacing.z, size.z));
    return sampler.Interpolate(v, value, distance);
}

// Replaces a null progress pointer with the shared instance that stands in for it, so the code
// behind it can work with a reference and needs no tests of its own.
Tools::ProgressManager& ScanProgress(Tools::ProgressManager* progress)
{
    return progress != nullptr ? *progress : Tools::NullProgressManager::GetInstance();
}

// Whether a section of the list passes the test, under a reader lock of that label; null entries do not count.
template <typename Test>
bool AnyScanSection(const DicomScan::SectionList& sections, const char* label, Test test)
{
    // The lock wants a pointer that is not const, while the dirty and loaded queries are const;
    // the cast serves only to take the lock and the list is not changed.
    Tools::ReaderLock lock(const_cast<DicomScan::SectionList*>(&sections), label);
    return std::any_of(sections.begin(), sections.end(),
                       [&](const DicomSection* section) { return section != nullptr && test(*section); });
}

}  // namespace

DicomScan::DicomScan()
{
    // The codes 2, 3, 6 are the ones ChooseOrientation picks for a normal along positive z, so a
    // scan without sections starts with that orientation.
    m_orientation.SetX(2);
    m_orientation.SetY(3);
    m_orientation.SetZ(6);
    // The list gets the scan's own ReaderWriter base as its parent; the cast selects that base
    // among the several the scan has.
    m_sections.SetParent(static_cast<Tools::ReaderWriter*>(this));
}

DicomScan::DicomScan(const DicomScan& other)
    : Workflow::DataContext(other), Tools::IKestrowTwoPass(other), GL::ISlicing3D(other)
{
    m_orientation.SetX(2);
    m_orientation.SetY(3);
    m_orientation.SetZ(6);
    // The parent is set before the assignment below, because operator= already takes the writer
    // lock on this list.
    m_sections.SetParent(static_cast<Tools::ReaderWriter*>(this));
    *this = other;
}

DicomScan::~DicomScan()
{
    // The list holds plain pointers to sections it owns, so destroying the list alone would leave
    // them behind.
    FreeMemory();
}

Result DicomScan::OnOperation(Workflow::SelectionContext* selection, int direction,
                              const Workflow::OperationInformation& operation)
{
    // The landmarks get the first say, and only an answer of true keeps the operation from the
    // base class. The manager is looked up, not created, since a scan that has no landmarks yet
    // has nothing to operate on.
    Corlune::LandmarkManager3D* landmarks = FindLandmarkManager();
    if (landmarks != nullptr && landmarks->OnOperation(selection, direction, operation).IsTrue())
        return Type::True();
    return DataContext::OnOperation(selection, direction, operation);
}

DicomScan& DicomScan::operator=(const DicomScan& other)
{
    // This test has to come before FreeMemory, which would otherwise delete the very sections that
    // are about to be copied.
    if (this == &other)
        return *this;
    FreeMemory();
    // FreeMemory has its own busy scope that ends when it returns; this one keeps render passes
    // away while the copy is made.
    BusyScope busy(m_busyCount);
    m_type = other.m_type;
    m_orientation = other.m_orientation;
    m_fromDatabase = other.m_fromDatabase;
    m_incompleteSlices = other.m_incompleteSlices;
    // The source is only asked for an existing manager, so copying a scan without landmarks makes
    // none on either side.
    if (const Corlune::LandmarkManager3D* source = other.FindLandmarkManager())
        if (Corlune::LandmarkManager3D* landmarks = GetLandmarkManager())
            *landmarks = *source;
    Tools::WriterLock lock(&m_sections, "DicomScan::operator=");
    // Empty slots are copied as empty slots, so an index means the same section in both scans: a
    // source of section, null, section gives the same pattern here.
    m_sections.assign(other.m_sections.size(), nullptr);
    for (size_t i = 0; i < other.m_sections.size(); ++i) {
        const DicomSection* source = other.m_sections[i];
        if (source == nullptr)
            continue;
        // Each section goes into its slot before its contents are copied, so the list already owns
        // it should the copy throw.
        DicomSection* section = CreateSection();
        AdoptSection(section);
        m_sections[i] = section;
        *section = *source;
    }
    return *this;
}

// The answer here is 0, the same value FreeMemory leaves behind; LoadSections asks for the type
// once the first section has its header.
int32_t DicomScan::DetermineType(const DicomFile&)
{
    return 0;
}

void DicomScan::SetType(int32_t type)
{
    m_type = type;
    // The type is part of what WriteLight stores, so a change has to mark the light data for the
    // next save. Loading and reading set m_type directly and deal with the marks themselves.
    SetLightDirty();
}

int32_t DicomScan::GetType() const
{
    return m_type;
}

DicomSection* DicomScan::CreateSection()
{
    // The section takes the database flag as it stands at this moment, so the flag must be set
    // before any section is made. The caller becomes the owner until the pointer is in the list.
    return new DicomSection(IsFromDatabase());
}

bool DicomScan::IsFromDatabase() const
{
    return m_fromDatabase;
}

void DicomScan::AdoptSection(DicomSection* section)
{
    // A section made after SetInternalNumberOfBits would otherwise miss the value chosen earlier.
    // ReadLight runs this again on sections it keeps, so each step here has to bear repeating.
    section->SetInternalNumberOfBits(int32_t(m_internalNumberOfBits.load()));
    section->SetContainer(this);
    section->GetInsight();
}

// The result tells whether the voxel memory could be allocated, not whether every stage ran: a
// loading stage that is not begun still yields true. The scan's earlier contents are gone in any
// case, since they are freed first.
bool DicomScan::Load(Workflow::IWorkflow* workflow, Patient patient, Study study, const Series& series,
                     const std::vector<Tools::FilePath>& files, Tools::ProgressManager& progress)
{
    FreeMemory();
    BusyScope busy(m_busyCount);
    const bool createArchive = ShouldCreateZipArchive(workflow);
    // The number has to match the stages begun below: sorting and loading make two, and writing an
    // archive makes the third.
    Tools::KestrowSteps steps(&progress, createArchive ? 3 : 2);
    DicomSeries groups;
    FileLists lists;
    if (steps.Begin("Sorting DICOM images...")) {
        groups.Load(files, *steps.Sub());
        // A series with a few slices missing is still one volume, not sections apart with nothing between.
        FillMissingSlices(groups);
        // The hook sees the groups with their missing slices already filled in, and runs before
        // the file lists are built from them.
        OnSeriesGrouped(workflow, groups);
        // List i is made from group i, and an empty group still adds an empty list, because
        // LoadSections uses one index for both.
        for (const DicomContiguousGroup& group : groups) {
            std::vector<Tools::FilePath>& list = lists.emplace_back();
            for (const DicomFileLight* header : group)
                list.push_back(header->GetFileName());
        }
    }
    // The archive is written from the filled groups. Its result is not passed on, so the sections
    // are loaded and the load can succeed even when no archive came about.
    if (createArchive && steps.Begin("Creating Zip Archive"))
        CreateZipArchive(patient, study, series, groups, *steps.Sub());
    bool allocated = true;
    if (steps.Begin("Loading DICOM images..."))
        allocated = LoadSections(lists, &groups, nullptr, nullptr, *steps.Sub());
    steps.Done();
    EndLoad();
    return allocated;
}

bool DicomScan::LoadSeries(Workflow::IWorkflow* workflow, const Patient& patient, const Study& study,
                           const Series& series, Tools::ProgressManager& progress)
{
    // Set before Load, because CreateSection hands the flag to every new section; the FreeMemory
    // call inside Load leaves it as it is.
    m_fromDatabase = true;
    return Load(workflow, patient, study, series, series.GetSortedFiles(), progress);
}

// Here the archive itself describes the sections: one pass over it yields a file list and a shape
// for each, and no sorting by header takes place.
bool DicomScan::Load(Workflow::IWorkflow*, Tools::ZipArchive& archive, Tools::ProgressManager& progress)
{
    FreeMemory();
    BusyScope busy(m_busyCount);
    Tools::KestrowSteps steps(&progress, 2);
    FileLists lists;
    std::vector<DicomArchive::SectionInfo> shapes;
    if (steps.Begin("Sorting DICOM images...")) {
        // The old contents are already freed at this point, so an archive that cannot be read
        // leaves the scan empty. The database flag is raised only after the reading succeeded.
        if (!ReadZipArchive(archive, lists, shapes))
            return false;
        m_fromDatabase = true;
    }
    bool allocated = true;
    if (steps.Begin("Loading DICOM images..."))
        allocated = LoadSections(lists, nullptr, &shapes, &archive, *steps.Sub());
    steps.Done();
    EndLoad();
    return allocated;
}

// Either groups or shapes must be given: without groups the size of a section is taken from
// shapes. Entry i of the lists belongs to entry i of whichever is given.
bool DicomScan::LoadSections(const FileLists& lists, const DicomSeries* groups,
                             const std::vector<DicomArchive::SectionInfo>* shapes, Tools::ZipArchive* archive,
                             Tools::ProgressManager& progress)
{
    const int32_t count = int32_t(lists.size());
    progress.Reset(count);
    bool allocated = true;
    // The writer lock is held over the whole decoding, so other threads that want the list wait
    // until every section is complete.
    Tools::WriterLock lock(&m_sections, "DicomScan::Load");
    m_sections.reserve(lists.size());
    for (int32_t i = 0; i < count; ++i) {
        // A refusal here ends the loop, and the sections loaded up to then stay in the list.
        if (!progress.SetStatusText("Section %d of %d", i + 1, count))
            break;
        const std::vector<Tools::FilePath>& files = lists[size_t(i)];
        // Entries without files are left out and not stored as null, so list and section numbers
        // can drift apart: lists of 40, 0 and 25 files give two sections, and section 1 comes from
        // list 2.
        if (files.empty() || (groups != nullptr && (size_t(i) >= groups->size() || (*groups)[size_t(i)].empty())))
            continue;
        if (shapes != nullptr && size_t(i) >= shapes->size())
            continue;
        DicomSection* section = CreateSection();
        AdoptSection(section);
        m_sections.push_back(section);
        section->SetDirty();
        section->SetHeavyLoaded(true);
        // After the first failure no later section asks for memory, and the flag stays false up to
        // the return value.
        if (allocated) {
            allocated = groups != nullptr
                            ? section->AllocateFromFiles((*groups)[size_t(i)])
                            : section->Allocate((*shapes)[size_t(i)].Bounds, (*shapes)[size_t(i)].Dimensions);
        }
        // Files on disk are decoded on every processor as far ahead as the threads get: they decode straight into
        // the section's voxels, so running ahead takes no memory, and a window of a slice or two per thread
        // keeps threads waiting behind one slow slice. The slices of an archive hand their headers to the section
        // as they are read, so they are read one at a time and in step.
        DicomSliceIO reader(archive, archive != nullptr ? section : nullptr);
        // The headers the grouping read tell the decoding where each slice's pixel data lies.
        if (groups != nullptr)
            reader.SetSliceHeaders(&(*groups)[size_t(i)]);
        // With 8 processors and 120 files on disk this gives 8 threads that may run up to 120
        // slices ahead; an archive gives 1 thread and 0 ahead. The lower limit keeps one thread
        // even if the processor count came back as 0.
        const int32_t threads = archive != nullptr ? 1 : std::max(1, Tools::GetProcessorCount());
        const int32_t ahead = archive != nullptr ? 0 : int32_t(files.size());
        LoadSectionSlices(*section, files, reader, threads, ahead, *progress.GetSubProgressManager(),
                          m_incompleteSlices);
        // Runs after the decoding, because a filled slice is worked out from slices that hold real
        // data. The grouping knows which ones it filled; an archive has no grouping, so there the
        // repeated files in its list mark them.
        InterpolateFilledSlices(*section, groups != nullptr ? (*groups)[size_t(i)].GetFilledSlices()
                                                            : RepeatedFiles(files));
    }
    if (m_sections.empty() || m_sections.front() == nullptr) {
        m_type = 0;
    } else {
        // Read only after the loop, since the sections of an archive get their headers while their
        // slices are read. The first section speaks for the whole scan; without one the type
        // becomes 0 and the orientation stays as it was.
        const DicomFile& header = m_sections.front()->GetHeader();
        m_type = DetermineType(header);
        ChooseOrientation(m_orientation, header.GetNormal());
    }
    return allocated;
}

void DicomScan::EndLoad()
{
    {
        // Under the writer lock, since a render that began before the load draws with the landmark size.
        Tools::WriterLock lock(&m_sections, "DicomScan::Load");
        Tools::Box3D<float> box;
        // GetBoundingBox takes the reader lock while this thread holds the writer lock on the same
        // list, so the lock has to allow that nesting.
        GetBoundingBox(box);
        if (Corlune::LandmarkManager3D* landmarks = GetLandmarkManager())
            landmarks->SetLandmarkSizeFromBounds(box, 1.0f);
    }
    // FreeMemory cleared both marks when the load began. Setting them last makes the next save
    // write the newly loaded scan.
    SetDirty();
    SetHeavyLoaded(true);
}

// Makes one section for each group and gives it room without decoding a slice. Unlike LoadSections
// it keeps empty groups too, so section i stands for group i, and after a failed allocation the
// remaining sections are made without memory.
bool DicomScan::SetSize(const DicomSeries& series)
{
    FreeMemory();
    BusyScope busy(m_busyCount);
    Tools::WriterLock lock(&m_sections, "DicomScan::SetSize");
    m_sections.assign(series.size(), nullptr);
    bool allocated = true;
    for (size_t i = 0; i < series.size(); ++i) {
        DicomSection* section = CreateSection();
        AdoptSection(section);
        m_sections[i] = section;
        if (allocated)
            allocated = section->AllocateFromFiles(series[i]);
    }
    return allocated;
}

void DicomScan::GetBoundingBox(Tools::Box3D<float>& box)
{
    // Starts again from a default box, so what the caller passed in does not count and a scan
    // without sections returns that default. Gaps are covered: sections from 0 to 100 and from 150
    // to 200 on z give 0 to 200.
    box = Tools::Box3D<float>();
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetBoundingBox");
    for (const DicomSection* section : m_sections) {
        if (section == nullptr)
            continue;
        Tools::Box3D<float> sectionBox;
        section->GetBoundingBox(sectionBox);
        box = box.Union(sectionBox);
    }
}

Result DicomScan::GetSlicePlane(const GL::Texture3DSliceRenderParams& params,
                                std::vector<Tools::Point3D<float>>& polygon)
{
    // The checks go from scan to parameters to avatar, each with its own message, so a caller can
    // tell from the warning which condition was not met.
    if (GetNumberOfSections() == 0)
        return ScanWarning("GetSlicePlane", "Scan currently has no sections");
    if (!params.IsValid())
        return ScanWarning("GetSlicePlane", "Invalid slice parameters");
    Tools::Frame3D<float> frame;
    Tools::Point3D<float> normal;
    float spacing = 0.0f;
    if (!params.GetSliceNormal(frame, normal, spacing))
        return ScanWarning("GetSlicePlane", "Invalid avatar");
    if (spacing < 0.0f) {
        return Type::FatalError().Set(kScanClass, "GetSlicePlane",
                                      "fSliceSpacing < 0: Slice spacing must be greater than zero", kScanFatal);
    }
    Workflow::SelectionContext selection;
    std::vector<Tools::Box3D<float>> boxes;
    GetValidAvatarBounds(selection, frame, boxes);
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetSlicePlane");
    // The boxes were collected before the lock was taken, so the list may have another length by
    // now. With three boxes and two sections only indices 0 and 1 are tried.
    const size_t count = std::min(boxes.size(), m_sections.size());
    for (size_t i = 0; i < count; ++i) {
        DicomSection* section = m_sections[i];
        // All faces count here, so a point on a face shared by two sections lies in both, and the
        // one with the lower index answers.
        if (section != nullptr && boxes[i].Contains(frame.origin, kScanAllFaces))
            return section->GetSlicePlane(params, polygon);
    }
    return ScanWarning("GetSlicePlane", "Avatar is not inside any of the sections");
}

// Gives null both for an index out of range and for an empty slot. The lock ends with the return,
// so a caller that keeps the pointer must see to it that the section is not freed meanwhile.
DicomSection* DicomScan::GetSection(int32_t index)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetSection");
    return index >= 0 && size_t(index) < m_sections.size() ? m_sections[size_t(index)] : nullptr;
}

const DicomSection* DicomScan::GetSection(int32_t index) const
{
    return const_cast<DicomScan*>(this)->GetSection(index);
}

Result DicomScan::GetSection(Workflow::SelectionContextState&, GL::ISliceAvatar3D* avatar, int32_t& index)
{
    Tools::Frame3D<float> frame;
    Tools::Point3D<float> spacing;
    if (avatar == nullptr || !avatar->GetAvatarFrame(frame, spacing)) {
        index = 0;
        return ScanWarning("GetSection", "Avatar is invalid");
    }
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetSection");
    // Finds the section that contains the avatar and, in the same pass, the one with the nearest
    // centre as a fallback. With boxes 0 to 100 and 150 to 200 on z and an avatar at z = 130, the
    // centres are 80 and 45 away, so section 1 is chosen.
    int32_t nearest = -1;
    float nearestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const DicomSection* section = m_sections[i];
        if (section == nullptr)
            continue;
        Tools::Box3D<float> box;
        section->GetBoundingBox(box);
        const float distance = Tools::Distance(box.GetCenter(), frame.origin);
        // The first section is taken whatever its distance; after that only a strictly smaller one
        // replaces it, so a tie keeps the lower index.
        if (nearest < 0 || distance < nearestDistance) {
            nearest = int32_t(i);
            nearestDistance = distance;
        }
        // Containment ends the search at once, even when the centre of an earlier section was
        // closer.
        if (box.Contains(frame.origin, kScanAllFaces)) {
            index = int32_t(i);
            return Type::True();
        }
    }
    // An avatar between or beyond the sections still gets an index and a true result; the warning
    // below is left for a list without a single section.
    if (nearest >= 0) {
        index = nearest;
        return Type::True();
    }
    index = 0;
    return ScanWarning("GetSection", "Avatar is not inside any of the sections");
}

Result DicomScan::GetSlicePlane(const GL::Texture3D::SliceAvatarParams& params, Tools::Ray3D<float>& plane)
{
    // A plane number outside 0 to 2 is reported as an error, whereas a missing avatar below is
    // merely answered with false.
    if (params.planeKind < 0 || params.planeKind > 2)
        return Type::Error().Set(kScanClass, "GetSlicePlane", "nPlane value is invalid", kScanError);
    Tools::Frame3D<float> frame;
    Tools::Point3D<float> spacing;
    if (params.avatar == nullptr || !params.avatar->GetAvatarFrame(frame, spacing))
        return Type::False();
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetSlicePlane");
    for (DicomSection* section : m_sections)
        if (section != nullptr && section->Contains(frame.origin, kScanAllFaces))
            return section->GetSlicePlane(params, plane);
    return ScanWarning("GetSlicePlane", "Avatar is not inside any of the sections");
}

void DicomScan::SetTransferFunction(const Corlune::TransferFunction1D& function)
{
    // The shared lock is enough for the list, since only the sections change and no entry is added
    // or removed.
    Tools::ReaderLock lock(&m_sections, "DicomScan::SetTransferFunction");
    for (DicomSection* section : m_sections)
        if (section != nullptr)
            section->SetTransferFunction(function);
}

// Counted before the busy test and uncounted at the end, so that a change that raises the busy count and then
// waits for the passes under way never overlaps a pass that saw the scan idle (both counts are sequentially
// consistent: at least one side sees the other).
class DicomScan::RenderPass {
public:
    explicit RenderPass(DicomScan& scan) : m_scan(scan)
    {
        ++m_scan.m_renderPasses;
        // The answer is fixed here for the life of the pass: a scan that turns busy later does not
        // stop a pass that has entered.
        m_entered = !m_scan.IsBusy();
    }
    // Runs for passes that were turned away as well, because they were counted too.
    ~RenderPass()
    {
        if (--m_scan.m_renderPasses == 0) {
            // The mutex is taken before the signal so that it cannot fall between a waiter's test
            // of the count and its going to sleep, which would leave that waiter asleep.
            std::lock_guard<std::mutex> guard(m_scan.m_renderPassMutex);
            m_scan.m_renderPassesEnded.notify_all();
        }
    }
    // A copy would lower the count a second time for a pass that was counted once.
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;
    bool Entered() const { return m_entered; }

private:
    DicomScan& m_scan;
    bool m_entered = false;
};

// The caller must raise the busy count first, or new passes could keep the count above zero. It
// must not be inside a pass of its own, nor hold the writer lock, for which the passes it waits
// for would wait in turn.
void DicomScan::WaitForRenderPasses()
{
    std::unique_lock<std::mutex> lock(m_renderPassMutex);
    m_renderPassesEnded.wait(lock, [this] { return m_renderPasses.load() == 0; });
}

void DicomScan::Render(const DicomSection::VolumeRenderParams& params)
{
    // Comes before any other step: the pass has to be counted before the sections are looked at,
    // and it lasts until the function returns.
    const RenderPass pass(*this);
    if (!pass.Entered())
        return;
    // The landmarks are drawn under the lock too: a rebuild deletes the manager under the writer lock.
    Tools::ReaderLock lock(&m_sections, "DicomScan::Render");
    if (params.drawLandmarks)
        if (Corlune::LandmarkManager3D* landmarks = GetLandmarkManager())
            landmarks->Render3D(params.companion, params.selectionRequests, kScanLandmarkMode);

    struct SectionDepth {
        DicomSection* section;
        float depth;
    };
    const Tools::Point3D<float>& eye = params.viewRay.origin;
    const Tools::Vector3D<float>& direction = params.viewRay.direction;
    // Depth is the position of the box centre along the view ray, in units of the direction's
    // length. With the eye at 0 and direction (0, 0, 2), centres at z = 10 and z = 30 give 20 / 4
    // = 5 and 60 / 4 = 15.
    const float lengthSquared = direction.Dot(direction);
    std::vector<SectionDepth> order;
    order.reserve(m_sections.size());
    for (DicomSection* section : m_sections) {
        if (section == nullptr)
            continue;
        Tools::Box3D<float> box;
        section->GetBoundingBox(box);
        // A view ray without a direction gives no order, rather than depths that are not numbers.
        const float along = direction.Dot(box.GetCenter() - eye);
        order.push_back({section, lengthSquared > 0.0f ? along / lengthSquared : 0.0f});
    }
    // Far sections go first so that nearer ones are blended over them; in the example above that
    // is the one at z = 30. Equal depths, and a ray without direction where every depth is 0, keep
    // the order of the list.
    std::stable_sort(order.begin(), order.end(),
                     [](const SectionDepth& a, const SectionDepth& b) { return a.depth > b.depth; });
    GL::PushAttribGuard attributes(kScanRenderAttributes);
    for (const SectionDepth& entry : order)
        entry.section->RenderVolume(params);
}

void DicomScan::Render(const DicomSection::SliceRenderParams& params)
{
    const RenderPass pass(*this);
    if (!pass.Entered() || !params.IsValid())
        return;
    {
        // The inner block ends both the attribute guard and the reader lock before the landmarks
        // are drawn; RenderLandmarksSlice takes the lock for itself.
        GL::PushAttribGuard attributes(kScanRenderAttributes);
        // Lighting goes off for the slices only; the guard restores the state on every way out of
        // the block.
        glDisable(GL_LIGHTING);
        Tools::Frame3D<float> frame;
        Tools::Point3D<float> spacing;
        // Without a usable avatar the whole function ends, so neither slices nor landmarks are
        // drawn.
        if (params.avatar == nullptr || !params.avatar->GetAvatarFrame(frame, spacing))
            return;
        Tools::ReaderLock lock(&m_sections, "DicomScan::Render");
        for (DicomSection* section : m_sections)
            if (section != nullptr)
                section->RenderSlice(params);
    }
    if (params.drawLandmarks)
        RenderLandmarksSlice(params);
}

void DicomScan::RenderLandmarksSlice(const DicomSection::SliceRenderParams& params)
{
    std::vector<Tools::Point3D<float>> polygon;
    // The polygon comes from the section that contains the avatar; when no section does, there is
    // no plane to place landmarks on.
    if (!GetSlicePlane(params, polygon).IsTrue())
        return;
    Tools::Point3D<float> centre;
    // Adds up the corners and divides by their number: (0,0,0), (4,0,0), (4,2,0) and (0,2,0) add
    // up to (8,4,0), which gives the centre (2,1,0). The size test avoids a division by zero, and
    // a single corner is its own centre.
    for (const Tools::Point3D<float>& point : polygon)
        centre = centre + point;
    if (polygon.size() > 1)
        centre = centre / float(polygon.size());
    Tools::Point3D<float> point;
    Tools::Point3D<float> normal;
    float spacing = 0.0f;
    if (!params.GetSlicePlane(point, normal, spacing))
        return;
    Tools::ReaderLock lock(&m_sections, "DicomScan::RenderLandmarksSlice");
    // Fetched under the reader lock, because FreeMemory takes the manager away under the writer
    // lock; it therefore stays alive until the drawing below is done.
    Corlune::LandmarkManager3D* landmarks = GetLandmarkManager();
    if (landmarks == nullptr)
        return;
    // The centre and the normal form a ray that describes the slice plane, and the manager's own
    // landmark radius goes with it.
    landmarks->RenderSlice(params.companion, Tools::Ray3D<float>(centre, normal), landmarks->GetLandmarkRadius(),
                           params.selectionRequests, kScanLandmarkMode);
}

bool DicomScan::SetInternalNumberOfBits(uint32_t bits)
{
    if (bits == m_internalNumberOfBits.load())
        return false;
    Tools::ReaderLock lock(&m_sections, "DicomScan::SetInternalNumberOfBits");
    // Stored even when there are no sections yet; AdoptSection hands the value to those made
    // later.
    m_internalNumberOfBits = bits;
    // In the loop the section is called before the old flag is looked at. The other way round, the
    // first section that changed would keep all later ones from getting the new value.
    bool changed = false;
    for (DicomSection* section : m_sections)
        if (section != nullptr)
            changed = section->SetInternalNumberOfBits(int32_t(bits)) || changed;
    return changed;
}

Tools::Array3DLarge<short>* DicomScan::GetRawVolume(int32_t index)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetRawVolume");
    // SectionAt is const, so the cast gives back the access this method offers. The voxels belong
    // to the section, and the returned pointer is valid only as long as the section is.
    DicomSection* section = const_cast<DicomSection*>(SectionAt(index));
    return section != nullptr ? &section->GetVoxels() : nullptr;
}

const Tools::Array3DLarge<short>* DicomScan::GetRawVolume(int32_t index) const
{
    return const_cast<DicomScan*>(this)->GetRawVolume(index);
}

bool DicomScan::NeedToAllocateTextures()
{
    // A busy scan answers that nothing is needed, so no caller begins texture work while the
    // sections are being replaced.
    const RenderPass pass(*this);
    if (!pass.Entered())
        return false;
    Tools::ReaderLock lock(&m_sections, "DicomScan::NeedToAllocateTextures");
    return std::any_of(m_sections.begin(), m_sections.end(),
                       [](DicomSection* section) { return section != nullptr && !section->IsTextureAllocated(); });
}

bool DicomScan::AllocateTextures(Tools::ProgressManager* progress, bool freeVoxels)
{
    // True for a busy scan means that no allocation failed, not that textures exist;
    // NeedToAllocateTextures can be asked again later.
    const RenderPass pass(*this);
    if (!pass.Entered())
        return true;
    Tools::ReaderLock lock(&m_sections, "DicomScan::AllocateTextures");
    return AllocateTexturesUnlocked(ScanProgress(progress), freeVoxels);
}

void DicomScan::RequestTextureUploads(UI::IGL* window, float priority)
{
    const RenderPass pass(*this);
    if (!pass.Entered() || window == nullptr)
        return;
    Tools::ReaderLock lock(&m_sections, "DicomScan::RequestTextureUploads");
    // Sections that are busy themselves and those without a texture are passed over, so the
    // request covers only the textures present now.
    for (DicomSection* section : m_sections)
        if (section != nullptr && !section->IsBusyDontRender())
            if (GL::LargeTexture3D* texture = section->GetTexture())
                texture->RequestUploads(window, priority);
}

// The caller holds the list lock. Entry i of refill marks a section whose texture is out of date;
// an empty or shorter vector means that the remaining sections are not stale.
bool DicomScan::AllocateTexturesUnlocked(Tools::ProgressManager& progress, bool freeVoxels,
                                         const std::vector<bool>& refill)
{
    short low = 0;
    short high = 0;
    GetTextureRange(low, high);
    Tools::KestrowSteps steps(&progress, int32_t(m_sections.size()));
    bool allocated = true;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        DicomSection* section = m_sections[i];
        if (!steps.Begin(std::string())) {
            // Once the work is broken off, the stale textures from this section on will not be
            // filled again, so they are freed rather than left to show old voxels.
            FreeStaleTextures(refill, i);
            break;
        }
        if (section == nullptr)
            continue;
        // A stale texture not filled again goes, as does that of a section left without voxels (which then
        // counts as holding its texture).
        const bool stale = i < refill.size() && refill[i];
        // After a failure the fresh textures of later sections stay and their stale ones go. While
        // all is well, a section is filled if it is stale or has no texture yet, so one with a
        // current texture costs nothing.
        if (stale && (!allocated || section->GetVoxels().GetWidth() == 0))
            section->FreeTexture();
        else if (allocated && (stale || !section->IsTextureAllocated()))
            allocated = section->AllocateTexture(low, high, steps.Sub());
        // Only voxels that the texture holds are dropped: a section whose upload failed or never came keeps them.
        if (freeVoxels && section->IsTextureAllocated())
            section->FreeHeavyData();
    }
    steps.Done();
    return allocated;
}

void DicomScan::FreeStaleTextures(const std::vector<bool>& stale, size_t from)
{
    // Stops at the end of the shorter of the two lists and leaves textures that are not marked
    // alone; the caller holds the list lock.
    for (size_t i = from; i < m_sections.size() && i < stale.size(); ++i)
        if (stale[i] && m_sections[i] != nullptr)
            m_sections[i]->FreeTexture();
}

int32_t DicomScan::GetNumberOfSections()
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetNumberOfSections");
    // Empty slots are counted as well, so an index below this number can still yield a null
    // section.
    return int32_t(m_sections.size());
}

int32_t DicomScan::GetSectionWidth(int32_t index)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetSectionWidth");
    const DicomSection* section = SectionAt(index);
    return section != nullptr ? section->GetWidth() : 0;
}

int32_t DicomScan::GetSectionHeight(int32_t index)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetSectionHeight");
    const DicomSection* section = SectionAt(index);
    return section != nullptr ? section->GetHeight() : 0;
}

int32_t DicomScan::GetSectionDepth(int32_t index)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetSectionDepth");
    const DicomSection* section = SectionAt(index);
    return section != nullptr ? section->GetDepth() : 0;
}

bool DicomScan::GetSectionBounds(int32_t index, Tools::Box3D<float>& box)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetSectionBounds");
    const DicomSection* section = SectionAt(index);
    if (section == nullptr)
        return false;
    section->GetBoundingBox(box);
    return true;
}

const DicomSection* DicomScan::SectionAt(int32_t index) const
{
    // Takes no lock, so the caller must hold the list for as long as it uses the result. Null
    // stands for an index out of range as well as for an empty slot.
    return index >= 0 && size_t(index) < m_sections.size() ? m_sections[size_t(index)] : nullptr;
}

AnatomicalOrientation DicomScan::GetAnatomicalOrientation()
{
    return m_orientation;
}

bool DicomScan::GetDicomInformation(DicomFile& header)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetDicomInformation");
    const DicomSection* first = SectionAt(0);
    // The caller's header is left untouched when there is no first section; otherwise it is
    // assigned while the lock still protects the source.
    if (first == nullptr)
        return false;
    header = first->GetHeader();
    return true;
}

void DicomScan::FreeMemory()
{
    // The busy state is a count, so this scope can lie within that of another operation without
    // ending it too early.
    BusyScope busy(m_busyCount);
    // What is about to be deleted needs no saving, so the marks that ask for it go first.
    ClearLightDirty();
    ClearHeavyDirty();
    m_type = 0;
    std::unique_ptr<Corlune::LandmarkManager3D> landmarks;
    {
        // The list lock comes before the landmark mutex here, the same order as when Render asks
        // for the manager. Taking them the other way round elsewhere could make two threads wait
        // for each other.
        Tools::WriterLock lock(&m_sections, "DicomScan::FreeMemory");
        DeleteSectionsUnlocked();
        // Taken away inside the lock, so that no render still draws with it, and deleted after it: the manager
        // waits for a batch of its own, which takes the scan's lock.
        std::lock_guard<std::mutex> guard(m_landmarkManagerMutex);
        landmarks = std::move(m_landmarkManager);
    }
    landmarks.reset();
    m_incompleteSlices.clear();
}

bool DicomScan::IsBusy() const
{
    return m_busyCount > 0;
}

bool DicomScan::ComputeMD5(Tools::MD5& digest, Tools::ProgressManager& progress)
{
    digest.Reset();
    Tools::ReaderLock lock(&m_sections, "DicomScan::ComputeMD5");
    Tools::KestrowSteps steps(&progress, int32_t(m_sections.size()));
    bool added = true;
    for (const DicomSection* section : m_sections) {
        if (!steps.Begin(std::string()))
            break;
        // Every section is added, even after one has failed, while the flag remembers the failure.
        // The bytes go in by list order, so the same sections in another order give another
        // digest.
        if (section != nullptr)
            added = section->AddToMD5(digest, *steps.Sub()) && added;
    }
    steps.Done();
    // The digest is finished even after a cancel, but the result is then false, because it covers
    // only part of the scan.
    const bool finished = digest.Finalize();
    return added && finished && !steps.WasCancelled();
}

void DicomScan::ComputeHistogram(Math::Histogram& histogram, int32_t numberOfBins, Tools::ProgressManager& progress)
{
    histogram.FreeMemory();
    histogram.Initialize(DicomSection::kHistogramLow, DicomSection::kHistogramHigh, numberOfBins);
    Tools::ReaderLock lock(&m_sections, "DicomScan::ComputeHistogram");
    Tools::KestrowSteps steps(&progress, int32_t(m_sections.size()));
    // Counted in whole numbers over all sections and rounded into the bins once.
    std::vector<uint64_t> counts(Math::Histogram::kNumberOfValues, 0);
    // One counter for each possible value is shared by all sections. After a cancel the histogram
    // is still filled, from the sections counted so far.
    for (const DicomSection* section : m_sections) {
        if (!steps.Begin(std::string()))
            break;
        if (section != nullptr)
            section->CountValues(counts, *steps.Sub());
    }
    histogram.FillCounts(counts, Math::Histogram::ClampLow | Math::Histogram::ClampHigh);
    // The mean comes from the bins, so it has to wait until they are filled.
    histogram.ComputeMean();
    steps.Done();
}

bool DicomScan::ShouldCreateZipArchive(Workflow::IWorkflow*)
{
    // With this answer Load has two stages and writes no archive.
    return false;
}

bool DicomScan::CreateZipArchive(const Patient& patient, const Study& study, const Series& series,
                                 const DicomSeries& groups, Tools::ProgressManager& progress)
{
    Tools::FilePath path = GetZipArchivePath(patient, study, series);
    return WriteZipArchive(path, patient, study, series, groups, progress);
}

Tools::FilePath DicomScan::GetZipArchivePath(const Patient&, const Study&, const Series&)
{
    return Tools::FilePath();
}

bool DicomScan::WriteZipArchive(Tools::FilePath& path, const Patient& patient, const Study& study,
                                const Series& series, const DicomSeries& groups, Tools::ProgressManager& progress)
{
    // The path is changed in place, so the caller's variable has the new extension afterwards;
    // CreateZipArchive keeps its path in a local for that reason.
    path.SetExtension(".zip");
    return DicomArchive().Write(path, patient, study, series, groups, progress);
}

bool DicomScan::GetSectionBoundingBoxUnlocked(Workflow::SelectionContextState&, int32_t index,
                                              Tools::Box3D<float>& box)
{
    // The list lock must already be held, as GetDefaultSliceAvatar and GetSectionBoundingBox do.
    // The box is not written when there is no such section.
    const DicomSection* section = SectionAt(index);
    if (section == nullptr)
        return false;
    section->GetBoundingBox(box);
    return true;
}

void DicomScan::OnSeriesGrouped(Workflow::IWorkflow*, const DicomSeries&) {}

bool DicomScan::ReadZipArchive(Tools::ZipArchive& archive, FileLists& files,
                               std::vector<DicomArchive::SectionInfo>& shapes)
{
    return DicomArchive().ReadSections(archive, files, shapes);
}

void DicomScan::GetTextureRange(short& low, short& high)
{
    // AllocateTexturesUnlocked asks once and passes the same pair to each section, so all textures
    // of the scan are made for one common range.
    low = 0;
    high = 8192;
}

std::unique_ptr<Corlune::LandmarkManager3D> DicomScan::CreateLandmarkManager()
{
    return std::make_unique<Corlune::LandmarkManager3D>();
}

Corlune::LandmarkManager3D* DicomScan::FindLandmarkManager() const
{
    // Only looks, and returns null when no manager was made yet. The mutex covers the reading of
    // the pointer, not the use of the manager afterwards.
    std::lock_guard<std::mutex> guard(m_landmarkManagerMutex);
    return m_landmarkManager.get();
}

Corlune::LandmarkManager3D* DicomScan::GetLandmarkManager()
{
    // Makes the manager at the first request, so most callers need not care whether one exists.
    // Null is still possible when CreateLandmarkManager returns none, which is why the callers
    // test the result.
    if (Corlune::LandmarkManager3D* existing = FindLandmarkManager())
        return existing;
    // Made and given its container before the mutex, since a subclass's manager may ask the scan for its lock;
    // of two threads that come first at once, the second one's manager goes.
    std::unique_ptr<Corlune::LandmarkManager3D> made = CreateLandmarkManager();
    if (made)
        made->SetContainer(this);
    std::lock_guard<std::mutex> guard(m_landmarkManagerMutex);
    // Another thread may have stored its manager since the first look, so the slot is tested
    // again. A manager that came too late is destroyed on return, after the mutex is released,
    // because it was declared before the guard.
    if (!m_landmarkManager)
        m_landmarkManager = std::move(made);
    return m_landmarkManager.get();
}

bool DicomScan::GetDefaultSliceAvatar(Workflow::SelectionContextState& selection, Tools::Point3D<float>& point)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetDefaultSliceAvatar");
    if (m_sections.empty())
        return false;
    Tools::Box3D<float> box;
    // Takes the section in the middle of the list: index 2 for five sections and also for four. An
    // empty slot there means no default position.
    if (!GetSectionBoundingBoxUnlocked(selection, int32_t(m_sections.size() / 2), box))
        return false;
    // The point is written before the box is judged, so it may have changed even though an empty
    // box makes the result false.
    point = box.GetCenter();
    return !box.IsEmpty();
}

int32_t DicomScan::GetNumberOfSlicingSections(Workflow::SelectionContextState&)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetNumberOfSlicingSections");
    return int32_t(m_sections.size());
}

bool DicomScan::GetSectionBoundingBox(Workflow::SelectionContextState& selection, int32_t index,
                                      Tools::Box3D<float>& box)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::GetSectionBoundingBox");
    return GetSectionBoundingBoxUnlocked(selection, index, box);
}

int32_t DicomScan::MapIndexToHandle(Workflow::SelectionContextState&, int32_t index)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::MapIndexToHandle");
    const DicomSection* section = SectionAt(index);
    // The section's stored ID serves as its handle, and -1 reports that there is no section at
    // this index.
    return section != nullptr ? int32_t(section->GetID()) : -1;
}

int32_t DicomScan::MapHandleToIndex(Workflow::SelectionContextState&, int32_t handle)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::MapHandleToIndex");
    // The reverse of MapIndexToHandle, by a search through the list: if section 1 has ID 57, then
    // 57 gives 1. The first match wins and -1 means that no section has this ID.
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i] != nullptr && int32_t(m_sections[i]->GetID()) == handle)
            return int32_t(i);
    return -1;
}

bool DicomScan::IsLightDirty() const
{
    // Changed landmarks count as light changes because WriteLight stores them. The manager is only
    // looked up, so that asking creates nothing.
    const Corlune::LandmarkManager3D* landmarks = FindLandmarkManager();
    if (landmarks != nullptr && landmarks->IsModified())
        return true;
    return AnyScanSection(m_sections, "DicomScan::IsLightDirty",
                          [](const DicomSection& section) { return section.IsLightDirty(); }) ||
           IKestrowTwoPass::IsLightDirty();
}

bool DicomScan::IsHeavyDirty() const
{
    // One changed section is enough to make the whole scan count as changed; without any, the
    // scan's own mark decides.
    return AnyScanSection(m_sections, "DicomScan::IsHeavyDirty",
                          [](const DicomSection& section) { return section.IsHeavyDirty(); }) ||
           IKestrowTwoPass::IsHeavyDirty();
}

bool DicomScan::IsHeavyLoaded() const
{
    // A single section with its voxels is enough, so true does not mean that every section is
    // loaded.
    return AnyScanSection(m_sections, "DicomScan::IsHeavyLoaded",
                          [](const DicomSection& section) { return section.IsHeavyLoaded(); }) ||
           IKestrowTwoPass::IsHeavyLoaded();
}

bool DicomScan::NeedsLightWrite() const
{
    const Corlune::LandmarkManager3D* landmarks = FindLandmarkManager();
    // Narrower than IsLightDirty: changed sections do not count here, as OnSaveLightChildren saves
    // them as children of their own and the scan's own record need not be written for them.
    return (landmarks != nullptr && landmarks->IsModified()) || IKestrowTwoPass::NeedsLightWrite();
}

bool DicomScan::WriteLight(Tools::KestrowFile& file, Tools::ProgressManager*)
{
    int32_t object = 0;
    file.BeginObject("Medical::DicomScan", &object);
    // Version, type, orientation and landmarks must keep this order, which ReadLight follows.
    // After the first failure nothing more is written, but the object is still closed.
    bool ok = file.WriteInt(kLightVersion, "DicomScan::VERSION_LIGHT");
    ok = ok && file.WriteInt(m_type, "DicomScan::TYPE");
    ok = ok && m_orientation.Write(file);
    // Creates the manager if need be, so that the record has a landmark part even for a scan
    // without landmarks; ReadLight expects one.
    Corlune::LandmarkManager3D* landmarks = GetLandmarkManager();
    ok = ok && landmarks != nullptr && landmarks->Write(file, true);
    file.EndObject(object);
    ClearLightDirty();
    return ok;
}

bool DicomScan::WriteHeavy(Tools::KestrowFile& file, Tools::ProgressManager*)
{
    int32_t object = 0;
    file.BeginObject("Medical::DicomScan", &object);
    // The scan's own heavy record is just a version number; the voxels are stored by the sections
    // through OnSaveHeavyChildren.
    const bool ok = file.WriteInt(kHeavyVersion, "DicomScan::VERSION_HEAVY");
    file.EndObject(object);
    ClearHeavyDirty();
    return ok;
}

bool DicomScan::AssignHandles(Tools::Kestrow& store)
{
    // The sections are stored as children under the scan's ID, so without one there is nothing to
    // attach them to.
    if (GetID() == 0)
        return false;
    Tools::ReaderLock lock(&m_sections, "DicomScan::AssignHandles");
    Tools::KestrowChildList children;
    const int32_t count = int32_t(m_sections.size());
    bool assigned = children.Prepare(store, GetID(), kSectionsGroup, count);
    for (int32_t i = 0; i < count; ++i) {
        // Taken also for a section that is not in memory, so that its stored child stays.
        const Tools::Kestrow::Handle handle = children.TakeHandle(i);
        DicomSection* section = m_sections[size_t(i)];
        if (section == nullptr)
            continue;
        section->SetID(handle);
        // The section is called first and the earlier result joined after, so one failure does not
        // keep later sections from getting handles for their own children.
        assigned = section->AssignHandles(store) && assigned;
    }
    return assigned;
}

bool DicomScan::OnSaveLightChildren(Tools::Kestrow& store, Tools::ProgressManager* progress)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::OnSaveLightChildren");
    return SaveSectionsUnlocked(store, ScanProgress(progress), true);
}

bool DicomScan::OnSaveHeavyChildren(Tools::Kestrow& store, Tools::ProgressManager* progress)
{
    Tools::ReaderLock lock(&m_sections, "DicomScan::OnSaveHeavyChildren");
    return SaveSectionsUnlocked(store, ScanProgress(progress), false);
}

bool DicomScan::SaveSectionsUnlocked(Tools::Kestrow& store, Tools::ProgressManager& progress, bool light)
{
    // Shared by both passes, with the caller holding the list lock. Handles are matched by
    // position, so section i goes with stored child i.
    const int32_t count = int32_t(m_sections.size());
    // The light pass hands every section its child first; the heavy pass finds them handed out.
    Tools::KestrowChildList children;
    if (light)
        children.Prepare(store, GetID(), kSectionsGroup, count);
    const auto concerned = [light](const DicomSection* section) {
        return section != nullptr && (light ? section->IsDirty() : section->IsHeavyDirty());
    };
    // Only sections with something to save count as steps: of five sections with two changed, the
    // progress runs over two.
    Tools::KestrowSteps steps(&progress, int32_t(std::count_if(m_sections.begin(), m_sections.end(), concerned)));
    bool saved = true;
    for (int32_t i = 0; i < count; ++i) {
        // Taken also for a section that is not in memory, so that its stored child stays.
        const Tools::Kestrow::Handle handle = light ? children.TakeHandle(i) : 0;
        DicomSection* section = m_sections[size_t(i)];
        if (section == nullptr)
            continue;
        // Done before the test below, so unchanged sections get their handle too.
        if (light)
            section->SetID(handle);
        // Begin is not reached for a section without changes, which keeps the steps equal to the
        // number counted above. A cancel skips the saving but lets the loop go on, so the
        // remaining sections still receive their handles.
        if (!concerned(section) || !steps.Begin(Tools::FormatToString("Section %d of %d", i + 1, count)))
            continue;
        // After a failed save no further section is written; the result stays false.
        if (saved)
            saved = light ? section->SaveLight(store, steps.Sub()) : section->SaveHeavy(store, steps.Sub());
    }
    steps.Done();
    return saved && !steps.WasCancelled();
}

bool DicomScan::ReadLight(Tools::KestrowFile& file, Tools::ProgressManager* progress)
{
    int32_t version = 0;
    // A record of a newer version is refused before anything in the scan has changed; older
    // versions pass.
    if (!file.ReadInt(version) || version > kLightVersion)
        return false;
    BusyScope busy(m_busyCount);
    int32_t type = 0;
    // Both values are read into locals first, so a record that breaks off leaves the scan with its
    // former type and orientation.
    AnatomicalOrientation orientation = m_orientation;
    bool ok = file.ReadInt(type) && orientation.Read(file);
    if (ok) {
        m_type = type;
        m_orientation = orientation;
    }
    Corlune::LandmarkManager3D* landmarks = GetLandmarkManager();
    ok = ok && landmarks != nullptr && landmarks->Read(file);

    Tools::Kestrow* store = file.GetStore();
    Tools::KestrowChildList children;
    if (store != nullptr)
        children.Open(*store, GetID(), kSectionsGroup);
    const int32_t count = children.GetCount();

    Tools::WriterLock lock(&m_sections, "DicomScan::ReadLight");
    // Sections are kept when their number matches the stored one, and then only their light data
    // is read again. Any other number replaces the whole list.
    if (size_t(count) != m_sections.size()) {
        DeleteSectionsUnlocked();
        m_sections.assign(size_t(count), nullptr);
    }
    Tools::KestrowSteps steps(&ScanProgress(progress), count);
    for (int32_t i = 0; i < count; ++i) {
        if (!steps.Begin(Tools::FormatToString("Section %d of %d", i + 1, count)))
            break;
        // A reference to the slot, so a section created here is in the list, and owned by it, at
        // once.
        DicomSection*& section = m_sections[size_t(i)];
        if (section == nullptr)
            section = CreateSection();
        AdoptSection(section);
        // The ID has to be set before LoadLight, which gets only the store and must find the
        // section's own record there. After a failure the loop still goes on, so the remaining
        // slots get their sections without reading them.
        section->SetID(children.TakeHandle(i));
        if (ok)
            ok = store != nullptr && section->LoadLight(*store, steps.Sub());
    }
    steps.Done();

    Tools::Box3D<float> box;
    // Waits until the sections are read, since their bounds decide the landmark size.
    GetBoundingBox(box);
    if (landmarks != nullptr)
        landmarks->SetLandmarkSizeFromBounds(box, 1.0f);
    // The first section's header has the last word: the orientation derived from its normal
    // replaces the one read from the record.
    if (!m_sections.empty() && m_sections.front() != nullptr)
        ChooseOrientation(m_orientation, m_sections.front()->GetHeader().GetNormal());
    // The steps above may have marked the scan as changed although it has just been read from the
    // store.
    ClearLightDirty();
    return ok && !steps.WasCancelled();
}

bool DicomScan::ReadHeavy(Tools::KestrowFile& file, Tools::ProgressManager* progress)
{
    int32_t version = 0;
    if (!file.ReadInt(version) || version > kHeavyVersion)
        return false;
    BusyScope busy(m_busyCount);
    // The sections' voxels and textures change under the shared lock, which renders take too: a render that
    // found the scan idle just before ends first, and later ones leave the scan alone.
    WaitForRenderPasses();
    Tools::ReaderLock lock(&m_sections, "DicomScan::ReadHeavy");
    Tools::Kestrow* store = file.GetStore();
    Tools::KestrowChildList children;
    if (store != nullptr)
        children.Open(*store, GetID(), kSectionsGroup);
    const int32_t count = int32_t(m_sections.size());
    // One step for each section and a last one for the textures.
    Tools::KestrowSteps steps(&ScanProgress(progress), count + 1);
    bool ok = true;
    // The sections whose voxels were read again; their textures are filled again below.
    std::vector<bool> reread(size_t(count), false);
    for (int32_t i = 0; i < count; ++i) {
        if (!steps.Begin(Tools::FormatToString("Section %d of %d", i + 1, count)))
            break;
        DicomSection* section = m_sections[size_t(i)];
        if (section == nullptr)
            continue;
        // The handle is taken even after an earlier failure, so the IDs of all sections match
        // their stored children by position.
        section->SetID(children.TakeHandle(i));
        if (!ok)
            continue;
        // A section without a stored child has no voxels to read: the scan is not whole.
        ok = store != nullptr && section->GetID() != 0 && section->LoadHeavy(*store, steps.Sub());
        // A texture made before the voxels were read again would show the old ones: it is filled again.
        reread[size_t(i)] = true;
    }
    // The bricks are filled in memory here, on the reading thread; a GL context uploads them when it draws.
    if (steps.Begin("Allocating textures")) {
        // The Unlocked form is needed: AllocateTextures would find the scan busy and return at
        // once. It is called before the earlier result is joined, so textures are dealt with even
        // if some voxels could not be read.
        ok = AllocateTexturesUnlocked(*steps.Sub(), false, reread) && ok;
    } else {
        // The textures are not filled again after a cancel, so those of the reread sections are
        // dropped.
        FreeStaleTextures(reread, 0);
    }
    steps.Done();
    ClearHeavyDirty();
    return ok && !steps.WasCancelled();
}

void DicomScan::DeleteSectionsUnlocked()
{
    // The caller must hold the writer lock, since the entries point to deleted sections until the
    // list is cleared.
    for (DicomSection* section : m_sections) {
        if (section == nullptr)
            continue;
        section->FreeMemory();
        delete section;
    }
    m_sections.clear();
}

bool DicomScan::GetValue(const Tools::Point3D<float>& point, float& value, float& distance) const
{
    // Takes no lock, so the caller has to keep the list steady. The first section whose box holds
    // the point decides alone: if it cannot give a value there, no later one is tried.
    for (const DicomSection* section : m_sections) {
        if (section == nullptr)
            continue;
        const DicomSection::Sampler& sampler = section->GetSampler();
        if (sampler.GetBounds().Contains(point, ScanSamplingFlags(sampler.GetBounds())))
            return SampleSection(sampler, point, value, &distance);
    }
    return false;
}

bool DicomScan::GetVoxelValue(const Tools::Point3D<float>& voxelPoint, float& value, float& distance) const
{
    // A voxel position does not say which section it means, so the first one that can interpolate
    // there answers, and a position valid in several yields the value of the lowest index.
    for (const DicomSection* section : m_sections)
        if (section != nullptr && section->GetSampler().Interpolate(voxelPoint, value, &distance))
            return true;
    return false;
}

// Each component is a central difference: with step.x = 0.5 and values 120 and 100 on the two
// sides, gradient.x is 20 / 1 = 20. Every part of step must differ from zero, since it is divided
// by.
bool DicomScan::GetGradient(const Tools::Point3D<float>& point, const Tools::Point3D<float>& step,
                            Tools::Point3D<float>& gradient) const
{
    for (const DicomSection* section : m_sections) {
        if (section == nullptr)
            continue;
        const DicomSection::Sampler& sampler = section->GetSampler();
        const Tools::Box3D<float>& box = sampler.GetBounds();
        if (!box.Contains(point, ScanSamplingFlags(box)))
            continue;
        // Reads the value at the point moved along one axis, held within the box so that the probe
        // stays in the same section.
        const auto probe = [&](int axis, float offset) {
            Tools::Point3D<float> q = point;
            float* coordinate[3] = {&q.x, &q.y, &q.z};
            const float low[3] = {box.GetX(), box.GetY(), box.GetZ()};
            const float high[3] = {box.GetMaxX(), box.GetMaxY(), box.GetMaxZ()};
            *coordinate[axis] = Tools::Clamp(*coordinate[axis] + offset, low[axis], high[axis]);
            // SampleSection leaves the value alone for a point it does not count as inside, such
            // as one on an upper face; the sampler's outside value then stands.
            float value = sampler.GetOutsideValue();
            SampleSection(sampler, q, value, nullptr);
            return value;
        };
        gradient.x = (probe(0, step.x) - probe(0, -step.x)) / (2 * step.x);
        gradient.y = (probe(1, step.y) - probe(1, -step.y)) / (2 * step.y);
        gradient.z = (probe(2, step.z) - probe(2, -step.z)) / (2 * step.z);
        // Only the first section that holds the point is used, even when another box overlaps it.
        return true;
    }
    return false;
}

void DicomScan::ChooseOrientation(AnatomicalOrientation& orientation, const Tools::Point3D<float>& normal)
{
    const Tools::Point3D<float> x(1, 0, 0);
    const Tools::Point3D<float> y(0, 1, 0);
    const Tools::Point3D<float> z(0, 0, 1);
    const Tools::Point3D<float> opposite(-normal.x, -normal.y, -normal.z);
    // The smaller of the two angles ignores which way the normal points along the axis: a normal
    // of (0, 0, -1) is at angle 0 from z through its opposite.
    const auto angleTo = [&](const Tools::Point3D<float>& axis) {
        return std::min(Tools::Angle(axis, opposite), Tools::Angle(axis, normal));
    };
    const float toX = angleTo(x);
    const float toY = angleTo(y);
    const float toZ = angleTo(z);
    int codes[3];
    // Chosen when z is strictly nearest; the sign of the normal then picks the codes. A normal of
    // (0.1, 0.2, 0.97) gives 2, 3, 6, and (0, 0, -1) gives 1, 3, 5.
    if (toX > toZ && toY > toZ) {
        const bool towardsZ = normal.z > 0;
        codes[0] = towardsZ ? 2 : 1;
        codes[1] = 3;
        codes[2] = towardsZ ? 6 : 5;
    } else if (toZ > toY && toX > toY) {
        // With y strictly nearest the codes are 3, 5, 1 whichever way the normal points.
        codes[0] = 3;
        codes[1] = 5;
        codes[2] = 1;
    } else {
        // Covers x as the nearest axis and also a tie for the nearest place, since both tests
        // above are strict. A normal of (1, 0, 0) gives 4, 5, 2, and (-1, 0, 0) gives 3, 5, 1.
        const bool towardsX = normal.x > 0;
        codes[0] = towardsX ? 4 : 3;
        codes[1] = 5;
        codes[2] = towardsX ? 2 : 1;
    }
    orientation.SetX(codes[0]);
    orientation.SetY(codes[1]);
    orientation.SetZ(codes[2]);
}

}  // namespace Tessarin::Medical
