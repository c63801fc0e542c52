/*
 * Draws a line through two marked landmarks, lengthened beyond both of them as the theme asks.
 * Positions are fetched afresh at each drawing and nothing derived is stored, so no update has to
 * come first. The 2-D and 3-D render methods share the same two steps, lengthening and then
 * drawing, and differ in how they get the positions.
 */
#include <GL/glew.h>

#include "Corlune/Landmark/LinePrimitive.h"

#include "Corlune/Landmark/Landmark2D.h"
#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "Corlune/RenderingCompanion.h"
#include "GL/PushAttribGuard.h"
#include "Tools/IFile.h"
#include "Workflow/SelectionContextSnapshot.h"

#include "FixedMarks.h"

#include "../../GL/DrawingCommon.h"

namespace Tessarin::Corlune {

namespace {

// Moves both ends outwards by fixed + length x fraction; a segment of no length stays where it is.
template <typename P>
void ExtendLineSegment(P& a, P& b, const LineTheme& theme)
{
    // The caller's points are changed in place, which is why the render methods pass local copies
    // of the positions.
    const P ab = b - a;
    const float length = ab.Length();
    // For a length of 10, a fixed extension of 2 and a fraction of 0.1 this is 2 + 1 = 3, so the
    // line drawn is 16 long.
    const float extension = theme.fixedExtension + length * theme.fractionalExtension;
    // Dividing by the length makes d exactly extension long. A length near zero would blow that
    // up, so there ab is merely scaled and stays near zero.
    const P d = Math::IsNonZero(length, Math::ToleranceScale<float>()) ? ab * (extension / length) : ab * extension;
    b += d;
    a = a - d;
}

void DrawLineSegment(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b,
                     const Tools::ColorRgba<float>& color, const LandmarkRenderParams& params)
{
    const RenderingCompanion* companion = params.GetRenderingCompanion();
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // The width must be set before glBegin, since OpenGL does not accept glLineWidth inside the
    // pair. Without a companion the line is 1 wide.
    glLineWidth(companion != nullptr ? companion->GetRenderScale() : 1.0f);
    GL::Drawing::SetColor(color);
    glBegin(GL_LINES);
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
    glEnd();
}

}  // namespace

bool LinePrimitive::IsSame(const LandmarkPrimitive& other) const
{
    // Only the marks decide; two lines that differ just in theme count as the same.
    const auto* line = dynamic_cast<const LinePrimitive*>(&other);
    return line != nullptr && FixedMarks::EachAmong(m_marks, line->m_marks);
}

void LinePrimitive::GetLandmarksInUse(std::set<int32_t>& landmarks) const
{
    FixedMarks::Insert(m_marks, landmarks);
}

bool LinePrimitive::SetMark(int index, int landmark)
{
    return ReplaceMarkAt(m_marks, index, landmark);
}

void LinePrimitive::SetTheme(const LineTheme& theme)
{
    m_theme = theme;
    SetModified(true);
}

void LinePrimitive::Render2D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    Tools::Vector2D<float> pa, pb;
    // Without both positions nothing is drawn.
    if (!FixedMarks::TransformedPositions(manager, m_marks, pa, pb))
        return;
    ExtendLineSegment(pa, pb, m_theme);
    const int state = GetSelectionState(params.GetSelectionSnapshot());
    // The 2-D line lies at depth 0 and goes through the same drawing code as the 3-D one.
    DrawLineSegment({pa.x, pa.y, 0.0f}, {pb.x, pb.y, 0.0f}, m_theme.colors[state], params);
}

void LinePrimitive::Render3D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    Tools::Point3D<float> pa, pb;
    if (!FixedMarks::TransformedPositions(manager, m_marks, pa, pb))
        return;
    ExtendLineSegment(pa, pb, m_theme);
    const int state = GetSelectionState(params.GetSelectionSnapshot());
    DrawLineSegment(pa, pb, m_theme.colors[state], params);
}

bool LinePrimitive::Write(Tools::IFile& file)
{
    int32_t object = 0;
    file.BeginObject("Corlune::LinePrimitive", &object);
    // The order of the parts is the file format and must match Read. The first failure skips the
    // remaining parts, but the object is still closed.
    const bool ok = file.WriteInt(kVersion, "Corlune::LinePrimitive::VERSION") && WritePrimitiveForm(file) &&
                    FixedMarks::Write(file, m_marks, {"Mark A", "Mark B"}) && m_theme.Write(file);
    file.EndObject(object);
    SetModified(false);
    return ok;
}

bool LinePrimitive::Read(Tools::IFile& file)
{
    int32_t version = 0;
    // Refuses versions newer than this code knows before changing any member.
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    const bool ok = ReadPrimitiveForm(file) && FixedMarks::Read(file, m_marks) && m_theme.Read(file);
    SetModified(false);
    return ok;
}

}  // namespace Tessarin::Corlune
