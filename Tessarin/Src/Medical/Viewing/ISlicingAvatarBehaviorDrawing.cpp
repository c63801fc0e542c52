/*
 * Draws the avatar as two crossing lines with grips in a slice view, and as lines or a hatched
 * axes grid in the 3D view. DrawInSliceView sets the GL state and calls DrawSliceFrame once for
 * the current frame and, while a grip is dragged, once more for the turned frame. The lines, disks
 * and markers go through a FramePainter, so another painter can take the place of the GL one. The
 * slice view also stores the rendering parameters from which Pick later takes its tolerance, so
 * drawing comes before picking.
 */
#include <GL/glew.h>

#include "Medical/Viewing/ISlicingAvatarBehavior.h"

#include "GL/GLLines.h"
#include "GL/GLSolids.h"
#include "GL/PushAttribGuard.h"
#include "GL/ViewingMatrices.h"
#include "Tools/Templates.h"
#include "GLUI/IGL/IGLWindow.h"
#include "Workflow/SelectionContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::Medical {

namespace {

using Tools::Point3D;
using FrameColor = Tools::ColorRgba<float>;

// Bit patterns for line stippling: 0xCCCC alternates two bits on and two off, 0x00FF eight on and
// eight off.
constexpr uint16_t kDottedStipple = 0xCCCC;
constexpr uint16_t kGhostStipple = 0x00FF;
// The six grip bits together, 8 + 16 + 32 + 64 + 128 + 256; the bits 1, 2 and 4 below them name
// the planes.
constexpr int32_t kGripBits = 0x1F8;

FrameColor WithAlpha(FrameColor color, float alpha)
{
    color.alpha = alpha;
    return color;
}

float FrameLineWidth(const ISlicingAvatarBehavior::FrameStyle& style)
{
    return Tools::Clamp(style.lineWidth, 1.0f, 4.0f);
}

// The hover item of the plane selection, nothing read as 0.
int32_t FrameHover(Workflow::SelectionContext* owner)
{
    // Without this floor a hover of -1, which has every bit set, would pass each flag test and
    // highlight the whole frame.
    return std::max(0, owner->GetHoverSelection(SelectionSet_ISlicingAvatarBehavior::SelectedPlane()));
}

// Grows the box by the mean of its three edges times the scale: edges 100, 200 and 300 with scale
// 0.1 give 20 on each axis. A negative scale shrinks it.
void InflateByHandleScale(Tools::Box3D<float>& box, float scale)
{
    const float grow = (box.GetWidth() + box.GetHeight() + box.GetDepth()) / 3.0f * scale;
    box.Inflate(grow, grow, grow);
}

// The frame's own drawing through the GL helpers.
ISlicingAvatarBehavior::FramePainter g_glFramePainter;

}  // namespace

void ISlicingAvatarBehavior::FramePainter::Line(const Point3D<float>& a, const Point3D<float>& b,
                                                const FrameColor& outline, const FrameColor& line,
                                                float outlineWidth, float lineWidth, uint16_t stipple)
{
    GL::DrawLine3D(a, b, outline, line, outlineWidth, lineWidth, stipple, 1);
}

void ISlicingAvatarBehavior::FramePainter::PlainLine(const Point3D<float>& a, const Point3D<float>& b,
                                                     const FrameColor& color, float width, uint16_t stipple)
{
    GL::DrawLine(a, b, color, width, stipple, 1);
}

void ISlicingAvatarBehavior::FramePainter::Disk(const Tools::Ray3D<float>& at, const FrameColor& color,
                                                float innerRadius, float outerRadius)
{
    GL::DrawDisk(at, color, innerRadius, outerRadius);
}

// Blending is switched on here and not switched off again; in a slice view this happens within the
// scope of the attribute guard of DrawInSliceView.
void ISlicingAvatarBehavior::FramePainter::PointMarker(const Point3D<float>& point, const FrameColor& fill,
                                                       const FrameColor& outline, float size)
{
    const float fillChannels[4] = {fill.red, fill.green, fill.blue, fill.alpha};
    const float outlineChannels[4] = {outline.red, outline.green, outline.blue, outline.alpha};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawPointMarker(point, nullptr, fillChannels, outlineChannels, size);
}

