#pragma once

#include <GL/glew.h>

#include "GL/IGLObject.h"
#include "GL/TextureUpload.h"
#include "Tools/NullProgressManager.h"
#include "Tools/Point3D.h"
#include "Tools/ProgressManager.h"

namespace Tessarin::GL {

// What the one-, two- and three-dimensional textures share: their levels in host memory under a lock of their own,
// the formats the levels go to the adapter with, their place in the scene, the transfers through the GPU object
// (asked for when first bound, refused after a failed upload until the data or the format change) and the OpenGL
// version they need. Dimensions describes one kind of texture:
//   MipMap, Bounds, Region  the host levels (Tools::MipMap1D ...), the place in world space (Box1D<float> ...) and
//                           the part of the source the levels hold (Box1D<int> ...)
//   kTarget                 GL_TEXTURE_1D, GL_TEXTURE_2D or GL_TEXTURE_3D
//   kKeepsBuffersForRefill  whether the levels keep their buffers for data of the same size
//   HasVersion()            whether the current context has the OpenGL version the texture needs, and
//   kMissingVersion         the trace of an upload asked for without it
template <typename Dimensions>
class TextureBase : public IGLObject {
public:
    using Levels = LockedMipMap<typename Dimensions::MipMap>;
    using Bounds = typename Dimensions::Bounds;
    using Region = typename Dimensions::Region;

    explicit TextureBase(int numberOfReaders);
    TextureBase(const TextureBase& other);
    // Frees this texture and copies the other's levels, bounds, formats and level-0 dimensions; the copy has to be
    // uploaded again and keeps its own sub-region.
    TextureBase& operator=(const TextureBase& other);

    bool OnUploadThread(void* data, bool* failed) override;
    bool OnUnloadThread(void* data) override;
    bool OnDownloadThread(void* data) override;

    virtual void SetBounds(const Bounds& bounds);
    virtual Bounds GetBounds() const;
    // Marks the window a user, asks for the upload and holds the object's read lock until Unbind; while an
    // asynchronous upload is on its way no name is bound.
    virtual void Bind(IGL* window, int* handle, int unit, float priority, bool asynchronous);
    virtual void Unbind(int* handle);
    // True at once when uploaded; false without the OpenGL version (traced) or after a refused upload.
    virtual bool Upload(float priority, bool asynchronous);
    // Queues the upload for the GL object worker from a thread that may have no GL context (the version is the
    // worker's shared context's then): true when queued or already uploaded, false after a refused upload.
    bool QueueUpload(float priority);
    virtual bool Unload(bool asynchronous);
    virtual bool Download(bool asynchronous);
    virtual bool IsUploaded() const;
    virtual bool HasData();
    // The levels, bounds, formats and dimensions go, then the texture is unloaded.
    virtual void FreeMemory();
    // Whether the whole chain is uploaded; subclasses that sample level 0 alone answer false.
    virtual bool UsesMipMaps();
    virtual void BeginUpload();
    // Sends the levels to the bound name; failed tells whether GL refused one.
    virtual void DoUpload(bool* failed) = 0;
    // Runs after the levels are loaded; nothing here.
    virtual void EndUpload();

    // A new internal format unloads the texture, so that the next Bind uploads with it.
    void SetInternalFormat(GLenum internalFormat);
    GLenum GetInternalFormat() const { return m_internalFormat; }
    GLenum GetDataFormat() const { return m_format; }
    GLenum GetDataType() const { return m_type; }
    GLuint GetTextureName() const { return m_name; }
    Levels& GetMipMap() { return m_mipMap; }

protected:
    // The footprint an upload records: the levels' bytes as the adapter keeps them.
    virtual int EstimateUploadBytes();
    // A queued transfer reaches the levels and the name: each texture class calls this first in its destructor,
    // before its members go, so that none runs into a half-destroyed texture.
    void CancelTransfersAndFree();
    // Unloads, then the region of the source becomes mode's levels (at most levels, a negative count for all).
    // False, with the formats, sub-region and dimensions as they were, when the pixel format and type do not
    // describe the source's elements (GL would read past them) or when the mip map refuses the data.
    template <typename Pixel, typename Source>
    bool FillLevels(const Source& source, const Region& region, GLenum internalFormat, GLenum format, GLenum type,
                    int mode, int levels, Tools::ProgressManager* progress);

    GLuint m_name = 0;
    Levels m_mipMap;
    // The size of level 0, the data in its low corner.
    Tools::Point3D<int> m_dimensions{0, 0, 0};
    Region m_subRegion;
    GLenum m_internalFormat = GL_LUMINANCE;
    GLenum m_format = GL_LUMINANCE;
    GLenum m_type = GL_UNSIGNED_BYTE;
    Bounds m_bounds;
    UploadRefusal m_refusal;
};

template <typename Dimensions>
template <typename Pixel, typename Source>
bool TextureBase<Dimensions>::FillLevels(const Source& source, const Region& region, GLenum internalFormat,
                                         GLenum format, GLenum type, int mode, int levels,
                                         Tools::ProgressManager* progress)
{
    if (GetClientPixelBytes(format, type) != int(sizeof(Pixel)))
        return false;
    if (progress == nullptr)
        progress = &Tools::NullProgressManager::GetInstance();
    Unload(false);
    Tools::WriterLock lock(&m_mipMap, "TextureBase::FillLevels()");
    m_refusal.Clear();
    if (!m_mipMap.SetData(source, region, mode, levels, progress, true).IsTrue())
        return false;
    m_subRegion = region;
    m_internalFormat = internalFormat;
    m_format = format;
    m_type = type;
    m_dimensions = m_mipMap.GetSize(0);
    return true;
}

}  // namespace Tessarin::GL
