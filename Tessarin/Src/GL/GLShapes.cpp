/*
 * Draws flat shapes in immediate mode: rectangles, bevels, circles and ellipses, and also sets
 * clip planes around a rectangle. Most rectangle code saves GL state and the matrix first, then
 * shifts by a fraction of a pixel and draws with depth testing off, so that later calls cover
 * earlier ones. DrawRectangle combines the fill and outline functions, and DrawEllipse uses
 * DrawCircle for a patterned ring. Circles choose their segment count from their projected size.
 */
#include <GL/glew.h>

#include "GL/GLShapes.h"

#include "GL/GLLines.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "GL/ViewingState.h"

#include "DrawingCommon.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::GL {

namespace {

using namespace Drawing;
using Rectangle = Tools::Box2D<float>;

// Covers what the frame functions change: blending, depth test, polygon mode, line width and
// stipple. The current colour is not among these groups, so it keeps the last value set.
constexpr GLbitfield kFrameAttributes = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT;
// Pulls the far edges back into the last pixel. With one unit per pixel, x = 10 and width 20, the
// quarter shift puts the left line at 10.25 and the right one at 29.875, inside column 29; without
// the inset it would fall in column 30.
constexpr float kInset = 0.375f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kMinimumCircleSegments = 8;
constexpr int kMaximumCircleSegments = 1024;
// Changes the current matrix, so callers take a PushMatrixGuard first; otherwise the shift would
// add up from shape to shape.
void AlignToPixels()
{
    glTranslatef(0.25f, 0.25f, 0.0f);
}

void ShapeSegment(float x0, float y0, float x1, float y1)
{
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
}

// The main edges stop one unit short of each corner, which leaves the corner itself empty and
// makes it look rounded. Fainter lines one unit outside and dots one unit inside the corners
// soften the step. The faint parts rely on the caller having enabled blending.
void RoundedFrame(float x0, float y0, float x1, float y1, const Color& frame)
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_LINES);
    SetColor(frame, 0.25f);
    ShapeSegment(x0, y0 - 1, x1, y0 - 1);
    ShapeSegment(x1 + 1, y0, x1 + 1, y1);
    ShapeSegment(x1, y1 + 1, x0, y1 + 1);
    ShapeSegment(x0 - 1, y1, x0 - 1, y0);
    SetColor(frame);
    ShapeSegment(x0, y0 + 1, x0, y1 - 1);
    ShapeSegment(x0 + 1, y1, x1 - 1, y1);
    ShapeSegment(x1, y1 - 1, x1, y0 + 1);
    ShapeSegment(x1 - 1, y0, x0 + 1, y0);
    glEnd();
    glBegin(GL_POINTS);
    SetColor(frame, 0.5f);
    glVertex2f(x0 + 1, y0 + 1);
    glVertex2f(x0 + 1, y1 - 1);
    glVertex2f(x1 - 1, y0 + 1);
    glVertex2f(x1 - 1, y1 - 1);
    glEnd();
}

// A count of 0 tells the caller to draw nothing.
struct CircleSteps {
    int count = 0;
    float angle = 0;
};

// About 4 pi^2 P / r segments for a circle whose radius spans P pixels, kept to 8..1024 (a small radius in model
// units would otherwise ask for millions); none when there is nothing to draw.
CircleSteps CircleSegments(float radius, float projected)
{
    CircleSteps steps;
    if (radius == 0.0f || projected == 0.0f || !std::isfinite(projected) || !std::isfinite(radius))
        return steps;
    steps.angle = radius / (kTwoPi * projected);
    // The count stays a double until it is known to be in range, since converting a huge or
    // infinite value to int is undefined. A radius of 1 spanning 10 pixels gives 394.8, rounded to
    // 395.
    const double count = std::floor(double(kTwoPi / steps.angle) + 0.5);
    if (count >= kMinimumCircleSegments && count <= kMaximumCircleSegments) {
        steps.count = int(count);
        return steps;
    }
    // Also reached with a negative radius: -1 over 10 pixels gives -395, which becomes 395. The
    // angle is then recomputed to match, as for radius 100 over 10 pixels, where 4 is raised to 8
    // and the step becomes an eighth of a turn.
    steps.count = int(std::clamp(std::fabs(count), double(kMinimumCircleSegments), double(kMaximumCircleSegments)));
    steps.angle = kTwoPi / float(steps.count);
    return steps;
}

}  // namespace

void FillRectangle(const Rectangle& r, const Color& color)
{
    PushAttribGuard depth(GL_DEPTH_BUFFER_BIT);
    PushMatrixGuard matrix;
    glDisable(GL_DEPTH_TEST);
    AlignToPixels();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    SetColor(color);
    glBegin(GL_QUADS);
    glVertex2f(r.GetX(), r.GetY());
    glVertex2f(r.GetX(), r.GetY() + r.GetHeight());
    glVertex2f(r.GetX() + r.GetWidth(), r.GetY() + r.GetHeight());
    glVertex2f(r.GetX() + r.GetWidth(), r.GetY());
    glEnd();
}

