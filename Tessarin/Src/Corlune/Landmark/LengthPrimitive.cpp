/*
 * Measures the distance between two marked landmarks and draws it as a dimension: two extension
 * lines, and a dimension line broken in the middle for the label. The update methods work out the
 * length and its text, and the render methods show that stored text, so an update has to come
 * before the first drawing. Rendering fetches the landmark positions again for itself. Selection
 * state picks the colours and text format, and the rendering companion supplies the text scale and
 * takes the label.
 */
#include <GL/glew.h>

#include "Corlune/Landmark/LengthPrimitive.h"

#include "Corlune/Landmark/Landmark2D.h"
#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkFormats.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/GLLines.h"
#include "GL/PushAttribGuard.h"
#include "Tools/IFile.h"
#include "Workflow/SelectionContextSnapshot.h"

#include "FixedMarks.h"
#include "ScreenLabel.h"

#include "../../GL/DrawingCommon.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::Corlune {

namespace {

// 2-D dimension, in text-scale units: the extension lines run from 5 to 25 off the landmarks, the dimension line
// at 20; the label's gap is 1 wider than half its extent along the line.
constexpr float kLengthExtensionStart2D = 5.0f;
constexpr float kLengthExtensionEnd2D = 25.0f;
constexpr float kLengthDimensionOffset2D = 20.0f;
constexpr float kLengthGapMargin2D = 1.0f;
constexpr float kGoldenRatio = 1.618034f;
const Tools::ColorRgba<float> kLengthHaloGrey(0.5f, 0.5f, 0.5f, 1.0f);
constexpr float kLengthHaloWidth = 3.0f;
constexpr float kLengthLineWidth = 1.0f;

float TextScaleOf(const LandmarkRenderParams& params)
{
    // Without a companion the scale is 1, so the 2-D offsets apply as they stand.
    const RenderingCompanion* companion = params.GetRenderingCompanion();
    return companion != nullptr ? companion->GetTextScale() : 1.0f;
}

void AddLengthLabel(const LandmarkRenderParams& params, TextToken& label)
{
    if (RenderingCompanion* companion = params.GetRenderingCompanion())
        companion->AddTransparentItem(label);
}

void DrawLengthLine2D(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b)
{
    // Emits vertices only, so the caller must be between glBegin(GL_LINES) and glEnd. Two calls
    // can share one such pair.
    glVertex3f(a.x, a.y, 0.0f);
    glVertex3f(b.x, b.y, 0.0f);
}

// A line over a grey halo of half its alpha.
void DrawLengthLine3D(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b,
                      const Tools::ColorRgba<float>& color)
{
    Tools::ColorRgba<float> halo = kLengthHaloGrey;
    halo.alpha = color.alpha / 2.0f;
    GL::DrawLine3D(a, b, halo, color, kLengthHaloWidth, kLengthLineWidth, GL::kSolidLine, 1);
}

}  // namespace

bool LengthPrimitive::IsSame(const LandmarkPrimitive& other) const
{
    // The cast gives null for another kind of primitive, which is then not the same. Theme and
    // calibration play no part in the comparison.
    const auto* length = dynamic_cast<const LengthPrimitive*>(&other);
    return length != nullptr && FixedMarks::EachAmong(m_marks, length->m_marks);
}

void LengthPrimitive::GetLandmarksInUse(std::set<int32_t>& landmarks) const
{
    FixedMarks::Insert(m_marks, landmarks);
}

bool LengthPrimitive::SetMark(int index, int landmark)
{
    return ReplaceMarkAt(m_marks, index, landmark);
}

void LengthPrimitive::SetMarks(int a, int b)
{
    SetMark(0, a);
    SetMark(1, b);
}

void LengthPrimitive::SetTheme(const LengthTheme& theme)
{
    // The annotation text is not rebuilt here. The theme's digits and preferred units go into it
    // in UpdateLength.
    m_theme = theme;
    SetModified(true);
}

bool LengthPrimitive::HasCalibrationLength() const
{
    // Units of 0 or a value that is not above zero count as no calibration. The setter accepts
    // such values, so ask here before using the calibration.
    return m_calibration.GetUnits() != 0 && m_calibration.GetValue() > 0.0;
}

void LengthPrimitive::SetCalibrationLength(const Tools::Measurement& calibration)
{
    m_calibration = calibration;
    SetModified(true);
}

void LengthPrimitive::UpdateLength(float length, const LandmarkManager& manager)
{
    // Number and text are set together so that they agree. The number stays as measured; the
    // manager's units and the theme's choices affect the text alone.
    m_length.Set(length);
    UpdateAnnotation(FormatLength(length, manager.GetLengthUnits(), m_theme.preferredUnits, m_theme.digits));
}

