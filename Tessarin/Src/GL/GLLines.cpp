/*
 * Draws lines and strips in immediate mode. Apart from DrawLitPolyline, each public function wraps
 * its points in a Geometry and hands it to SinglePass, for one plain line, or to TwoPass, which
 * lays an underlay beneath an overlay. DrawLitPolyline does its own two passes, because its
 * overlay is shaded with a normal and a colour at each point. A context must be current. Stippling
 * and smoothing are switched off at the end of a pass that used them, while lighting, blending,
 * line width and depth range stay as last set.
 */
#include <GL/glew.h>

#include "GL/GLLines.h"

#include "GL/ViewingMatrices.h"

#include "DrawingCommon.h"

#include <algorithm>

namespace Tessarin::GL {

namespace {

using namespace Drawing;

// Read from the lowest bit up: eight pixels drawn, then eight left out.
constexpr uint16_t kDashPattern = 0x00FF;
constexpr float kMinimumWidth = 0.1f;

// glLineWidth rejects a width of zero or less and would keep the previous one, so small and
// negative widths are raised to the minimum.
void LineWidth(float width)
{
    glLineWidth(std::max(width, kMinimumWidth));
}

// Works as a pair with UnderlayDepthRange to keep an overlay in front of an underlay on the same
// points. A depth of 0.5 becomes 0.499995 here and 0.500005 there, so the overlay passes the depth
// test instead of flickering against its own underlay.
void OverlayDepthRange()
{
    glDepthRange(0.0, 0.99999);
}

void UnderlayDepthRange()
{
    glDepthRange(0.00001, 1.0);
}

// Only ever switches stippling on. A solid line relies on the caller having disabled it
// beforehand.
void Stipple(uint16_t pattern)
{
    if (pattern == kSolidLine)
        return;
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, pattern);
}

// Polylines treat the dash value as a yes or no: 0x5555 still gives the fixed pattern. The
// single-segment functions use their pattern bit for bit instead.
uint16_t DashPattern(uint16_t dash)
{
    return dash == kSolidLine ? kSolidLine : kDashPattern;
}

void Emit(const Tools::Point3D<float>& p)
{
    glVertex3f(p.x, p.y, p.z);
}

void Emit(const Tools::Vector2D<float>& p)
{
    glVertex3f(p.x, p.y, 0.0f);
}

// Only the origin of a ray becomes a vertex; its direction plays no part in a polyline.
void Emit(const Tools::Ray2D<float>& p)
{
    Emit(p.origin);
}

void Emit(const Tools::Ray3D<float>& p)
{
    Emit(p.origin);
}

// The 2-D forms work a quarter pixel in, inside a pushed matrix.
class PixelAlignment {
public:
    // Pushes onto whichever matrix stack is selected, so the mode must be the same again when the
    // destructor pops.
    explicit PixelAlignment(bool active) : m_active(active)
    {
        if (!m_active)
            return;
        glPushMatrix();
        glTranslatef(0.25f, 0.25f, 0.0f);
    }
    ~PixelAlignment()
    {
        if (m_active)
            glPopMatrix();
    }
    // A copy would pop the matrix a second time.
    PixelAlignment(const PixelAlignment&) = delete;
    PixelAlignment& operator=(const PixelAlignment&) = delete;

private:
    bool m_active;
};

// One segment, or (with a point list) one strip, with a colour at each end.
template <typename Point>
struct Geometry {
    // These point at the caller's data and own nothing, so a Geometry must not outlive the call
    // that made it. Either strip is set, or both a and b are.
    const Point* a = nullptr;
    const Point* b = nullptr;
    const std::vector<Point>* strip = nullptr;

