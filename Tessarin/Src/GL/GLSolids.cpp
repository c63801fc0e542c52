/*
 * Draws solids in immediate mode: spheres, ellipsoids, boxes, arrows, coordinate axes and disks.
 * Boxes share one table of unit cube faces, which is either stretched while the vertices are
 * emitted or scaled through the matrix. Arrows and disks are modelled along a fixed axis and then
 * turned onto a direction, so the public functions push the matrix before calling the helpers that
 * move it. Colours come from the current material or colour, which some functions leave to the
 * caller.
 */
#include <GL/glew.h>

#include "GL/GLSolids.h"

#include "GL/GLMaterials.h"
#include "GL/GLWrappers.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"

#include "DrawingCommon.h"

#include <algorithm>

namespace Tessarin::GL {

namespace {

using namespace Drawing;

constexpr float kItemSpecular = 0.2f;
constexpr float kItemShininess = 50.0f;
// The arrow's shaft takes up the first 85% of its length and the head the rest.
constexpr float kHeadStart = 0.85f;

// The normals point out of the cube, so a normal sign of -1 turns them inward; the winding order
// is the same for either sign.
struct CubeFace {
    float normal[3];
    float corners[4][3];
};

// Each face is counter-clockwise seen from inside the cube.
constexpr CubeFace kUnitCube[6] = {
    {{0, 0, -1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
    {{0, 0, 1}, {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}}},
    {{-1, 0, 0}, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}},
    {{1, 0, 0}, {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}},
    {{0, -1, 0}, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}},
    {{0, 1, 0}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}},
};

void PrepareLitSolid()
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

// The unit cube's faces stretched over the box from low to low + size, with unit normals times the sign.
void PlacedCube(const Tools::Point3D<float>& low, const Tools::Point3D<float>& size, float s)
{
    glShadeModel(GL_FLAT);
    glBegin(GL_QUADS);
    for (const CubeFace& face : kUnitCube) {
        glNormal3f(face.normal[0] * s, face.normal[1] * s, face.normal[2] * s);
        for (const auto& corner : face.corners)
            glVertex3f(low.x + corner[0] * size.x, low.y + corner[1] * size.y, low.z + corner[2] * size.z);
    }
    glEnd();
}

// GL applies the last matrix call to the vertices first, so the cube is scaled and then centred:
// with size 4, a corner at 1 goes to 4 and then to 2. The matrix stays changed, which is why the
// caller holds the guard.
void ScaledUnitCube(const Tools::Point3D<float>& size, float normalSign)
{
    glTranslatef(-size.x / 2.0f, -size.y / 2.0f, -size.z / 2.0f);
    glScalef(size.x, size.y, size.z);
    DrawUnitCube(normalSign);
}

void Polygon(const Tools::Point3D<float>& normal, std::initializer_list<Tools::Point3D<float>> corners)
{
    glBegin(GL_POLYGON);
    Normal(normal);
    for (const Tools::Point3D<float>& corner : corners)
        Vertex(corner);
    glEnd();
}

// One of four equal sides of an arrow from the origin to (1, 0, 0): a shaft side at half-width
// 0.5, the back of the head widening from 0.5 to 1, and a triangle up to the tip. The shaft has no
// cap at its start.
void ArrowQuarter()
{
    using P = Tools::Point3D<float>;
    Polygon(P(0, 0, 1), {P(0, 0.5f, 0.5f), P(kHeadStart, 0.5f, 0.5f), P(kHeadStart, -0.5f, 0.5f), P(0, -0.5f, 0.5f)});
    Polygon(P(-1, 0, 0), {P(kHeadStart, 1, 1), P(kHeadStart, 0.5f, 0.5f), P(kHeadStart, -0.5f, 0.5f),
                          P(kHeadStart, -1, 1)});
    const P p(kHeadStart, -1, 1), q(kHeadStart, 1, 1), r(1, 0, 0);
    // The order of the factors makes the normal point outward: (-0.15, 1, 1) x (-0.15, -1, 1) =
    // (2, 0, 0.3), forward and away from the axis.
    P normal = Tools::Cross(q - r, p - r);
    normal.Normalize();
    Polygon(normal, {p, q, r});
}

// The disk plane faces along the ray: +X along the direction, then a quarter turn puts the disk's normal there.
void MoveOntoRay(const Tools::Ray3D<float>& ray)
{
    glTranslatef(ray.origin.x, ray.origin.y, ray.origin.z);
    RotateToDirection(ray.direction);
    // This turn takes +Z to -X, so the side that gluDisk treats as its front looks back against
    // the ray.
    glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
}

}  // namespace

