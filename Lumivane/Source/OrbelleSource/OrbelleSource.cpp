/*
 * Keeps the open scans in a map by id and answers what views and workflows ask by finding the scan
 * selected in the caller's selection state and passing the question on to it. The map has its own
 * reader-writer lock; a scan leaves it under the writer lock and is freed only after a barrier has
 * waited for those still using it. Many queries answer "nothing" while the source is busy or
 * loading. Landmark edits pass a gate that a change of the scans shuts first, so the two do not
 * overlap across threads. Slice planes, landmarks and fusion are handed to member objects, which
 * are attached to the windows here.
 */
#include "OrbelleSource.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "ProjectFile/OrbelleFile.h"
#include "Scan/Scan.h"

#include "App/IApp.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Tools/BlockPool.h"
#include "Tools/Image2DRgba.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/WriterLock.h"
#include "UI/IWindow.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/OperationInformation.h"
#include "Zephrin/Script.h"

#include <algorithm>
#include <array>
#include <utility>

using Tessarin::Tools::Box3D;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::ReaderLock;
using Tessarin::Tools::WriterLock;
using Tessarin::Workflow::SelectionContextState;

namespace {

// The step of the slice planes over a surface without a volume, as a share of the bounds.
constexpr float kSurfaceStepShare = 0.001f;

// Accepts ASCII letters, digits and the nine marks in the string below. The underscore is among
// them, so SanitizeFileName cannot tell a kept underscore from a replacement and merges both.
bool IsKeptFileNameCharacter(char c)
{
    // Where char is signed, a byte above 127 would be negative and slip past the comparison; the
    // cast makes it 128 to 255. The bytes of a multi-byte UTF-8 character are thus all refused.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u > 127)
        return false;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("$-.=[]_{}").find(c) != std::string_view::npos;
}

}  // namespace

// ---- Construction ----

OrbelleSource::OrbelleSource() : m_landmarks(*this), m_fusion(*this)
{
    // The connection points are made before any scan can be added.
    for (const Tessarin::Type::BaseID& id :
         {Datum_OrbelleSource::DataBounds(), Datum_OrbelleSource::Volume(), Datum_OrbelleSource::Surface(),
          Datum_OrbelleSource::LandmarkName(), Datum_OrbelleSource::ExportLandmarkPreview(),
          Datum_OrbelleSource::LandmarkX(), Datum_OrbelleSource::LandmarkY(), Datum_OrbelleSource::LandmarkZ(),
          Datum_OrbelleSource::FusionState(), Datum_LandmarkManager::Landmark(),
          Datum_LandmarkManager::LandmarkPrimitive()})
        CreateConnectionPoint(id).IsTrue();
    Scan::CreateConnectionPoints(*this);
    OrbelleLandmarkManager::SetDefaultColors();
    m_slicingBehavior.SetContainer(this);
    LoadResourceImage(kLogoBlackImage, m_imgLogoBlack);
    LoadResourceImage(kLogoWhiteImage, m_imgLogoWhite);
    LoadResourceImage(kDeleteIsoSurfaceIcon, m_imgDeleteIsoSurface);
}

// Frees the scans while the other members still exist, since waiting for their users needs the
// source's locks.
OrbelleSource::~OrbelleSource()
{
    FreeMemory();
}

// On failure, be it no application, a picture that does not load or an empty one, the image is
// left as it was and nothing is reported.
void OrbelleSource::LoadResourceImage(const char* path, Tessarin::Corlune::Insight2D& image)
{
    Tessarin::App::IApp* application = Tessarin::App::IApp::GetApplication();
    if (application == nullptr)
        return;
    Tessarin::Tools::Image2DRgba picture;
    if (!application->GetResources().LoadThroughTempFile(FilePath(path), picture) || picture.GetWidth() <= 0 ||
        picture.GetHeight() <= 0)
        return;
    // The picture's pixel centres span its drawing box.
    image.SetData(picture, &Tessarin::Tools::NullProgressManager::GetInstance(), 1);
}

// ---- Scans map ----

OrbelleSource::ScansRead::ScansRead(OrbelleSource& source, const char* who)
    : m_source(static_cast<Tessarin::Workflow::DataContext*>(&source), who), m_scans(source.GetScansLock(), who)
{
}