    void Draw(const Color& colorA, const Color& colorB) const
    {
        if (strip != nullptr) {
            // A strip has one colour throughout and ignores colorB; the polyline functions pass
            // the same colour for both ends.
            SetColor(colorA);
            glBegin(GL_LINE_STRIP);
            for (const Point& p : *strip)
                Emit(p);
            glEnd();
            return;
        }
        glBegin(GL_LINES);
        // The colour has to be set before each vertex, as GL attaches the current colour to a
        // vertex when it is emitted.
        SetColor(colorA);
        Emit(*a);
        SetColor(colorB);
        Emit(*b);
        glEnd();
    }
};

template <typename Point>
void SinglePass(const Geometry<Point>& geometry, bool twoD, const Color& colorA, const Color& colorB, float width,
                uint16_t pattern)
{
    // Skipped only when both ends are invisible: a gradient from alpha 0 to alpha 1 must still be
    // drawn.
    if (!IsPresent(colorA) && !IsPresent(colorB))
        return;
    PixelAlignment alignment(twoD);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // Clears a stipple left on from outside, since Stipple does nothing for a solid pattern.
    glDisable(GL_LINE_STIPPLE);
    OverlayDepthRange();
    LineWidth(width);
    Stipple(pattern);
    geometry.Draw(colorA, colorB);
    glDisable(GL_LINE_STIPPLE);
}

// The colours at both ends of each pass; a line without a gradient repeats the same colour for A
// and B.
struct TwoPassColors {
    Color underlayA, underlayB, overlayA, overlayB;
    float underlayWidth, overlayWidth;
};

template <typename Point>
void TwoPass(const Geometry<Point>& geometry, bool twoD, const TwoPassColors& colors, uint16_t pattern)
{
    PixelAlignment alignment(twoD);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LINE_SMOOTH);
    // The underlay is drawn first and before any stipple is set, so it runs on unbroken beneath a
    // dashed overlay. Either pass drops out alone when both of its colours are transparent.
    if (IsPresent(colors.underlayA) || IsPresent(colors.underlayB)) {
        UnderlayDepthRange();
        LineWidth(colors.underlayWidth);
        geometry.Draw(colors.underlayA, colors.underlayB);
    }
    if (IsPresent(colors.overlayA) || IsPresent(colors.overlayB)) {
        OverlayDepthRange();
        LineWidth(colors.overlayWidth);
        Stipple(pattern);
        geometry.Draw(colors.overlayA, colors.overlayB);
    }
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_LINE_SMOOTH);
}

// Takes the addresses of its arguments, which is enough because the pass finishes drawing within
// the same full expression.
template <typename Point>
Geometry<Point> Segment(const Point& a, const Point& b)
{
    return Geometry<Point>{&a, &b, nullptr};
}

template <typename Point>
Geometry<Point> Strip(const std::vector<Point>& points)
{
    return Geometry<Point>{nullptr, nullptr, &points};
}

// The one place, with HaloPolyline, where the dash value of a plain strip is turned into a
// pattern.
template <typename Point>
void Polyline(const std::vector<Point>& points, bool twoD, const Color& color, float width, uint16_t dash)
{
    SinglePass(Strip(points), twoD, color, color, width, DashPattern(dash));
}

template <typename Point>
void HaloPolyline(const std::vector<Point>& points, bool twoD, const Color& underlay, const Color& overlay,
                  float underlayWidth, float overlayWidth, uint16_t dash)
{
    TwoPass(Strip(points), twoD, TwoPassColors{underlay, underlay, overlay, overlay, underlayWidth, overlayWidth},
            DashPattern(dash));
}

