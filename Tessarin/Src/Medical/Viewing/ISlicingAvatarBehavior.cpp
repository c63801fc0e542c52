/*
 * Keeps the avatar, a point with three axes inside a volume, in step with the slice selections of
 * a workflow context. A new origin passes through OnSetInternal and ToAvatar to become three slice
 * indices and a section, which SelectAvatarSlices writes to the context. A slice or section
 * selected elsewhere reaches OnChange, which turns it back into a point. Both ways need the slice
 * counts and volume bounds that UpdateSliceCount stores, so it has to succeed before a conversion
 * can. A caller tag keeps OnChange from answering the avatar's own selections.
 */
#include "Medical/Viewing/ISlicingAvatarBehavior.h"

#include "Tools/MutexLock.h"
#include "Tools/Tolerance.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Zephrin/Script.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Tessarin::Medical {

namespace {

using Tools::Point3D;

// The integer clamp of the slice indices: the lower bound is tested first, so that a count of 0 (the range
// 0..-1) gives 0 below 0 and -1 otherwise.
int32_t ClampSliceIndex(int32_t index, int32_t count)
{
    if (index < 0)
        return 0;
    if (index > count - 1)
        return count - 1;
    return index;
}

// Local positions are centred on the volume: with 5 slices index 0 is -2 and index 4 is 2, with 4
// slices they run from -1.5 to 1.5.
float LocalOfSlice(int32_t index, int32_t count)
{
    return float(index) - float(count - 1) * 0.5f;
}

// Puts one coordinate on the voxel grid that starts at the minimum; a zero step leaves it where it is.
float SnapToGrid(float value, float minimum, float step)
{
    if (Math::IsZero(step, Math::ToleranceScale<float>()))
        return value;
    // Half a step is added before truncating, which gives the nearest grid point from the minimum
    // upwards: minimum 10, step 2 and value 13.2 give 1.6 + 0.5, cut to 2, so 14.
    return minimum + std::trunc((value - minimum) / step + 0.5f) * step;
}

// The order is the plane index used throughout: 0 XY, 1 XZ, 2 ZY. The slice counts and window
// behaviours follow it, and the matching SelectedPlane item is 1 shifted by it.
const Type::SelectionSet kAvatarPlaneSets[3] = {
    SelectionSet_ISlicingAvatarBehavior::XYSlicePlane(), SelectionSet_ISlicingAvatarBehavior::XZSlicePlane(),
    SelectionSet_ISlicingAvatarBehavior::ZYSlicePlane()};

}  // namespace

// A coordinate that is not a number (an axis of zero length) reads as slice 0.
int32_t ISlicingAvatarBehavior::SliceOfLocal(float local, int32_t count)
{
    // Rounds to the nearest slice: with 5 slices a local 0.4 gives 0.4 + 2 + 0.5 = 2.9 and slice
    // 2, while 0.5 gives slice 3.
    const float index = std::trunc(local + float(count - 1) * 0.5f + 0.5f);
    // The negated test also catches a value that is not a number, for which >= is false.
    if (!(index >= 0.0f))
        return 0;
    // Compared while still a float, because converting a value beyond the int32_t range is
    // undefined.
    if (index > float(count - 1))
        return count - 1;
    return int32_t(index);
}

ISlicingAvatarBehavior::ISlicingAvatarBehavior()
{
    for (int32_t i = 0; i < 3; ++i) {
        m_windowBehaviors[size_t(i)] = ISlicingAvatarBehavior::CreateWindowBehavior2D();
        // CreateWindowBehavior2D returns null when memory runs out, and the slot then stays null.
        if (m_windowBehaviors[size_t(i)] != nullptr)
            m_windowBehaviors[size_t(i)]->Attach(this, i);
    }
}

ISlicingAvatarBehavior::~ISlicingAvatarBehavior()
{
    for (WindowBehavior2D*& behavior : m_windowBehaviors) {
        delete behavior;
        behavior = nullptr;
    }
}

Type::BaseID& ISlicingAvatarBehavior::GetClassID(Type::BaseID& out)
{
    out = ClassID_ISlicingAvatarBehavior();
    return out;
}