void LengthPrimitive::Update2D(LandmarkManager& manager, Workflow::SelectionContextState*)
{
    Tools::Vector2D<float> pa, pb;
    // Without both positions the previous length and text are left standing.
    if (!FixedMarks::TransformedPositions(manager, m_marks, pa, pb))
        return;
    UpdateLength(Tools::Distance(pa, pb), manager);
}

void LengthPrimitive::Update3D(LandmarkManager& manager, Workflow::SelectionContextState*)
{
    Tools::Point3D<float> pa, pb;
    if (!FixedMarks::TransformedPositions(manager, m_marks, pa, pb))
        return;
    UpdateLength(Tools::Distance(pa, pb), manager);
}

void LengthPrimitive::Render2D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    const Landmark2D* a = manager.GetLandmark2D(m_marks[0]);
    const Landmark2D* b = manager.GetLandmark2D(m_marks[1]);
    if (a == nullptr || b == nullptr)
        return;
    Tools::Ray2D<float> ra, rb;
    manager.GetTransformedRay2D(ra, m_marks[0], *a);
    manager.GetTransformedRay2D(rb, m_marks[1], *b);
    const float s = TextScaleOf(params);
    const int state = GetSelectionState(params.GetSelectionSnapshot());
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);

    // The offset direction is the mean of the two landmark directions, brought to length 1: (1, 0)
    // and (0, 1) give (0.5, 0.5) and then about (0.71, 0.71). Opposite directions cancel out; the
    // division is then skipped, and the dimension line lies on the landmarks themselves.
    Tools::Vector2D<float> t = (ra.direction + rb.direction) / 2.0f;
    if (const float length = t.Length(); Math::IsNonZero(length, Math::ToleranceScale<float>()))
        t /= length;
    GL::Drawing::SetColor(m_theme.extensionColors[state]);
    glBegin(GL_LINES);
    // With a text scale of 2 the extension lines run from 10 to 50 and the dimension line sits at
    // 40, so they reach 10 beyond it.
    DrawLengthLine2D(ra.origin + t * (kLengthExtensionStart2D * s), ra.origin + t * (kLengthExtensionEnd2D * s));
    DrawLengthLine2D(rb.origin + t * (kLengthExtensionStart2D * s), rb.origin + t * (kLengthExtensionEnd2D * s));
    glEnd();
    const Tools::Vector2D<float> pa = ra.origin + t * (kLengthDimensionOffset2D * s);
    const Tools::Vector2D<float> pb = rb.origin + t * (kLengthDimensionOffset2D * s);
    const Tools::Vector2D<float> middle = (pa + pb) / 2.0f;
    const Tools::Vector2D<float> along = pb - pa;

    TextToken label;
    label.text = GetAnnotationString();
    label.anchor = Tools::Point3D<float>(middle.x, middle.y, 0.0f);
    label.direction = Tools::Vector3D<float>(along.x, along.y, 0.0f);
    label.style = m_theme.fontStyle;
    label.format = m_theme.textFormats[state];
    label.mode = 0;
    AddLengthLabel(params, label);

    const Tools::Point3D<float> extent =
        TextureFont::MeasureText(label.style, label.text, label.format.pointSize, s);
    const float alongLength = along.Length();
    // A dimension of no length counts as horizontal.
    const float c = alongLength > 0.0f ? std::fabs(along.x) / alongLength : 1.0f;
    // Blends the text's width and height by the slope. For text 40 wide and 10 high, a level line
    // gets 20 + 1 = 21, an upright one 5 + 1 = 6, and one along (30, 40), where c is 0.6, gets 14
    // + 1 = 15.
    const float gap = (extent.y * (1.0f - c) + extent.x * c) / 2.0f + kLengthGapMargin2D;
    Tools::Vector2D<float> u = pa - pb;
    // When both ends coincide u stays zero, which avoids dividing by a length of zero.
    if (u.x != 0.0f || u.y != 0.0f)
        u /= u.Length();
    GL::Drawing::SetColor(m_theme.dimensionColors[state]);
    glBegin(GL_LINES);
    // Each piece runs from an end to the edge of the gap. If the gap is more than half the
    // dimension, the edge lies past the end and the piece points outwards: for a length of 30 and
    // a gap of 21 it sticks out by 6.
    DrawLengthLine2D(pa, middle + u * gap);
    DrawLengthLine2D(middle - u * gap, pb);
    glEnd();
}

