/*
 * Projects one depth frame into GL points and gathers the box of those inside the clip in the same
 * pass. The box grows only from clipped-in points, so stray readings outside the clip are still
 * drawn but do not widen it. A zero scale in x or y ends the call before any GL state is touched.
 */
#include "VR/LiveCloud.h"

#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"

#include <algorithm>

namespace Tessarin::VR {

Tools::Box3D<float> DrawLiveCloud(const Tools::Array2D<Tools::ColorRgb<unsigned char>>& colour,
                                  const Tools::Array2D<uint16_t>& depth, uint16_t minimum, uint16_t maximum,
                                  const Tools::Point3D<float>& scale)
{
    Tools::Box3D<float> box;
    if (scale.x == 0.0f || scale.y == 0.0f)
        return box;
    // Both frames have one size from the sensor; a mismatch draws only what both hold.
    const int32_t width = std::min(colour.GetWidth(), depth.GetWidth());
    const int32_t height = std::min(colour.GetHeight(), depth.GetHeight());
    // Both guards live until return, after glEnd, so the state is put back outside the begin/end
    // pair.
    GL::PushAttribGuard attributes(0xFFFFF);
    GL::PushMatrixGuard matrix;
    bool started = false;
    glDisable(GL_LIGHTING);
    glPointSize(2.5f);
    glBegin(GL_POINTS);
    for (int32_t i = 0; i < height; ++i) {
        const uint16_t* depthRow = depth.GetRow(i);
        const Tools::ColorRgb<unsigned char>* colourRow = colour.GetRow(i);
        for (int32_t j = 0; j < width; ++j) {
            const uint16_t d = depthRow[j];
            if (d == 0)
                continue;
            // With scale.x 2, column 480 at depth 1000 gives fx 0.5 and x 250, drawn at -250.
            const float fx = (float(j) - 320.0f) / 320.0f, fy = (float(i) - 240.0f) / 240.0f;
            const float x = fx * float(d) / scale.x, y = fy * float(d) / scale.y;
            const Tools::Point3D<float> point(-x, y, -float(d));
            if (d < minimum || d > maximum) {
                glColor4f(0.5f, 0.5f, 0.5f, 0.25f);
            } else {
                // The first point seeds the box with zero size; including it into the zero box
                // would stretch that to the origin.
                if (!started)
                    box = Tools::Box3D<float>(point, Tools::Point3D<float>());
                else
                    box.Include(point);
                started = true;
                glColor4ub(colourRow[j].red, colourRow[j].green, colourRow[j].blue, 255);
            }
            glVertex3f(point.x, point.y, point.z);
        }
    }
    glEnd();
    return box;
}

}  // namespace Tessarin::VR
