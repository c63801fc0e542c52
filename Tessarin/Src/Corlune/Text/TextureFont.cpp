/*
 * Measures and draws text with a glyph atlas borrowed from the shared font cache. Create has to
 * come first: without a font, measuring gives zeros and RenderText returns false. Text is broken
 * into lines with the same point size, scale and width limit for measuring as for drawing, and
 * RenderLine then places each line, its optional background box and its glyphs. Drawing can blend
 * two formats by a factor t, which is clamped to 0 to 1.
 */
#include "Corlune/Text/TextureFont.h"

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/Tessarin_Internal_LoadedFontsSingleton.h"
#include "GL/GLMaterials.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "Tools/Tolerance.h"

#include <algorithm>

namespace Tessarin::Corlune {

namespace {

constexpr float kFontUploadPriority = 0.5f;
constexpr GLbitfield kAllTextAttributes = 0xFFFFF;
constexpr float kBoxSpecular = 0.2f;
constexpr float kBoxShininess = 50.0f;

float Mix(float a, float b, float t)
{
    return a * (1 - t) + b * t;
}

Tools::ColorRgba<float> Mix(const Tools::ColorRgba<float>& a, const Tools::ColorRgba<float>& b, float t)
{
    return Tools::ColorRgba<float>(Mix(a.red, b.red, t), Mix(a.green, b.green, t), Mix(a.blue, b.blue, t),
                                   Mix(a.alpha, b.alpha, t));
}

float ClampBlend(float t)
{
    return std::clamp(t, 0.0f, 1.0f);
}

// Where the anchor lies on a line of width w, in atlas units.
void AlignmentOffset(int32_t mask, double w, double ascent, double descent, double& dx, double& dy)
{
    // In atlas units y grows downwards from the baseline, so a positive dy lowers the text. For w
    // 10, ascent 8 and descent 2, centre gives dx -5 and right -10; top gives dy 8, middle 3 and
    // bottom -2. Other masks leave the line starting at the anchor, on its baseline.
    const int32_t horizontal = mask & FontFormat::kHorizontalMask, vertical = mask & FontFormat::kVerticalMask;
    dx = horizontal == FontFormat::kCentre ? -w / 2 : horizontal == FontFormat::kRight ? -w : 0;
    const double h = ascent + descent;
    dy = vertical == FontFormat::kTop      ? ascent
         : vertical == FontFormat::kMiddle ? ascent - h / 2
         : vertical == FontFormat::kBottom ? -descent
                                           : 0;
}

void DrawBackgroundBox(double x, double y, double width, double height, const Tools::ColorRgba<float>& colour)
{
    GL::PushAttribGuard attributes(kAllTextAttributes);
    // A positive offset keeps the box behind the glyphs, which the atlas pulls forward.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.5f, 2.5f);
    glNormal3f(0, 0, 1);
    glDisable(GL_LIGHTING);
    GL::SetMaterial(colour.red, colour.green, colour.blue, colour.alpha, kBoxSpecular, kBoxShininess);
    // With lighting off, the box takes its colour from here and not from the material.
    glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    glVertex3d(x, y, 0);
    glVertex3d(x + width, y, 0);
    glVertex3d(x + width, y + height, 0);
    glVertex3d(x, y + height, 0);
    glEnd();
    glPolygonOffset(0, 0);
}

}  // namespace

bool TextureFont::Create(UI::IGL* window, const FontStyle& style, float pointSize)
{
    Tessarin_Internal_LoadedFontsSingleton* cache = Tessarin_Internal_LoadedFontsSingleton::Get();
    m_font = cache != nullptr ? cache->GetFont(style, pointSize) : nullptr;
    // Without a window nothing is uploaded, which is enough for measuring: that needs the glyph
    // metrics alone.
    if (m_font != nullptr && window != nullptr) {
        m_font->MarkUsed(window);
        m_font->Upload(kFontUploadPriority, false);
    }
    // A missing font is not reported here; it shows when RenderText returns false.
    return true;
}

void TextureFont::PrepareAtlas(const FontStyle& style, float pointSize)
{
    // Fills the cache ahead of time, so that a later Create with the same face, boldness and
    // normalised size finds its atlas built.
    if (Tessarin_Internal_LoadedFontsSingleton* cache = Tessarin_Internal_LoadedFontsSingleton::Get())
        cache->GetFont(style, pointSize);
}

Tools::Point3D<float> TextureFont::GetExtent(const std::string& text, float pointSize, float scale) const
{
    if (m_font == nullptr)
        return Tools::Point3D<float>(0, 0, 0);
    return m_font->GetExtent(text, pointSize, scale);
}

TextureFont::TextBox TextureFont::GetTextBox(const std::string& text, float pointSize, float scale,
                                             float maximumWidth) const
{
    TextBox box;
    if (m_font == nullptr)
        return box;
    std::vector<TextLine> lines;
    BreakIntoLines(text, lines, scale, *m_font, pointSize, maximumWidth);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Tools::Point3D<float> extent = GetExtent(lines[i].GetText(), pointSize, scale);
        // The box is as wide as its widest line and as high as the sum of ascent plus descent over
        // the lines; the first line's height and descent let a caller find the first baseline.
        box.width = std::max(box.width, extent.x);
        box.height += extent.y;
        if (i == 0) {
            box.firstLineHeight = extent.y;
            box.firstLineDescent = extent.z;
        }
    }
    return box;
}