// A painter set in m_framePainter wins; otherwise the shared GL painter is used, so there is never
// a null to test.
ISlicingAvatarBehavior::FramePainter& ISlicingAvatarBehavior::GetFramePainter()
{
    return m_framePainter != nullptr ? *m_framePainter : g_glFramePainter;
}

void ISlicingAvatarBehavior::SetHandleScale(float scale)
{
    m_handleScale = Tools::Clamp(scale, -1.0f, 2.0f);
}

void ISlicingAvatarBehavior::DrawInSliceView(UI::IGLWindow* window, const Tools::Box3D<float>& box,
                                             int32_t planeIndex, const FrameStyle& style)
{
    Workflow::SelectionContext* owner = GetOwner();
    // A plane outside the three has no behaviour or parameters of its own.
    if (owner == nullptr || window == nullptr || GetActiveVolume() == nullptr || !m_visible || planeIndex < 0 ||
        planeIndex > 2)
        return;
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (!GetAvatarFrame(frame, spacing))
        return;
    // Declared ahead of the state changes so that its scope covers them. With the depth test off,
    // the frame is drawn over the slice whatever its depth.
    GL::PushAttribGuard attributes(0xFFFFF);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    Tools::Box3D<float> region = box;
    InflateByHandleScale(region, m_handleScale);
    const UI::IWindow::Rectangle client = window->GetClientRectangle();
    const Tools::Vector2D<int> size(client.GetWidth(), client.GetHeight());
    Corlune::RenderingCompanion& companion = window->GetRenderingCompanion();
    DrawSliceFrame(true, planeIndex, frame, region, style, companion, size);

    const int32_t focus = owner->GetFocusSelection(SelectionSet_ISlicingAvatarBehavior::SelectedPlane());
    WindowBehavior2D* behavior = m_windowBehaviors[size_t(planeIndex)];
    // The focus is compared with -1 first, because -1 would pass the grip mask too. Only a grip
    // drag has a ghost, since a move changes the avatar itself at each step.
    if (focus != -1 && (focus & kGripBits) != 0 && behavior != nullptr && behavior->IsDragging(window)) {
        FrameStyle ghost = style;
        ghost.stipplePattern = kGhostStipple;
        DrawSliceFrame(false, planeIndex, m_dragFrame, region, ghost, companion, size);
    }
    // Kept per plane, because each slice view can have its own scale; Pick reads detailLevel from
    // here to size its hit tolerance.
    companion.GetRenderingParams(m_renderingParams[size_t(planeIndex)]);
}