void LengthPrimitive::Render3D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    const Landmark3D* a = manager.GetLandmark3D(m_marks[0]);
    const Landmark3D* b = manager.GetLandmark3D(m_marks[1]);
    if (a == nullptr || b == nullptr)
        return;
    Tools::Ray3D<float> ra, rb;
    manager.GetTransformedRay3D(ra, m_marks[0], *a);
    manager.GetTransformedRay3D(rb, m_marks[1], *b);
    const Tools::Point3D<float>& pointA = ra.origin;
    const Tools::Point3D<float>& pointB = rb.origin;
    const int state = GetSelectionState(params.GetSelectionSnapshot());
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glLineWidth(1.0f);

    // The side the dimension stands on: the landmarks' mean direction at right angles to the segment, or, when
    // they have none, away from the centre of the render box.
    Tools::Point3D<float> u;
    const Tools::Point3D<float> w = pointB - pointA;
    // One landmark with a direction is enough for this branch; the other then adds nothing to the
    // mean.
    if (ra.direction.LengthSquared() > 0.0f || rb.direction.LengthSquared() > 0.0f) {
        const Tools::Point3D<float> m = (ra.direction + rb.direction) / 2.0f;
        // The double cross product keeps the part of m at right angles to w. With w = (2, 0, 0)
        // and m = (1, 1, 0) it gives (0, 4, 0), which Normalize below brings to length 1.
        u = Tools::Cross(Tools::Cross(w, m), w);
    } else {
        const Tools::Point3D<float> centre = params.m_renderBox.GetCenter();
        const Tools::Point3D<float> n = Tools::Cross(pointA - centre, pointB - centre);
        // This u is at right angles to the segment and lies in the plane through both landmarks
        // and the centre. Its sign can come out either way, hence the test that follows.
        u = Tools::Cross(w, n);
        if (((pointA + pointB) / 2.0f - centre).Dot(u) < 0.0f)
            u = -u;
    }
    u.Normalize();

    const float size = manager.GetLandmarkSize();
    const float start = 2.0f * size;
    // The extension lines grow with the distance but are at least 10 landmark sizes long. For size
    // 1, a distance of 10 gives 10, since 6.2 is less, and one of 32.4 gives about 20. The
    // dimension line sits 2 sizes short of that end.
    const float end = std::max(10.0f * size, w.Length() / kGoldenRatio);
    const float offset = end - 2.0f * size;
    const Tools::ColorRgba<float>& extension = m_theme.extensionColors[state];
    DrawLengthLine3D(pointA + u * start, pointA + u * end, extension);
    DrawLengthLine3D(pointB + u * start, pointB + u * end, extension);
    const Tools::Point3D<float> pa = pointA + u * offset;
    const Tools::Point3D<float> pb = pointB + u * offset;
    const Tools::Point3D<float> middle = (pa + pb) / 2.0f;

    TextToken label;
    label.text = GetAnnotationString();
    label.anchor = middle;
    label.direction = pb - pa;
    label.style = m_theme.fontStyle;
    label.format = m_theme.textFormats[state];
    label.mode = 4;
    // The scene's text scale follows the region, not the zoom: the label would shrink to a few pixels.
    const float textScale = TextScaleOf(params);
    // The scale is taken at the label's own anchor and depends on the GL matrices current at this
    // moment, so the scene's view must already be set.
    const float labelScale = ScreenLabel::TextScaleAt(middle, textScale);
    // The transform has to be in the label before it is handed to the companion on the next line.
    ScreenLabel::DrawAtScale(label, labelScale, textScale);
    AddLengthLabel(params, label);

    // Measured at the label's own scale, not the scene's, so that the gap fits the text as drawn.
    // A width of 12 and a landmark size of 1 give a gap of 8 to each side.
    const float width = TextureFont::MeasureText(label.style, label.text, label.format.pointSize, labelScale).x;
    const float gap = width / 2.0f + 2.0f * size;
    Tools::Point3D<float> u2 = pa - pb;
    u2.Normalize();
    const Tools::ColorRgba<float>& dimension = m_theme.dimensionColors[state];
    DrawLengthLine3D(pa, middle + u2 * gap, dimension);
    DrawLengthLine3D(middle - u2 * gap, pb, dimension);
}

bool LengthPrimitive::Write(Tools::IFile& file)
{
    int32_t object = 0;
    file.BeginObject("Corlune::LengthPrimitive", &object);
    // Read takes the parts in this same order, so a change here needs one there. The measured
    // length is not among them, as the update methods work it out again.
    const bool ok = file.WriteInt(kVersion, "Corlune::LengthPrimitive::VERSION") && WritePrimitiveForm(file) &&
                    FixedMarks::Write(file, m_marks, {"Mark A", "Mark B"}) &&
                    file.WriteMeasurement(m_calibration, "Calibration length") && m_theme.Write(file);
    file.EndObject(object);
    SetModified(false);
    return ok;
}

bool LengthPrimitive::Read(Tools::IFile& file)
{
    int32_t version = 0;
    // A newer version is refused before any member is touched. A failure after this point leaves
    // the members read so far in place.
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    const bool ok = ReadPrimitiveForm(file) && FixedMarks::Read(file, m_marks) &&
                    file.ReadMeasurement(m_calibration) && m_theme.Read(file);
    SetModified(false);
    return ok;
}

}  // namespace Tessarin::Corlune