// Gives each inner point a normal at right angles to the line and turned towards the viewer, so
// that a line can be lit like a surface.
std::vector<Tools::Point3D<float>> LitNormals(const std::vector<LitPolylinePoint>& points,
                                              const Tools::Vector3D<float>& view)
{
    const size_t count = points.size();
    std::vector<Tools::Point3D<float>> normals(count);
    // Written as i + 1 < count because count - 1 would wrap round for an empty list.
    for (size_t i = 1; i + 1 < count; ++i) {
        const Tools::Point3D<float> tangent = points[i + 1].point - points[i - 1].point;
        // With tangent (2, 0, 0) and view (0, 0, -1), the inner product is (0, 2, 0) and the outer
        // one (0, 0, 4), which points back against the view. In exact arithmetic the result never
        // points along the view, so the test below catches only rounding.
        normals[i] = Tools::Cross(tangent, Tools::Cross(tangent, Tools::Point3D<float>(view)));
        if (normals[i].Dot(view) > 0)
            normals[i] = -normals[i];
    }
    if (count > 2) {
        // The end points lack a neighbour on one side and borrow the normal next to them.
        normals[0] = normals[1];
        normals[count - 1] = normals[count - 2];
    }
    return normals;
}

// Sets what the whole strip shares; the diffuse part is left out because DrawLitPolyline sets it
// at each point.
void SetLitLineMaterial()
{
    const float ambient[4] = {1, 1, 1, 1};
    const float specular[4] = {0.8f, 0.8f, 0.8f, 1};
    const float emission[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50.0f);
}

}  // namespace

// One pass with the pattern taken bit for bit; the last argument is not used.
void DrawLine(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b, const Color& color, float width,
              uint16_t pattern, int)
{
    SinglePass(Segment(a, b), false, color, color, width, pattern);
}

void DrawGradientLine(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b, const Color& colorA,
                      const Color& colorB, float width, uint16_t pattern, int)
{
    SinglePass(Segment(a, b), false, colorA, colorB, width, pattern);
}

// As DrawLine, but at z = 0 and with the quarter-pixel shift.
void DrawLine2D(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b, const Color& color, float width,
                uint16_t pattern, int)
{
    SinglePass(Segment(a, b), true, color, color, width, pattern);
}

void DrawGradientLine2D(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b, const Color& colorA,
                        const Color& colorB, float width, uint16_t pattern, int)
{
    SinglePass(Segment(a, b), true, colorA, colorB, width, pattern);
}

// Unlike DrawLine, this runs two passes, so it takes a colour and a width for each.
void DrawLine3D(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b, const Color& underlay,
                const Color& overlay, float underlayWidth, float overlayWidth, uint16_t pattern, int)
{
    TwoPass(Segment(a, b), false, TwoPassColors{underlay, underlay, overlay, overlay, underlayWidth, overlayWidth},
            pattern);
}

void DrawHaloGradientLine(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b, const Color& underlayA,
                          const Color& underlayB, const Color& overlayA, const Color& overlayB, float underlayWidth,
                          float overlayWidth, uint16_t pattern, int)
{
    TwoPass(Segment(a, b), false,
            TwoPassColors{underlayA, underlayB, overlayA, overlayB, underlayWidth, overlayWidth}, pattern);
}

void DrawHaloLine2D(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b, const Color& underlay,
                    const Color& overlay, float underlayWidth, float overlayWidth, uint16_t pattern, int)
{
    TwoPass(Segment(a, b), true, TwoPassColors{underlay, underlay, overlay, overlay, underlayWidth, overlayWidth},
            pattern);
}

// Each pass carries its own gradient, and the pattern applies to the overlay only.
void DrawHaloGradientLine2D(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b,
                            const Color& underlayA, const Color& underlayB, const Color& overlayA,
                            const Color& overlayB, float underlayWidth, float overlayWidth, uint16_t pattern, int)
{
    TwoPass(Segment(a, b), true, TwoPassColors{underlayA, underlayB, overlayA, overlayB, underlayWidth, overlayWidth},
            pattern);
}

void DrawPolyline2D(const std::vector<Tools::Vector2D<float>>& points, const Color& color, float width,
                    uint16_t dash)
{
    Polyline(points, true, color, width, dash);
}

// Joins the origins of the rays in list order; the strip is not closed back to the first.
void DrawPolyline2D(const std::vector<Tools::Ray2D<float>>& points, const Color& color, float width, uint16_t dash)
{
    Polyline(points, true, color, width, dash);
}

