// The data histogram of the scan's voxels and the panel that shows it with a marker per isosurface.
#include "Scan/Scan.h"
#include "Scan/VolumeHistogram.h"

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/FontStyle.h"
#include "Corlune/Volume/Insight2D.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/GLShapes.h"
#include "GL/PushAttribGuard.h"
#include "Tools/NullProgressManager.h"
#include "Tools/Statistics.h"
#include "Tools/StringUtilities.h"
#include "GLUI/IGL/IGLWindow.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

// Pools the raw volumes of all sections into the single m_histogram, so the panel has one value
// scale for the whole scan. It collects only pointers to the volumes and hands them over in one
// call.
void Scan::ComputeHistogram()
{
    // Without a volume both m_histogram and m_histogramFilled keep whatever they held before the
    // call.
    if (!HasVolume())
        return;
    std::vector<const Tessarin::Tools::Array3DLarge<short>*> volumes;
    for (int32_t i = 0; i < GetNumberOfSections(); ++i)
        volumes.push_back(GetRawVolume(i));
    m_histogramFilled = FillVolumeHistogram(m_histogram, volumes, Tessarin::Tools::NullProgressManager::GetInstance());
}

// ---- Panel ----

namespace {

using Tessarin::Corlune::FontFormat;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::ColorRgba;
using Tessarin::Tools::Vector2D;

constexpr int kViewOptionBlackBackground = 3;
constexpr int kViewOptionShowSurface = 103;
// Left, right, top and bottom edges all count as inside.
constexpr int kPanelInside = 21;
// The emphasis is a factor on the alpha values used while drawing, so the whole panel brightens
// and fades together. The background alpha of 0.0625 becomes about 0.109 with the pointer inside
// and about 0.031 otherwise.
constexpr float kEmphasisHovered = 1.75f;
constexpr float kEmphasisIdle = 0.5f;
// Reach on either side of a marker line, limits included: a marker at y 250 reacts from 246 to
// 254.
constexpr float kMarkerHoverPixels = 4.0f;
constexpr float kMarkerAlpha = 0.45f;
constexpr float kNoWrapWidth = 8192.0f;
constexpr int kScaleSteps = 10;

const ColorRgba<float> kMarkerNormal(0.0f, 160.0f / 255.0f, 198.0f / 255.0f, 1.0f);
const ColorRgba<float> kMarkerSelected(225.0f / 255.0f, 30.0f / 255.0f, 0.0f, 1.0f);
const ColorRgba<float> kMarkerHovered(1.0f, 1.0f, 0.0f, 1.0f);
const ColorRgba<float> kCueGold(1.0f, 225.0f / 255.0f, 0.0f, 1.0f);
const ColorRgba<float> kCueShadow(0.5f, 0.5f, 0.5f, 1.0f);
const ColorRgba<float> kBarGrey(0.5f, 0.5f, 0.5f, 1.0f);

ColorRgba<float> WithAlpha(const ColorRgba<float>& colour, float alpha)
{
    return ColorRgba<float>(colour.red, colour.green, colour.blue, alpha);
}

// Leaves its colour as the current GL colour, which DrawPanelMarker relies on.
void DrawPanelLine(float xa, float ya, float xb, float yb, const ColorRgba<float>& colour)
{
    glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
    glBegin(GL_LINES);
    glVertex2f(xa, ya);
    glVertex2f(xb, yb);
    glEnd();
}

// A line across the panel at y and the small arrow head left of it.
void DrawPanelMarker(float x0, float x1, float y, const ColorRgba<float>& colour)
{
    DrawPanelLine(x0, y, x1, y, colour);
    // The arrow head sets no colour of its own and takes the one DrawPanelLine has just set.
    glBegin(GL_TRIANGLES);
    glVertex2f(x0, y);
    glVertex2f(x0 - 5.0f, y - 3.0f);
    glVertex2f(x0 - 5.0f, y + 3.0f);
    glEnd();
}

// Places the text by moving the modelview origin, and restores the matrix so that successive calls
// don't add up their offsets.
void DrawPanelText(Tessarin::Corlune::TextureFont& font, const std::string& text, float x, float y, float scale,
                   const FontFormat& format)
{
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    font.RenderText(text, scale, format, kNoWrapWidth);
    glPopMatrix();
}

// The text once in grey one pixel down and right, then in its own colour on top.
void DrawShadowedText(Tessarin::Corlune::TextureFont& font, const std::string& text, float x, float y,
                      FontFormat format, float emphasis)
{
    // The format is a by-value copy, so the colours set here don't reach the caller's format. The
    // shadow has to be drawn first, because with blending and no depth test the later text lies on
    // top.
    format.textColor = WithAlpha(kCueShadow, kMarkerAlpha * emphasis);
    DrawPanelText(font, text, x + 1.0f, y + 1.0f, 1.0f, format);
    format.textColor = WithAlpha(kCueGold, 0.85f * emphasis);
    DrawPanelText(font, text, x, y, 1.0f, format);
}

}  // namespace

