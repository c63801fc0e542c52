/*
 * Shows a ball of adjustable radius centred on one landmark: as a sphere in 3-D, and on a slice as
 * a ring where the plane cuts it, with the diameter as its label. Radius steps go through
 * SetRadius, which refreshes the annotation that RenderOnSlice later copies into the label. In the
 * file the form of SinglePointPrimitive comes between the version and the radius.
 */
#include <GL/glew.h>

#include "Corlune/Landmark/BallPrimitive.h"

#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "Corlune/RenderingCompanion.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "GL/GLWrappers.h"
#include "GL/ViewingState.h"
#include "Tools/IFile.h"
#include "Tools/StringUtilities.h"

#include "../../GL/DrawingCommon.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::Corlune {

namespace {

const Tools::ColorRgba<float> kBallColor(90.0f / 255.0f, 132.0f / 255.0f, 170.0f / 255.0f, 1.0f);
constexpr float kBallAlpha = 0.85f;
constexpr float kBallRingAlpha = 0.5f;
constexpr float kBallRingHalfWidth = 0.5f;
constexpr float kBallLabelPointSize = 24.0f;
constexpr int32_t kBallLabelAlignment = 15;
constexpr int32_t kBallLabelMode = 4;
// The label sits just beyond the rim and a little off the plane towards the viewer.
constexpr float kBallLabelMargin = 0.1f;
constexpr float kBallLabelLift = 2.0f;

}  // namespace

BallPrimitive::BallPrimitive()
{
    SinglePointTheme& theme = Theme();
    theme.colors[0] = kBallColor;
    // Runs after the first colour is set, so that colour gets the common transparency as well.
    for (Tools::ColorRgba<float>& color : theme.colors.colors)
        color.alpha = kBallAlpha;
    SetAnnotationFormat("\xF8%s mm");
    UpdateLabel();
}

void BallPrimitive::UpdateLabel()
{
    // The text gives the diameter: a radius of 2.5 reads 5.0.
    UpdateAnnotation(Tools::FormatToString("%1.1f", double(2.0f * m_radius)));
    NotifyChanged();
}

void BallPrimitive::SetRadius(float radius)
{
    m_radius = radius;
    UpdateLabel();
    SetModified(true);
    NotifyChanged();
}

// The two step methods clamp, while SetRadius takes its argument as given. A step at the limit
// still marks the primitive modified and notifies.
void BallPrimitive::IncreaseRadius()
{
    SetRadius(std::min(m_radius + kRadiusStep, kLargestRadius));
}

void BallPrimitive::DecreaseRadius()
{
    SetRadius(std::max(m_radius - kRadiusStep, kSmallestRadius));
}

void BallPrimitive::Render3D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    DrawSphere(manager, params, m_radius, kSphereDivisions);
}

bool BallPrimitive::RenderOnSlice(LandmarkManager& manager, const LandmarkRenderParams& params,
                                  const Tools::Ray3D<float>& plane, float)
{
    const Landmark3D* landmark = manager.GetLandmark3D(GetLandmarkIdentifier());
    const Tools::Point3D<float>& n = plane.direction;
    const float normalSquared = n.LengthSquared();
    // The negated comparison turns away a normal that is not a number along with one of zero
    // length, before anything is divided by it.
    if (landmark == nullptr || !(normalSquared > 0.0f))
        return false;
    Tools::Point3D<float> c;
    manager.GetTransformedPosition3D(c, GetLandmarkIdentifier(), *landmark);
    const Tools::Point3D<float> v = plane.origin - c;
    // Projects v onto the normal, giving the vector from the centre to its foot on the plane.
    // Dividing by the squared length lets n have any length: v (1,0,3) and n (0,0,2) give 6 / 4 =
    // 1.5 and s (0,0,3).
    const Tools::Point3D<float> s = n * (v.Dot(n) / normalSquared);
    const float d = s.Length();
    const float r = m_radius;
    if (!(d <= r))
        return false;
    // The radius of the cut circle, equal to sqrt(r * r - d * d): r = 5 and d = 3 give 4, drawn as
    // a ring from 3.5 to 4.5.
    const float rho = r * std::sin(std::acos(std::min(d / r, 1.0f)));
    const int state = GetSelectionState(params.GetSelectionSnapshot());
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    {
        GL::PushAttribGuard ringAttributes(GL_ALL_ATTRIB_BITS);
        GL::PushMatrixGuard matrix;
        const Tools::Point3D<float> foot = c + s;
        glTranslatef(foot.x, foot.y, foot.z);
        GL::RotateToDirection(n);
        // gluDisk lies in the local plane z = 0. This quarter turn acts on it before the turn to n
        // does, and brings its normal from the z axis onto the x axis.
        glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
        glEnable(GL_BLEND);
        Tools::ColorRgba<float> color = GetTheme().colors[state];
        color.alpha = kBallRingAlpha;
        GL::Drawing::SetColor(color);
        // GLU refuses a negative inner radius and draws nothing: near the rim the ring becomes a disk.
        GL::Drawing::Quadric quadric(gluNewQuadric());
        gluDisk(quadric.get(), std::max(0.0f, rho - kBallRingHalfWidth), rho + kBallRingHalfWidth,
                GL::Drawing::kDiskSlices, GL::Drawing::kFilledDiskLoops);
    }
    glEnable(GL_DEPTH_TEST);

    GL::ViewingState viewing;
    viewing.Update();
    const Tools::Frame3D<float>& view = viewing.GetViewFrame();
    TextToken label;
    label.format.pointSize = kBallLabelPointSize;
    label.format.alignment = kBallLabelAlignment;
    label.mode = kBallLabelMode;
    Tools::Point3D<float> direction = Tools::Cross(v, n);
    direction.Normalize();
    label.direction = direction;
    label.text = GetAnnotationString();
    label.anchor = c - view.xAxis * (r + kBallLabelMargin);
    // Keeps only the part of the way to the viewer that runs along the normal, so the label rises
    // to whichever side the viewer is on. A viewer in the plane gives no lift.
    Tools::Point3D<float> lift = Tools::ProjectOnto(view.origin - label.anchor, n);
    if (lift.Normalize())
        label.anchor += lift * kBallLabelLift;
    if (RenderingCompanion* companion = params.GetRenderingCompanion())
        companion->AddTransparentItem(label);
    return true;
}

bool BallPrimitive::Write(Tools::IFile& file)
{
    const bool ok = file.WriteInt(kVersion, "BallPrimitive::VERSION") && SinglePointPrimitive::Write(file) &&
                    file.WriteFloat(m_radius, "Radius");
    SetModified(false);
    return ok;
}

bool BallPrimitive::Read(Tools::IFile& file)
{
    int32_t version = 0;
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    float radius = 0.0f;
    // A radius that is not a number would reach GLU and the label as it is.
    const bool ok = SinglePointPrimitive::Read(file) && file.ReadFloat(radius) && std::isfinite(radius);
    // Assigned only once everything has been read, so a failed read keeps the old radius.
    if (ok)
        m_radius = radius;
    SetModified(false);
    return ok;
}

}  // namespace Tessarin::Corlune
