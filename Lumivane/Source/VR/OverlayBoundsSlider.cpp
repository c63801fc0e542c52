/*
 * Keeps a low and a high value inside a range, turns pointer positions into those values, and
 * draws them both as a 2D slider and as two frames in the 3D scene. Values, normalized places and
 * pixel positions form one chain: GetHandlePositions builds on GetNormalizedValues, and DragTo
 * runs the same mapping backwards. The range and the rectangle must therefore be set before
 * dragging or drawing means anything. The class takes no lock itself, so an owner that shares it
 * between threads has to guard it.
 */
#include "VR/OverlayBoundsSlider.h"

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/GLLines.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "Tools/StringUtilities.h"
#include "Workflow/SelectionContext.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace Tessarin::VR {

namespace {

using SliderColour = Tools::ColorRgba<float>;

// The thickness of the frame bars as a fraction of the unit square; the caller's scale turns it
// into scene units, so 0.02 becomes 12 on a region 600 wide.
constexpr float kSliderPlaneBand = 0.02f;

void DrawSliderText(Corlune::TextureFont& font, const std::string& text, float x, float y,
                    const Corlune::FontFormat& format)
{
    // Restores the matrix on return, so the offsets of successive captions do not add up.
    GL::PushMatrixGuard matrix;
    glTranslatef(x, y, 0.0f);
    font.RenderText(text, 1.0f, format, Corlune::TextureFont::kNoWrap);
}

void DrawSliderLine(float x0, float y0, float x1, float y1, const SliderColour& colour, float width,
                    uint16_t pattern)
{
    GL::DrawLine2D(Tools::Vector2D<float>(x0, y0), Tools::Vector2D<float>(x1, y1), colour, width, pattern, 1);
}

}  // namespace

void OverlayBoundsSlider::SetRange(int a, int b)
{
    m_minimum = std::min(a, b);
    m_maximum = std::max(a, b);
    m_low = m_minimum;
    m_high = m_maximum;
}

// For a range of 500 to 4000, the pair (4500, 300) is ordered to 300 and 4500, then clamped to 500
// and 4000.
bool OverlayBoundsSlider::SetValues(int a, int b)
{
    const int low = std::max(std::min(a, b), m_minimum);
    const int high = std::min(std::max(a, b), m_maximum);
    if (low == m_low && high == m_high)
        return false;
    m_low = low;
    m_high = high;
    return true;
}

void OverlayBoundsSlider::GetValues(int& low, int& high) const
{
    low = m_low;
    high = m_high;
}

Tools::Vector2D<float> OverlayBoundsSlider::GetNormalizedValues() const
{
    // An empty range would divide by zero below.
    if (m_maximum == m_minimum)
        return Tools::Vector2D<float>(0.0f, 0.0f);
    const float span = float(m_maximum - m_minimum);
    // In a range of 500 to 4500, a low of 1500 gives (1500 - 500) / 4000 = 0.25.
    return Tools::Vector2D<float>(float(m_low - m_minimum) / span, float(m_high - m_minimum) / span);
}

Tools::Vector2D<float> OverlayBoundsSlider::GetHandlePositions() const
{
    const Tools::Vector2D<float> t = GetNormalizedValues();
    return Tools::Vector2D<float>(m_rectangle.GetX() + t.x * m_rectangle.size.x,
                                  m_rectangle.GetX() + t.y * m_rectangle.size.x);
}

void OverlayBoundsSlider::SetRectangle(const Tools::Box2D<float>& rectangle)
{
    m_rectangle = rectangle;
}

bool OverlayBoundsSlider::HitTest(const Tools::Vector2D<int>& point) const
{
    const float x = float(point.x);
    const float y = float(point.y);
    const float height = m_rectangle.size.y;
    // The vertical band is three heights tall, which makes a thin slider easier to grab: with y 20
    // and height 10, it accepts 10 to 40.
    return x >= m_rectangle.GetX() - 10.0f && x <= m_rectangle.GetX() + m_rectangle.size.x + 10.0f &&
           y >= m_rectangle.GetY() - height && y <= m_rectangle.GetY() + 2.0f * height;
}

// Works out the value under the pointer, picks a handle by pixel distance, then settles the gap
// before anything is stored. The members stay as they were until the final SetValues, which is why
// the early returns need no undo.
bool OverlayBoundsSlider::DragTo(const Tools::Vector2D<int>& point)
{
    // A slider of no width (a window 60 px wide or less) has no value for any point.
    if (!HitTest(point) || !(m_rectangle.size.x > 0.0f))
        return false;
    const float p = float(point.x);
    const float start = m_rectangle.GetX();
    const float end = start + m_rectangle.size.x;
    // The inverse of GetHandlePositions, truncated to a whole value: with a start of 100, a width
    // of 400 and a range of 500 to 4500, x 200 gives 100 / 400 * 4000 + 500 = 1500. HitTest
    // accepts 10 px beyond each end, so the value may fall outside the range; SetValues clamps it.
    const int value = int((p - start) / (end - start) * float(m_maximum - m_minimum)) + m_minimum;
    const Tools::Vector2D<float> handles = GetHandlePositions();
    int low = m_low;
    int high = m_high;
    if (std::fabs(p - handles.y) > std::fabs(p - handles.x)) {
        low = value;
        // The moved handle pushes the other one ahead of it: with handles at 1500 and 1510,
        // dragging low to 1504 leaves a gap of 6, so high becomes 1514.
        if (high - low < kMinimumGap) {
            if (low + kMinimumGap > m_maximum)
                return false;
            high = low + kMinimumGap;
        }
    } else {
        high = value;
        if (high - low < kMinimumGap) {
            low = high - kMinimumGap;
            if (low < m_minimum)
                return false;
        }
    }
    // The result of SetValues is not passed on: true from DragTo means the drag was taken, even if
    // the values stayed the same.
    SetValues(low, high);
    return true;
}

