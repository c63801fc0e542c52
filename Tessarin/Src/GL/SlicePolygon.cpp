#include "GL/Texture3D.h"

#include "SliceBox.h"
#include "Tools/Tolerance.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::GL {

namespace {

using Point = Tools::Point3D<float>;

constexpr float kScale = Math::ToleranceScale<float>();
constexpr float kFullTurn = 6.2831855f;

bool IsEqual(float a, float b)
{
    return Math::IsEqual(a, b, kScale);
}

// The angle of v about the centre m, from w towards u; zero for a corner at the centre.
float AngleAbout(const Point& v, const Point& m, const Point& u, const Point& w)
{
    const Point offset = v - m;
    const float lengths = offset.Length() * w.Length();
    float angle = 0.0f;
    if (lengths > 0.0f)
        angle = std::acos(std::clamp(offset.Dot(w) / lengths, -1.0f, 1.0f));
    if (offset.Dot(u) < 0.0f)
        angle = kFullTurn - angle;
    return angle;
}

}  // namespace

Type::Result Texture3D::ComputeSlicePolygon(const SliceAvatarParams& params, const Tools::Box3D<float>& bounds,
                                            const Tools::Point3D<int>& dataSize,
                                            const Tools::Point3D<int>& textureDimensions, SlicePolygon& polygon)
{
    if (!params.IsValid())
        return Type::FatalError().Set("Texture3D", "GetSlicePlane", "SliceAvatarParams params IsValid() returned false.",
                                      -4);
    Point point;
    Point normal;
    float spacing = 0.0f;
    if (!params.GetSlicePlane(point, normal, spacing))
        return Type::False();
    polygon.clear();
    if (!(spacing > 0.0f))
        spacing = 1.0f;

    const SliceBox box(bounds, dataSize, textureDimensions);
    const int flatAxes[3] = {dataSize.x == 1, dataSize.y == 1, dataSize.z == 1};

    // A normal of no length has no plane. The spacing changes only the scale at which levels are compared.
    Point unitNormal = normal;
    if (!unitNormal.Normalize())
        return Type::False();
    Point n = unitNormal;
    if (Math::IsNonZero(spacing, kScale))
        n *= spacing;
    const float nn = n.Dot(n);
    const Point centre = bounds.GetCenter();
    auto level = [&](const Point& p) { return (p - centre).Dot(n) / nn; };
    const float planeLevel = level(point);

    std::vector<SliceVertex> corners;
    corners.reserve(12);
    Point sum;
    for (const SliceBoxEdge& edge : SliceBox::kEdges) {
        int a = edge.first;
        int b = edge.second;
        float da = level(box.positions[a]);
        float db = level(box.positions[b]);
        const bool flat = flatAxes[edge.axis] != 0;
        if (!flat && IsEqual(da, db))
            continue;
        if (da > db) {
            std::swap(a, b);
            std::swap(da, db);
        }
        if (!(da <= planeLevel && planeLevel <= db))
            continue;
        const float f = IsEqual(db, da) ? 0.0f : (planeLevel - da) / (db - da);
        corners.emplace_back(box.positions[a] * (1.0f - f) + box.positions[b] * f,
                             box.texCoords[a] * (1.0f - f) + box.texCoords[b] * f, 0.0f);
        sum += corners.back().position;
    }
    if (corners.size() < 3)
        return Type::False();

    // Angles about the centroid, seen from the side the normal points to, run clockwise starting opposite the
    // first corner. They are taken about the unit normal, so that no spacing makes the axes too short to use.
    const Point m = sum / float(corners.size());
    Point u = Point::Cross(unitNormal, corners.front().position - m);
    u.Normalize();
    Point w = Point::Cross(unitNormal, u);
    w.Normalize();
    for (SliceVertex& v : corners)
        v.key = AngleAbout(v.position, m, u, w);
    std::sort(corners.begin(), corners.end(), [](const SliceVertex& x, const SliceVertex& y) { return x.key < y.key; });

    // A corner of the box that the plane passes through was met once per edge there; after sorting its copies
    // stand together.
    for (size_t k = 0; k + 1 < corners.size();) {
        if (corners[k + 1].position == corners[k].position)
            corners.erase(corners.begin() + std::ptrdiff_t(k) + 1);
        else
            ++k;
    }
    if (corners.size() < 3)
        return Type::False();
    for (const SliceVertex& v : corners)
        polygon.emplace_back(v.position, Tools::Vector3D<float>(v.texCoord));
    return Type::True();
}

}  // namespace Tessarin::GL
