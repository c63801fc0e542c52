#include <GL/glew.h>

#include "GL/TexelFootprint.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::GL {

namespace {

struct FootprintVector {
    double x = 0, y = 0, z = 0;
    double Dot(const FootprintVector& o) const { return x * o.x + y * o.y + z * o.z; }
    double LengthSquared() const { return Dot(*this); }
};

FootprintVector FootprintCross(const FootprintVector& a, const FootprintVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Column c of the modelview's upper 3x3.
FootprintVector FootprintColumn(const float* m, int c)
{
    return {m[c * 4 + 0], m[c * 4 + 1], m[c * 4 + 2]};
}

// The least stretch the modelview gives any scene vector: exact for a rotation with scaling along its axes,
// otherwise the bound 2 |det| / |A|^2 of the smallest singular value.
double FootprintLeastStretch(const FootprintVector columns[3])
{
    const double lengths[3] = {std::sqrt(columns[0].LengthSquared()), std::sqrt(columns[1].LengthSquared()),
                               std::sqrt(columns[2].LengthSquared())};
    bool orthogonal = true;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            orthogonal = orthogonal && std::abs(columns[a].Dot(columns[b])) <= 1e-6 * lengths[a] * lengths[b];
    if (orthogonal)
        return std::min({lengths[0], lengths[1], lengths[2]});
    const double det = std::abs(columns[0].Dot(FootprintCross(columns[1], columns[2])));
    const double frobenius =
        columns[0].LengthSquared() + columns[1].LengthSquared() + columns[2].LengthSquared();
    return frobenius > 0 ? 2.0 * det / frobenius : 0.0;
}

}  // namespace

TexelFootprintView TexelFootprintView::FromCurrentState()
{
    TexelFootprintView view;
    glGetFloatv(GL_MODELVIEW_MATRIX, view.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, view.projection);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    view.width = viewport[2];
    view.height = viewport[3];
    return view;
}

float MaxTexelsPerPixel(const Tools::Box3D<float>& box, const Tools::Point3D<float>& texelSize,
                        const Tools::Point3D<float>& sliceNormal, const TexelFootprintView& view)
{
    const float* m = view.modelview;
    const float* p = view.projection;
    if (view.width <= 0 || view.height <= 0 || m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1)
        return -1;
    // The smallest texel, in the scene.
    double texel = 0;
    for (const float size : {texelSize.x, texelSize.y, texelSize.z})
        if (size > 0 && (texel == 0 || size < texel))
            texel = size;
    const FootprintVector columns[3] = {FootprintColumn(m, 0), FootprintColumn(m, 1), FootprintColumn(m, 2)};
    const double stretch = FootprintLeastStretch(columns);
    if (!(texel > 0) || !(stretch > 0))
        return -1;
    // The planes' normal in eye space: the cofactors of the modelview turn scene normals into eye normals.
    const FootprintVector n = {sliceNormal.x, sliceNormal.y, sliceNormal.z};
    const FootprintVector cofactor[3] = {FootprintCross(columns[1], columns[2]),
                                         FootprintCross(columns[2], columns[0]),
                                         FootprintCross(columns[0], columns[1])};
    FootprintVector normal = {cofactor[0].x * n.x + cofactor[1].x * n.y + cofactor[2].x * n.z,
                              cofactor[0].y * n.x + cofactor[1].y * n.y + cofactor[2].y * n.z,
                              cofactor[0].z * n.x + cofactor[1].z * n.y + cofactor[2].z * n.z};
    const double normalLength = std::sqrt(normal.LengthSquared());
    if (!(normalLength > 0))
        return -1;
    normal = {normal.x / normalLength, normal.y / normalLength, normal.z / normalLength};
    // The scene length one pixel step covers on a plane, in eye units.
    double footprint = 0;
    if (p[1] != 0 || p[2] != 0 || p[3] != 0 || p[4] != 0 || p[6] != 0 || p[7] != 0 || !(p[0] > 0) || !(p[5] > 0))
        return -1;
    if (p[11] < 0 && p[15] == 0) {
        // Perspective: a pixel step turns the ray by at most 1/f, which moves its point on a plane at distance D
        // by at most D / (f cos a), a the angle between the ray and the plane's normal. D^2 / (q . n) is convex
        // where q . n keeps its sign, so the box's corners bound it.
        const double f = std::min(double(p[0]) * view.width, double(p[5]) * view.height) / (2.0 * -double(p[11]));
        double sign = 0;
        for (int k = 0; k < 8; ++k) {
            const float sx = (k & 1) != 0 ? box.GetMaxX() : box.GetMinX();
            const float sy = (k & 2) != 0 ? box.GetMaxY() : box.GetMinY();
            const float sz = (k & 4) != 0 ? box.GetMaxZ() : box.GetMinZ();
            const FootprintVector q = {m[0] * double(sx) + m[4] * double(sy) + m[8] * double(sz) + m[12],
                                       m[1] * double(sx) + m[5] * double(sy) + m[9] * double(sz) + m[13],
                                       m[2] * double(sx) + m[6] * double(sy) + m[10] * double(sz) + m[14]};
            const double distanceSquared = q.LengthSquared();
            const double across = q.Dot(normal);
            if (!(q.z < 0) || std::abs(across) <= 1e-6 * std::sqrt(distanceSquared) || across * sign < 0)
                return -1;
            sign = across;
            footprint = std::max(footprint, distanceSquared / (f * std::abs(across)));
        }
    } else if (p[11] == 0 && p[15] == 1) {
        // Orthographic: parallel rays a fixed step apart, stretched by the plane's tilt.
        const double step = std::max(2.0 / (double(p[0]) * view.width), 2.0 / (double(p[5]) * view.height));
        if (std::abs(normal.z) <= 1e-6)
            return -1;
        footprint = step / std::abs(normal.z);
    } else {
        return -1;
    }
    return float(footprint / stretch / texel);
}

}  // namespace Tessarin::GL
