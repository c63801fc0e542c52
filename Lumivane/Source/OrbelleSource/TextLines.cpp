/*
 * Measures a list of text lines, places them beside an anchor and draws them over a filled frame.
 * The drawing takes the widest and the tallest extent of the lines, has PlaceTextBox turn them
 * into a position, and only then grows the box by the margin, so the text keeps the placed corner
 * while the frame surrounds it.
 */
#include "TextLines.h"

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/FontStyle.h"
#include "Corlune/Text/TextureFont.h"
#include <GL/glew.h>
#include "GL/GLShapes.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"

#include <algorithm>

using Tessarin::Tools::Box2D;
using Tessarin::Tools::ColorRgba;

namespace {

constexpr float kUnlimitedWidth = 8192.0f;
constexpr int32_t kTopLeft = Tessarin::Corlune::FontFormat::kLeft | Tessarin::Corlune::FontFormat::kTop;
const ColorRgba<float> kBoxFill(0.25f, 0.25f, 0.25f, 1.0f);
const ColorRgba<float> kTextWhite(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

Box2D<float> TextLines::PlaceTextBox(float width, float lineHeight, int lines,
                                     const Tessarin::Tools::Vector2D<float>& anchor, const Box2D<float>& rectangle,
                                     bool toTheRight)
{
    // With 3 lines of 20 the height is 60. In a rectangle from 0 to 100 an anchor at 10 gives a
    // top of -20, moved to 5; an anchor at 90 gives 60, moved to 100 - 60 - 5 = 35. The top is
    // tested first, so it wins for a box too tall for the rectangle.
    const float height = lineHeight * float(lines);
    Box2D<float> box(toTheRight ? anchor.x : anchor.x - width, anchor.y - height / 2, width, height);
    if (box.GetY() < rectangle.GetY())
        box.position.y = rectangle.GetY() + kMargin;
    else if (box.GetY() + height >= rectangle.GetY() + rectangle.GetHeight())
        box.position.y = rectangle.GetY() + rectangle.GetHeight() - height - kMargin;
    return box;
}

void TextLines::DrawTextListBox(Tessarin::Corlune::TextureFont& font, const Tessarin::Corlune::FontStyle&,
                                Tessarin::Corlune::FontFormat& format,
                                const Tessarin::Tools::Vector2D<float>& anchor, const Box2D<float>& rectangle,
                                bool toTheRight) const
{
    Tessarin::GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    const int32_t alignment = format.alignment;
    const ColorRgba<float> textColor = format.textColor;
    float width = 0, lineHeight = 0;
    for (const std::string& line : *this) {
        const Tessarin::Tools::Point3D<float> extent = font.GetExtent(line, format.pointSize, 1.0f);
        width = std::max(width, extent.x);
        lineHeight = std::max(lineHeight, extent.y);
    }
    Box2D<float> box = PlaceTextBox(width, lineHeight, int(size()), anchor, rectangle, toTheRight);
    // Taken before Inflate moves the box's corner outwards; the lines start here, not at the
    // frame.
    const float textX = box.GetX(), textY = box.GetY();
    box.Inflate(kMargin, kMargin);
    Tessarin::GL::DrawRectangle(box, textColor, kBoxFill, 1.0f, 0xffff, 1);

    // Without the depth test the lines show over the box whatever depth it wrote; the attribute
    // guard brings the test back.
    glDisable(GL_DEPTH_TEST);
    format.alignment = kTopLeft;
    format.textColor = kTextWhite;
    for (size_t index = 0; index < size(); ++index) {
        // Each line's translation counts from the same origin; without the guard the offsets would
        // add up from line to line.
        Tessarin::GL::PushMatrixGuard matrix;
        glTranslatef(textX, textY + float(index) * lineHeight, 0.0f);
        font.RenderText((*this)[index], 1.0f, format, kUnlimitedWidth);
    }
    format.textColor = textColor;
    format.alignment = alignment;
}
