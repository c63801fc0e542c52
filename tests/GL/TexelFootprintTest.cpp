#include "GL/TexelFootprint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarin;
using GL::MaxTexelsPerPixel;
using GL::TexelFootprintView;
using Tools::Box3D;
using Tools::Point3D;

namespace {

// A view looking down -z from (0, 0, eyeZ), perspective with the given vertical angle or orthographic over
// [-halfWidth, halfWidth] across, 1000x500 pixels.
TexelFootprintView LookingDown(float eyeZ, float verticalDegrees, float halfWidth = 0)
{
    TexelFootprintView view;
    view.width = 1000;
    view.height = 500;
    for (int i = 0; i < 4; ++i)
        view.modelview[i * 5] = 1;
    view.modelview[14] = -eyeZ;
    if (verticalDegrees > 0) {
        const float f = 1.0f / std::tan(verticalDegrees * float(M_PI) / 360.0f);
        view.projection[0] = f / 2.0f;
        view.projection[5] = f;
        view.projection[10] = -1.0f;
        view.projection[11] = -1.0f;
        view.projection[14] = -1.0f;
    } else {
        view.projection[0] = 1.0f / halfWidth;
        view.projection[5] = 2.0f / halfWidth;
        view.projection[10] = -1.0f;
        view.projection[15] = 1.0f;
    }
    return view;
}

}  // namespace

TEST(TexelFootprint, BoundsThePixelStepOnTheSlicesOrRefuses)
{
    const Box3D<float> box(-1, -1, -1, 2, 2, 2);
    const Point3D<float> texel(0.01f, 0.02f, 0.01f);
    const Point3D<float> alongView(0, 0, 1);
    // 90 degrees over 500 pixels: a pixel at the centre turns the ray by 1/250, at the far face (distance
    // 11, the corners a little further) 0.044 scene units, 4.4 texels.
    const float perspective = MaxTexelsPerPixel(box, texel, alongView, LookingDown(10, 90));
    EXPECT_GT(perspective, 4.4f);
    EXPECT_LT(perspective, 4.6f);
    EXPECT_GT(MaxTexelsPerPixel(box, texel, Point3D<float>(1, 0, 1), LookingDown(10, 90)), perspective * 1.4f)
        << "planes tilted away from the rays stretch the step";
    // Orthographic over 4 units and 1000 pixels: 0.004 units a pixel, 0.4 texels.
    EXPECT_NEAR(MaxTexelsPerPixel(box, texel, alongView, LookingDown(10, 0, 2)), 0.4f, 1e-4f);

    struct Refused {
        const char* what;
        Point3D<float> normal;
        TexelFootprintView view;
    };
    TexelFootprintView projective = LookingDown(10, 90);
    projective.modelview[3] = 0.5f;
    const Refused refused[] = {
        {"the eye inside the box", alongView, LookingDown(0.5f, 90)},
        {"planes seen edge-on", Point3D<float>(1, 0, 0), LookingDown(10, 0, 2)},
        {"no normal", Point3D<float>(0, 0, 0), LookingDown(10, 90)},
        {"a projective modelview", alongView, projective},
    };
    for (const Refused& r : refused)
        EXPECT_LT(MaxTexelsPerPixel(box, texel, r.normal, r.view), 0.0f) << r.what;
}
