/*
 * Lets a test dictate a slice pose through public fields, which a get copies out and a set leaves
 * untouched.
 */
#pragma once

#include "GL/ISliceAvatar3D.h"

namespace LumivaneTest {

// An avatar that always answers one frame and spacing, or none.
class FixedSliceAvatar : public Tessarin::GL::ISliceAvatar3D {
public:
    int32_t OnSetInternal(const Tessarin::Tools::Point3D<float>*, const Tessarin::Tools::Point3D<float>*,
                          const Tessarin::Tools::Point3D<float>*, const Tessarin::Tools::Point3D<float>*,
                          const Tessarin::Tools::Point3D<float>*) override
    {
        return 0;
    }
    bool OnGetInternal(Tessarin::Tools::Frame3D<float>& f, Tessarin::Tools::Point3D<float>& s) override
    {
        // Both outputs are overwritten even when hasFrame is false, so the return value alone says
        // there is no frame.
        f = frame;
        s = spacing;
        return hasFrame;
    }

    Tessarin::Tools::Frame3D<float> frame;
    Tessarin::Tools::Point3D<float> spacing{1, 1, 1};
    bool hasFrame = true;
};

}  // namespace LumivaneTest
