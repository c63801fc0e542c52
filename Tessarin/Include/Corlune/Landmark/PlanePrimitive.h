#pragma once

#include "Corlune/Landmark/LandmarkPrimitiveWithNMarks.h"
#include "Tools/Box3D.h"
#include "Tools/Frame3D.h"
#include "Tools/Ray3D.h"

#include <mutex>

namespace Tessarin::Corlune {

TESSARIN_CLASS_ID(PlanePrimitive)

// A plane fitted through three or more landmarks: its frame (origin the mean of the marks, Z the normal, Y towards
// the first mark) and the box of the marks, recomputed by the manager's 3-D update and stored with it. It draws
// nothing on slices.
class PlanePrimitive : public LandmarkPrimitiveWithNMarks {
public:
    static constexpr int32_t kVersion = 256;

    PlanePrimitive() = default;
    PlanePrimitive(const PlanePrimitive& other);
    PlanePrimitive& operator=(const PlanePrimitive& other);

    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<PlanePrimitive>(*this); }
    Type::ClassID GetClassID() const override { return ClassID_PlanePrimitive(); }
    // A translucent grey disk, when selected, and three fading rings around it.
    void Render3D(LandmarkManager& manager, const LandmarkRenderParams& params) override;
    bool RenderOnSlice(LandmarkManager& manager, const LandmarkRenderParams& params,
                       const Tools::Ray3D<float>& plane, float thickness) override;
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;
    void Update3D(LandmarkManager& manager, Workflow::SelectionContextState* state) override;
    // Only marks whose 3-D landmarks the map holds count; with fewer than three of them nothing changes.
    virtual void FitPlane(const LandmarkMap& map);

    Tools::Frame3D<float> GetFrame() const;
    Tools::Ray3D<float> GetPlane() const;
    Tools::Box3D<float> GetBounds() const;

private:
    // The frame and bounds are refitted by the deferred update while drawing threads read them.
    mutable std::mutex m_derivedMutex;
    Tools::Frame3D<float> m_frame;
    Tools::Box3D<float> m_bounds;
};

}  // namespace Tessarin::Corlune