// The id comes from a running counter and not from the size of the map: after ids 1 and 2,
// deleting 1 and adding a scan gives 3, not a second 2. Selections and slice plane records refer
// to scans by id, so a reused one would tie them to the wrong scan.
int OrbelleSource::AddNewScan()
{
    WriterLock lock(&m_scans, "OrbelleSource::AddNewScan");
    const int id = m_nextScanId++;
    auto scan = std::make_unique<Scan>();
    scan->SetID(static_cast<uint32_t>(id));
    scan->SetContainer(this);
    // The scan enters the map only when its id and container are set, so a reader never finds it
    // half prepared.
    m_scans[id] = std::move(scan);
    m_numberOfScans.store(int(m_scans.size()));
    return id;
}

// Returns without a word when the id is unknown or the scan's landmark manager is running; a
// caller that needs to know must look the scan up afterwards.
void OrbelleSource::DeleteScan(int scanId)
{
    // Declared outside the locked block so that the scan outlives the map's lock and is destroyed
    // without it.
    std::unique_ptr<Scan> scan;
    {
        WriterLock lock(&m_scans, "OrbelleSource::DeleteScan");
        auto found = m_scans.find(scanId);
        if (found == m_scans.end())
            return;
        // A scan whose manager still has landmark updates queued is kept.
        OrbelleLandmarkManager* manager = found->second->GetOrbelleLandmarkManager();
        // Tested under the same writer lock as the removal, because an earlier answer of
        // CanDeleteScan may be out of date by now.
        if (manager != nullptr && manager->IsRunning())
            return;
        scan = std::move(found->second);
        m_scans.erase(found);
        // The count is stored while the writer lock is still held, so that it follows the map's
        // changes in their order.
        m_numberOfScans.store(int(m_scans.size()));
    }
    // Once out of the map nobody finds the scan again; the barrier waits for those who still work on it. It is
    // taken after the map's lock is released, since loading takes the scan's lock first and the map's inside.
    {
        // Taken and released at once: getting the scan's lock for writing is the whole purpose, as
        // it succeeds only when the current holders have let go.
        WriterLock barrier(static_cast<Tessarin::Workflow::DataContext*>(scan.get()), "OrbelleSource::DeleteScan");
    }
    scan.reset();
    // Undo records may point into the deleted scan.
    if (Tessarin::Zephrin::Script* script = GetScript())
        script->FreeMemory();
    // Comes last, so that blocks given back by the scan and by the undo records can go back to the
    // system too.
    Tessarin::Tools::BlockPool::Instance().ReleaseToSystem();
}

// A snapshot for enabling the command. It is stricter than DeleteScan: a scan without a landmark
// manager is refused here as well.
bool OrbelleSource::CanDeleteScan(int scanId)
{
    if (IsBusy() || scanId == -1)
        return false;
    ReaderLock lock(&m_scans, "OrbelleSource::CanDeleteScan");
    Scan* scan = FindScan(scanId);
    if (scan == nullptr)
        return false;
    OrbelleLandmarkManager* manager = scan->GetOrbelleLandmarkManager();
    return manager != nullptr && !manager->IsRunning();
}

// The map is ordered by id, so the scan selected is the open one with the lowest id. The reader
// lock is held through Select, which keeps that scan from being deleted in between.
void OrbelleSource::SelectAvailableScan(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr || IsBusy())
        return;
    ReaderLock lock(&m_scans, "OrbelleSource::SelectAvailableScan");
    if (m_scans.empty())
        return;
    workflow->Select(SelectionSet_OrbelleSource::SelectedScan(), m_scans.begin()->first, true).IsTrue();
}

// Swapping the map out under the lock empties it in one step: others see either all the scans or
// none. The busy scope spans the whole release, so queries that test for it answer "nothing"
// meanwhile.
void OrbelleSource::FreeMemory()
{
    BusyScope busy(*this);
    ScanMap scans;
    {
        WriterLock lock(&m_scans, "OrbelleSource::FreeMemory");
        scans.swap(m_scans);
        m_numberOfScans.store(0);
    }
    // As in DeleteScan: the barrier waits for those who still work on a scan, and the scans are freed with no
    // lock held, since freeing one waits for its worker, which may be waiting for the source's lock.
    {
        WriterLock barrier(static_cast<Tessarin::Workflow::DataContext*>(this), "OrbelleSource::FreeMemory");
    }
    for (auto& [id, scan] : scans) {
        scan->FreeMemory();
        scan.reset();
    }
}

