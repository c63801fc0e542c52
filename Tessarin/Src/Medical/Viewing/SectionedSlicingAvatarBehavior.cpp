/*
 * Maps the origin of a slicing avatar to a section of the volume and to one slice index per plane
 * set, and turns slice and section selections back into avatar moves. Slice indices run on from
 * section to section, so UpdateSliceCount must have counted the current sections before
 * GetAvatarSelection can succeed. The counts are stored under m_mutex, and readers work on the
 * copy from CopySliceCounts. OnValidate and OnChange go from selection to position, OnSetInternal
 * from position to selection. m_movingIntoSection and m_validatedPlane carry state through the
 * calls nested in an avatar move.
 */
#include "Medical/Viewing/SectionedSlicingAvatarBehavior.h"

#include "Tools/MutexLock.h"
#include "Tools/Templates.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/UpdateConsolidationManager.h"

#include <limits>

namespace Tessarin::Medical {

namespace {

using Tools::Box3D;
using Tools::Point3D;

// The order is a contract: the same index picks the entry in SliceCounts and in the counts arrays.
// Planes 0, 1 and 2 step along the z, y and x axes of the frame, the reverse of the u, v, w order.
const Type::SelectionSet kSectionedPlaneSets[3] = {SelectionSet_ISlicingAvatarBehavior::XYSlicePlane(),
                                                   SelectionSet_ISlicingAvatarBehavior::XZSlicePlane(),
                                                   SelectionSet_ISlicingAvatarBehavior::ZYSlicePlane()};

constexpr int kWholeBox = Tools::IncludeMinX | Tools::IncludeMaxX | Tools::IncludeMinY | Tools::IncludeMaxY |
                          Tools::IncludeMinZ | Tools::IncludeMaxZ;
// Leaves out the upper faces, so a face shared by two boxes belongs to one of them only. With
// boxes from 0 to 10 and 10 to 20, the coordinate 10 counts for the second; kWholeBox would accept
// it for both.
constexpr int kLowerFaces = Tools::IncludeMinX | Tools::IncludeMinY | Tools::IncludeMinZ;

// 0, 1, 2 for the XY, XZ and ZY plane sets; -1 for any other set.
int32_t SectionedPlaneOf(const Type::BaseID& set)
{
    for (int32_t i = 0; i < 3; ++i) {
        if (set == kSectionedPlaneSets[i])
            return i;
    }
    return -1;
}

// The avatar frame with its axes one voxel step long and its origin at the centre of the box.
Tools::Frame3D<float> SectionFrame(const Tools::Frame3D<float>& frame, const Point3D<float>& spacing,
                                   const Box3D<float>& box)
{
    Tools::Frame3D<float> section;
    section.origin = box.GetCenter();
    section.xAxis = frame.xAxis * spacing.x;
    section.yAxis = frame.yAxis * spacing.y;
    section.zAxis = frame.zAxis * spacing.z;
    return section;
}

// A local coordinate as a parameter of n slices centred on 0: 0 at -n / 2, 1 at n / 2.
float SectionParameter(float local, int32_t n)
{
    // With n = 10, a local coordinate of 2 gives (2 + 5) / 10 = 0.7, and anything beyond -5 or 5
    // is held at 0 or 1. n must be positive because it is the divisor; callers get it from
    // GetSectionCounts, which rejects other values.
    const float count = float(n);
    return Tools::Clamp(local + count * 0.5f, 0.0f, count) / count;
}

Point3D<float> ClampIntoBox(const Point3D<float>& p, const Box3D<float>& box)
{
    return Point3D<float>(Tools::Clamp(p.x, box.GetMinX(), box.GetMaxX()),
                          Tools::Clamp(p.y, box.GetMinY(), box.GetMaxY()),
                          Tools::Clamp(p.z, box.GetMinZ(), box.GetMaxZ()));
}

}  // namespace

Type::BaseID& SectionedSlicingAvatarBehavior::GetClassID(Type::BaseID& out)
{
    out = ClassID_SectionedSlicingAvatarBehavior();
    return out;
}

bool SectionedSlicingAvatarBehavior::GetFrame(Tools::Frame3D<float>& frame, Point3D<float>& spacing)
{
    // Both outputs are reset first, so a caller never goes on with values it held before the call.
    frame = Tools::Frame3D<float>();
    spacing = Point3D<float>(0.0f, 0.0f, 0.0f);
    return OnGetInternal(frame, spacing);
}

std::vector<Box3D<float>> SectionedSlicingAvatarBehavior::GetSectionBoxes(GL::ISlicing3D& volume,
                                                                         const Tools::Frame3D<float>& frame)
{
    std::vector<Box3D<float>> boxes;
    volume.GetValidAvatarBounds(*GetOwner(), frame, boxes);
    return boxes;
}

// Fetches the slice counts of one section, in plane set order, and doubles as the range check for
// the section index. After true, the index is valid for the boxes and for all three count lists,
// and every count is above zero. After false, counts may be partly written.
bool SectionedSlicingAvatarBehavior::GetSectionCounts(const SliceCounts& all, size_t boxes, int32_t section,
                                                      int32_t counts[3])
{
    if (section < 0 || size_t(section) >= boxes)
        return false;
    // The boxes come from the volume as it is now; the counts from the last count, which may know fewer sections.
    for (int i = 0; i < 3; ++i) {
        if (size_t(section) >= all[size_t(i)].size())
            return false;
        counts[i] = all[size_t(i)][size_t(section)];
        if (counts[i] <= 0)
            return false;
    }
    return true;
}

void SectionedSlicingAvatarBehavior::UpdateSliceCount()
{
    Workflow::SelectionContext* owner = GetOwner();
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (owner == nullptr || !GetFrame(frame, spacing))
        return;
    const VolumeSections sections = ReadVolumeSections();
    if (sections.volume == nullptr)
        return;
    SliceCounts counted;
    // A section that does not answer counts as the one before it.
    Box3D<float> box;
    // Each section adds an entry to all three lists, even when it did not answer. That keeps the
    // lists equally long and the position in a list equal to the section index.
    for (size_t i = 0; i < sections.boxes.size(); ++i) {
        if (sections.answered[i])
            box = sections.boxes[i];
        counted[0].push_back(GL::ComputeNumberOfSlices(frame.zAxis, spacing.z, box));
        counted[1].push_back(GL::ComputeNumberOfSlices(frame.yAxis, spacing.y, box));
        counted[2].push_back(GL::ComputeNumberOfSlices(frame.xAxis, spacing.x, box));
    }
    int32_t totals[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        for (const int32_t count : counted[i])
            totals[i] += count;
        totals[i] = Tools::Max(0, totals[i]);
    }
    {
        // The counts are stored before the ranges are set, so code reacting to a new range already
        // finds the matching counts. The lock covers the store alone and is released before the
        // calls into the owner.
        Tools::MutexLock lock(&m_mutex, "ISlicingAvatarBehavior::UpdateSliceCount");
        m_sliceCounts = std::move(counted);
    }
    // Ranges span all sections: counts of 10, 20 and 5 give 0 to 34. A total of 0 gives 0 to -1,
    // which holds no index.
    for (size_t i = 0; i < 3; ++i)
        owner->SetSelectionSetRange(kSectionedPlaneSets[i], 0, totals[i] - 1).IsTrue();
}

// Finds the section that holds the avatar origin, or else takes the one with the nearest centre
// and moves the avatar into its box. It can therefore change the avatar position, and callers must
// read the frame again afterwards. On an early return section keeps the caller's value, which is
// why GetAvatarSelection passes in -1.
void SectionedSlicingAvatarBehavior::PrepareFrame(int32_t& section)
{
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    GL::ISlicing3D* volume = GetActiveVolume();
    if (!GetFrame(frame, spacing) || volume == nullptr || GetOwner() == nullptr)
        return;
    const std::vector<Box3D<float>> boxes = GetSectionBoxes(*volume, frame);
    if (boxes.empty())
        return;
    size_t nearest = 0;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < boxes.size(); ++i) {
        const float distance = (boxes[i].GetCenter() - frame.origin).Length();
        // The strict comparison lets the lower index win when two centres are equally far away.
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
        // Containment beats distance: the origin may lie in a long box whose centre is farther
        // away than that of a small neighbour. On a shared face the first box in the list wins.
        if (boxes[i].Contains(frame.origin, kWholeBox)) {
            section = int32_t(i);
            return;
        }
    }
    // Set before the guard below, so a nested call still reports a section although it does not
    // move the avatar a second time.
    section = int32_t(nearest);
    // The move asks for the section of the moved origin again; that one lies in the box already.
    if (m_movingIntoSection.exchange(true))
        return;
    SetAvatarPoint(ClampIntoBox(frame.origin, boxes[nearest]));
    m_movingIntoSection = false;
}

