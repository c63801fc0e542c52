#pragma once

#include "Tools/Box3D.h"
#include "Tools/Frame3D.h"
#include "Tools/Point3D.h"
#include "Type/BaseID.h"

#include <cstdint>
#include <vector>

namespace Tessarin::Workflow {
class SelectionContext;
class SelectionContextState;
}  // namespace Tessarin::Workflow

// The section of a multi-section volume that a view shows.
TESSARIN_SELECTION_SET(ISlicing3D, SelectedSection)

namespace Tessarin::GL {

// A volume that slice planes can cut: where the planes start, the sections (separately acquired blocks) it
// falls into and the boxes the planes may move in. The selection state is the asking view's; implementers that
// hold several volumes or sections read from it which one is meant.
class ISlicing3D {
public:
    ISlicing3D() = default;
    ISlicing3D(const ISlicing3D&) = default;
    ISlicing3D& operator=(const ISlicing3D&) = default;
    virtual ~ISlicing3D() = default;

    // The point where the slice planes start; false when there is nothing to slice.
    virtual bool GetDefaultSliceAvatar(Workflow::SelectionContextState& state, Tools::Point3D<float>& point) = 0;
    virtual int32_t GetNumberOfSlicingSections(Workflow::SelectionContextState& state) = 0;
    // False for an index that has no section.
    virtual bool GetSectionBoundingBox(Workflow::SelectionContextState& state, int32_t index,
                                       Tools::Box3D<float>& box) = 0;
    // The handle under which the implementer knows a section, and back; here each is the other.
    virtual int32_t MapIndexToHandle(Workflow::SelectionContextState& state, int32_t index);
    virtual int32_t MapHandleToIndex(Workflow::SelectionContextState& state, int32_t handle);
    // The boxes, one per section in section order, that a slice frame may move in: each section's box turned
    // onto the frame's axes, with the overlap of neighbours along z split at its middle.
    virtual void GetValidAvatarBounds(Workflow::SelectionContextState& state, const Tools::Frame3D<float>& frame,
                                      std::vector<Tools::Box3D<float>>& boxes);

    // Creates the selected-section set in the context; false, with the context's own report, when it cannot.
    static bool CreateSelectionSets(Workflow::SelectionContext* context);
};

// Splits the z overlap of each pair of neighbouring boxes at its middle; boxes that only touch stay as they are.
void SplitSectionOverlaps(std::vector<Tools::Box3D<float>>& boxes);

// How many slices, spacing apart, fit through the box along the direction: 1 for a spacing of zero, 0 for a
// negative one.
int32_t ComputeNumberOfSlices(const Tools::Point3D<float>& direction, float spacing, const Tools::Box3D<float>& box);

}  // namespace Tessarin::GL