void OverlayBoundsSlider::Render(Workflow::SelectionContext& workflow, Corlune::FontFormat& format,
                                 Corlune::TextureFont& font) const
{
    SliderColour grey(0.5f, 0.5f, 0.5f, 1.0f);
    SliderColour blue(0.0f, 0.6f, 0.8f, 1.0f);
    // The format belongs to the caller and is altered below for fading and sizing, so its colour
    // and point size are kept here and given back at the end.
    const SliderColour savedText = format.textColor;
    const float savedPointSize = format.pointSize;
    const bool hovered = workflow.IsHovering(SelectionSet_OverlayBoundsSlider::Slider(), 1).IsTrue();
    if (!hovered) {
        grey.alpha = 0.4f;
        blue.alpha = 0.4f;
        format.textColor.alpha = 0.6f;
    }
    const Tools::Vector2D<float> handles = GetHandlePositions();
    const float x = m_rectangle.GetX();
    const float y = m_rectangle.GetY();
    const float width = m_rectangle.size.x;
    const float height = m_rectangle.size.y;
    const float half = height / 2.0f;
    const float yc = y + half;

    DrawSliderLine(x, yc, x + width, yc, grey, 1.0f, 0xF00F);
    DrawSliderLine(x, y, x, y + height, grey, 2.0f, GL::kSolidLine);
    DrawSliderLine(x + width, y, x + width, y + height, grey, 2.0f, GL::kSolidLine);

    // Each triangle has its tip on the track at the handle's exact x. The low one extends to the
    // left and the high one to the right, so they do not cover each other when the handles are
    // close.
    glColor4f(blue.red, blue.green, blue.blue, blue.alpha);
    glBegin(GL_TRIANGLES);
    glVertex2f(handles.x - half, yc + half);
    glVertex2f(handles.x, yc);
    glVertex2f(handles.x - half, yc - half);
    glVertex2f(handles.y + half, yc + half);
    glVertex2f(handles.y, yc);
    glVertex2f(handles.y + half, yc - half);
    glEnd();

    DrawSliderLine(handles.x, yc, handles.y, yc, grey, 3.0f, GL::kSolidLine);

    // The caption follows the slider's height up to a cap: a height of 10 gives 8 points, a height
    // of 20 would give 16 and is held at 9.
    format.pointSize = std::min(0.8f * height, 9.0f);
    format.alignment = 14;
    DrawSliderText(font, "Depth Cropping", x + width / 2.0f, y, format);
    if (hovered) {
        format.alignment = 7;
        DrawSliderText(font, Tools::FormatToString("%i", m_low), handles.x, y + height, format);
        format.alignment = 5;
        DrawSliderText(font, Tools::FormatToString("%i", m_high), handles.y, y + height, format);
    }
    format.textColor = savedText;
    format.pointSize = savedPointSize;
}

// Draws in the caller's matrix, which must map the unit square to the wanted x and y extent and
// decide the direction of z. ScanPreview scales z by -1, so a value of 1000 lands at -1000, where
// DrawLiveCloud puts points of that depth.
void OverlayBoundsSlider::RenderPlanes(bool highlight) const
{
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    const float e = kSliderPlaneBand;
    for (const int value : {m_low, m_high}) {
        // Made anew for each plane: without it the second translation would add to the first and
        // put the high plane at low + high.
        GL::PushMatrixGuard matrix;
        glTranslatef(0.0f, 0.0f, float(value));
        if (highlight)
            glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
        else
            glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        // Four bars just outside the unit square: the two at y 0 and y 1, then the two at x 0 and
        // x 1. They overlap at the corners, which does not show because they share one opaque
        // colour.
        const float quads[4][4][2] = {
            {{-e, 0}, {1 + e, 0}, {1 + e, -e}, {-e, -e}},
            {{-e, 1}, {1 + e, 1}, {1 + e, 1 + e}, {-e, 1 + e}},
            {{0, -e}, {-e, -e}, {-e, 1 + e}, {0, 1 + e}},
            {{1, -e}, {1 + e, -e}, {1 + e, 1 + e}, {1, 1 + e}},
        };
        for (const auto& quad : quads)
            for (const auto& corner : quad)
                glVertex3f(corner[0], corner[1], 0.0f);
        glEnd();
    }
}

void OverlayBoundsSlider::CreateSelectionSet(Workflow::SelectionContext& context, const Type::SelectionSet& dependency)
{
    context.CreateSelectionSet(SelectionSet_OverlayBoundsSlider::Slider(), true, dependency, -1, true, true).IsTrue();
}

}  // namespace Tessarin::VR
