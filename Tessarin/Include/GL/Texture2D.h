#pragma once

#include <GL/glew.h>

#include "GL/TextureBase.h"
#include "Tools/Array2D.h"
#include "Tools/Array2DLarge.h"
#include "Tools/Box2D.h"
#include "Tools/ColorRgba.h"
#include "Tools/MipMap2D.h"
#include "Tools/Point3D.h"
#include "Tools/ProgressManager.h"
#include "Tools/Vector2D.h"

#include <cstdint>

namespace Tessarin::GL {

struct Texture2DDimensions {
    using MipMap = Tools::MipMap2D;
    using Bounds = Tools::Box2D<float>;
    using Region = Tools::Box2D<int>;
    static constexpr GLenum kTarget = GL_TEXTURE_2D;
    static constexpr bool kKeepsBuffersForRefill = false;
    static constexpr const char* kMissingVersion =
        "Texture2D::Upload: OpenGL version of 1.1 or higher required for using Texture2D\r\n";
    static bool HasVersion();
};
extern template class TextureBase<Texture2DDimensions>;

// A two-dimensional texture placed as a rectangle in world space: its texels stay in host memory as a mip map
// with a lock of its own and travel to the adapter through the GPU object transfers when it is first bound. The
// base of the glyph atlases, the image renderer's bricks and the bricks of large 2-D textures. Needs OpenGL 1.1.
class Texture2D : public TextureBase<Texture2DDimensions> {
public:
    using TextureMipMap2D = Levels;

    // What an attribute lookup answers: a value (not written here) and the gradient of 8-bit data.
    struct Attribute {
        int32_t value = 0;
        Tools::Vector2D<float> gradient;
    };
    // The attribute flag served: the gradient.
    static constexpr unsigned kGradient = 2;

    explicit Texture2D(int numberOfReaders);
    Texture2D(const Texture2D& other) = default;
    // Frees this texture and copies the other's levels, bounds, formats and level-0 dimensions; the sub-region
    // stays this texture's own.
    Texture2D& operator=(const Texture2D& other) = default;
    ~Texture2D() override;

    virtual bool ContainsPoint(float x, float y, int flags);
    // False outside the sub-region (or without data); with kGradient, the gradient of 8-bit data at (i, j).
    virtual bool GetAttribute(int i, int j, Attribute& attribute, unsigned flags);
    // The texel nearest a world point inside the bounds (upper edges excluded).
    virtual bool GetAttributeAt(const Tools::Vector2D<float>& point, Attribute& attribute, unsigned flags);
    virtual Tools::Vector2D<int> GetDimensions();
    virtual Tools::Box2D<int> GetSubRegion();
    // The bounds drawn textured once uploaded; grey without OpenGL 1.2; nothing without data or before the upload.
    virtual void Render();
    virtual void RenderQuad(const Tools::Point3D<float>& c0, const Tools::Point3D<float>& c1,
                            const Tools::Point3D<float>& c2, const Tools::Point3D<float>& c3);
    // The shift of other's image against this one, in texels, for RGBA bytes and intensity bytes or shorts;
    // false, with x and y untouched, for other data. The two mip maps are locked in the order of their addresses.
    virtual bool ComputeOffsetToB(Texture2D& other, float& x, float& y, Tools::ProgressManager* progress,
                                  const Tools::MipMap2D::OffsetParams& params);
    void DoUpload(bool* failed) override;
    // Drawn with the texture bound by the caller.
    virtual void RenderTextured();
    virtual void RenderTexturedQuad(const Tools::Point3D<float>& c0, const Tools::Point3D<float>& c1,
                                    const Tools::Point3D<float>& c2, const Tools::Point3D<float>& c3);

    // The data setters: unload, then the region of the image becomes the levels. False, with the formats,
    // sub-region and dimensions as they were, when the mip map refuses the data or when the pixel format and type
    // do not describe the image's elements.
    bool SetData(const Tools::Array2DLarge<unsigned char>& image, const Tools::Box2D<int>& region,
                 GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                 Tools::ProgressManager* progress);
    bool SetData(const Tools::Array2DLarge<Tools::ColorRgba<unsigned char>>& image, const Tools::Box2D<int>& region,
                 GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                 Tools::ProgressManager* progress);
    bool SetData(const Tools::Array2D<Tools::ColorRgba<unsigned char>>& image, const Tools::Box2D<int>& region,
                 GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                 Tools::ProgressManager* progress);
    // The whole image.
    bool SetData(const Tools::Array2DLarge<unsigned char>& image, GLenum internalFormat, GLenum format, GLenum type,
                 int mode, int levels, Tools::ProgressManager* progress);

private:
    // The texture coordinates that keep sampling half a texel inside the part of level 0 that holds data.
    void GetTexCoords(float& s0, float& s1, float& t0, float& t1) const;
    void DrawQuad(const Tools::Point3D<float> (&corners)[4], bool textured) const;
    void RenderCorners(const Tools::Point3D<float> (&corners)[4]);
    void BoundsCorners(Tools::Point3D<float> (&corners)[4]) const;
};

}  // namespace Tessarin::GL