Tools::Point3D<float> TextureFont::MeasureText(const FontStyle& style, const std::string& text, float pointSize,
                                               float scale)
{
    TextureFont font;
    // Size 0 selects the shared large atlas. Its metrics are kept per unit size and scaled by
    // GetExtent, so one atlas measures text of any point size.
    font.Create(nullptr, style, 0);
    return font.GetExtent(text, pointSize, scale);
}

TextureFont::TextBox TextureFont::MeasureTextBox(const FontStyle& style, const std::string& text, float pointSize,
                                                 float scale, float maximumWidth)
{
    TextureFont font;
    font.Create(nullptr, style, 0);
    return font.GetTextBox(text, pointSize, scale, maximumWidth);
}

bool TextureFont::RenderText(const std::string& text, float scale, const FontFormat& format, float maximumWidth)
{
    // Blending a format with itself at t 0 gives that format back.
    const FontFormat formats[2] = {format, format};
    return RenderText(text, scale, formats, 0, maximumWidth);
}

bool TextureFont::RenderText(const std::string& text, float scale, const FontFormat formats[2], float t,
                             float maximumWidth)
{
    // Line breaks depend on the point size, so it is blended here just as RenderLine does it:
    // sizes 10 and 20 at t 0.25 give 12.5. A difference between the two would break lines for a
    // size other than the one drawn.
    const float pointSize = Mix(formats[0].pointSize, formats[1].pointSize, ClampBlend(t));
    if (m_font == nullptr)
        return false;
    std::vector<TextLine> lines;
    BreakIntoLines(text, lines, scale, *m_font, pointSize, maximumWidth);
    GL::PushMatrixGuard matrix;
    bool ok = true;
    for (const TextLine& line : lines) {
        // After a failed line the rest are skipped. RenderLine restores its own matrix, so the
        // step to the next line is not affected by the scaling done inside it.
        if (ok)
            ok = RenderLine(line.GetText(), scale, formats, t);
        glTranslated(0, line.height, 0);
    }
    return ok;
}

bool TextureFont::RenderLine(const std::string& line, float scale, const FontFormat formats[2], float t)
{
    const float tc = ClampBlend(t);
    const Tools::ColorRgba<float> text = Mix(formats[0].textColor, formats[1].textColor, tc);
    const Tools::ColorRgba<float> background = Mix(formats[0].backgroundColor, formats[1].backgroundColor, tc);
    const float multiplier = Mix(formats[0].backgroundMultiplier, formats[1].backgroundMultiplier, tc);
    const float pointSize = Mix(formats[0].pointSize, formats[1].pointSize, tc);
    const float tolerance = Math::ToleranceScale<float>();
    // A line with nothing visible counts as drawn, even without a font.
    if (Math::IsZero(text.alpha, tolerance) && Math::IsZero(background.alpha, tolerance))
        return true;
    if (m_font == nullptr)
        return false;
    // A box without its glyphs would flash up until the atlas arrives: the line waits as a whole.
    if (!m_font->IsDrawable())
        return true;

    GL::PushAttribGuard attributes(kAllTextAttributes);
    GL::PushMatrixGuard matrix;
    if (Math::IsNotEqual(scale, 1.0f, tolerance))
        glScalef(scale, scale, 1);
    const float toUnits = pointSize / float(GlyphAtlas::kUnitPointSize);
    // From here on coordinates are in atlas units, so the width, ascent, descent and offsets below
    // go in unconverted.
    glScalef(toUnits, toUnits, 1);

    const double w = m_font->GetTextWidth(line), ascent = m_font->GetAscent(), descent = m_font->GetDescent();
    const double h = ascent + descent;
    double dx[2], dy[2];
    for (int i = 0; i < 2; ++i)
        AlignmentOffset(formats[i].alignment, w, ascent, descent, dx[i], dy[i]);
    // The offsets are blended, not the masks, so the text slides between two alignments: from
    // centre to right with w 10, t 0.5 gives -7.5.
    glTranslated(dx[0] * (1 - tc) + dx[1] * tc, dy[0] * (1 - tc) + dy[1] * tc, 0);

    if (Math::IsNonZero(background.alpha, tolerance) && multiplier > 0) {
        const double m = std::min(w, h) / 2;
        // Multiplier 1 fits the box tightly to the line. For w 40 and h 10, m is 5: multiplier 1.5
        // gives a margin of 2.5 and a box of 45 x 15, and 0.5 shrinks it to 35 x 5. The bound of
        // -m keeps the shorter side from going below zero.
        const double margin = std::max(-m, m * (double(multiplier) - 1));
        DrawBackgroundBox(-margin, -ascent - margin, w + 2 * margin, h + 2 * margin, background);
    }
    // RenderString sets no colour itself, so the glyphs take this one.
    glColor4f(text.red, text.green, text.blue, text.alpha);
    m_font->RenderString(line);
    return true;
}

}  // namespace Tessarin::Corlune
