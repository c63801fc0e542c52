#pragma once

#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Tools/Box3D.h"
#include "Tools/Frame3D.h"
#include "Tools/Point3D.h"
#include "Type/BaseID.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

TESSARIN_CLASS_ID(SectionedSlicingAvatarBehavior)

namespace Tessarin::Medical {

// The slicing avatar of a volume of several sections (stacks acquired apart). Each section counts its own
// slices; the plane indices run through the sections one after the other, and a plane stepped past the end of a
// section moves onto the first slice of the neighbouring one. A point in a section also has parameters u, v, w in
// [0, 1] along the frame's X, Y and Z axes, 0.5 at the section's centre. Abstract, as its base.
class SectionedSlicingAvatarBehavior : public ISlicingAvatarBehavior {
public:
    SectionedSlicingAvatarBehavior() = default;
    ~SectionedSlicingAvatarBehavior() override = default;

    Type::BaseID& GetClassID(Type::BaseID& out) override;
    // Lets a single-step change of a plane index cross into the next section; vetoes only when the avatar has no
    // frame.
    bool OnValidate(const Type::SelectionSet& set, const Type::Selection& current,
                    const std::set<int>& items) override;
    // A selected section moves the avatar to its centre; a plane changed by the user becomes the selected plane.
    void OnChange(const Type::SelectionSet& set, int flags) override;
    // Selects the section of a new origin and its slice indices counted through the sections.
    int32_t OnSetInternal(const Tools::Point3D<float>* origin, const Tools::Point3D<float>* xAxis,
                          const Tools::Point3D<float>* yAxis, const Tools::Point3D<float>* zAxis,
                          const Tools::Point3D<float>* spacing) override;
    // One count per section and plane; each plane's range covers the slices of all sections.
    void UpdateSliceCount() override;

    // The section holding the avatar origin (moved into the nearest section first) and its slice indices
    // counted through the sections.
    virtual bool GetAvatarSelection(int32_t& section, int32_t& xy, int32_t& xz, int32_t& zy);
    // The section whose box holds the avatar origin; an origin outside every box is moved into the box whose
    // centre is nearest. Left as it is when there are no boxes.
    virtual void PrepareFrame(int32_t& section);
    // False for a point outside the selected section's box (lower faces in, upper faces out).
    virtual bool IsInSelectedSection(const Tools::Point3D<float>& point);
    // The parameters of a point in a section, each clamped to [0, 1]; false for a section without box or counts.
    virtual bool GetParameterSpace(const Tools::Point3D<float>& point, int32_t section, float& u, float& v,
                                   float& w);
    // The point of the parameters in a section; false as GetParameterSpace.
    virtual bool SetParameterSpace(Tools::Point3D<float>& out, int32_t section, float u, float v, float w);

private:
    // The avatar frame and spacing; false without them.
    bool GetFrame(Tools::Frame3D<float>& frame, Tools::Point3D<float>& spacing);
    // The section boxes of the active volume for the frame.
    std::vector<Tools::Box3D<float>> GetSectionBoxes(GL::ISlicing3D& volume, const Tools::Frame3D<float>& frame);
    // The three counts of a section with a box; false when the section has no box or counts, or a count is 0.
    static bool GetSectionCounts(const SliceCounts& all, size_t boxes, int32_t section, int32_t counts[3]);

    // Set while PrepareFrame moves the avatar, so that the move's own section search does not move it again.
    std::atomic<bool> m_movingIntoSection{false};
    // The plane whose index change is being validated: the avatar moves for it but leaves the index to the
    // change itself, which thereby names the plane the user moved.
    std::atomic<int32_t> m_validatedPlane{-1};
};

}  // namespace Tessarin::Medical