// ---- Lookups ----

Scan* OrbelleSource::FindScan(int scanId) const
{
    // The caller holds the lock of m_scans, and the pointer is good only as long as something
    // keeps the scan from being deleted. An unknown id, such as that of a scan since closed, gives
    // null.
    auto found = m_scans.find(scanId);
    return found == m_scans.end() ? nullptr : found->second.get();
}

// The selection belongs to the state passed in, not to the source, so two states can have
// different scans selected at the same time.
int OrbelleSource::GetSelectedScanId(SelectionContextState& state)
{
    return state.GetSelection(SelectionSet_OrbelleSource::SelectedScan());
}

Scan* OrbelleSource::GetSelectedScan(SelectionContextState& state)
{
    return FindScan(GetSelectedScanId(state));
}

const Scan* OrbelleSource::GetSelectedScan(SelectionContextState& state) const
{
    return FindScan(GetSelectedScanId(state));
}

// The atlas and the fused scan have selections of their own, independent of the selected scan;
// either lookup may give null, and nothing here stops both from naming the same scan.
Scan* OrbelleSource::GetFusionAtlasScan(SelectionContextState& state)
{
    return FindScan(state.GetSelection(SelectionSet_OrbelleSource::FusionAtlas()));
}

const Scan* OrbelleSource::GetFusionAtlasScan(SelectionContextState& state) const
{
    return FindScan(state.GetSelection(SelectionSet_OrbelleSource::FusionAtlas()));
}

Scan* OrbelleSource::GetFusionFusedScan(SelectionContextState& state)
{
    return FindScan(state.GetSelection(SelectionSet_OrbelleSource::FusionFused()));
}

const Scan* OrbelleSource::GetFusionFusedScan(SelectionContextState& state) const
{
    return FindScan(state.GetSelection(SelectionSet_OrbelleSource::FusionFused()));
}

// ---- Behaviours and windows ----

void OrbelleSource::RefreshAvatars()
{
    m_slicingBehavior.RefreshAvatars();
}

// Must follow AttachWindows, since the behaviour stores the source only once it has joined a
// workflow.
void OrbelleSource::AttachAvatars()
{
    m_slicingBehavior.SetSource(this);
}

void OrbelleSource::DetachAvatars()
{
    m_slicingBehavior.DetachAvatars();
}

void OrbelleSource::AttachWindows(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IWindow* sliceXY,
                                  Tessarin::UI::IWindow* sliceXZ, Tessarin::UI::IWindow* sliceZY,
                                  Tessarin::UI::IWindow* view3D)
{
    if (workflow == nullptr)
        return;
    // The slicing behaviour joins the workflow before it is given its windows.
    workflow->AttachBehavior(&m_slicingBehavior).IsTrue();
    // The position in the array is the plane number handed to the behaviour: 0 for XY, 1 for XZ, 2
    // for ZY. Reordering the entries would swap the planes of the views.
    const std::array<Tessarin::UI::IWindow*, 3> slices = {sliceXY, sliceXZ, sliceZY};
    for (int32_t plane = 0; plane < 3; ++plane)
        m_slicingBehavior.AttachToSliceWindow(slices[size_t(plane)], plane);
    m_landmarks.GetBehavior().SetWorkflow(workflow);
    for (Tessarin::UI::IWindow* window : {sliceXY, sliceXZ, sliceZY, view3D})
        if (window != nullptr)
            window->AddSecondaryBehavior(&m_landmarks.GetBehavior());
}

// ---- Keys of the views ----

void OrbelleSource::OnKeyDownSlice(Tessarin::Workflow::IWorkflow* workflow, int32_t key, int32_t modifiers,
                                   int32_t plane)
{
    // The landmarks get the key on whatever tab is shown; on the fusion tab the fusion gets the
    // same key after them, so a key used by both acts twice.
    m_landmarks.HandleKey(workflow, key);
    if (workflow != nullptr &&
        workflow->IsSelected(SelectionSet_MainWorkflow::Tab(), ScanFusion::kFusionTab).IsTrue())
        m_fusion.HandleFusionKey(workflow, key, modifiers, plane);
}

// ---- Queries ----

