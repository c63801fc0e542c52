#include <GL/glew.h>

#include "Corlune/Landmark/AnglePrimitive.h"

#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkFormats.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "Corlune/RenderingCompanion.h"
#include "GL/GLLines.h"
#include "GL/PushAttribGuard.h"
#include "Tools/Geometry.h"
#include "Tools/IFile.h"
#include "Tools/Matrix4x4.h"
#include "Tools/UnitsOfMeasure.h"
#include "Workflow/SelectionContextSnapshot.h"

#include "FixedMarks.h"
#include "ScreenLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Tessarin::Corlune {

namespace {

constexpr float kAnglePi = 3.14159265358979f;
// Arc points per pi of angle, and the fewest an arc has.
constexpr float kArcPointsPerPi = 40.0f;
constexpr int kFewestArcPoints = 5;
// A narrow angle draws two arcs of 10 points, each reaching 4.5 degrees out from its line.
constexpr double kNarrowAngleDegrees = 10.0;
constexpr int kNarrowArcPoints = 10;
constexpr float kNarrowArcReach = kAnglePi / 36.0f;
constexpr float kTickHalfLength = 4.0f;
constexpr float kAngleLabelOffset = 6.0f;
constexpr int32_t kAngleLabelAlignment = 9;
constexpr int32_t kAngleLabelMode = 3;
constexpr int32_t kRadians = 1;
// The part of the arc and ticks that the surface hides.
constexpr float kHiddenArcAlpha = 0.5f;
constexpr uint16_t kHiddenArcPattern = 0x0F0F;

// Takes v by value, so the caller's vector stays as it is, and returns a unit vector: the length
// of v is lost, which is why the arc code multiplies by the radius again.
Tools::Point3D<float> TurnedAbout(const Tools::Point3D<float>& axis, float angle, Tools::Point3D<float> v)
{
    Math::RotateAboutAxis(axis, angle, v);
    v.Normalize();
    return v;
}

}  // namespace

// Both vectors point away from B and C, so with B equal to C this is the ordinary angle at a
// vertex: A (1,0,0), B and C at the origin and D (0,1,0) give a cosine of 0 and pi/2 radians. A
// line that cannot be normalized, as with coincident landmarks, gives 0.
float AnglePrimitive::ComputeAngle(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b,
                                   const Tools::Point3D<float>& c, const Tools::Point3D<float>& d)
{
    Tools::Point3D<float> u = a - b;
    Tools::Point3D<float> v = d - c;
    if (!u.Normalize() || !v.Normalize())
        return 0.0f;
    return std::acos(Tools::CosAngle(u, v));
}

bool AnglePrimitive::IsValid() const
{
    // Only looks for marks left at -1; whether the landmarks exist is found out in GetRays.
    return std::none_of(m_marks.begin(), m_marks.end(), [](int32_t mark) { return mark == -1; });
}

// Compares the marks with repeats counted and order ignored. Each mark here uses up one equal mark
// there: {1,2,2,3} against {1,1,2,3} finds no partner for the second 2 and returns false, while a
// plain search would accept it.
bool AnglePrimitive::IsSame(const LandmarkPrimitive& other) const
{
    const auto* angle = dynamic_cast<const AnglePrimitive*>(&other);
    if (angle == nullptr)
        return false;
    std::array<bool, kMarks> consumed{};
    for (int32_t mark : m_marks) {
        int match = 0;
        while (match < kMarks && (consumed[size_t(match)] || angle->m_marks[size_t(match)] != mark))
            ++match;
        if (match == kMarks)
            return false;
        consumed[size_t(match)] = true;
    }
    return true;
}

void AnglePrimitive::GetLandmarksInUse(std::set<int32_t>& landmarks) const
{
    FixedMarks::Insert(m_marks, landmarks);
}

bool AnglePrimitive::SetMark(int index, int landmark)
{
    return ReplaceMarkAt(m_marks, index, landmark);
}

void AnglePrimitive::SetMarks(int a, int b, int c, int d)
{
    SetMark(0, a);
    SetMark(1, b);
    SetMark(2, c);
    SetMark(3, d);
}

void AnglePrimitive::SetTheme(const AngleTheme& theme)
{
    m_theme = theme;
    SetModified(true);
}

// On false the array may be partly filled, so callers have to drop it. Origins go through the
// manager's transformation, directions are taken from the landmark as stored.
bool AnglePrimitive::GetRays(const LandmarkManager& manager, std::array<Tools::Ray3D<float>, kMarks>& rays) const
{
    for (size_t i = 0; i < rays.size(); ++i) {
        const Landmark3D* landmark = manager.GetLandmark3D(m_marks[i]);
        if (landmark == nullptr)
            return false;
        manager.GetTransformedPosition3D(rays[i].origin, m_marks[i], *landmark);
        rays[i].direction = landmark->direction;
    }
    return true;
}