// Gives the section of the avatar and its slice index in each plane set, counted over the whole
// volume. The result is false while the stored counts do not match the number of sections or the
// chosen section has no slices. The outputs may have been written by then, so they are meaningful
// only after true.
bool SectionedSlicingAvatarBehavior::GetAvatarSelection(int32_t& section, int32_t& xy, int32_t& xz, int32_t& zy)
{
    Workflow::SelectionContext* owner = GetOwner();
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    GL::ISlicing3D* volume = GetActiveVolume();
    if (!GetFrame(frame, spacing) || volume == nullptr || owner == nullptr)
        return false;
    const int32_t sections = volume->GetNumberOfSlicingSections(*owner);
    if (sections <= 0)
        return false;
    xy = xz = zy = -1;
    int32_t s = -1;
    PrepareFrame(s);
    section = s;
    const SliceCounts all = CopySliceCounts();
    // A different number of sections means the counts are out of date, and offsets summed from
    // them would point to wrong slices. The call fails until UpdateSliceCount has run for the
    // current sections.
    if (size_t(sections) != all[0].size())
        return false;
    // PrepareFrame may have moved the origin into a section.
    if (!GetFrame(frame, spacing))
        return false;
    const std::vector<Box3D<float>> boxes = GetSectionBoxes(*volume, frame);
    int32_t counts[3];
    if (!GetSectionCounts(all, boxes.size(), s, counts))
        return false;
    const Point3D<float> local = SectionFrame(frame, spacing, boxes[size_t(s)]).ToLocalPoint(frame.origin);
    int32_t indices[3] = {SliceOfLocal(local.z, counts[0]), SliceOfLocal(local.y, counts[1]),
                          SliceOfLocal(local.x, counts[2])};
    // Shifts each index past the slices of the earlier sections. With XY counts of 10, 20 and 5,
    // slice 3 of section 1 becomes 10 + 3 = 13.
    for (size_t i = 0; i < 3; ++i) {
        for (int32_t before = 0; before < s; ++before)
            indices[i] += all[i][size_t(before)];
    }
    xy = indices[0];
    xz = indices[1];
    zy = indices[2];
    return true;
}

