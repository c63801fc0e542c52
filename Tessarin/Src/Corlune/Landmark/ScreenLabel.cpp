/*
 * Finds how many scene units one window pixel covers at a point, and from that the transform that
 * gives a label a steady size on screen. The matrices are read from the current GL state, so the
 * view must be set up before the call.
 */
#include <GL/glew.h>

#include "ScreenLabel.h"

#include "GL/ViewingMatrices.h"

#include <GL/glu.h>

#include <cmath>

namespace Tessarin::Corlune::ScreenLabel {

namespace {

bool ProjectLabelPoint(const GL::ViewingMatrices& viewing, const Tools::Point3D<float>& point, double window[3])
{
    return gluProject(point.x, point.y, point.z, viewing.GetModelviewArray(), viewing.GetProjectionArray(),
                      viewing.GetViewport(), &window[0], &window[1], &window[2]) == GL_TRUE;
}

bool UnprojectLabelPoint(const GL::ViewingMatrices& viewing, double x, double y, double depth, double scene[3])
{
    return gluUnProject(x, y, depth, viewing.GetModelviewArray(), viewing.GetProjectionArray(),
                        viewing.GetViewport(), &scene[0], &scene[1], &scene[2]) == GL_TRUE;
}

double DistanceToLabelPoint(const double scene[3], const Tools::Point3D<float>& point)
{
    const double dx = scene[0] - point.x, dy = scene[1] - point.y, dz = scene[2] - point.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

float UnitsPerPixel(const Tools::Point3D<float>& point)
{
    GL::ViewingMatrices viewing;
    viewing.Update();
    double window[3] = {0.0, 0.0, 0.0};
    // A depth outside 0 to 1 lies in front of the near plane or beyond the far one.
    if (!ProjectLabelPoint(viewing, point, window) || window[2] < 0.0 || window[2] > 1.0)
        return 0.0f;
    double right[3] = {0.0, 0.0, 0.0}, up[3] = {0.0, 0.0, 0.0};
    // Steps one pixel right and one up at the same depth and maps both back to the scene. Steps of
    // 0.02 and 0.04 units average to 0.03.
    if (!UnprojectLabelPoint(viewing, window[0] + 1.0, window[1], window[2], right) ||
        !UnprojectLabelPoint(viewing, window[0], window[1] + 1.0, window[2], up))
        return 0.0f;
    const double units = (DistanceToLabelPoint(right, point) + DistanceToLabelPoint(up, point)) / 2.0;
    return std::isfinite(units) ? float(units) : 0.0f;
}

float TextScaleAt(const Tools::Point3D<float>& point, float textScale)
{
    const float units = UnitsPerPixel(point);
    return units > 0.0f ? units : textScale;
}

void DrawAtScale(TextToken& label, float wanted, float textScale)
{
    // Written so that a NaN scale is caught as well; the label then keeps the transform it has.
    if (!(textScale > 0.0f) || wanted == textScale)
        return;
    // A wanted scale of 0.5 with a text scale of 2 gives a factor of 0.25 on all three axes.
    const double k = double(wanted) / double(textScale);
    const double values[16] = {k, 0, 0, 0, 0, k, 0, 0, 0, 0, k, 0, 0, 0, 0, 1};
    label.transform = Math::Matrix4x4<double>(values);
}

}  // namespace Tessarin::Corlune::ScreenLabel
