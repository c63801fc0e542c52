/*
 * Supplies slice view tests with an avatar whose frame is a plain field they can set and compare.
 * The behaviour reads that frame through OnGetInternal and writes it back through OnSetInternal,
 * so a drag or turn shows up in the field. The avatar also hands out its own one-section volume as
 * the active one.
 */
#pragma once

#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Tools/Box3D.h"
#include "Tools/Frame3D.h"
#include "Tools/Point3D.h"

#include <gtest/gtest.h>

namespace MedicalGLTest {

using namespace Tessarin;

// A volume of one section, 800 units wide on each side around the origin.
class FrameVolume : public GL::ISlicing3D {
public:
    bool GetDefaultSliceAvatar(Workflow::SelectionContextState&, Tools::Point3D<float>&) override { return false; }
    int32_t GetNumberOfSlicingSections(Workflow::SelectionContextState&) override { return 1; }
    bool GetSectionBoundingBox(Workflow::SelectionContextState&, int32_t index, Tools::Box3D<float>& box) override
    {
        // The box takes a position and a size, so it reaches from -400 to 400. It is filled in for
        // other indices too; only the result refuses them.
        box = Tools::Box3D<float>(-400, -400, -400, 800, 800, 800);
        return index == 0;
    }
};

// An avatar that stores every value it is given and shows its working frame.
class FrameAvatar : public Medical::ISlicingAvatarBehavior {
public:
    GL::ISlicing3D* GetActiveVolume() override { return &volume; }
    // Both outputs are written even when hasFrame is false, so a caller has to go by the result.
    bool OnGetInternal(Tools::Frame3D<float>& f, Tools::Point3D<float>& s) override
    {
        f = frame;
        s = Tools::Point3D<float>(1, 1, 1);
        return hasFrame;
    }
    int32_t OnSetInternal(const Tools::Point3D<float>* origin, const Tools::Point3D<float>* x,
                          const Tools::Point3D<float>* y, const Tools::Point3D<float>* z,
                          const Tools::Point3D<float>* s) override
    {
        // Counts calls, including those in which every pointer is null; a null pointer leaves its
        // part of the frame as it was.
        ++sets;
        if (origin != nullptr)
            frame.origin = *origin;
        if (x != nullptr)
            frame.xAxis = *x;
        if (y != nullptr)
            frame.yAxis = *y;
        if (z != nullptr)
            frame.zAxis = *z;
        return Medical::ISlicingAvatarBehavior::OnSetInternal(origin, x, y, z, s);
    }
    const Tools::Frame3D<float>& DragFrame() const { return m_dragFrame; }
    // The plane must be a valid index, as it is used unchecked.
    void SetDetailLevel(int32_t plane, float level) { m_renderingParams[size_t(plane)].detailLevel = level; }

    FrameVolume volume;
    Tools::Frame3D<float> frame;
    bool hasFrame = true;
    int sets = 0;
};

inline void ExpectNear(const Tools::Point3D<float>& actual, const Tools::Point3D<float>& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

}  // namespace MedicalGLTest