bool ISlicingAvatarBehavior::Initialize()
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return false;
    const Type::SelectionSet sets[] = {kAvatarPlaneSets[0], kAvatarPlaneSets[1], kAvatarPlaneSets[2],
                                       SelectionSet_ISlicingAvatarBehavior::SelectedPlane(),
                                       SelectionSet_ISlicingAvatarBehavior::TrackLastPlaneCounter()};
    for (const Type::SelectionSet& set : sets) {
        if (!owner->CreateSelectionSet(set, true, -1, true, true).IsTrue())
            return false;
    }
    return GL::ISlicing3D::CreateSelectionSets(owner);
}

ISlicingAvatarBehavior::WindowBehavior2D* ISlicingAvatarBehavior::CreateWindowBehavior2D()
{
    return new (std::nothrow) WindowBehavior2D();
}

// In this frame one local unit is one slice step, and the origin is the centre of the volume, not
// the avatar: with a unit z axis and spacing.z 2, local z 3 lies 6 from the centre. ToAvatar and
// FromAvatar call it with m_mutex held, since it reads m_volumeBounds without locking.
Tools::Frame3D<float> ISlicingAvatarBehavior::SlicingFrame(const Tools::Frame3D<float>& avatar,
                                                           const Point3D<float>& spacing) const
{
    Tools::Frame3D<float> frame;
    frame.origin = m_volumeBounds.GetCenter();
    frame.xAxis = avatar.xAxis * spacing.x;
    frame.yAxis = avatar.yAxis * spacing.y;
    frame.zAxis = avatar.zAxis * spacing.z;
    return frame;
}

ISlicingAvatarBehavior::VolumeSections ISlicingAvatarBehavior::ReadVolumeSections()
{
    VolumeSections read;
    Workflow::SelectionContext* owner = GetOwner();
    read.volume = owner != nullptr ? GetActiveVolume() : nullptr;
    if (read.volume == nullptr)
        return read;
    const int32_t count = read.volume->GetNumberOfSlicingSections(*owner);
    for (int32_t i = 0; i < count; ++i) {
        Tools::Box3D<float> box;
        const bool answered = read.volume->GetSectionBoundingBox(*owner, i, box);
        // Stored even without an answer, so that the position in the list stays equal to the
        // volume's section index.
        read.boxes.push_back(box);
        read.answered.push_back(answered);
    }
    return read;
}

ISlicingAvatarBehavior::SliceCounts ISlicingAvatarBehavior::CopySliceCounts()
{
    Tools::MutexLock lock(&m_mutex, "ISlicingAvatarBehavior::CopySliceCounts");
    return m_sliceCounts;
}

// The first answered box that holds the point wins, and -1 means none does. Only minimum faces are
// flagged as inside, so a point on a shared face goes to the section that begins there.
int32_t ISlicingAvatarBehavior::FindSection(const VolumeSections& sections, const Point3D<float>& point)
{
    const int flags = Tools::IncludeMinX | Tools::IncludeMinY | Tools::IncludeMinZ;
    for (size_t i = 0; i < sections.boxes.size(); ++i) {
        if (sections.answered[i] && sections.boxes[i].Contains(point, flags))
            return int32_t(i);
    }
    return -1;
}

// Tells whether the entry [0] of each plane can be read. It takes no lock itself; the conversions
// hold m_mutex over both this test and the reads that depend on it.
bool ISlicingAvatarBehavior::HasSliceCounts()
{
    if (GetOwner() == nullptr)
        return false;
    for (const std::vector<int32_t>& counts : m_sliceCounts) {
        if (counts.empty())
            return false;
    }
    return true;
}

// The position along an axis picks the slice of the plane normal to it, so local z gives XY, y
// gives XZ and x gives ZY. On false the outputs are left untouched.
bool ISlicingAvatarBehavior::ToAvatar(const Point3D<float>& point, int32_t& xy, int32_t& xz, int32_t& zy)
{
    Tools::Frame3D<float> avatar;
    Point3D<float> spacing(0.0f, 0.0f, 0.0f);
    if (GetOwner() == nullptr || !OnGetInternal(avatar, spacing))
        return false;
    Tools::MutexLock lock(&m_mutex, "ISlicingAvatarBehavior::ToAvatar");
    if (!HasSliceCounts())
        return false;
    const Tools::Frame3D<float> frame = SlicingFrame(avatar, spacing);
    const Point3D<float> local = frame.ToLocalPoint(point);
    xy = SliceOfLocal(local.z, m_sliceCounts[0][0]);
    xz = SliceOfLocal(local.y, m_sliceCounts[1][0]);
    zy = SliceOfLocal(local.x, m_sliceCounts[2][0]);
    return true;
}