bool OrbelleSource::HasVolume(SelectionContextState& state)
{
    ReaderLock lock(&m_scans, "OrbelleSource::HasVolume");
    const Scan* scan = GetSelectedScan(state);
    return !IsBusy() && scan != nullptr && scan->HasVolume();
}

// Unlike HasVolume this does not ask IsBusy: a job that runs while the source is marked busy still
// gets the true answer, and only a load on another thread makes it false.
bool OrbelleSource::HasVolumeForQueuedJob(SelectionContextState& state)
{
    // Asked before the lock, which a load takes for writing once it has made its mark.
    if (IsLoadingOnAnotherThread())
        return false;
    ReaderLock lock(&m_scans, "OrbelleSource::HasVolumeForQueuedJob");
    const Scan* scan = GetSelectedScan(state);
    return scan != nullptr && scan->HasVolume();
}

bool OrbelleSource::HasSurface(SelectionContextState& state)
{
    ReaderLock lock(&m_scans, "OrbelleSource::HasSurface");
    const Scan* scan = GetSelectedScan(state);
    return !IsBusy() && scan != nullptr && scan->HasSurface();
}

bool OrbelleSource::HasNaturalColor(SelectionContextState& state)
{
    ReaderLock lock(&m_scans, "OrbelleSource::HasNaturalColor");
    const Scan* scan = GetSelectedScan(state);
    return !IsBusy() && scan != nullptr && scan->HasNaturalColor();
}

// Looks at all open scans and not at the selection: with three scans of which two have a volume
// the answer is true, with one volume and two surfaces it is false.
bool OrbelleSource::CanFuse()
{
    ReaderLock lock(&m_scans, "OrbelleSource::CanFuse");
    int volumes = 0;
    for (const auto& [id, scan] : m_scans)
        if (scan->HasVolume())
            ++volumes;
    return volumes >= 2;
}

bool OrbelleSource::GetDataBounds(Box3D<float>& box, SelectionContextState& state)
{
    // Asked before the lock, so that a busy source is answered at once instead of waiting for a
    // writer of the map.
    if (IsBusy())
        return false;
    ReaderLock lock(&m_scans, "OrbelleSource::GetDataBounds");
    Scan* scan = GetSelectedScan(state);
    return scan != nullptr && scan->GetDataBounds(box);
}

// The map's lock is released on return, so it no longer protects the manager; a caller that goes
// on to use it must itself keep the scan from being deleted, as LandmarkAccess does by holding its
// locks. The loading thread still gets the manager, other threads get null during a load.
OrbelleLandmarkManager* OrbelleSource::GetLandmarkManager(SelectionContextState& state)
{
    ReaderLock lock(&m_scans, "OrbelleSource::GetLandmarkManager");
    Scan* scan = IsLoadingOnAnotherThread() ? nullptr : GetSelectedScan(state);
    return scan == nullptr ? nullptr : scan->GetOrbelleLandmarkManager();
}

const OrbelleLandmarkManager* OrbelleSource::GetLandmarkManager(SelectionContextState& state) const
{
    ReaderLock lock(&m_scans, "OrbelleSource::GetLandmarkManager");
    Scan* scan = IsLoadingOnAnotherThread() ? nullptr : FindScan(GetSelectedScanId(state));
    return scan == nullptr ? nullptr : scan->GetOrbelleLandmarkManager();
}

bool OrbelleSource::IsLoadingOnThisThread() const
{
    return m_loadingThread.load() == Tessarin::Tools::GetCurrentThreadID();
}

bool OrbelleSource::IsLoadingOnAnotherThread() const
{
    // Read once into a local, since the load may end between the two comparisons. Zero means no
    // load: with 7 stored, thread 7 gets false and thread 9 true; with 0 stored, both get false.
    const uint32_t loading = m_loadingThread.load();
    return loading != 0 && loading != Tessarin::Tools::GetCurrentThreadID();
}

bool OrbelleSource::IsHoveringOverDeleteIsoSurface(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return false;
    ReaderLock lock(&m_scans, "OrbelleSource::IsHoveringOverDeleteIsoSurface");
    const Scan* scan = GetSelectedScan(*workflow);
    return scan != nullptr && scan->IsHoveringOverDeleteIsoSurface();
}