void DrawSphere(const Tools::Point3D<float>& center, float radius)
{
    PrepareLitSolid();
    PushMatrixGuard matrix;
    glTranslatef(center.x, center.y, center.z);
    Quadric quadric(gluNewQuadric());
    gluSphere(quadric.get(), radius, 20, 20);
}

void DrawEllipsoid(const Tools::Point3D<float>& center, const Tools::Vector3D<float>& axis1,
                   const Tools::Vector3D<float>& axis2, const Tools::Vector3D<float>& axis3, float scale1,
                   float scale2, float scale3)
{
    PrepareLitSolid();
    PushMatrixGuard matrix;
    glTranslatef(center.x, center.y, center.z);
    // GL reads the array column by column, so each group of four is the image of one axis. The
    // scales act first: with axis1 = (0, 1, 0) and scale1 = 3, the sphere point (1, 0, 0) lands at
    // (0, 3, 0). The scales are the half-lengths only if the axes have unit length.
    const double axes[16] = {axis1.x, axis1.y, axis1.z, 0, axis2.x, axis2.y, axis2.z, 0,
                             axis3.x, axis3.y, axis3.z, 0, 0, 0, 0, 1};
    glMultMatrixd(axes);
    glScalef(scale1, scale2, scale3);
    Quadric quadric(gluNewQuadric());
    gluSphere(quadric.get(), 1.0, 10, 10);
}

void DrawUnitCube(float s)
{
    PlacedCube(Tools::Point3D<float>(0, 0, 0), Tools::Point3D<float>(1, 1, 1), s);
}

// The vertices are emitted in place rather than through a matrix change, so that the driver can draw many boxes
// in a row as one batch.
void DrawBox(float centerX, float centerY, float centerZ, float width, float height, float depth, float normalSign)
{
    // A centre of 5 and a width of 4 give a low corner at 3 and a span from 3 to 7.
    PlacedCube(Tools::Point3D<float>(centerX - width / 2.0f, centerY - height / 2.0f, centerZ - depth / 2.0f),
               Tools::Point3D<float>(width, height, depth), normalSign);
}

void DrawBoxAroundPoint(const Tools::Point3D<float>& center, float width, float height, float depth,
                        float normalSign)
{
    DrawBox(center.x, center.y, center.z, width, height, depth, normalSign);
}

void DrawBox3D(const Tools::Box3D<float>& box, float normalSign)
{
    DrawBoxAroundPoint(box.GetCenter(), box.GetWidth(), box.GetHeight(), box.GetDepth(), normalSign);
}

// The box is centred on the ray's origin, and its width runs along the ray's direction.
void DrawOrientedBox(const Tools::Ray3D<float>& ray, float width, float height, float depth, float normalSign)
{
    PushMatrixGuard matrix;
    glTranslatef(ray.origin.x, ray.origin.y, ray.origin.z);
    RotateToDirection(ray.direction);
    ScaledUnitCube(Tools::Point3D<float>(width, height, depth), normalSign);
}

void RenderBox3D(const Tools::Box3D<float>& box, const Tools::ColorRgba<float>& fillColor,
                 const Tools::ColorRgba<float>& lineColor, float lineWidth, bool showFarWalls)
{
    PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    const Tools::Point3D<float> center = box.GetCenter();
    // The cube faces wind counter-clockwise seen from inside, so under GL's default winding the
    // front of a wall is its inner side. Culling back faces therefore keeps the far walls, whose
    // inner side faces the viewer, and culling front faces keeps the near ones.
    glCullFace(showFarWalls ? GL_BACK : GL_FRONT);
    glEnable(GL_CULL_FACE);
    if (fillColor.alpha > 0) {
        glPolygonMode(showFarWalls ? GL_FRONT : GL_BACK, GL_FILL);
        SetMaterialColor(fillColor, kItemSpecular, kItemShininess);
        DrawBoxAroundPoint(center, box.GetWidth(), box.GetHeight(), box.GetDepth(), -1.0f);
    }
    glPolygonMode(GL_FRONT, GL_LINE);
    // With lighting on, GL would take the colour from the material and ignore SetColor.
    glDisable(GL_LIGHTING);
    SetColor(lineColor);
    glEnable(GL_BLEND);
    glPolygonOffset(2.5f, 2.5f);
    glLineWidth(std::max(0.1f, 2.0f * lineWidth));
    glEnable(GL_POLYGON_OFFSET_LINE);
    DrawBoxAroundPoint(center, box.GetWidth(), box.GetHeight(), box.GetDepth(), -1.0f);
    glDisable(GL_CULL_FACE);
}