// Expresses a point as fractions of a section, with u, v and w along its x, y and z axes. Points
// outside the slices are clamped to 0 or 1, so SetParameterSpace does not lead back to them.
bool SectionedSlicingAvatarBehavior::GetParameterSpace(const Point3D<float>& point, int32_t section, float& u,
                                                       float& v, float& w)
{
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    GL::ISlicing3D* volume = GetActiveVolume();
    if (!GetFrame(frame, spacing) || volume == nullptr || GetOwner() == nullptr)
        return false;
    u = v = w = 0.0f;
    const std::vector<Box3D<float>> boxes = GetSectionBoxes(*volume, frame);
    int32_t counts[3];
    if (!GetSectionCounts(CopySliceCounts(), boxes.size(), section, counts))
        return false;
    const Point3D<float> local = SectionFrame(frame, spacing, boxes[size_t(section)]).ToLocalPoint(point);
    w = SectionParameter(local.z, counts[0]);
    v = SectionParameter(local.y, counts[1]);
    u = SectionParameter(local.x, counts[2]);
    return true;
}

bool SectionedSlicingAvatarBehavior::SetParameterSpace(Point3D<float>& out, int32_t section, float u, float v,
                                                       float w)
{
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    GL::ISlicing3D* volume = GetActiveVolume();
    if (!GetFrame(frame, spacing) || volume == nullptr || GetOwner() == nullptr)
        return false;
    const std::vector<Box3D<float>> boxes = GetSectionBoxes(*volume, frame);
    int32_t counts[3];
    if (!GetSectionCounts(CopySliceCounts(), boxes.size(), section, counts))
        return false;
    // Reverses SectionParameter: 0.7 of 10 slices is (0.7 - 0.5) * 10 = 2 steps from the centre.
    // Nothing is clamped here, so a parameter outside 0 to 1 gives a point beyond the section. The
    // counts are taken in reverse because u runs along x, whose count is stored last.
    out = SectionFrame(frame, spacing, boxes[size_t(section)])
              .ToWorldPoint((u - 0.5f) * float(counts[2]), (v - 0.5f) * float(counts[1]),
                            (w - 0.5f) * float(counts[0]));
    return true;
}