// The way back from ToAvatar, landing on slice centres, so a round trip can shift a point
// slightly. Indices are clamped first, so a selection of -1 counts as slice 0.
bool ISlicingAvatarBehavior::FromAvatar(int32_t xy, int32_t xz, int32_t zy, Point3D<float>& out)
{
    Tools::Frame3D<float> avatar;
    Point3D<float> spacing(0.0f, 0.0f, 0.0f);
    if (GetOwner() == nullptr || !OnGetInternal(avatar, spacing))
        return false;
    Tools::MutexLock lock(&m_mutex, "ISlicingAvatarBehavior::FromAvatar");
    if (!HasSliceCounts())
        return false;
    const int32_t nXY = m_sliceCounts[0][0];
    const int32_t nXZ = m_sliceCounts[1][0];
    const int32_t nZY = m_sliceCounts[2][0];
    xy = ClampSliceIndex(xy, nXY);
    xz = ClampSliceIndex(xz, nXZ);
    zy = ClampSliceIndex(zy, nZY);
    const Tools::Frame3D<float> frame = SlicingFrame(avatar, spacing);
    out = frame.ToWorldPoint(LocalOfSlice(zy, nZY), LocalOfSlice(xz, nXZ), LocalOfSlice(xy, nXY));
    return true;
}

// Reads the frame and the sections first, stores the results under the lock and sets the ranges
// after it. An early return before the lock leaves the earlier counts and bounds in place.
void ISlicingAvatarBehavior::UpdateSliceCount()
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return;
    Tools::Frame3D<float> frame;
    Point3D<float> spacing(0.0f, 0.0f, 0.0f);
    if (!OnGetInternal(frame, spacing))
        return;
    const VolumeSections sections = ReadVolumeSections();
    if (sections.volume == nullptr)
        return;
    Tools::Box3D<float> bounds;
    for (size_t i = 0; i < sections.boxes.size(); ++i) {
        if (sections.answered[i])
            bounds = bounds.Union(sections.boxes[i]);
    }
    // This copy lets the ranges be set once the lock is gone, so the owner is not called with
    // m_mutex held.
    int32_t counts[3] = {0, 0, 0};
    {
        Tools::MutexLock lock(&m_mutex, "ISlicingAvatarBehavior::UpdateSliceCount");
        for (std::vector<int32_t>& c : m_sliceCounts)
            c.clear();
        m_sliceCounts[0].push_back(GL::ComputeNumberOfSlices(frame.zAxis, spacing.z, bounds));
        m_sliceCounts[1].push_back(GL::ComputeNumberOfSlices(frame.yAxis, spacing.y, bounds));
        m_sliceCounts[2].push_back(GL::ComputeNumberOfSlices(frame.xAxis, spacing.x, bounds));
        m_volumeBounds = bounds;
        for (size_t i = 0; i < 3; ++i)
            counts[i] = std::max(0, m_sliceCounts[i][0]);
    }
    if (!Behavior::IsEnabled())
        return;
    // Both ends belong to the range: 20 slices give 0 to 19, and no slices give 0 to -1.
    for (size_t i = 0; i < 3; ++i)
        owner->SetSelectionSetRange(kAvatarPlaneSets[i], 0, counts[i] - 1).IsTrue();
}

// Returns -1 for a plane outside 0 to 2 or before a count is stored; 0 is a real count.
int32_t ISlicingAvatarBehavior::GetSliceCount(int32_t planeIndex)
{
    Tools::MutexLock lock(&m_mutex, "ISlicingAvatarBehavior::GetSliceCount");
    if (planeIndex < 0 || planeIndex > 2 || m_sliceCounts[size_t(planeIndex)].empty())
        return -1;
    return m_sliceCounts[size_t(planeIndex)][0];
}