// Draws one frame, and returns the highlight flag unchanged. With highlight false, as for the
// ghost, the disks are left out and a grip appears only if it is the hovered one.
bool ISlicingAvatarBehavior::DrawSliceFrame(bool highlight, int32_t planeIndex, const Tools::Frame3D<float>& frame,
                                            const Tools::Box3D<float>& box, const FrameStyle& style,
                                            Corlune::RenderingCompanion& companion, const Tools::Vector2D<int>& size)
{
    PlaneHandles handles;
    BuildPlaneHandles(handles, planeIndex, frame, box, size);
    FramePainter& painter = GetFramePainter();
    const float w = FrameLineWidth(style);
    const float gap = 10.0f * companion.GetSceneScale() * companion.GetSizeFactor();
    const float ring = gap * 0.5f;
    const FrameColor& outline = style.outlineColor;
    const FrameColor halfOutline = WithAlpha(outline, outline.alpha * 0.5f);
    const int32_t hover = GetOwner() != nullptr ? FrameHover(GetOwner()) : 0;

    for (int i = 0; i < 2; ++i) {
        const FrameColor& line = (hover & handles.lineFlags[i]) != 0 ? style.highlightColor : style.normalColor;
        const FrameColor halfLine = WithAlpha(line, line.alpha * 0.5f);
        const Point3D<float> middle = (handles.lineStart[i] + handles.lineEnd[i]) * 0.5f;
        Point3D<float> d = handles.lineEnd[i] - handles.lineStart[i];
        d.Normalize();
        d = d * gap;
        // Each line leaves a fainter dotted gap around its middle: from -50 to 50 with a gap of
        // 10, the full parts are -50 to -10 and 10 to 50.
        painter.Line(handles.lineStart[i], middle - d, outline, line, w + 2, w, style.stipplePattern);
        painter.Line(middle + d, handles.lineEnd[i], outline, line, w + 2, w, style.stipplePattern);
        painter.Line(middle - d, middle + d, halfOutline, halfLine, w + 2, w, kDottedStipple);
        painter.Line(handles.extensionStart[i], handles.lineStart[i], halfOutline, halfLine, w + 2, w,
                     kDottedStipple);
        painter.Line(handles.lineEnd[i], handles.extensionEnd[i], halfOutline, halfLine, w + 2, w, kDottedStipple);

        const bool minus = (hover & handles.endFlags[2 * i]) != 0;
        const bool plus = (hover & handles.endFlags[2 * i + 1]) != 0;
        if (highlight && (minus || plus)) {
            // The disks form a ring about the origin through the grip, hinting at the turn. With r
            // 40 and ring 5 the outline covers 38.5 to 43.5 and the highlight 37.5 to 42.5.
            const float r = ((minus ? handles.guideStart[i] : handles.guideEnd[i]) - frame.origin).Length();
            // BuildPlaneHandles fills in only the direction of this ray, so the origin has to be
            // set before the disks are drawn.
            handles.normalRay.origin = frame.origin;
            painter.Disk(handles.normalRay, WithAlpha(outline, 0.25f), r - 0.3f * ring, r + 0.7f * ring);
            painter.Disk(handles.normalRay, WithAlpha(style.highlightColor, 0.25f), r - 0.5f * ring, r + 0.5f * ring);
        }
        if (highlight || minus)
            painter.PointMarker(handles.guideStart[i], minus ? style.highlightColor : style.normalColor, outline, 5);
        if (highlight || plus)
            painter.PointMarker(handles.guideEnd[i], plus ? style.highlightColor : style.normalColor, outline, 5);
    }
    return highlight;
}