// Moves the avatar to follow a slice change while that change is still being validated. Only a
// change from one selected slice to another in one of the three plane sets has an effect; other
// requests pass with true. A frame that cannot be read is the one case that returns false.
bool SectionedSlicingAvatarBehavior::OnValidate(const Type::SelectionSet& set, const Type::Selection& current,
                                                const std::set<int>& items)
{
    const int32_t plane = SectionedPlaneOf(set);
    if (GetOwner() == nullptr || plane == -1 || items.size() != 1 || current.GetNumberOfSelectedItems() != 1)
        return true;
    const int32_t delta = *items.begin() - current.GetFirstSelection();
    if (delta == 0)
        return true;
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (!GetFrame(frame, spacing))
        return false;
    GL::ISlicing3D* volume = GetActiveVolume();
    if (volume == nullptr)
        return true;
    const Point3D<float> step = plane == 0   ? frame.zAxis * spacing.z
                                : plane == 1 ? frame.yAxis * spacing.y
                                             : frame.xAxis * spacing.x;
    Point3D<float> target = frame.origin + step * float(delta);

    int32_t section = -1;
    int32_t xy = 0;
    int32_t xz = 0;
    int32_t zy = 0;
    const bool found = GetAvatarSelection(section, xy, xz, zy);
    const std::vector<Box3D<float>> boxes = GetSectionBoxes(*volume, frame);
    if (found && section >= 0 && size_t(section) < boxes.size() &&
        !boxes[size_t(section)].Contains(target, kWholeBox)) {
        // Leaving the box leads to the neighbouring section, however large delta is. At either end
        // of the volume there is no neighbour and target stays as computed.
        const int32_t next = delta < 0 ? section - 1 : section + 1;
        float parameters[3] = {0.0f, 0.0f, 0.0f};  // u, v, w
        int32_t counts[3];
        if (next >= 0 && size_t(next) < boxes.size() &&
            GetSectionCounts(CopySliceCounts(), boxes.size(), next, counts) &&
            GetParameterSpace(target, section, parameters[0], parameters[1], parameters[2])) {
            // The plane enters the next section on its first slice from the side it comes from: half a slice
            // inside the entry face, so that the section search finds that section and not the one it left.
            const int axis = 2 - plane;
            const float half = 0.5f / float(counts[plane]);
            // Only the stepping axis is replaced; the other two keep their fractions from the old
            // section, so the relative position survives a change in size. For 20 slices half is
            // 0.025, which SetParameterSpace places at (0.025 - 0.5) * 20 = -9.5, just inside the
            // face at -10. Going backwards, 0.975 gives 9.5.
            parameters[axis] = delta < 0 ? 1.0f - half : half;
            Point3D<float> entry;
            if (SetParameterSpace(entry, next, parameters[0], parameters[1], parameters[2]))
                target = entry;
        }
    }
    // Set only for the duration of the move. OnSetInternal hands it to SelectAvatarSlices, and -1
    // stands for no plane under validation.
    m_validatedPlane = plane;
    SetAvatarPoint(target);
    m_validatedPlane = -1;
    return true;
}