Tools::Box3D<float> ISlicingAvatarBehavior::GetVolumeBounds()
{
    Tools::MutexLock lock(&m_mutex, "ISlicingAvatarBehavior::GetVolumeBounds");
    return m_volumeBounds;
}

ISlicingAvatarBehavior::WindowBehavior2D* ISlicingAvatarBehavior::GetWindowBehavior(int32_t planeIndex) const
{
    if (planeIndex < 0 || planeIndex > 2)
        return nullptr;
    return m_windowBehaviors[size_t(planeIndex)];
}

// Adjusts a proposed frame, in which any pointer may be null; only the origin is written back. The
// slices are recounted first because snapping starts from the minimum corner of the volume bounds.
bool ISlicingAvatarBehavior::UpdateAvatar(Point3D<float>* origin, Point3D<float>* xAxis, Point3D<float>* yAxis,
                                          Point3D<float>* zAxis, Point3D<float>* spacing)
{
    UpdateSliceCount();
    Tools::Frame3D<float> frame;
    Point3D<float> step(0.0f, 0.0f, 0.0f);
    if (origin == nullptr || xAxis == nullptr || yAxis == nullptr || zAxis == nullptr || spacing == nullptr) {
        if (!OnGetInternal(frame, step))
            return false;
    }
    if (origin != nullptr)
        frame.origin = *origin;
    if (spacing != nullptr)
        step = *spacing;
    if (origin != nullptr && m_snapToVoxels && GetActiveVolume() != nullptr) {
        const Point3D<float>& minimum = m_volumeBounds.GetPosition();
        frame.origin.x = SnapToGrid(frame.origin.x, minimum.x, step.x);
        frame.origin.y = SnapToGrid(frame.origin.y, minimum.y, step.y);
        frame.origin.z = SnapToGrid(frame.origin.z, minimum.z, step.z);
    }
    if (origin != nullptr)
        *origin = frame.origin;
    return true;
}

// Only the origin matters here, and every path returns 0. An origin outside all sections leaves
// the handle at -1, which still selects the planes but keeps the selected section.
int32_t ISlicingAvatarBehavior::OnSetInternal(const Point3D<float>* origin, const Point3D<float>*,
                                              const Point3D<float>*, const Point3D<float>*, const Point3D<float>*)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (origin == nullptr || owner == nullptr)
        return 0;
    // Listeners and behaviours hear the section and the three planes together.
    Workflow::UpdateConsolidationManager scope(owner);
    int32_t xy = 0;
    int32_t xz = 0;
    int32_t zy = 0;
    if (!ToAvatar(*origin, xy, xz, zy)) {
        if (Behavior::IsEnabled())
            owner->UnSelectAll(SelectionSet_ISlicing3D::SelectedSection(), true, true).IsTrue();
        return 0;
    }
    int32_t handle = -1;
    const VolumeSections sections = ReadVolumeSections();
    const int32_t section = FindSection(sections, *origin);
    if (section != -1)
        handle = sections.volume->MapIndexToHandle(*owner, section);
    if (Behavior::IsEnabled())
        SelectAvatarSlices(handle, xy, xz, zy);
    return 0;
}

// Selects with the OnSelectInternal caller, which OnChange skips, so the avatar is not moved again
// by its own change. A skippedPlane outside 0 to 2 means that all three planes are selected.
void ISlicingAvatarBehavior::SelectAvatarSlices(int32_t handle, int32_t xy, int32_t xz, int32_t zy,
                                                int32_t skippedPlane)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return;
    const Type::CallerID caller = CallerID_ISlicingAvatarBehavior::OnSelectInternal();
    if (handle != -1 && handle != owner->GetSelection(SelectionSet_ISlicing3D::SelectedSection()))
        owner->Select(SelectionSet_ISlicing3D::SelectedSection(caller), handle, false).IsTrue();
    IncrementTrackLastPlaneCounter();
    const Type::SelectionSet sets[3] = {SelectionSet_ISlicingAvatarBehavior::XYSlicePlane(caller),
                                        SelectionSet_ISlicingAvatarBehavior::XZSlicePlane(caller),
                                        SelectionSet_ISlicingAvatarBehavior::ZYSlicePlane(caller)};
    const int32_t indices[3] = {xy, xz, zy};
    for (int32_t i = 0; i < 3; ++i) {
        if (i != skippedPlane)
            owner->Select(sets[i], indices[i], false).IsTrue();
    }
    DecrementTrackLastPlaneCounter();
}