// Has two modes. With drawAxesGrid it draws three half axes and the hatching between them, then
// returns; otherwise it draws the two lines of the selected plane, or nothing if none is selected.
void ISlicingAvatarBehavior::DrawIn3DView(UI::IGLWindow* window, const Tools::Box3D<float>& box,
                                          const FrameStyle3D& style)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr || window == nullptr || GetActiveVolume() == nullptr || !m_visible)
        return;
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (!GetAvatarFrame(frame, spacing))
        return;
    const Point3D<float> o = frame.origin;
    // World directions turned about the origin onto the avatar's axes.
    auto map = [&](const Point3D<float>& p) {
        const Point3D<float> d = p - o;
        return o + frame.ToWorldVector(d.x, d.y, d.z);
    };
    FramePainter& painter = GetFramePainter();
    const float w = FrameLineWidth(style);

    if (style.drawAxesGrid) {
        GL::ViewingMatrices viewing;
        viewing.Update();
        const Point3D<float> view = viewing.UnprojectToRay(viewing.GetViewportCenter());
        const Point3D<float> low = box.GetPosition();
        const Point3D<float> high(box.GetMaxX(), box.GetMaxY(), box.GetMaxZ());
        Point3D<float> half[3];
        for (int axis = 0; axis < 3; ++axis) {
            // Both points differ from the origin in one coordinate only. The indexing from x
            // relies on x, y and z lying next to each other.
            Point3D<float> minimum = o;
            Point3D<float> maximum = o;
            (&minimum.x)[axis] = (&low.x)[axis];
            (&maximum.x)[axis] = (&high.x)[axis];
            // Of the two halves of an axis, the one towards the minimum is taken if it runs
            // against the view vector, otherwise the one towards the maximum.
            const Point3D<float> toMinimum = map(minimum) - o;
            half[axis] = view.Dot(toMinimum) < 0.0f ? toMinimum : map(maximum) - o;
        }
        for (const Point3D<float>& v : half)
            painter.Line(o, o + v, style.outlineColor, style.normalColor, w + 2, w, style.stipplePattern);
        const float spacingOfLines = (box.GetWidth() + box.GetHeight() + box.GetDepth()) / 3.0f / 20.0f;
        // Every ordered pair of axes occurs, so each of the three quadrants is hatched in both
        // directions. The first line is skipped because it would fall on a half axis already
        // drawn.
        const int order[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
        for (const auto& pair : order)
            DrawHatching(Tools::Ray3D<float>(o, half[pair[0]]), half[pair[1]], spacingOfLines, true, style.gridColor,
                         &painter);
        return;
    }

    const int32_t hover = FrameHover(owner);
    const int32_t selected = owner->GetSelection(SelectionSet_ISlicingAvatarBehavior::SelectedPlane());
    if (selected == -1)
        return;
    GL::PushAttribGuard attributes(0xFFFFF);
    glDisable(GL_LIGHTING);
    Tools::Box3D<float> region = box;
    InflateByHandleScale(region, m_handleScale);
    // The axes (0 X, 1 Y, 2 Z) of the two lines and the flags of the planes meeting the selected one there.
    int axes[2] = {0, 1};
    // These defaults serve the XY plane: XZ (2) meets it along X and ZY (4) along Y. For XZ the
    // lines are X and Z, met by XY and ZY; for ZY they are Z and Y, met by XZ and XY.
    int32_t flags[2] = {2, 4};
    if (selected == 2) {
        axes[1] = 2;
        flags[0] = 1;
    } else if (selected == 4) {
        axes[0] = 2;
        flags[0] = 2;
        flags[1] = 1;
    }
    const Point3D<float> low = region.GetPosition();
    const Point3D<float> high(region.GetMaxX(), region.GetMaxY(), region.GetMaxZ());
    for (int i = 0; i < 2; ++i) {
        Point3D<float> a = o;
        Point3D<float> b = o;
        (&a.x)[axes[i]] = (&low.x)[axes[i]];
        (&b.x)[axes[i]] = (&high.x)[axes[i]];
        const FrameColor& line = (hover & flags[i]) != 0 ? style.highlightColor : style.normalColor;
        painter.Line(map(a), map(b), style.outlineColor, line, w + 2, w, style.stipplePattern);
    }
}

void DrawHatching(const Tools::Ray3D<float>& segment, const Tools::Vector3D<float>& step, float spacing,
                  bool skipFirst, const Tools::ColorRgba<float>& color, ISlicingAvatarBehavior::FramePainter* painter)
{
    // Without a positive spacing there is no count of lines.
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        return;
    ISlicingAvatarBehavior::FramePainter& draw = painter != nullptr ? *painter : g_glFramePainter;
    // Rounded to the nearest whole number, so the last line may pass the end of the step: length
    // 95 with spacing 10 gives 10, and the lines run from 0 to 100.
    const int count = int(step.Length() / spacing + 0.5f);
    Point3D<float> advance = step;
    advance.Normalize();
    advance = advance * spacing;
    Point3D<float> p0 = segment.origin;
    // The end is included, so there are count + 1 lines, or count with skipFirst.
    for (int k = 0; k <= count; ++k) {
        if (k != 0 || !skipFirst)
            draw.PlainLine(p0, p0 + segment.direction, color, 1.0f, 0x0F0F);
        p0 = p0 + advance;
    }
}

// Turns a single plane bit back into its index; combined items such as 7, and -1, give -1.
int32_t SlicePlaneIndex(int32_t flag)
{
    switch (flag) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

}  // namespace Tessarin::Medical