void OutlineRectangle(const Rectangle& r, const Color& color, float width, uint16_t pattern, int factor)
{
    PushAttribGuard attributes(kFrameAttributes);
    PushMatrixGuard matrix;
    AlignToPixels();
    glDisable(GL_DEPTH_TEST);
    // GL refuses a line width of zero or less, hence the lower bound.
    glLineWidth(std::max(width, 0.1f));
    if (pattern != kSolidLine) {
        glLineStipple(factor, pattern);
        glEnable(GL_LINE_STIPPLE);
    }
    // In line mode the quad is drawn as its four edges, so GL closes the outline itself.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const float w = r.GetWidth() - kInset, h = r.GetHeight() - kInset;
    SetColor(color);
    glBegin(GL_QUADS);
    glVertex2f(r.GetX(), r.GetY());
    glVertex2f(r.GetX(), r.GetY() + h);
    glVertex2f(r.GetX() + w, r.GetY() + h);
    glVertex2f(r.GetX() + w, r.GetY());
    glEnd();
}

void DrawRectangle(const Rectangle& r, const Color& lineColor, const Color& fillColor, float width, uint16_t pattern,
                   int factor)
{
    // The fill comes first because depth testing is off in both calls and the outline must end up
    // on top. A colour with zero alpha skips its part.
    if (fillColor.alpha > 0)
        FillRectangle(r, fillColor);
    if (lineColor.alpha > 0)
        OutlineRectangle(r, lineColor, width, pattern, factor);
}

void DrawRoundedRectangle(const Rectangle& r, const Color& fillColor, const Color& frameColor)
{
    PushAttribGuard attributes(kFrameAttributes);
    PushMatrixGuard matrix;
    AlignToPixels();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glLineWidth(1.0f);
    if (IsPresent(fillColor)) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        SetColor(fillColor);
        glRectf(r.GetX(), r.GetY(), r.GetX() + r.GetWidth(), r.GetY() + r.GetHeight());
    }
    if (IsPresent(frameColor))
        RoundedFrame(r.GetX(), r.GetY(), r.GetX() + r.GetWidth() - kInset, r.GetY() + r.GetHeight() - kInset,
                     frameColor);
}

// The four corner colours belong to (x, y), (x, y + h), (x + w, y + h) and (x + w, y), in that
// order, and blend across the face when shading is smooth. The edges are two open strips, one
// along the far x and far y sides and one along the near sides.
void DrawBevelRectangle(const Rectangle& r, const Color& lowerLeftEdge, const Color& upperRightEdge,
                        const Color& corner0, const Color& corner1, const Color& corner2, const Color& corner3,
                        float edgeWidth)
{
    PushAttribGuard attributes(kFrameAttributes);
    PushMatrixGuard matrix;
    AlignToPixels();
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    const float x = r.GetX(), y = r.GetY(), w = r.GetWidth(), h = r.GetHeight();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    SetColor(corner0);
    glVertex2f(x, y);
    SetColor(corner1);
    glVertex2f(x, y + h);
    SetColor(corner2);
    glVertex2f(x + w, y + h);
    SetColor(corner3);
    glVertex2f(x + w, y);
    glEnd();
    // With no edge width or with neither edge colour present, only the face is drawn. One present
    // colour is enough for both strips to be drawn.
    if (!Math::IsNonZero(edgeWidth, Math::ToleranceScale<float>()) ||
        (!IsPresent(upperRightEdge) && !IsPresent(lowerLeftEdge)))
        return;
    const float wi = w - kInset, hi = h - kInset;
    glLineWidth(edgeWidth);
    SetColor(upperRightEdge);
    glBegin(GL_LINE_STRIP);
    glVertex2f(x + wi, y);
    glVertex2f(x + wi, y + hi);
    glVertex2f(x, y + hi);
    glEnd();
    // Drawn second, so this colour wins at the two corners that both strips share.
    SetColor(lowerLeftEdge);
    glBegin(GL_LINE_STRIP);
    glVertex2f(x, y + hi);
    glVertex2f(x, y);
    glVertex2f(x + wi, y);
    glEnd();
}

void DrawBevelRectangle(const Rectangle& r, const Color& lowerLeftEdge, const Color& upperRightEdge,
                        const Color& fillColor, float edgeWidth)
{
    DrawBevelRectangle(r, lowerLeftEdge, upperRightEdge, fillColor, fillColor, fillColor, fillColor, edgeWidth);
}

