/*
 * Computes the bounds of an object's sections along a given frame, makes overlapping neighbours
 * meet halfway and counts the slices that fit a box. GetValidAvatarBounds asks for the number of
 * sections and their boxes, converts these to the frame and hands the list to
 * SplitSectionOverlaps. Index and handle map to each other unchanged.
 */
#include "GL/ISlicing3D.h"

#include "Tools/Tolerance.h"
#include "Workflow/SelectionContext.h"

#include <cmath>

namespace Tessarin::GL {

int32_t ISlicing3D::MapIndexToHandle(Workflow::SelectionContextState&, int32_t index)
{
    return index;
}

int32_t ISlicing3D::MapHandleToIndex(Workflow::SelectionContextState&, int32_t handle)
{
    return handle;
}

void ISlicing3D::GetValidAvatarBounds(Workflow::SelectionContextState& state, const Tools::Frame3D<float>& frame,
                                      std::vector<Tools::Box3D<float>>& boxes)
{
    boxes.clear();
    const int32_t count = GetNumberOfSlicingSections(state);
    if (count <= 0)
        return;
    boxes.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // A section that does not answer is cut as the empty box.
        Tools::Box3D<float> section;
        GetSectionBoundingBox(state, i, section);
        boxes.push_back(section.GetBoundsAlongFrame(frame));
    }
    SplitSectionOverlaps(boxes);
}

bool ISlicing3D::CreateSelectionSets(Workflow::SelectionContext* context)
{
    if (context == nullptr)
        return false;
    return context->CreateSelectionSet(SelectionSet_ISlicing3D::SelectedSection(), true, -1, true, true).IsTrue();
}

// Compares list neighbours only, so the boxes have to come in order of z. With z ranges 0 to 10
// and 8 to 20, middle is 9 and shift 1, which leaves 0 to 9 and 9 to 20.
void SplitSectionOverlaps(std::vector<Tools::Box3D<float>>& boxes)
{
    // Adding to j instead of subtracting from size() keeps an empty list from wrapping the
    // unsigned count.
    for (size_t j = 0; j + 1 < boxes.size(); ++j) {
        Tools::Box3D<float>& a = boxes[j];
        Tools::Box3D<float>& b = boxes[j + 1];
        if (a.Intersect(b).IsEmpty() || b.GetMinZ() > a.GetMaxZ())
            continue;
        const float middle = (a.GetMaxZ() + b.GetMinZ()) * 0.5f;
        const float shift = a.GetMaxZ() - middle;
        a.size.z -= shift;
        b.position.z += shift;
        b.size.z -= shift;
    }
}

int32_t ComputeNumberOfSlices(const Tools::Point3D<float>& direction, float spacing, const Tools::Box3D<float>& box)
{
    if (Math::IsZero(spacing, Math::ToleranceScale<float>()))
        return 1;
    if (spacing < 0.0f)
        return 0;
    Tools::Point3D<float> step = direction;
    step.Normalize();
    step *= spacing;
    float minimum = 0.0f;
    float maximum = 0.0f;
    box.GetExtentAlong(step, minimum, maximum);
    // Rounds to the nearest whole step and adds the slice at the start: a difference of 9.4 gives
    // 10 slices, 9.6 gives 11.
    return int32_t(std::trunc(maximum - minimum + 0.5f)) + 1;
}

}  // namespace Tessarin::GL
