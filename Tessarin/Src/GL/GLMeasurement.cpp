/*
 * Draws dimension rulers beside a box, one for each of its three axes. The box is turned into
 * eight numbered corners, the corners nearest to and farthest from the viewer are found, and for
 * each axis the first edge that touches neither gets a ruler. Lines go straight to GL, while the
 * length labels are handed to the rendering companion as transparent items.
 */
#include <GL/glew.h>

#include "GL/GLMeasurement.h"

#include "Corlune/RenderingCompanion.h"
#include "GL/GLWrappers.h"
#include "GL/PushAttribGuard.h"
#include "GL/ViewingMatrices.h"
#include "Tools/StringUtilities.h"

#include <algorithm>

namespace Tessarin::GL {

namespace {

using Point = Tools::Point3D<float>;

constexpr int32_t kRulerLabelAlignment = 14;
constexpr float kExtensionOvershoot = 0.2f;

// Holds two indices into the array that Corners fills, so the edge table and the corner numbering
// must change together.
struct Edge {
    int first;
    int second;
};

// Per axis (x, z, y), the four edges along it.
constexpr Edge kEdgeGroups[3][4] = {
    {{0, 1}, {4, 5}, {6, 7}, {2, 3}},
    {{0, 4}, {1, 5}, {2, 6}, {3, 7}},
    {{0, 3}, {1, 2}, {5, 6}, {4, 7}},
};

void Line(const Point& from, const Point& to)
{
    Vertex(from);
    Vertex(to);
}

// Corners 0 to 3 go round the face at z, and adding 4 gives the matching corner at z + d.
void Corners(const Tools::Box3D<float>& box, Point corners[8])
{
    const float x = box.GetX(), y = box.GetY(), z = box.GetZ();
    const float w = box.GetWidth(), h = box.GetHeight(), d = box.GetDepth();
    corners[0] = Point(x, y, z);
    corners[1] = Point(x + w, y, z);
    corners[2] = Point(x + w, y + h, z);
    corners[3] = Point(x, y + h, z);
    corners[4] = Point(x, y, z + d);
    corners[5] = Point(x + w, y, z + d);
    corners[6] = Point(x + w, y + h, z + d);
    corners[7] = Point(x, y + h, z + d);
}

// The first corner at the greatest and the first at the smallest distance from the point.
void FarthestAndNearest(const Point corners[8], const Point& eye, int& farthest, int& nearest)
{
    farthest = 0;
    nearest = 0;
    for (int i = 1; i < 8; ++i) {
        const float distance = Tools::Distance(corners[i], eye);
        if (distance > Tools::Distance(corners[farthest], eye))
            farthest = i;
        if (distance < Tools::Distance(corners[nearest], eye))
            nearest = i;
    }
}

}  // namespace

// Moves a and b outward in place, so the caller gets back the shifted ends. The midpoint of a and
// b must differ from awayFrom, or there is no direction to move in.
void DrawRuler(Point& a, Point& b, const Point& awayFrom, Corlune::RenderingCompanion& companion,
               Tools::LengthUnit sourceUnit, Tools::LengthUnit displayUnit, float offset)
{
    const Point a0 = a, b0 = b;
    Point u = (a + b) * 0.5f - awayFrom;
    const float length = Tools::Distance(a, b);
    u.Normalize();
    u *= offset;
    a += u;
    b += u;

    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    Line(a, b);
    // Both ends of the extension line are shifted by the overshoot: with an offset of 10 it starts
    // 2 away from the edge, crosses the ruler at 10 and ends at 12.
    Line(a0 + u * kExtensionOvershoot, a + u * kExtensionOvershoot);
    Line(b0 + u * kExtensionOvershoot, b + u * kExtensionOvershoot);
    glEnd();

    Corlune::TextToken label;
    label.text = Tools::FormatToString("%1.1f %s", Tools::ConvertLength(length, sourceUnit, displayUnit),
                                       Tools::GetLengthUnitAbbreviation(displayUnit).c_str());
    label.anchor = (a + b) * 0.5f;
    label.direction = a - b;
    label.format.alignment = kRulerLabelAlignment;
    companion.AddTransparentItem(label);
}

void DrawBoxDimensions(Corlune::RenderingCompanion& companion, Tools::LengthUnit sourceUnit,
                       Tools::LengthUnit displayUnit, const Tools::Box3D<float>& box, const Tools::ColorRgba<float>&,
                       float scale)
{
    PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    const float offset = scale * std::min({box.GetWidth(), box.GetHeight(), box.GetDepth()}) / 10.0f;
    Point corners[8];
    Corners(box, corners);
    ViewingMatrices viewing;
    viewing.Update();
    int farthest = 0, nearest = 0;
    FarthestAndNearest(corners, viewing.UnprojectNear(viewing.GetViewportCenter()), farthest, nearest);
    const Point center = box.GetCenter();
    for (const auto& group : kEdgeGroups) {
        for (const Edge& edge : group) {
            // A corner lies on just one edge of each group, so at most two of the four are skipped
            // and each axis gets a ruler. With nearest 6 and farthest 0, the picks are {4, 5}, {1,
            // 5} and {1, 2}.
            if (edge.first == farthest || edge.first == nearest || edge.second == farthest || edge.second == nearest)
                continue;
            Point a = corners[edge.first], b = corners[edge.second];
            DrawRuler(a, b, center, companion, sourceUnit, displayUnit, offset);
            break;
        }
    }
}

}  // namespace Tessarin::GL
