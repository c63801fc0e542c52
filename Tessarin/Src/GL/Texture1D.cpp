/*
 * Holds a one-dimensional texture as mipmap levels in memory, sends them to GL and answers lookups
 * by texel index or by position. The SetData overloads end in FillLevels, while SetLevels takes
 * levels that are already built. DoUpload and the lookups read the levels under a reader lock, and
 * SetLevels replaces them under a writer lock, so an upload does not see them change halfway.
 */
#include "GL/Texture1D.h"

#include "GL/ContextCapabilities.h"
#include "Tools/BoxAxis.h"
#include "Tools/ReaderLock.h"
#include "Tools/Templates.h"
#include "Tools/WriterLock.h"

namespace Tessarin::GL {

bool Texture1DDimensions::HasVersion()
{
    return HasOpenGL11();
}

Texture1D::Texture1D(int numberOfReaders) : TextureBase(numberOfReaders) {}

Texture1D& Texture1D::operator=(const IGLObject& other)
{
    IGLObject::operator=(other);
    return *this;
}

Texture1D::~Texture1D()
{
    // Called from this destructor because virtual calls made here still resolve to Texture1D; in a
    // base class destructor they no longer would.
    CancelTransfersAndFree();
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
    // Gradients are worked out for bytes only. Other types still answer true, since the texel
    // exists, but attribute.gradient keeps the value the caller left in it.
    if (m_type != GL_UNSIGNED_BYTE) {
        Tools::Trace("Texture1D::GetAttribute() - Unknown data type\n\r");
        return true;
    }
    const unsigned char* bytes = m_mipMap.GetLevelBuffer(0)->GetRow(0).GetData();
    // The clamps let an end texel stand in for its missing neighbour: with n = 4, i = 0 reads
    // bytes 0 and 1, and i = 3 reads bytes 2 and 3.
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
    // Rounds to the nearest texel, the first at the low end and the last at the high end: with 5
    // texels, 0.3 of the way along gives int(4 * 0.3 + 0.5) = 1. Without levels the result does
    // not matter, as GetAttribute then answers false.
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
    return m_subRegion;
}

void Texture1D::DoUpload(bool* failed)
{
    bool localFlag = false;
    bool& flag = failed != nullptr ? *failed : localFlag;
    Tools::ReaderLock lock(&m_mipMap, "Texture1D::DoUpload()");
    flag = false;
    const int levels = CountLevelsToUpload(m_mipMap.GetNumberOfLevels(), UsesMipMaps(), m_mipMap.IsComplete());
    // Stops at the first level that GL refuses. The image goes to whatever texture is bound to
    // GL_TEXTURE_1D, so the binding must be made before the call.
    for (int level = 0; level < levels && !flag; ++level) {
        glTexImage1D(GL_TEXTURE_1D, level, GLint(m_internalFormat), m_mipMap.GetSize(level).x, 0, m_format, m_type,
                     m_mipMap.GetLevelBuffer(level)->GetRow(0).GetData());
        flag = glGetError() != GL_NO_ERROR || flag;
    }
}

bool Texture1D::SetData(const Tools::Array1D<Tools::ColorRgba<float>>& table, const Tools::Box1D<int>& range,
                        GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                        Tools::ProgressManager* progress)
{
    return FillLevels<Tools::ColorRgba<float>>(table, range, internalFormat, format, type, mode, levels, progress);
}

bool Texture1D::SetData(const Tools::Array1D<unsigned char>& table, const Tools::Box1D<int>& range,
                        GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                        Tools::ProgressManager* progress)
{
    return FillLevels<unsigned char>(table, range, internalFormat, format, type, mode, levels, progress);
}

bool Texture1D::SetData(const Tools::Array1D<Tools::ColorRgba<float>>& table, GLenum internalFormat, GLenum format,
                        GLenum type, int mode, int levels, Tools::ProgressManager* progress)
{
    return SetData(table, Tools::Box1D<int>(0, table.GetSize()), internalFormat, format, type, mode, levels, progress);
}

bool Texture1D::SetData(const Tools::Array1D<unsigned char>& table, GLenum internalFormat, GLenum format,
                        GLenum type, int mode, int levels, Tools::ProgressManager* progress)
{
    return SetData(table, Tools::Box1D<int>(0, table.GetSize()), internalFormat, format, type, mode, levels, progress);
}

void Texture1D::SetLevels(const Tools::MipMap1D& levels, const Tools::Box1D<int>& range, GLenum internalFormat,
                          GLenum format, GLenum type)
{
    Unload(false);
    Tools::WriterLock lock(&m_mipMap, "Texture1D::SetData()2");
    m_refusal.Clear();
    // The cast assigns only the MipMap1D part, leaving alone whatever m_mipMap adds to it, such as
    // the lock held here. Range and formats change under the same lock, so DoUpload meets levels
    // and formats that belong together.
    static_cast<Tools::MipMap1D&>(m_mipMap) = levels;
    m_subRegion = range;
    m_internalFormat = internalFormat;
    m_format = format;
    m_type = type;
}

}  // namespace Tessarin::GL
