#pragma once

#include <GL/glew.h>

#include "GL/IGLObject.h"
#include "GL/TextureUpload.h"
#include "Tools/Array2D.h"
#include "Tools/Array2DLarge.h"
#include "Tools/Box2D.h"
#include "Tools/ColorRgba.h"
#include "Tools/MipMap2D.h"
#include "Tools/Point3D.h"
#include "Tools/ProgressManager.h"
#include "Tools/ReaderWriter.h"
#include "Tools/Vector2D.h"

#include <cstdint>

namespace Tessarin::GL {

// A two-dimensional texture placed as a rectangle in world space: its texels stay in host memory as a mip map
// with a lock of its own and travel to the adapter through the GPU object transfers when it is first bound. The
// base of the glyph atlases, the image renderer's bricks and the bricks of large 2-D textures.
class Texture2D : public IGLObject {
public:
    using TextureMipMap2D = LockedMipMap<Tools::MipMap2D>;

    // What an attribute lookup answers: a value (not written here) and the gradient of 8-bit data.
    struct Attribute {
        int32_t value = 0;
        Tools::Vector2D<float> gradient;
    };
    // The attribute flag served: the gradient.
    static constexpr unsigned kGradient = 2;

    explicit Texture2D(int numberOfReaders);
    Texture2D(const Texture2D& other);
    // Frees this texture and copies the other's levels, bounds, formats and level-0 dimensions; the sub-region
    // stays this texture's own.
    Texture2D& operator=(const Texture2D& other);
    ~Texture2D() override;

    bool OnUploadThread(void* data, bool* flag) override;
    bool OnUnloadThread(void* data) override;
    bool OnDownloadThread(void* data) override;

    virtual void SetBounds(const Tools::Box2D<float>& bounds);
    virtual Tools::Box2D<float> GetBounds();
    virtual bool ContainsPoint(float x, float y, int flags);
    // False outside the sub-region (or without data); with kGradient, the gradient of 8-bit data at (i, j).
    virtual bool GetAttribute(int i, int j, Attribute& attribute, unsigned flags);
    // The texel nearest a world point inside the bounds (upper edges excluded).
    virtual bool GetAttributeAt(const Tools::Vector2D<float>& point, Attribute& attribute, unsigned flags);
    virtual Tools::Vector2D<int> GetDimensions();
    virtual Tools::Box2D<int> GetSubRegion();
    // Marks the window a user, asks for the upload and holds the object's read lock until Unbind; while an
    // asynchronous upload is on its way no name is bound.
    virtual void Bind(IGL* window, int* handle, int unit, float priority, bool asynchronous);
    // The bounds drawn textured once uploaded; grey without OpenGL 1.2; nothing without data or before the upload.
    virtual void Render();
    virtual void RenderQuad(const Tools::Point3D<float>& c0, const Tools::Point3D<float>& c1,
                            const Tools::Point3D<float>& c2, const Tools::Point3D<float>& c3);
    virtual void Unbind(int* handle);
    // The shift of other's image against this one, in texels, for RGBA bytes and intensity bytes or shorts;
    // false, with x and y untouched, for other data. The two mip maps are locked in the order of their addresses.
    virtual bool ComputeOffsetToB(Texture2D& other, float& x, float& y, Tools::ProgressManager* progress,
                                  const Tools::MipMap2D::OffsetParams& params);
    virtual bool Upload(float priority, bool asynchronous);
    virtual bool Unload(bool asynchronous);
    virtual bool Download(bool asynchronous);
    virtual bool IsUploaded();
    virtual bool HasData();
    virtual void FreeMemory();
    virtual bool UsesMipMaps();
    virtual void BeginUpload();
    virtual void DoUpload(bool* failed);
    virtual void EndUpload();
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

    // Unloads at once when the format changes.
    void SetInternalFormat(GLenum internalFormat);
    GLenum GetInternalFormat() const { return m_internalFormat; }
    GLenum GetDataFormat() const { return m_format; }
    GLenum GetDataType() const { return m_type; }
    GLuint GetTextureName() const { return m_name; }
    TextureMipMap2D& GetMipMap() { return m_mipMap; }

private:
    template <typename Pixel, typename Image>
    bool SetImage(const Image& image, const Tools::Box2D<int>& region, GLenum internalFormat, GLenum format,
                  GLenum type, int mode, int levels, Tools::ProgressManager* progress);
    // The texture coordinates that keep sampling half a texel inside the part of level 0 that holds data.
    void GetTexCoords(float& s0, float& s1, float& t0, float& t1) const;
    void DrawQuad(const Tools::Point3D<float> (&corners)[4], bool textured) const;
    void RenderCorners(const Tools::Point3D<float> (&corners)[4]);
    void BoundsCorners(Tools::Point3D<float> (&corners)[4]) const;
    void ResetFormats();

    GLuint m_name = 0;
    TextureMipMap2D m_mipMap;
    Tools::Point3D<int> m_dimensions{0, 0, 0};
    Tools::Box2D<int> m_subRegion;
    GLenum m_internalFormat = GL_LUMINANCE;
    GLenum m_format = GL_LUMINANCE;
    GLenum m_type = GL_UNSIGNED_BYTE;
    Tools::Box2D<float> m_bounds;
    UploadRefusal m_refusal;
};

}  // namespace Tessarin::GL