// False leaves the hit untouched. The panel is laid out afresh for the given box and point, so the
// answer does not depend on where the mouse was at the last drawing.
bool OrbelleSource::HitHistogram(Tessarin::Workflow::IWorkflow* workflow, const Tessarin::Tools::Box2D<float>& box,
                                 int x, int y, HistogramHit& hit)
{
    if (workflow == nullptr)
        return false;
    ReaderLock lock(&m_scans, "OrbelleSource::HitHistogram");
    const Scan* scan = GetSelectedScan(*workflow);
    if (scan == nullptr || !scan->HasVolume())
        return false;
    const Tessarin::Tools::Vector2D<int> point(x, y);
    const Scan::HistogramPanel panel = scan->LayOutHistogramPanel(*workflow, &point, box);
    hit.overDelete = panel.deleteHover;
    hit.surface = panel.hoveredId;
    hit.offersSurface = panel.cue;
    hit.isoValue = panel.cueValue;
    return true;
}

// Holds a single value: asking again before it is taken replaces the first.
void OrbelleSource::AskIsoSurfaceAt(float value)
{
    std::lock_guard<std::mutex> lock(m_askedIsoValueMutex);
    m_askedIsoValue = value;
}

// An asked value goes before the hover. After asking for 300 and then 450, the first call returns
// 450 with asked set to true; the next finds the slot empty and falls back to the value under the
// mouse, if the selected scan is hovering there, with asked false.
std::optional<float> OrbelleSource::TakeIsoRequestValue(Tessarin::Workflow::IWorkflow* workflow, bool* asked)
{
    if (asked != nullptr)
        *asked = false;
    {
        std::lock_guard<std::mutex> lock(m_askedIsoValueMutex);
        // The exchange reads and empties the slot under one lock, so one request cannot be taken
        // twice.
        if (const std::optional<float> value = std::exchange(m_askedIsoValue, std::nullopt)) {
            if (asked != nullptr)
                *asked = true;
            return value;
        }
    }
    if (workflow == nullptr)
        return std::nullopt;
    // The mutex of the asked value is already released here, so the two locks are never held
    // together.
    ReaderLock lock(&m_scans, "OrbelleSource::TakeIsoRequestValue");
    const Scan* scan = GetSelectedScan(*workflow);
    if (scan == nullptr || !scan->IsHoveringOverNewIsoSurface())
        return std::nullopt;
    return scan->GetIsoHoverValue();
}

bool OrbelleSource::GetOrientation(SelectionContextState& state, Tessarin::Medical::AnatomicalOrientation& orientation)
{
    ReaderLock lock(&m_scans, "OrbelleSource::GetOrientation");
    Scan* scan = GetSelectedScan(state);
    // Only DICOM files say which way the patient lies.
    if (scan == nullptr || !scan->IsDicom())
        return false;
    orientation = scan->GetAnatomicalOrientation();
    return true;
}

// ---- Slicing ----

bool OrbelleSource::GetDefaultSliceAvatar(SelectionContextState& state, Point3D<float>& point)
{
    if (IsBusy())
        return false;
    ReaderLock lock(&m_scans, "OrbelleSource::GetDefaultSliceAvatar");
    Scan* scan = GetSelectedScan(state);
    return scan != nullptr && scan->GetDefaultSliceAvatar(state, point);
}

int32_t OrbelleSource::GetNumberOfSlicingSections(SelectionContextState& state)
{
    if (IsBusy())
        return 0;
    ReaderLock lock(&m_scans, "OrbelleSource::GetNumberOfSlicingSections");
    Scan* scan = GetSelectedScan(state);
    return scan == nullptr ? 0 : scan->GetNumberOfSlicingSections(state);
}

bool OrbelleSource::GetSectionBoundingBox(SelectionContextState& state, int32_t index, Box3D<float>& box)
{
    if (IsBusy())
        return false;
    ReaderLock lock(&m_scans, "OrbelleSource::GetSectionBoundingBox");
    Scan* scan = GetSelectedScan(state);
    return scan != nullptr && scan->GetSectionBoundingBox(state, index, box);
}

void OrbelleSource::GetValidAvatarBounds(SelectionContextState& state, const Tessarin::Tools::Frame3D<float>& frame,
                                         std::vector<Box3D<float>>& boxes)
{
    if (IsBusy())
        return;
    ReaderLock lock(&m_scans, "OrbelleSource::GetValidAvatarBounds");
    if (Scan* scan = GetSelectedScan(state))
        scan->GetValidAvatarBounds(state, frame, boxes);
}