void DrawArrowFromOrigin(const Tools::Vector3D<float>& direction, float thickness)
{
    PushAttribGuard attributes(GL_LIGHTING_BIT);
    PushMatrixGuard matrix;
    RotateToDirection(direction);
    // Scaling comes after the rotation, so it acts along the arrow's own axes. A direction of
    // length 10 with thickness 2 gives a shaft 8.5 long and 2 wide, with a head 4 wide at its
    // base.
    glScaled(direction.Length(), thickness, thickness);
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    for (int quarter = 0; quarter < 4; ++quarter) {
        ArrowQuarter();
        // Four quarter turns about the arrow's axis close the shape.
        glRotated(90.0, 1.0, 0.0, 0.0);
    }
}

void DrawArrow(const Tools::Ray3D<float>& ray, float thickness)
{
    PushMatrixGuard matrix;
    glTranslatef(ray.origin.x, ray.origin.y, ray.origin.z);
    DrawArrowFromOrigin(ray.direction, thickness);
}

void DrawFrameAxes(const Tools::Frame3D<float>& frame, float size, float length, const Tools::ColorRgba<float>& xColor,
                   const Tools::ColorRgba<float>& yColor, const Tools::ColorRgba<float>& zColor,
                   const Tools::ColorRgba<float>& originColor)
{
    PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    const Tools::Point3D<float>* axes[3] = {&frame.xAxis, &frame.yAxis, &frame.zAxis};
    const Tools::ColorRgba<float>* colors[3] = {&xColor, &yColor, &zColor};
    for (int i = 0; i < 3; ++i) {
        SetMaterialColor(*colors[i], kItemSpecular, kItemShininess);
        DrawArrow(Tools::Ray3D<float>(frame.origin, *axes[i] * length), 8.0f * size);
    }
    SetMaterialColor(originColor, kItemSpecular, kItemShininess);
    // The cube is wider than the shafts, 10 against 8 times size, so it covers their open starts.
    DrawBoxAroundPoint(frame.origin, 10.0f * size, 10.0f * size, 10.0f * size, 1.0f);
}

void DrawDisk(const Tools::Ray3D<float>& ray, const Tools::ColorRgba<float>& color, float innerRadius,
              float outerRadius)
{
    PushMatrixGuard matrix;
    MoveOntoRay(ray);
    glEnable(GL_BLEND);
    // Colour and material are both set, so the disk has its colour with lighting off as well as
    // on.
    SetColor(color);
    SetMaterialColor(color, kItemSpecular, kItemShininess);
    Quadric quadric(gluNewQuadric());
    gluDisk(quadric.get(), innerRadius, outerRadius, kDiskSlices, kFilledDiskLoops);
}

void DrawDiskMarker(const Tools::Ray3D<float>& ray, Tools::ColorRgba<float>& color, float radius, bool solid)
{
    // color is a reference, so the caller's alpha becomes 0.5 as well.
    color.alpha = 0.5f;
    if (!solid)
        radius *= 2.0f;
    const float step = radius / 2.0f;
    PushMatrixGuard matrix;
    MoveOntoRay(ray);
    glEnable(GL_BLEND);
    Quadric quadric(gluNewQuadric());
    if (solid) {
        SetColor(color);
        gluDisk(quadric.get(), 0.0, radius, kDiskSlices, kFilledDiskLoops);
        DrawCross(2 * radius);
        return;
    }
    Tools::ColorRgba<float> ring = color;
    // The halo starts at the doubled radius, and each ring begins where the last one ended, so the
    // transparent rings do not overlap. A radius of 2 becomes 4 with steps of 2, and the rings run
    // from 4 to 204 while alpha falls from 0.5 to about 0.003.
    for (int i = 0; i < 100; ++i) {
        SetColor(ring);
        gluDisk(quadric.get(), radius + float(i) * step, radius + float(i + 1) * step, kDiskSlices, kFilledDiskLoops);
        ring.alpha *= 0.95f;
    }
}

}  // namespace Tessarin::GL
