#pragma once

#include "Corlune/Text/GlyphAtlas.h"
#include "GL/Texture2D.h"

namespace Tessarin::Corlune {

// One rasterised font as an alpha texture: the glyph atlas of a face, weight and size with its metrics, drawn as
// one textured quad per character. The texels reach the adapter when a window asks for them.
class FontBuffer : public GL::Texture2D, public GlyphAtlas {
public:
    static constexpr int kReaders = 8;

    FontBuffer();
    ~FontBuffer() override;

    // Rasterises the atlas and hands it to the texture as GL_ALPHA bytes with all mip-map levels, each coarser
    // texel the mean of the largest and the mean value of its 2 x 2 block, so that thin strokes stay visible.
    virtual void Build(const std::string& faceName, bool bold, const FontStyle& style, float pointSize);

    // Glyphs that are on the adapter: until then nothing of a text is drawn.
    bool IsDrawable();
    // Draws the text with its first pen position at the origin, in atlas units, in the current colour; nothing
    // until the atlas is uploaded.
    void RenderString(const std::string& text);
    // One quad; answers the glyph's advance.
    Corner RenderGlyph(unsigned char c) const;
};

}  // namespace Tessarin::Corlune
