#include "GL/Texture1D.h"

#include "GL/ContextCapabilities.h"
#include "Tools/BoxAxis.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/Templates.h"
#include "Tools/WriterLock.h"


namespace Tessarin::GL {

Texture1D::Texture1D(int numberOfReaders) : IGLObject(numberOfReaders) {}

Texture1D::Texture1D(const Texture1D& other) : IGLObject(other)
{
    *this = other;
}

Texture1D& Texture1D::operator=(const Texture1D& other)
{
    if (this == &other)
        return *this;
    FreeMemory();
    LevelLockPair locks(&m_mipMap, "Texture1D::operator=()", true, const_cast<TextureMipMap1D*>(&other.m_mipMap),
                        "Texture1D::operator=()2");
    m_mipMap = other.m_mipMap;
    m_bounds = other.m_bounds;
    m_internalFormat = other.m_internalFormat;
    m_format = other.m_format;
    m_type = other.m_type;
    m_refusal.Clear();
    return *this;
}

Texture1D& Texture1D::operator=(const IGLObject& other)
{
    IGLObject::operator=(other);
    return *this;
}

Texture1D::~Texture1D()
{
    CancelTransfers();
    FreeMemory();
}

bool Texture1D::OnUploadThread(void*, bool* flag)
{
    return RunTextureUpload(GL_TEXTURE_1D, m_name, m_mipMap, "Texture1D::OnUploadThread()", m_refusal, *this, flag);
}

bool Texture1D::OnUnloadThread(void*)
{
    DeleteTextureName(GL_TEXTURE_1D, m_name);
    return true;
}

bool Texture1D::OnDownloadThread(void*)
{
    return true;
}

void Texture1D::SetBounds(const Tools::Box1D<float>& bounds)
{
    m_bounds = bounds;
}

Tools::Box1D<float> Texture1D::GetBounds()
{
    return m_bounds;
}

bool Texture1D::GetAttribute(int i, Attribute& attribute, unsigned flags)
{
    Tools::ReaderLock lock(&m_mipMap, "Texture1D::GetAttribute()");
    if (m_mipMap.GetNumberOfLevels() == 0)
        return false;
    const int n = m_mipMap.GetSize(0).x;
    if (i < 0 || i >= n)
        return false;
    if ((flags & kGradient) == 0)
        return true;
    if (m_type != GL_UNSIGNED_BYTE) {
        Tools::Trace("Texture1D::GetAttribute() - Unknown data type\n\r");
        return true;
    }
    const unsigned char* bytes = m_mipMap.GetLevelBuffer(0)->GetRow(0).GetData();
    attribute.gradient = CentralDifference(m_bounds.width, n, float(bytes[Tools::Clamp(i - 1, 0, n - 1)]),
                                           float(bytes[Tools::Clamp(i + 1, 0, n - 1)]));
    return true;
}

bool Texture1D::GetAttributeAt(float x, Attribute& attribute, unsigned flags)
{
    const float scale = Tools::BoxAxis::ContainmentScale(Tools::Abs(m_bounds.width));
    if (Tools::BoxAxis::IsDegenerate(scale) ||
        !Tools::BoxAxis::Contains(x, m_bounds.position, m_bounds.GetMax(), true, false, scale))
        return false;
    Tools::ReaderLock lock(&m_mipMap, "Texture1D::GetAttribute()");
    const int width = m_mipMap.GetNumberOfLevels() > 0 ? m_mipMap.GetSize(0).x : 0;
    const int i = int(float(width - 1) * ((x - m_bounds.position) / m_bounds.width) + 0.5f);
    return GetAttribute(i, attribute, flags);
}

int Texture1D::GetTextureSize()
{
    Tools::ReaderLock lock(&m_mipMap, "Texture1D::GetTextureSize()");
    return m_mipMap.GetNumberOfLevels() > 0 ? m_mipMap.GetSize(0).x : 0;
}

Tools::Box1D<int> Texture1D::GetSubRange()
{
    return m_subRange;
}

void Texture1D::Bind(IGL* window, int* handle, int unit, float priority, bool asynchronous)
{
    MarkUsed(window);
    Upload(priority, asynchronous);
    GetGLObjectLock().LockReader("Texture1D::Bind()", handle);
    BindTextureOnUnit(this, GL_TEXTURE_1D, m_name, unit);
}

void Texture1D::Unbind(int* handle)
{
    UnbindTextureOnUnit(this, GL_TEXTURE_1D);
    GetGLObjectLock().UnlockReader(handle);
}

bool Texture1D::Upload(float priority, bool asynchronous)
{
    return RequestTextureUpload(
        *this, HasOpenGL11(), "Texture1D::Upload: OpenGL version of 1.1 or higher required for using Texture1D\r\n",
        m_refusal, priority, asynchronous, [this] {
            Tools::ReaderLock lock(&m_mipMap, "Texture1D::Upload()");
            return EstimateLevelBytes(m_mipMap, UsesMipMaps(), m_type, m_internalFormat);
        });
}

bool Texture1D::Unload(bool asynchronous)
{
    return RequestUnload(asynchronous, nullptr, true);
}

bool Texture1D::Download(bool asynchronous)
{
    return RequestDownload(asynchronous, nullptr, false);
}

bool Texture1D::IsUploaded()
{
    return IGLObject::IsUploaded();
}

bool Texture1D::HasData()
{
    Tools::ReaderLock lock(&m_mipMap, "Texture1D::HasData()");
    return m_mipMap.GetNumberOfLevels() > 0;
}

void Texture1D::FreeMemory()
{
    {
        Tools::WriterLock lock(&m_mipMap, "Texture1D::FreeMemory()");
        m_mipMap.FreeMemory();
        m_bounds = Tools::Box1D<float>();
        m_internalFormat = GL_LUMINANCE;
        m_format = GL_LUMINANCE;
        m_type = GL_UNSIGNED_BYTE;
        m_refusal.Clear();
    }
    Unload(false);
}

bool Texture1D::UsesMipMaps()
{
    return true;
}

void Texture1D::BeginUpload()
{
    Tools::ReaderLock lock(&m_mipMap, "Texture1D::BeginUpload()");
    SetTextureParameters(GL_TEXTURE_1D, m_mipMap.IsComplete() && UsesMipMaps());
}

void Texture1D::DoUpload(bool* failed)
{
    bool localFlag = false;
    bool& flag = failed != nullptr ? *failed : localFlag;
    Tools::ReaderLock lock(&m_mipMap, "Texture1D::DoUpload()");
    flag = false;
    const int levels = CountLevelsToUpload(m_mipMap.GetNumberOfLevels(), UsesMipMaps(), m_mipMap.IsComplete());
    for (int level = 0; level < levels && !flag; ++level) {
        glTexImage1D(GL_TEXTURE_1D, level, GLint(m_internalFormat), m_mipMap.GetSize(level).x, 0, m_format, m_type,
                     m_mipMap.GetLevelBuffer(level)->GetRow(0).GetData());
        flag = glGetError() != GL_NO_ERROR || flag;
    }
}

void Texture1D::EndUpload() {}

template <typename T>
bool Texture1D::SetTable(const Tools::Array1D<T>& table, const Tools::Box1D<int>& range, GLenum internalFormat,
                         GLenum format, GLenum type, int mode, int levels, Tools::ProgressManager* progress)
{
    if (GetClientPixelBytes(format, type) != int(sizeof(T)))
        return false;
    if (progress == nullptr)
        progress = &Tools::NullProgressManager::GetInstance();
    Unload(false);
    Tools::WriterLock lock(&m_mipMap, "Texture1D::SetData()2");
    m_refusal.Clear();
    Type::Result made = m_mipMap.SetData(table, range, mode, levels, progress, true);
    if (!made.IsTrue())
        return false;
    m_subRange = range;
    m_internalFormat = internalFormat;
    m_format = format;
    m_type = type;
    return true;
}

bool Texture1D::SetData(const Tools::Array1D<Tools::ColorRgba<float>>& table, const Tools::Box1D<int>& range,
                        GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                        Tools::ProgressManager* progress)
{
    return SetTable(table, range, internalFormat, format, type, mode, levels, progress);
}

bool Texture1D::SetData(const Tools::Array1D<unsigned char>& table, const Tools::Box1D<int>& range,
                        GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                        Tools::ProgressManager* progress)
{
    return SetTable(table, range, internalFormat, format, type, mode, levels, progress);
}

bool Texture1D::SetData(const Tools::Array1D<Tools::ColorRgba<float>>& table, GLenum internalFormat, GLenum format,
                        GLenum type, int mode, int levels, Tools::ProgressManager* progress)
{
    return SetTable(table, Tools::Box1D<int>(0, table.GetSize()), internalFormat, format, type, mode, levels,
                    progress);
}

bool Texture1D::SetData(const Tools::Array1D<unsigned char>& table, GLenum internalFormat, GLenum format,
                        GLenum type, int mode, int levels, Tools::ProgressManager* progress)
{
    return SetTable(table, Tools::Box1D<int>(0, table.GetSize()), internalFormat, format, type, mode, levels,
                    progress);
}

void Texture1D::SetLevels(const Tools::MipMap1D& levels, const Tools::Box1D<int>& range, GLenum internalFormat,
                          GLenum format, GLenum type)
{
    Unload(false);
    Tools::WriterLock lock(&m_mipMap, "Texture1D::SetData()2");
    m_refusal.Clear();
    static_cast<Tools::MipMap1D&>(m_mipMap) = levels;
    m_subRange = range;
    m_internalFormat = internalFormat;
    m_format = format;
    m_type = type;
}

void Texture1D::SetInternalFormat(GLenum internalFormat)
{
    if (internalFormat == m_internalFormat)
        return;
    m_internalFormat = internalFormat;
    m_refusal.Clear();
    Unload(false);
}

}  // namespace Tessarin::GL