void AnglePrimitive::Update3D(LandmarkManager& manager, Workflow::SelectionContextState*)
{
    std::array<Tools::Ray3D<float>, kMarks> rays;
    // Returning here leaves the last angle and annotation standing while a landmark is missing.
    if (!GetRays(manager, rays))
        return;
    const float angle = ComputeAngle(rays[0].origin, rays[1].origin, rays[2].origin, rays[3].origin);
    m_geometry.Update([&](Geometry& geometry) {
        geometry.rays = rays;
        geometry.angle = Tools::Measurement(angle, kRadians);
    });
    UpdateAnnotation(FormatAngle(angle, kRadians, m_theme.preferredUnits, m_theme.digits));
}

void AnglePrimitive::Render3D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    std::array<Tools::Ray3D<float>, kMarks> rays;
    if (!GetRays(manager, rays))
        return;
    const int state = GetSelectionState(params.GetSelectionSnapshot());
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glLineWidth(1.0f);
    DrawAngle(params, rays, state);
}

void AnglePrimitive::DrawAngle(const LandmarkRenderParams& params, const std::array<Tools::Ray3D<float>, kMarks>& rays,
                               int state)
{
    RenderingCompanion* companion = params.GetRenderingCompanion();
    const float s = companion != nullptr ? companion->GetTextScale() : 1.0f;
    const float w = companion != nullptr ? companion->GetRenderScale() : 1.0f;
    const float m = m_theme.lineWidthMultiplier;

    // Drawing works on its own copy; only the angle of the last update is read from the shared one.
    Geometry g = m_geometry.Get();
    g.rays = rays;
    const Tools::Point3D<float>& a = rays[0].origin;
    const Tools::Point3D<float>& b = rays[1].origin;
    const Tools::Point3D<float>& c = rays[2].origin;
    const Tools::Point3D<float>& d = rays[3].origin;
    Tools::Point3D<float> direction1 = a - b;
    direction1.Normalize();
    Tools::Point3D<float> direction2 = d - c;
    direction2.Normalize();
    const Tools::Ray3D<float> line1(b, direction1);
    const Tools::Ray3D<float> line2(c, direction2);

    const float theta = float(g.angle.GetValue());
    // An angle of 1 radian gives int(12.7) = 12 points, one of 20 degrees int(4.4) = 4, raised to
    // 5. The minimum also keeps the divisor n - 1 below from becoming zero.
    const int n = std::max(kFewestArcPoints, int(theta * kArcPointsPerPi / kAnglePi));
    // Lines without a closest pair (parallel ones) keep their origins B and C.
    float t1 = 0.0f, t2 = 0.0f;
    line1.ClosestApproach(line2, &t1, &t2, false, std::numeric_limits<float>::max());
    const Tools::Point3D<float> p1 = line1.GetPoint(t1);
    const Tools::Point3D<float> p2 = line2.GetPoint(t2);
    const float dA = Tools::Distance(p1, a);
    const float dB = Tools::Distance(p1, b);
    const float dC = Tools::Distance(p2, c);
    const float dD = Tools::Distance(p2, d);
    const float alpha = m_theme.arcPosition;
    // The radius runs from the mean distance of B and C (position 0) to that of A and D (position
    // 1), measured from the closest points. Distances of 10 and 10, 30 and 30 with a position of
    // 0.25 give 7.5 + 7.5 = 15.
    const float r = (dB + dC) / 2.0f * (1.0f - alpha) + (dA + dD) / 2.0f * alpha;
    const Tools::Point3D<float> axis = Tools::Cross(direction2, direction1);
    const Tools::Point3D<float> v = direction2 * r;

    g.wide = Tools::ConvertAngle(theta, Tools::AngleUnit(g.angle.GetUnits()), Tools::AngleUnit::Degrees) >
             kNarrowAngleDegrees;
    g.arc.clear();
    g.narrowArc1.clear();
    g.narrowArc2.clear();
    Tools::Point3D<float> labelPoint, labelDirection;
    if (g.wide) {
        g.arc.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const float h = float(i) / float(n - 1);
            const Tools::Point3D<float> q = TurnedAbout(axis, h * theta, v);
            g.arc.push_back(p1 * h + p2 * (1.0f - h) + q * r);
            // With n = 5 this is i = 2 and h = 0.5, the middle of the arc; an even n lands just
            // past it.
            if (i == n / 2) {
                labelPoint = g.arc.back();
                labelDirection = q;
            }
        }
    } else {
        for (int j = 0; j < kNarrowArcPoints; ++j) {
            const float h = float(j) / float(kNarrowArcPoints);
            g.narrowArc1.push_back(p1 + TurnedAbout(axis, theta + h * kNarrowArcReach, v) * r);
            // The last pass wins: the label ends up at the outer end of arc 1, pointing along its
            // final chord. The first point has no predecessor to take a direction from.
            if (j > 0) {
                labelPoint = g.narrowArc1.back();
                labelDirection = labelPoint - g.narrowArc1[size_t(j - 1)];
            }
            g.narrowArc2.push_back(p2 + TurnedAbout(axis, -(h * kNarrowArcReach), v) * r);
        }
    }

    // A tick marks where the arc meets a line beyond the segment between its landmarks.
    const float k = kTickHalfLength * s;
    // With dB = 10 and dA = 30 a radius of 15 falls within the segment and needs no tick, while 5
    // or 35 does. A tick lies along its line, reaching k to either side of the arc.
    g.tick1Shown = dB > r || r > dA;
    g.tickEnds[0] = p1 + direction1 * (r - k);
    g.tickEnds[1] = p1 + direction1 * (r + k);
    g.tick2Shown = dC > r || r > dD;
    g.tickEnds[2] = p2 + direction2 * (r - k);
    g.tickEnds[3] = p2 + direction2 * (r + k);

    UpdateAnnotation(FormatAngle(theta, g.angle.GetUnits(), m_theme.preferredUnits, m_theme.digits));
    const FontFormat& format = m_theme.textFormats[state];
    g.label.text = GetAnnotationString();
    g.label.style = m_theme.fontStyle;
    g.label.format = format;
    g.label.format.alignment = kAngleLabelAlignment;
    g.label.mode = kAngleLabelMode;
    labelDirection.Normalize();
    g.label.direction = labelDirection;
    // Read on screen at the size of the view's 2-D labels, as lengths are, whatever the zoom.
    const float labelScale = ScreenLabel::TextScaleAt(labelPoint, s);
    ScreenLabel::DrawAtScale(g.label, labelScale, s);
    g.label.anchor = labelPoint + labelDirection * (kAngleLabelOffset * labelScale);

    // The lines between landmarks on a curved surface run through the specimen, and the arc with them: what the
    // surface hides is drawn faint and dashed through it, what is in front drawn over that as it stands.
    const float underlayWidth = 2.0f * m * w;
    const float overlayWidth = m * w;
    // Inside the lambda alpha is an opacity factor and hides the arc position of the same name.
    // The colours are copied per call, so the fading of one pass does not carry into the next.
    const auto drawLines = [&](float alpha, uint16_t pattern) {
        Tools::ColorRgba<float> underlay = format.backgroundColor;
        Tools::ColorRgba<float> overlay = m_theme.secondColors[state];
        underlay.alpha *= alpha;
        overlay.alpha *= alpha;
        if (g.wide) {
            GL::DrawHaloPolyline(g.arc, underlay, overlay, underlayWidth, overlayWidth, pattern);
        } else {
            GL::DrawHaloPolyline(g.narrowArc1, underlay, overlay, underlayWidth, overlayWidth, pattern);
            GL::DrawHaloPolyline(g.narrowArc2, underlay, overlay, underlayWidth, overlayWidth, pattern);
        }
        if (g.tick1Shown)
            GL::DrawLine3D(g.tickEnds[0], g.tickEnds[1], underlay, overlay, underlayWidth, overlayWidth, pattern, 1);
        if (g.tick2Shown)
            GL::DrawLine3D(g.tickEnds[2], g.tickEnds[3], underlay, overlay, underlayWidth, overlayWidth, pattern, 1);
    };
    // Asked before the test is switched, because the answer also decides whether it is switched
    // back on at the end. When it was off, only the solid pass is drawn.
    const bool depthTested = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    if (depthTested) {
        glDisable(GL_DEPTH_TEST);
        drawLines(kHiddenArcAlpha, kHiddenArcPattern);
        glEnable(GL_DEPTH_TEST);
    }
    drawLines(1.0f, GL::kSolidLine);
    // The value reads wherever the angle stands: its label is drawn over the surface, as the frame's state at the
    // hand-over says.
    glDisable(GL_DEPTH_TEST);
    if (companion != nullptr)
        companion->AddTransparentItem(g.label);
    if (depthTested)
        glEnable(GL_DEPTH_TEST);

    // An update that came in meanwhile keeps its angle.
    m_geometry.Update([&g](Geometry& held) {
        const Tools::Measurement angle = held.angle;
        held = std::move(g);
        held.angle = angle;
    });
}

bool AnglePrimitive::Write(Tools::IFile& file)
{
    int32_t object = 0;
    file.BeginObject("Corlune::AnglePrimitive", &object);
    const bool ok = file.WriteInt(kVersion, "Corlune::AnglePrimitive::VERSION") && WritePrimitiveForm(file) &&
                    FixedMarks::Write(file, m_marks, {"Mark A", "Mark B", "Mark C", "Mark D"}) &&
                    m_theme.Write(file);
    file.EndObject(object);
    SetModified(false);
    return ok;
}

bool AnglePrimitive::Read(Tools::IFile& file)
{
    int32_t version = 0;
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    const bool old = version < kVersion;
    bool ok = ReadPrimitiveForm(file) && FixedMarks::Read(file, m_marks, old ? 3 : 4);
    if (ok && old) {
        // An angle at vertex B: line 1 from B to A, line 2 from B to the old C.
        m_marks[3] = m_marks[2];
        // B goes here only after C has moved to the last slot, or C would be lost: marks 5, 6, 7
        // become 5, 6, 6, 7.
        m_marks[2] = m_marks[1];
    }
    ok = ok && m_theme.Read(file);
    SetModified(false);
    return ok;
}

}  // namespace Tessarin::Corlune