void SectionedSlicingAvatarBehavior::OnChange(const Type::SelectionSet& set, int flags)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr || (flags & 4) == 0)
        return;
    const int32_t plane = SectionedPlaneOf(set);
    const bool sectionChange = set == SelectionSet_ISlicing3D::SelectedSection();
    if (plane == -1 && !sectionChange)
        return;
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (!GetFrame(frame, spacing))
        return;
    GL::ISlicing3D* volume = GetActiveVolume();
    if (volume == nullptr)
        return;
    if (sectionChange) {
        const int32_t handle = owner->GetSelection(SelectionSet_ISlicing3D::SelectedSection());
        const int32_t target = volume->MapHandleToIndex(*owner, handle);
        int32_t section = -1;
        int32_t xy = 0;
        int32_t xz = 0;
        int32_t zy = 0;
        GetAvatarSelection(section, xy, xz, zy);
        Box3D<float> box;
        // The avatar jumps to the centre only if it is in another section. Without the comparison,
        // selecting the section it is already in would discard its position.
        if (target != section && volume->GetSectionBoundingBox(*owner, target, box))
            SetAvatarPoint(box.GetCenter());
        return;
    }
    // The plane moved already, when the change was validated.
    if (set.GetCaller() != CallerID_ISlicingAvatarBehavior::OnSelectInternal() && IsTrackingLastPlane())
        owner->Select(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), 1 << plane, true).IsTrue();
}

// Brings the selections in line with the avatar after a move. The origin argument is only tested
// for null; the position itself is read again through GetAvatarSelection. That call comes before
// the second IsEnabled check, so a disabled behavior can still be moved into a section but selects
// no slices.
int32_t SectionedSlicingAvatarBehavior::OnSetInternal(const Point3D<float>* origin, const Point3D<float>*,
                                                      const Point3D<float>*, const Point3D<float>*,
                                                      const Point3D<float>*)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (origin == nullptr || owner == nullptr)
        return 0;
    Workflow::UpdateConsolidationManager scope(owner);
    int32_t section = -1;
    int32_t xy = 0;
    int32_t xz = 0;
    int32_t zy = 0;
    if (!GetAvatarSelection(section, xy, xz, zy)) {
        if (Behavior::IsEnabled())
            owner->UnSelectAll(SelectionSet_ISlicing3D::SelectedSection(), true, true).IsTrue();
        return 0;
    }
    if (!Behavior::IsEnabled())
        return 0;
    int32_t handle = -1;
    if (GL::ISlicing3D* volume = GetActiveVolume())
        handle = volume->MapIndexToHandle(*owner, section);
    SelectAvatarSlices(handle, xy, xz, zy, m_validatedPlane);
    return 0;
}

// Tells whether a point belongs to the section the avatar is in. Without a volume or a section for
// the avatar there is nothing to restrict the point, so the answer is true; without an owner or a
// frame it is false.
bool SectionedSlicingAvatarBehavior::IsInSelectedSection(const Point3D<float>& point)
{
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (GetOwner() == nullptr || !GetFrame(frame, spacing))
        return false;
    GL::ISlicing3D* volume = GetActiveVolume();
    if (volume == nullptr)
        return true;
    const std::vector<Box3D<float>> boxes = GetSectionBoxes(*volume, frame);
    int32_t section = -1;
    int32_t xy = 0;
    int32_t xz = 0;
    int32_t zy = 0;
    if (GetAvatarSelection(section, xy, xz, zy) && section >= 0 && size_t(section) < boxes.size() &&
        !boxes[size_t(section)].Contains(point, kLowerFaces))
        return false;
    return true;
}

}  // namespace Tessarin::Medical