void DrawPolyline(const std::vector<Tools::Point3D<float>>& points, const Color& color, float width, uint16_t dash)
{
    Polyline(points, false, color, width, dash);
}

void DrawPolyline(const std::vector<Tools::Ray3D<float>>& points, const Color& color, float width, uint16_t dash)
{
    Polyline(points, false, color, width, dash);
}

void DrawHaloPolyline2D(const std::vector<Tools::Vector2D<float>>& points, const Color& underlay,
                        const Color& overlay, float underlayWidth, float overlayWidth, uint16_t dash)
{
    HaloPolyline(points, true, underlay, overlay, underlayWidth, overlayWidth, dash);
}

void DrawHaloPolyline2D(const std::vector<Tools::Ray2D<float>>& points, const Color& underlay, const Color& overlay,
                        float underlayWidth, float overlayWidth, uint16_t dash)
{
    HaloPolyline(points, true, underlay, overlay, underlayWidth, overlayWidth, dash);
}

void DrawHaloPolyline(const std::vector<Tools::Point3D<float>>& points, const Color& underlay, const Color& overlay,
                      float underlayWidth, float overlayWidth, uint16_t dash)
{
    HaloPolyline(points, false, underlay, overlay, underlayWidth, overlayWidth, dash);
}

void DrawHaloPolyline(const std::vector<Tools::Ray3D<float>>& points, const Color& underlay, const Color& overlay,
                      float underlayWidth, float overlayWidth, uint16_t dash)
{
    HaloPolyline(points, false, underlay, overlay, underlayWidth, overlayWidth, dash);
}

// The underlay has one flat colour, while the overlay takes its colour from each point. A null
// view direction means that the current viewing decides.
void DrawLitPolyline(const std::vector<LitPolylinePoint>& points, const Color& underlay, float underlayWidth,
                     float overlayWidth, uint16_t dash, const Tools::Vector3D<float>* viewDirection)
{
    // Normals need a neighbour on each side; with fewer than two points there is no line either.
    if (points.size() < 2)
        return;
    // Lighting is off for the underlay, so that SetColor decides its look, and goes on only for
    // the overlay.
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LINE_SMOOTH);
    if (IsPresent(underlay)) {
        UnderlayDepthRange();
        LineWidth(underlayWidth);
        SetColor(underlay);
        glBegin(GL_LINE_STRIP);
        for (const LitPolylinePoint& p : points)
            Emit(p.point);
        glEnd();
    }
    Tools::Vector3D<float> view;
    if (viewDirection != nullptr) {
        view = *viewDirection;
    } else {
        ViewingMatrices viewing;
        viewing.Update();
        // The ray through the middle of the viewport stands for the viewing direction along the
        // entire line. It is worked out before glBegin, since GL state cannot be queried between
        // glBegin and glEnd.
        view = viewing.UnprojectToRay(viewing.GetViewportCenter());
    }
    const std::vector<Tools::Point3D<float>> normals = LitNormals(points, view);
    glEnable(GL_LIGHTING);
    OverlayDepthRange();
    LineWidth(overlayWidth);
    // Needed after the underlay, which stays solid; any dash value other than solid gives the
    // fixed pattern.
    Stipple(DashPattern(dash));
    SetLitLineMaterial();
    glBegin(GL_LINE_STRIP);
    for (size_t i = 0; i < points.size(); ++i) {
        const Color& c = points[i].color;
        const float diffuse[4] = {c.red, c.green, c.blue, c.alpha};
        // Normal and material apply to the vertices emitted after them, so both must come before
        // Emit. The colour goes in as diffuse material because lighting is on, and glMaterialfv is
        // among the calls allowed inside glBegin.
        glNormal3f(normals[i].x, normals[i].y, normals[i].z);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        Emit(points[i].point);
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_LINE_SMOOTH);
}

}  // namespace Tessarin::GL