// Collects the default points of all open scans, not just the selected one. A scan without such a
// point is left out, so the list can be shorter than the map. When busy, the caller's list keeps
// its earlier content, because it is cleared only after that test.
void OrbelleSource::GetAvatarData(SelectionContextState& state, AvatarPoints& points)
{
    if (IsBusy())
        return;
    points.clear();
    ReaderLock lock(&m_scans, "OrbelleSource::GetAvatarData");
    Point3D<float> point(0.0f, 0.0f, 0.0f);
    for (const auto& [id, scan] : m_scans)
        if (scan->GetDefaultSliceAvatar(state, point))
            points.emplace_back(id, point);
}

bool OrbelleSource::GetAvatarData(SelectionContextState& state, MultiSlicingBehavior::AvatarData& data)
{
    ReaderLock lock(&m_scans, "OrbelleSource::GetAvatarData - 2");
    const int scanId = GetSelectedScanId(state);
    // The scan is looked up first, because the behaviour may still hold the record of a closed
    // scan until its next refresh.
    return FindScan(scanId) != nullptr && m_slicingBehavior.GetActiveData(scanId, data);
}

// True only when the planes were really changed; without apply nothing is touched.
bool OrbelleSource::ResetSliceAvatar(Tessarin::Workflow::IWorkflow* workflow, bool apply)
{
    if (workflow == nullptr)
        return false;
    Point3D<float> step(1.0f, 1.0f, 1.0f);
    Box3D<float> bounds;
    // Over a volume the step stays 1 on each axis. Over a surface measuring 200 by 100 by 50 it
    // becomes 0.2, 0.1 and 0.05. While busy both questions answer false and the step stays 1.
    if (!HasVolume(*workflow) && GetDataBounds(bounds, *workflow))
        step = bounds.GetSize() * kSurfaceStepShare;
    if (!apply)
        return false;
    Tessarin::Tools::Frame3D<float> current;
    Point3D<float> currentStep;
    if (!m_slicingBehavior.GetAvatarFrame(current, currentStep))
        return false;
    // The planes keep their crossing point and lose any rotation.
    const Tessarin::Tools::Frame3D<float> aligned(current.origin, Point3D<float>(1.0f, 0.0f, 0.0f),
                                                  Point3D<float>(0.0f, 1.0f, 0.0f), Point3D<float>(0.0f, 0.0f, 1.0f));
    // Planes already aligned with this step are left alone, so no change is announced for nothing.
    if (aligned == current && step == currentStep)
        return false;
    return m_slicingBehavior.SetAvatarFrame(aligned, step);
}

void OrbelleSource::UpdateIsosurfaceSliceIntersections(SelectionContextState& state, MultiSlicingBehavior* slicing)
{
    if (IsBusy() || slicing == nullptr)
        return;
    // Works on a copy of the record, so the planes may move on while the rays are built and
    // queued.
    MultiSlicingBehavior::AvatarData data;
    if (!slicing->GetSelectedActiveData(data))
        return;
    const Tessarin::Tools::Frame3D<float>& frame = data.frame;
    // Each ray starts at the crossing point and runs along the normal of its plane: the XY slice
    // is given by the z axis, and so on. The axes come from the frame, so rotated planes give
    // rotated rays.
    const Tessarin::Tools::Ray3D<float> xy(frame.origin, frame.zAxis);
    const Tessarin::Tools::Ray3D<float> xz(frame.origin, frame.yAxis);
    const Tessarin::Tools::Ray3D<float> zy(frame.origin, frame.xAxis);
    ReaderLock lock(&m_scans, "OrbelleSource::UpdateIsosurfaceSliceIntersections");
    if (Scan* scan = GetSelectedScan(state))
        scan->QueueIsoSurfaceIntersections(state, xy, xz, zy);
}

// ---- Undo and redo ----

