#include "Corlune/Text/FontBuffer.h"

#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "Tools/NullProgressManager.h"

namespace Tessarin::Corlune {

namespace {

// Each coarser texel: the mean of the largest and the mean value of its 2 x 2 block.
constexpr int kStrokeKeepingReduction = 3;
constexpr GLbitfield kAllAttributes = 0xFFFFF;
constexpr float kAtlasBindPriority = 0.5f;

}  // namespace

FontBuffer::FontBuffer() : GL::Texture2D(kReaders) {}

FontBuffer::~FontBuffer() = default;

void FontBuffer::Build(const std::string& faceName, bool bold, const FontStyle& style, float pointSize)
{
    Rasterize(faceName, bold, style, pointSize);
    if (!HasGlyphs())
        return;
    SetData(GetPixels(), GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, kStrokeKeepingReduction, -1,
            &Tools::NullProgressManager::GetInstance());
    // The texture keeps its own levels.
    EditPixels().FreeMemory();
}

bool FontBuffer::IsDrawable()
{
    return HasGlyphs() && GetTextureName() != 0 && IsUploaded();
}

void FontBuffer::RenderString(const std::string& text)
{
    if (!IsDrawable())
        return;
    GL::PushAttribGuard attributes(kAllAttributes);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    int handle = 0;
    Bind(nullptr, &handle, 0, kAtlasBindPriority, false);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The glyphs lie in one plane, pulled a little nearer than the rest; a later glyph wins where its border
    // meets an earlier one at the same depth. One offset for the whole string: software rasterisers compile
    // their triangle setup for each offset, and a step per character made every long line compile anew.
    glPolygonOffset(-1.0f, -2.0f);
    glDepthFunc(GL_LEQUAL);
    Corner pen;
    for (size_t i = 0; i < text.size(); ++i) {
        GL::PushMatrixGuard matrix;
        glTranslated(pen.x, pen.y, 0);
        const Corner advance = RenderGlyph(static_cast<unsigned char>(text[i]));
        pen.x += advance.x;
        pen.y += advance.y;
    }
    Unbind(&handle);
}

GlyphAtlas::Corner FontBuffer::RenderGlyph(unsigned char c) const
{
    const GlyphInfo& glyph = GetGlyph(c);
    glBegin(GL_QUADS);
    for (size_t k = 0; k < glyph.quadCorners.size(); ++k) {
        glTexCoord2d(glyph.textureCorners[k].x, glyph.textureCorners[k].y);
        glVertex2d(glyph.quadCorners[k].x, glyph.quadCorners[k].y);
    }
    glEnd();
    return glyph.advance;
}

}  // namespace Tessarin::Corlune