// A name that is just the iso value in digits counts as no name, which avoids labels such as "1200
// (1200)". With value 1200, the name "Bone" gives "Bone (1200)", or "current: Bone (1200)" when
// selected; the name "1200" gives "1200" or "current: (1200)".
std::string Scan::HistogramMarkerLabel(const std::string& name, int32_t isoValue, bool selected)
{
    const bool named = name != std::to_string(isoValue);
    if (selected)
        return named ? Tessarin::Tools::FormatToString("current: %s (%d)", name.c_str(), isoValue)
                     : Tessarin::Tools::FormatToString("current: (%d)", isoValue);
    return named ? Tessarin::Tools::FormatToString("%s (%d)", name.c_str(), isoValue) : std::to_string(isoValue);
}

std::string Scan::HistogramCueText(float value)
{
    return std::to_string(int(value + 0.5f));
}

// Works out positions and hover state without drawing, and RenderHistogram then draws from the
// result. The y axis points down, so the minimum sits on the bottom edge y1 and the maximum on the
// top edge. With a box from y 100 to 300 and data from 0 to 1000, iso value 250 lands at 300 - 200
// * 0.25 = 250. A null mouse means there is no pointer position, and nothing is then hovered.
Scan::HistogramPanel Scan::LayOutHistogramPanel(Tessarin::Workflow::SelectionContextState& selection,
                                                const Vector2D<int>* mouse, const Box2D<float>& box) const
{
    HistogramPanel panel;
    const float x1 = box.GetMaxX(), y1 = box.GetMaxY(), height = box.GetHeight();
    const Vector2D<float> pointer = mouse ? Vector2D<float>(float(mouse->x), float(mouse->y)) : Vector2D<float>();
    panel.mouseInside = mouse != nullptr && box.Contains(pointer, kPanelInside);
    panel.emphasis = panel.mouseInside ? kEmphasisHovered : kEmphasisIdle;
    panel.minimum = m_histogram.GetMinimum();
    // A volume of one value still gets a scale rather than a division by zero.
    panel.span = m_histogram.GetMaximum() > panel.minimum ? m_histogram.GetMaximum() - panel.minimum : 1.0f;
    panel.showSurfaces = selection.IsSelected(SelectionSet_ViewOptions::ViewOptions(), kViewOptionShowSurface).IsTrue();
    // The scale and emphasis are already set at this point, as the bars and grid are drawn even
    // with surfaces hidden; markers, delete icon and cue stay at their defaults.
    if (!panel.showSurfaces)
        return panel;

    // Height of the pointer as a fraction of the panel, 0 at the bottom edge and 1 at the top. It
    // can leave that range while the pointer is outside, but the cue that uses it as a value
    // requires mouseInside.
    const float tm = mouse ? (y1 - pointer.y) / height : 0.0f;
    const float ym = y1 - height * tm;
    const int32_t selected = selection.GetSelection(SelectionSet_Scan::SelectedSurface());
    for (const auto& [id, surface] : m_surfaces) {
        const float value = float(surface.GetIsoValue());
        // A surface whose value lies outside the data range gets no marker, and so can be neither
        // hovered nor offered for deletion here, even when selected.
        if (value < panel.minimum || value > panel.minimum + panel.span)
            continue;
        HistogramPanel::Marker marker;
        marker.id = id;
        marker.y = y1 - height * (value - panel.minimum) / panel.span;
        marker.selected = id == selected;
        marker.label = HistogramMarkerLabel(surface.name, surface.GetIsoValue(), marker.selected);
        // If several markers are within reach, the last one in the order of m_surfaces wins.
        if (mouse != nullptr && std::fabs(marker.y - ym) <= kMarkerHoverPixels)
            panel.hoveredId = id;
        // The last remaining surface gets no delete icon. The count includes surfaces skipped
        // above for being out of range.
        if (marker.selected && m_surfaces.size() > 1) {
            panel.hasDeleteIcon = true;
            // An 11 pixel square that ends one pixel short of the right edge and one pixel above
            // the marker line.
            panel.deleteBox = Box2D<float>(x1 - 12.0f, marker.y - 12.0f, 11.0f, 11.0f);
            panel.deleteHover = mouse != nullptr && panel.deleteBox.Contains(pointer, kPanelInside);
        }
        panel.markers.push_back(marker);
    }
    // The cue for a new isosurface gives way to a hovered marker and to the delete icon. The icon
    // needs its own test because it rises 12 pixels above its marker, beyond the 4 pixel hover
    // reach.
    if (panel.hoveredId == -1 && panel.mouseInside && !panel.deleteHover) {
        panel.cue = true;
        panel.cueY = ym;
        // Inverse of the marker position: a quarter of the way up a panel for 0 to 1000 gives 250.
        panel.cueValue = panel.minimum + panel.span * tm;
    }
    return panel;
}

