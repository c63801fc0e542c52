#pragma once

#include <GL/glew.h>

#include "GL/IGLObject.h"
#include "GL/TextureUpload.h"
#include "Tools/Array1D.h"
#include "Tools/Box1D.h"
#include "Tools/ColorRgba.h"
#include "Tools/MipMap1D.h"
#include "Tools/ProgressManager.h"
#include "Tools/ReaderWriter.h"

#include <cstdint>

namespace Tessarin::GL {

// A one-dimensional texture with mip-map levels, such as the 256-entry colour tables of the renderers: its texels
// stay in host memory with a lock of their own and travel to the adapter through the GPU object transfers when it
// is first bound.
class Texture1D : public IGLObject {
public:
    using TextureMipMap1D = LockedMipMap<Tools::MipMap1D>;

    // What an attribute lookup answers: a value (not written here) and the gradient of 8-bit data.
    struct Attribute {
        int32_t value = 0;
        float gradient = 0.0f;
    };
    static constexpr unsigned kGradient = 2;

    explicit Texture1D(int numberOfReaders);
    Texture1D(const Texture1D& other);
    // Frees this texture and copies the other's levels, bounds and formats; the sub-range stays its own.
    Texture1D& operator=(const Texture1D& other);
    // The GPU object part alone: unloads and starts the transfer state afresh.
    Texture1D& operator=(const IGLObject& other);
    ~Texture1D() override;

    bool OnUploadThread(void* data, bool* flag) override;
    bool OnUnloadThread(void* data) override;
    bool OnDownloadThread(void* data) override;

    virtual void SetBounds(const Tools::Box1D<float>& bounds);
    virtual Tools::Box1D<float> GetBounds();
    // False outside level 0 (or without data); with kGradient, the gradient of 8-bit data at i.
    virtual bool GetAttribute(int i, Attribute& attribute, unsigned flags);
    // The texel nearest a world position inside the bounds (upper edge excluded).
    virtual bool GetAttributeAt(float x, Attribute& attribute, unsigned flags);
    // The width of level 0, 0 without data.
    virtual int GetTextureSize();
    virtual Tools::Box1D<int> GetSubRange();
    virtual void Bind(IGL* window, int* handle, int unit, float priority, bool asynchronous);
    virtual void Unbind(int* handle);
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

    // Unloads, then the range of the table becomes the levels. False, with the formats and sub-range as they
    // were, when the mip map refuses the data or the pixel format and type do not describe the table's elements
    // (RGBA floats or bytes).
    bool SetData(const Tools::Array1D<Tools::ColorRgba<float>>& table, const Tools::Box1D<int>& range,
                 GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                 Tools::ProgressManager* progress);
    bool SetData(const Tools::Array1D<unsigned char>& table, const Tools::Box1D<int>& range, GLenum internalFormat,
                 GLenum format, GLenum type, int mode, int levels, Tools::ProgressManager* progress);
    // The whole table.
    bool SetData(const Tools::Array1D<Tools::ColorRgba<float>>& table, GLenum internalFormat, GLenum format,
                 GLenum type, int mode, int levels, Tools::ProgressManager* progress);
    bool SetData(const Tools::Array1D<unsigned char>& table, GLenum internalFormat, GLenum format, GLenum type,
                 int mode, int levels, Tools::ProgressManager* progress);

    // Unloads, then the levels become a copy of the given ones, made by MipMap1D::SetData from a table of the
    // texels that format and type describe, over the range: a table sampled once can start many textures.
    void SetLevels(const Tools::MipMap1D& levels, const Tools::Box1D<int>& range, GLenum internalFormat,
                   GLenum format, GLenum type);

    // Unloads at once when the format changes.
    void SetInternalFormat(GLenum internalFormat);
    GLenum GetInternalFormat() const { return m_internalFormat; }
    GLenum GetDataFormat() const { return m_format; }
    GLenum GetDataType() const { return m_type; }
    GLuint GetTextureName() const { return m_name; }

private:
    template <typename T>
    bool SetTable(const Tools::Array1D<T>& table, const Tools::Box1D<int>& range, GLenum internalFormat,
                  GLenum format, GLenum type, int mode, int levels, Tools::ProgressManager* progress);

    GLuint m_name = 0;
    TextureMipMap1D m_mipMap;
    Tools::Box1D<int> m_subRange;
    GLenum m_internalFormat = GL_LUMINANCE;
    GLenum m_format = GL_LUMINANCE;
    GLenum m_type = GL_UNSIGNED_BYTE;
    Tools::Box1D<float> m_bounds;
    UploadRefusal m_refusal;
};

}  // namespace Tessarin::GL