Tessarin::Type::Result OrbelleSource::OnOperation(Tessarin::Workflow::SelectionContext* selection, int type,
                                                  const Tessarin::Workflow::OperationInformation& operation)
{
    // The side's snapshot is only read; the record is not changed.
    auto side = const_cast<Tessarin::Workflow::OperationInformation&>(operation).GetSide(type);
    // A replay puts back the landmarks and primitives it recorded: an edit like the user's.
    const LandmarkEdit edit(*this, side.snapshot, "OrbelleSource::OnOperation");
    // The edit lives until the method returns, so the scan stays usable for the whole replay.
    Scan* scan = edit.GetScan();
    if (scan == nullptr) {
        Tessarin::Type::Result failed = Tessarin::Type::Error();
        failed.Set("OrbelleSource", "OnOperation", "pscan = NULL", -3);
        return failed;
    }
    return scan->OnOperation(selection, type, operation);
}

// ---- Project file path ----

FilePath OrbelleSource::MakeProjectFilePath(const Tessarin::Tellarion::LocalDatabase::Patient& patient,
                                            const Tessarin::Tellarion::LocalDatabase::Study& study,
                                            const Tessarin::Tellarion::LocalDatabase::Series& series)
{
    // A single file gets its project file beside it, with the extension added after the full name,
    // so that two files differing only in their own extension get different project files. A file
    // that already is a project is returned as it is. No file or several lead to a name built from
    // the series.
    const std::vector<FilePath> files = series.GetSortedFiles();
    if (files.size() != 1)
        return MakeSeriesProjectFileName(patient, study, series);
    const FilePath& file = files.front();
    const std::string extension = OrbelleFile::GetProjectFileExtension();
    if (Tessarin::Tools::EqualsIgnoreCase(file.GetExtension(), extension))
        return file;
    return FilePath(file.GetFolder(), file.GetNameAndExtension() + extension);
}

FilePath OrbelleSource::MakeSeriesProjectFileName(const Tessarin::Tellarion::LocalDatabase::Patient& patient,
                                                  const Tessarin::Tellarion::LocalDatabase::Study& study,
                                                  const Tessarin::Tellarion::LocalDatabase::Series& series)
{
    // The name is cut before the extension and the extension put back: with a limit of 100 bytes
    // and an extension of 4, a name of 130 bytes keeps its first 96 and ends in the extension.
    // Cleaning has left only ASCII, so the cut cannot split a character.
    const std::string extension = OrbelleFile::GetProjectFileExtension();
    std::string name = SanitizeFileName(patient.GetName().GetDicomForm() + "_" + patient.GetSex() + "_" +
                                        patient.GetBirthDate() + "_" + patient.GetID() + "-" + study.GetID() + "_" +
                                        study.GetDate() + "_" + study.GetTime() + "-" + series.GetNumber() +
                                        extension);
    // A longer name cannot be created, and the specimen could never be saved.
    if (name.size() > kMaximumFileNameBytes)
        name = name.substr(0, kMaximumFileNameBytes - extension.size()) + extension;
    const std::vector<FilePath> files = series.GetSortedFiles();
    // A series without files gives an empty folder.
    const Tessarin::Tools::Folder folder = files.empty() ? Tessarin::Tools::Folder(std::string()) : files.front().GetFolder();
    return FilePath(folder, name);
}

// Replaces refused characters by an underscore and merges runs: "a^^b c" becomes "a_b_c", and
// "a__b" becomes "a_b". A leading underscore stays.
std::string OrbelleSource::SanitizeFileName(const std::string& text)
{
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text) {
        const char kept = IsKeptFileNameCharacter(c) ? c : '_';
        if (kept == '_' && !cleaned.empty() && cleaned.back() == '_')
            continue;
        cleaned.push_back(kept);
    }
    return cleaned;
}

// ---- Edit gate ----

bool OrbelleSource::EnterEdit()
{
    // While the gate is shut by another thread, new edits are refused, but a thread already inside
    // an edit may enter again. The thread that shut the gate is waiting for that outer edit to
    // end, and refusing the inner one would break it off halfway.
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(m_editGateMutex);
    if (m_editGateShut > 0 && m_editGateShutBy != self && m_editThreads.count(self) == 0)
        return false;
    // One entry is added for each enter, so nested edits of a thread are counted and need as many
    // leaves.
    m_editThreads.insert(self);
    return true;
}

void OrbelleSource::LeaveEdit()
{
    LeaveEdit(std::this_thread::get_id());
}