// Besides drawing, this publishes what the pointer is over, through m_deleteHover,
// m_isoHoverValid, m_isoHoverValue and the hover selection. These therefore describe the panel as
// last drawn.
void Scan::RenderHistogram(Tessarin::Workflow::SelectionContext& selection, Tessarin::UI::IGLWindow* window,
                           const Box2D<float>& box, Tessarin::Corlune::Insight2D* deleteIcon)
{
    Tessarin::UI::IWindow::Point mouse;
    const bool hasMouse = window != nullptr && window->GetLastMousePosition(mouse);
    const HistogramPanel panel = LayOutHistogramPanel(selection, hasMouse ? &mouse : nullptr, box);
    const float k = panel.emphasis;
    const float x0 = box.GetX(), x1 = box.GetMaxX(), y0 = box.GetY(), y1 = box.GetMaxY();
    const float width = box.GetWidth(), height = box.GetHeight(), xc = (x0 + x1) / 2.0f;
    const bool black = selection.IsSelected(SelectionSet_ViewOptions::ViewOptions(), kViewOptionBlackBackground).IsTrue();
    const ColorRgba<float> ink = black ? ColorRgba<float>(1, 1, 1, 1) : ColorRgba<float>(0, 0, 0, 1);
    const ColorRgba<float> paper = black ? ColorRgba<float>(0, 0, 0, 1) : ColorRgba<float>(1, 1, 1, 1);

    // Everything on the panel is see-through, over whatever the view drew before it.
    const Tessarin::GL::PushAttribGuard state(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    // The guard's bits match the state changed below: enables, blend function and current colour.
    // Changing other GL state here needs a further bit. Matrices aren't attributes, hence the
    // separate push and pop pairs.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    Tessarin::GL::FillRectangle(box, WithAlpha(ink, 0.0625f * k));
    Tessarin::Corlune::TextureFont font;
    font.Create(window, Tessarin::Corlune::FontStyle(), 0.0f);
    FontFormat format;
    format.pointSize = 8.0f;
    format.textColor = WithAlpha(ink, 0.25f * k);
    format.backgroundColor = WithAlpha(paper, 0.5f * k);
    format.alignment = FontFormat::kLeft | FontFormat::kMiddle;

    // Both ends are included, so ten steps give eleven lines, from the minimum at the bottom to
    // the maximum at the top.
    for (int i = 0; i <= kScaleSteps; ++i) {
        const float t = float(i) / float(kScaleSteps);
        const float y = y1 - height * t;
        DrawPanelLine(x0, y, x1, y, WithAlpha(ink, 0.125f * k));
        DrawPanelText(font, Tessarin::Tools::FormatToString("%1.0f", panel.minimum + panel.span * t), x0, y, 1.0f,
                      format);
    }
    format.backgroundColor = ColorRgba<float>(0, 0, 0, 0);
    format.alignment = FontFormat::kCentre | FontFormat::kTop;
    DrawPanelText(font, "High", xc, y0, 2.0f, format);
    format.alignment = FontFormat::kCentre | FontFormat::kBottom;
    DrawPanelText(font, "Low", xc, y1, 2.0f, format);
    FontFormat title = format;
    title.textColor = WithAlpha(ink, 0.0625f * k);
    glPushMatrix();
    glTranslatef(xc, (y0 + y1) / 2.0f, 0.0f);
    // The rotation follows the translation, so the title turns about the panel's centre and reads
    // from bottom to top.
    glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
    font.RenderText("Data Histogram", 4.0f, title, kNoWrapWidth);
    glPopMatrix();

    const std::vector<float>& bins = m_histogram.GetBins();
    float minimum = 0, maximum = 0, mean = 0, variance = 0, deviation = 0;
    Tessarin::Math::ComputeStatistics(bins, minimum, maximum, mean, variance, deviation);
    // Twice the mean fills the width, so a few very full bins can't flatten the rest. With a mean
    // of 50 and a width of 200, a bin of 50 is 100 pixels long and one of 400 is cut off at x0.
    const float norm = 2.0f * mean;
    const float barHeight = bins.empty() ? 0.0f : height / float(bins.size());
    // A zero norm, as when all bins are empty, skips the loop and with it the division.
    for (size_t i = 0; i < bins.size() && norm > 0.0f; ++i) {
        const float left = std::max(x0, x1 - width * bins[i] / norm);
        // Bin 0 lies at the bottom, in line with the minimum of the scale.
        const float top = y1 - float(i + 1) * barHeight;
        Tessarin::GL::FillRectangle(Box2D<float>(left, top, x1 - left, barHeight), WithAlpha(kBarGrey, 0.45f * k));
    }

    // Cleared before the early returns below, so that no hover from a previous draw outlives
    // hidden surfaces or a pointer that has moved away.
    m_deleteHover.store(false, std::memory_order_relaxed);
    m_isoHoverValid.store(false, std::memory_order_relaxed);
    if (!panel.showSurfaces)
        return;
    for (const HistogramPanel::Marker& marker : panel.markers) {
        // Hover takes precedence over selection in the colour, while the label still says
        // "current".
        const ColorRgba<float>& base = marker.id == panel.hoveredId ? kMarkerHovered
                                       : marker.selected            ? kMarkerSelected
                                                                    : kMarkerNormal;
        DrawPanelMarker(x0, x1, marker.y, WithAlpha(base, kMarkerAlpha * k));
        format.textColor = WithAlpha(base, kMarkerAlpha * k);
        format.alignment = FontFormat::kCentre | FontFormat::kBottom;
        DrawPanelText(font, marker.label, xc, marker.y, 1.0f, format);
    }
    if (panel.hasDeleteIcon) {
        // Published even when no icon image was passed in, since the hover area comes from the
        // layout alone.
        m_deleteHover.store(panel.deleteHover, std::memory_order_relaxed);
        if (deleteIcon != nullptr) {
            glPushMatrix();
            glTranslatef(panel.deleteBox.GetX(), panel.deleteBox.GetY(), 0.0f);
            deleteIcon->Render(window, k, 0, 0.5f, false);
            glPopMatrix();
        }
        if (panel.deleteHover) {
            format.textColor = WithAlpha(kMarkerSelected, kMarkerAlpha * k);
            format.alignment = FontFormat::kRight | FontFormat::kBottom;
            DrawPanelText(font, "Delete", panel.deleteBox.GetX() - 1.0f, panel.deleteBox.GetY() - 1.0f, 1.0f, format);
        }
    }
    if (panel.hoveredId >= 0)
        selection.SelectHover(SelectionSet_Scan::SelectedSurface(), panel.hoveredId).IsTrue();
    else
        selection.UnSelectAllHover(SelectionSet_Scan::SelectedSurface()).IsTrue();
    if (!panel.cue)
        return;
    // Holds the unrounded value, while the text beside the panel is rounded. It is meaningful only
    // while m_isoHoverValid is true, as a draw without a cue leaves the old value in place.
    m_isoHoverValue.store(panel.cueValue, std::memory_order_relaxed);
    m_isoHoverValid.store(true, std::memory_order_relaxed);
    DrawPanelMarker(x0, x1, panel.cueY, WithAlpha(kCueGold, kMarkerAlpha * k));
    format.alignment = FontFormat::kCentre | FontFormat::kBottom;
    DrawShadowedText(font, "CTRL+click for new isosurface", xc, panel.cueY, format, k);
    format.alignment = FontFormat::kRight | FontFormat::kMiddle;
    // Six pixels left of the panel, just clear of the five pixel arrow head.
    DrawShadowedText(font, HistogramCueText(panel.cueValue), x0 - 6.0f, panel.cueY, format, k);
}
