/*
 * Draws a single landmark, as a GL point in 2D and as a lit sphere in 3D, and saves and loads it
 * with its theme. The landmark is held by id and looked up in the manager at each draw, so one
 * that is no longer found is simply not drawn. Its selection state in the pass's snapshot picks
 * the colour from the theme. GLEW is included first because it must precede other GL headers.
 */
#include <GL/glew.h>

#include "Corlune/Landmark/SinglePointPrimitive.h"

#include "Corlune/Landmark/Landmark2D.h"
#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "GL/GLMaterials.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "Tools/IFile.h"
#include "Workflow/SelectionContextSnapshot.h"

#include "../../GL/DrawingCommon.h"

namespace Tessarin::Corlune {

namespace {

constexpr float kSinglePointSpecular = 0.2f;
constexpr float kSinglePointShininess = 50.0f;

}  // namespace

// Type and landmark id decide; the theme does not count, so two points on landmark 5 in different
// colours are the same.
bool SinglePointPrimitive::IsSame(const LandmarkPrimitive& other) const
{
    const auto* point = dynamic_cast<const SinglePointPrimitive*>(&other);
    return point != nullptr && point->m_landmark == m_landmark;
}

// The set is emptied first: the caller gets this primitive's landmark alone, not an addition to
// what it held.
void SinglePointPrimitive::GetLandmarksInUse(std::set<int32_t>& landmarks) const
{
    landmarks.clear();
    landmarks.insert(m_landmark);
}

// A single point has one mark, at index 0. For any other index the landmark stays as it is and the
// result is false.
bool SinglePointPrimitive::SetMark(int index, int landmark)
{
    return index == 0 && ReplaceMark(m_landmark, landmark);
}

void SinglePointPrimitive::SetTheme(const SinglePointTheme& theme)
{
    m_theme = theme;
    SetModified(true);
}

void SinglePointPrimitive::Render2D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    const Landmark2D* landmark = manager.GetLandmark2D(m_landmark);
    if (landmark == nullptr)
        return;
    Tools::Vector2D<float> position;
    // The manager's transformed position is drawn, not the one stored in the landmark.
    manager.GetTransformedPosition2D(position, m_landmark, *landmark);
    const int state = GetSelectionState(params.GetSelectionSnapshot());
    // Keeps the colour set below from reaching what is drawn next. No point size is set in this
    // method.
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    GL::Drawing::SetColor(m_theme.colors[state]);
    glBegin(GL_POINTS);
    glVertex3f(position.x, position.y, 0.0f);
    glEnd();
}

// The theme scales the manager's common radius: 2.0 with a multiplier of 1.5 gives a sphere of
// radius 3.0.
void SinglePointPrimitive::Render3D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    DrawSphere(manager, params, manager.GetLandmarkRadius() * m_theme.sizeMultiplier, kSphereDivisions);
}

void SinglePointPrimitive::DrawSphere(LandmarkManager& manager, const LandmarkRenderParams& params, float radius,
                                      int divisions)
{
    const Landmark3D* landmark = manager.GetLandmark3D(m_landmark);
    if (landmark == nullptr)
        return;
    Tools::Point3D<float> position;
    manager.GetTransformedPosition3D(position, m_landmark, *landmark);
    const int state = GetSelectionState(params.GetSelectionSnapshot());
    // The caller's pass saves and restores these.
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GL::SetMaterialColor(m_theme.colors[state], kSinglePointSpecular, kSinglePointShininess);
    // The translation ends with this guard, so the next primitive starts from the caller's matrix.
    GL::PushMatrixGuard matrix;
    glTranslatef(position.x, position.y, position.z);
    GL::Drawing::Quadric quadric(gluNewQuadric());
    // The same number serves as slices around the axis and stacks along it.
    gluSphere(quadric.get(), radius, divisions, divisions);
}

bool SinglePointPrimitive::Write(Tools::IFile& file)
{
    int32_t object = 0;
    file.BeginObject("Corlune::SinglePointPrimitive", &object);
    // Read takes the fields in this order, so a change here needs the same change there. The first
    // failed write skips the rest, but the object is still closed below.
    const bool ok = file.WriteInt(kVersion, "Corlune::SinglePointPrimitive::VERSION") && WritePrimitiveForm(file) &&
                    file.WriteInt(m_landmark, "The landmark") && m_theme.Write(file);
    file.EndObject(object);
    SetModified(false);
    return ok;
}

bool SinglePointPrimitive::Read(Tools::IFile& file)
{
    int32_t version = 0;
    // Data of a newer version is refused, as its layout is unknown here; older versions are read
    // with the present layout.
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    // A failure part way leaves the fields read so far replaced.
    const bool ok = ReadPrimitiveForm(file) && file.ReadInt(m_landmark) && m_theme.Read(file);
    SetModified(false);
    return ok;
}

}  // namespace Tessarin::Corlune
