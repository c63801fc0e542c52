/*
 * Implements what 1D, 2D and 3D textures have in common, taking the GL target and the version
 * check from the Dimensions parameter. The level data in m_mipMap has a lock of its own, separate
 * from the GL object lock that covers the texture name. Upload, Unload and Download place
 * requests, and the On...Thread methods do the GL work when a request is carried out. Whatever
 * replaces the contents or the internal format also unloads the GL texture, so the next Upload
 * builds it anew from the levels.
 */
#include "GL/TextureBase.h"

#include "GL/Texture1D.h"
#include "GL/Texture2D.h"
#include "GL/Texture3D.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"

namespace Tessarin::GL {

template <typename Dimensions>
TextureBase<Dimensions>::TextureBase(int numberOfReaders) : IGLObject(numberOfReaders)
{
    m_mipMap.KeepBuffersForRefill(Dimensions::kKeepsBuffersForRefill);
}

template <typename Dimensions>
TextureBase<Dimensions>::TextureBase(const TextureBase& other) : IGLObject(other)
{
    m_mipMap.KeepBuffersForRefill(Dimensions::kKeepsBuffersForRefill);
    *this = other;
}

template <typename Dimensions>
TextureBase<Dimensions>& TextureBase<Dimensions>::operator=(const TextureBase& other)
{
    if (this == &other)
        return *this;
    // FreeMemory takes and releases the level lock by itself and unloads the GL texture, so pixels
    // of the old contents do not stay in GL.
    FreeMemory();
    // Two textures copied into each other at once take their mip-map locks in one order.
    LevelLockPair locks(&m_mipMap, "TextureBase::operator=()", true, const_cast<Levels*>(&other.m_mipMap),
                        "TextureBase::operator=()2");
    // The levels and their description are copied here, but not the GL name, so the assigned
    // texture needs an upload of its own.
    m_mipMap = other.m_mipMap;
    m_bounds = other.m_bounds;
    m_internalFormat = other.m_internalFormat;
    m_format = other.m_format;
    m_type = other.m_type;
    m_dimensions = other.m_dimensions;
    // A refusal belongs to the contents or format it was given for, so it is cleared wherever
    // these change.
    m_refusal.Clear();
    return *this;
}

template <typename Dimensions>
void TextureBase<Dimensions>::CancelTransfersAndFree()
{
    CancelTransfers();
    FreeMemory();
}

template <typename Dimensions>
bool TextureBase<Dimensions>::OnUploadThread(void*, bool* failed)
{
    return RunTextureUpload(Dimensions::kTarget, m_name, m_refusal, *this, failed);
}

template <typename Dimensions>
bool TextureBase<Dimensions>::OnUnloadThread(void*)
{
    // DeleteTextureName sets m_name to 0, so a second unload has nothing to delete.
    DeleteTextureName(Dimensions::kTarget, m_name);
    return true;
}

template <typename Dimensions>
bool TextureBase<Dimensions>::OnDownloadThread(void*)
{
    // Nothing is read back from GL; the levels in host memory stay as they are and the transfer
    // counts as done.
    return true;
}

template <typename Dimensions>
void TextureBase<Dimensions>::SetBounds(const Bounds& bounds)
{
    m_bounds = bounds;
}

template <typename Dimensions>
typename TextureBase<Dimensions>::Bounds TextureBase<Dimensions>::GetBounds() const
{
    return m_bounds;
}

template <typename Dimensions>
void TextureBase<Dimensions>::Bind(IGL* window, int* handle, int unit, float priority, bool asynchronous)
{
    MarkUsed(window);
    Upload(priority, asynchronous);
    // Uploads take the object's lock for writing, so the upload is requested before this reader
    // lock is held. The lock stays held until Unbind gets the same handle, which keeps an unload
    // from deleting the name while it is bound.
    GetGLObjectLock().LockReader("TextureBase::Bind()", handle);
    BindTextureOnUnit(this, Dimensions::kTarget, m_name, unit);
}

template <typename Dimensions>
void TextureBase<Dimensions>::Unbind(int* handle)
{
    // Unbound before the lock is released, since an unload may delete the name from then on.
    UnbindTextureOnUnit(this, Dimensions::kTarget);
    GetGLObjectLock().UnlockReader(handle);
}

template <typename Dimensions>
bool TextureBase<Dimensions>::Upload(float priority, bool asynchronous)
{
    return RequestTextureUpload(*this, Dimensions::HasVersion(), Dimensions::kMissingVersion, m_refusal, priority,
                                asynchronous, [this] { return EstimateUploadBytes(); });
}

template <typename Dimensions>
bool TextureBase<Dimensions>::QueueUpload(float priority)
{
    // Unlike Upload, this passes true in place of the version check and makes the request
    // asynchronous in every case.
    return RequestTextureUpload(*this, true, Dimensions::kMissingVersion, m_refusal, priority, true,
                                [this] { return EstimateUploadBytes(); });
}

template <typename Dimensions>
int TextureBase<Dimensions>::EstimateUploadBytes()
{
    Tools::ReaderLock lock(&m_mipMap, "TextureBase::Upload()");
    return EstimateLevelBytes(m_mipMap, UsesMipMaps(), m_type, m_internalFormat);
}

template <typename Dimensions>
bool TextureBase<Dimensions>::Unload(bool asynchronous)
{
    return RequestUnload(asynchronous, nullptr, true);
}

template <typename Dimensions>
bool TextureBase<Dimensions>::Download(bool asynchronous)
{
    return RequestDownload(asynchronous, nullptr, false);
}

template <typename Dimensions>
bool TextureBase<Dimensions>::IsUploaded() const
{
    return IGLObject::IsUploaded();
}

template <typename Dimensions>
bool TextureBase<Dimensions>::HasData()
{
    Tools::ReaderLock lock(&m_mipMap, "TextureBase::HasData()");
    return m_mipMap.GetNumberOfLevels() > 0;
}

template <typename Dimensions>
void TextureBase<Dimensions>::FreeMemory()
{
    {
        // The block ends the level lock before Unload, so the request is not made with the levels
        // locked.
        Tools::WriterLock lock(&m_mipMap, "TextureBase::FreeMemory()");
        m_mipMap.FreeMemory();
        m_bounds = Bounds();
        m_internalFormat = GL_LUMINANCE;
        m_format = GL_LUMINANCE;
        m_type = GL_UNSIGNED_BYTE;
        m_dimensions = Tools::Point3D<int>(0, 0, 0);
        m_refusal.Clear();
    }
    Unload(false);
}

template <typename Dimensions>
bool TextureBase<Dimensions>::UsesMipMaps()
{
    return true;
}

template <typename Dimensions>
void TextureBase<Dimensions>::BeginUpload()
{
    Tools::ReaderLock lock(&m_mipMap, "TextureBase::BeginUpload()");
    // A mip-mapping filter on an incomplete chain makes GL treat the texture as incomplete, so
    // both conditions must hold.
    SetTextureParameters(Dimensions::kTarget, m_mipMap.IsComplete() && UsesMipMaps());
}

template <typename Dimensions>
void TextureBase<Dimensions>::EndUpload()
{
}

template <typename Dimensions>
void TextureBase<Dimensions>::SetInternalFormat(GLenum internalFormat)
{
    // An unchanged format returns early and keeps the uploaded texture.
    if (internalFormat == m_internalFormat)
        return;
    m_internalFormat = internalFormat;
    m_refusal.Clear();
    Unload(false);
}

// The members are defined in this source file, so a further Dimensions type needs its own line
// here or its users fail to link.
template class TextureBase<Texture1DDimensions>;
template class TextureBase<Texture2DDimensions>;
template class TextureBase<Texture3DDimensions>;

}  // namespace Tessarin::GL