// Takes the id of the thread that entered, so that an edit can also be ended from a different
// thread.
void OrbelleSource::LeaveEdit(std::thread::id entered)
{
    std::lock_guard<std::mutex> lock(m_editGateMutex);
    // An entry that is not there (a leave without its enter) leaves the others as they are.
    auto found = m_editThreads.find(entered);
    // Erasing through the iterator removes one entry; erasing by value would drop all the nested
    // edits of the thread at once.
    if (found != m_editThreads.end())
        m_editThreads.erase(found);
    // Wakes a ScanChangeScope that waits for the edits to run out.
    m_editGateChanged.notify_all();
}

int OrbelleSource::CountEditsOfThisThread()
{
    std::lock_guard<std::mutex> lock(m_editGateMutex);
    return static_cast<int>(m_editThreads.count(std::this_thread::get_id()));
}

// Shuts the gate first and then waits, so that no new edits keep arriving while the old ones end.
// Entries of the own thread do not count, or it would wait for itself: if A has two entries and B
// one, a scope opened by A waits for B's only.
OrbelleSource::ScanChangeScope::ScanChangeScope(OrbelleSource& source) : m_source(source)
{
    {
        std::unique_lock<std::mutex> lock(m_source.m_editGateMutex);
        // Scopes can nest, and only the one that takes the count from 0 to 1 records its thread as
        // the owner.
        if (m_source.m_editGateShut++ == 0)
            m_source.m_editGateShutBy = std::this_thread::get_id();
        const std::thread::id self = std::this_thread::get_id();
        // The wait releases the mutex while it sleeps; LeaveEdit needs it to remove its entry.
        m_source.m_editGateChanged.wait(lock, [&] {
            return std::all_of(m_source.m_editThreads.begin(), m_source.m_editThreads.end(),
                               [self](std::thread::id thread) { return thread == self; });
        });
    }
    // The source turns busy only after the other threads' edits have ended, so this scope does not
    // make their queries come up empty halfway through.
    m_source.BeginBusy();
}

// Undoes the constructor in reverse: busy ends before the gate opens, so an edit let in afterwards
// does not meet the busy state of this scope. With nested scopes the gate stays shut, under the
// same owner, until the last one ends.
OrbelleSource::ScanChangeScope::~ScanChangeScope()
{
    m_source.EndBusy();
    std::lock_guard<std::mutex> lock(m_source.m_editGateMutex);
    if (--m_source.m_editGateShut == 0)
        m_source.m_editGateShutBy = std::thread::id();
    m_source.m_editGateChanged.notify_all();
}

// Takes the edit gate, the source's lock and the map's lock in this order and stops at the first
// that fails. A flag records each success for the destructor, and users must be ready for a null
// scan or manager.
OrbelleSource::LandmarkAccess::LandmarkAccess(OrbelleSource& source, SelectionContextState& state, const char* who,
                                              bool write)
    : m_source(source), m_write(write)
{
    m_entered = m_source.EnterEdit();
    if (!m_entered)
        return;
    Tessarin::Tools::IReaderWriter* sourceLock = static_cast<Tessarin::Workflow::DataContext*>(&m_source);
    m_sourceLocked = write ? sourceLock->LockWriter(who, &m_sourceHandle) : sourceLock->LockReader(who, &m_sourceHandle);
    if (!m_sourceLocked)
        return;
    // Read access is enough even for a write, since an edit changes what is in a scan and not
    // which scans are open.
    m_scansLocked = m_source.m_scans.LockReader(who, &m_scansHandle);
    m_scan = m_scansLocked ? m_source.GetSelectedScan(state) : nullptr;
    m_manager = m_scan == nullptr ? nullptr : m_scan->GetOrbelleLandmarkManager();
}

// Releases in reverse order and only what was taken. The gate is left last, so a waiting
// ScanChangeScope goes on only when the locks are free again.
OrbelleSource::LandmarkAccess::~LandmarkAccess()
{
    if (m_scansLocked)
        m_source.m_scans.UnlockReader(&m_scansHandle);
    Tessarin::Tools::IReaderWriter* sourceLock = static_cast<Tessarin::Workflow::DataContext*>(&m_source);
    if (m_sourceLocked && m_write)
        sourceLock->UnlockWriter(&m_sourceHandle);
    else if (m_sourceLocked)
        sourceLock->UnlockReader(&m_sourceHandle);
    // This form of LeaveEdit removes an entry of the calling thread, so the access must be
    // destroyed on the thread that created it.
    if (m_entered)
        m_source.LeaveEdit();
}