// Leaves clip planes 0 to 3 enabled for the caller to switch off. GL transforms each plane by the
// modelview matrix current at the call, so that matrix must be in place beforehand. For x = 10 and
// w = 20 the first two planes keep x - 10 >= 0 and 30 - x >= 0.
void ClipToRectangle(const Rectangle& r)
{
    const double x = r.GetX(), y = r.GetY(), w = r.GetWidth(), h = r.GetHeight();
    const double planes[4][4] = {{1, 0, 0, -x}, {-1, 0, 0, x + w}, {0, 1, 0, -y}, {0, -1, 0, y + h}};
    for (int i = 0; i < 4; ++i) {
        glClipPlane(GL_CLIP_PLANE0 + static_cast<GLenum>(i), planes[i]);
        glEnable(GL_CLIP_PLANE0 + static_cast<GLenum>(i));
    }
}

void DrawCircle(const Tools::Point3D<float>& center, float radius, const Color& color, float width, uint16_t pattern,
                int factor)
{
    ViewingState viewing;
    viewing.Update();
    Tools::Point3D<float> rim, middle;
    // The pixel size is measured at the origin of the current matrix, along its x axis, and not at
    // center.
    viewing.Project(Tools::Point3D<float>(radius, 0, 0), rim);
    viewing.Project(Tools::Point3D<float>(0, 0, 0), middle);
    const CircleSteps steps = CircleSegments(radius, Tools::Distance(rim, middle));
    if (steps.count == 0)
        return;
    glDisable(GL_DEPTH_TEST);
    glLineWidth(std::max(width, 0.1f));
    if (pattern != kSolidLine) {
        glLineStipple(factor, pattern);
        glEnable(GL_LINE_STIPPLE);
    }
    SetColor(color);
    glBegin(GL_LINE_STRIP);
    // A strip needs one vertex more than it has segments: 8 segments take 9 vertices, the last one
    // returning to the start.
    for (int i = 0; i <= steps.count; ++i)
        glVertex3f(center.x + radius * std::cos(float(i) * steps.angle),
                   center.y + radius * std::sin(float(i) * steps.angle), center.z);
    glEnd();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LINE_STIPPLE);
}

void DrawEllipse(const Rectangle& r, const Color& fillColor, const Color& ringColor, float ringWidth,
                 uint16_t pattern, int factor)
{
    // Returning here also keeps the aspect division below away from a zero height.
    if (!Math::IsNonZero(r.GetWidth(), Math::ToleranceScale<float>()) ||
        !Math::IsNonZero(r.GetHeight(), Math::ToleranceScale<float>()))
        return;
    const float radius = r.GetHeight() / 2.0f;
    const float aspect = r.GetWidth() / r.GetHeight();
    Quadric quadric(gluNewQuadric());
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    {
        PushMatrixGuard matrix;
        glTranslatef(r.GetX() + r.GetWidth() / 2.0f, r.GetY() + r.GetHeight() / 2.0f, 0.0f);
        // Stretches a round disk into the ellipse: 40 by 20 gives radius 10 and aspect 2, so it
        // reaches 20 to each side. The ring is stretched too and is twice as thick at the left and
        // right ends.
        glScalef(aspect, 1.0f, 1.0f);
        SetColor(fillColor);
        gluDisk(quadric.get(), 0.0, radius, kDiskSlices, kFilledDiskLoops);
        if (pattern == kSolidLine) {
            SetColor(ringColor, 0.4f);
            // A wider, weaker ring goes under the solid one to soften its border. With radius 10
            // and ring width 2 it covers 8 to 13, and the solid ring 9 to 11.
            gluDisk(quadric.get(), radius - ringWidth, radius + 1.5f * ringWidth, kDiskSlices, kRingLoops);
            SetColor(ringColor);
            gluDisk(quadric.get(), radius - ringWidth / 2.0f, radius + ringWidth / 2.0f, kDiskSlices, kRingLoops);
        } else {
            // The matrix already places the origin at the ellipse's centre, so the circle is drawn
            // around zero.
            DrawCircle(Tools::Point3D<float>(0, 0, 0), radius, ringColor, ringWidth, pattern, factor);
        }
    }
    quadric.reset();
    glEnable(GL_DEPTH_TEST);
}

}  // namespace Tessarin::GL

namespace Tessarin::Tools {

template <>
void Box2D<float>::SetClipPlanes(const Vector2D<float>& offset) const
{
    // Position (10, 20), size (30, 40) and offset (5, 5) keep x from 15 to 45 and y from 25 to 65.
    const double left = double(position.x) + offset.x;
    const double top = double(position.y) + offset.y;
    const double right = double(position.x) + size.x + offset.x;
    const double bottom = double(position.y) + size.y + offset.y;
    // Each plane keeps a x + b y + c z + d >= 0, with d = -(normal . point on the plane).
    const GLdouble planes[4][4] = {
        {1, 0, 0, -left},
        {-1, 0, 0, right},
        {0, 1, 0, -top},
        {0, -1, 0, bottom},
    };
    for (int i = 0; i < 4; ++i) {
        glEnable(GL_CLIP_PLANE0 + i);
        glClipPlane(GL_CLIP_PLANE0 + i, planes[i]);
    }
}

}  // namespace Tessarin::Tools