void ISlicingAvatarBehavior::OnChange(const Type::SelectionSet& set, int flags)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr || !Behavior::IsEnabled() || (flags & 4) == 0)
        return;
    if (set.GetCaller() == CallerID_ISlicingAvatarBehavior::OnSelectInternal())
        return;
    int32_t plane = -1;
    for (int32_t i = 0; i < 3; ++i) {
        if (set == kAvatarPlaneSets[i])
            plane = i;
    }
    const bool section = set == SelectionSet_ISlicing3D::SelectedSection();
    if (plane == -1 && !section)
        return;
    Tools::Frame3D<float> frame;
    Point3D<float> spacing(0.0f, 0.0f, 0.0f);
    if (!OnGetInternal(frame, spacing))
        return;
    UpdateSliceCount();
    const VolumeSections sections = ReadVolumeSections();
    if (sections.volume == nullptr)
        return;
    if (section) {
        int handle = -1;
        if (!owner->GetSelection(SelectionSet_ISlicing3D::SelectedSection(), &handle).IsTrue())
            return;
        const int32_t selected = sections.volume->MapHandleToIndex(*owner, handle);
        // An origin already within the selected section stays where it is, so its exact position
        // is not replaced by the centre of the box.
        if (selected != FindSection(sections, frame.origin) && selected >= 0 &&
            size_t(selected) < sections.boxes.size() && sections.answered[size_t(selected)])
            SetAvatarPoint(sections.boxes[size_t(selected)].GetCenter());
        return;
    }
    Point3D<float> point;
    if (!FromAvatar(owner->GetSelection(kAvatarPlaneSets[0]), owner->GetSelection(kAvatarPlaneSets[1]),
                    owner->GetSelection(kAvatarPlaneSets[2]), point))
        return;
    if (!Point3D<float>::IsEqual(point, frame.origin))
        SetAvatarPoint(point);
    // The item is the plane's bit, so plane 2 (ZY) selects 4. Nothing is selected while the
    // counter is raised or the script is suspended.
    Zephrin::Script* script = owner->GetScript();
    if (IsTrackingLastPlane() && (script == nullptr || !script->IsSuspended()))
        owner->Select(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), 1 << plane, true).IsTrue();
}

// The count is kept in the context, and a negative start is taken as 0: a pair goes from -1 to 1
// and back to 0, nested pairs 0, 1, 2, 1, 0.
void ISlicingAvatarBehavior::IncrementTrackLastPlaneCounter()
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return;
    const int32_t current = owner->GetSelection(SelectionSet_ISlicingAvatarBehavior::TrackLastPlaneCounter());
    const int32_t count = std::max(0, current);
    owner->Select(SelectionSet_ISlicingAvatarBehavior::TrackLastPlaneCounter(), count + 1, false).IsTrue();
}

void ISlicingAvatarBehavior::DecrementTrackLastPlaneCounter()
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return;
    const int32_t count = owner->GetSelection(SelectionSet_ISlicingAvatarBehavior::TrackLastPlaneCounter());
    owner->Select(SelectionSet_ISlicingAvatarBehavior::TrackLastPlaneCounter(), count - 1, false).IsTrue();
}

// Both 0 and -1 mean that no increment is pending; without an owner tracking counts as on.
bool ISlicingAvatarBehavior::IsTrackingLastPlane()
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return true;
    const int32_t count = owner->GetSelection(SelectionSet_ISlicingAvatarBehavior::TrackLastPlaneCounter());
    return count == 0 || count == -1;
}

void ISlicingAvatarBehavior::AppendSlicePlaneItems(std::set<Type::BaseID>& ids)
{
    for (const Type::SelectionSet& set : kAvatarPlaneSets)
        ids.insert(set);
    ids.insert(SelectionSet_ISlicingAvatarBehavior::SelectedPlane());
}

}  // namespace Tessarin::Medical
