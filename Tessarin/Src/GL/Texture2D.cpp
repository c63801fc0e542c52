/*
 * Holds a two-dimensional texture as mipmap levels in memory, uploads them, draws them on a quad,
 * and answers texel lookups and offset searches between two textures. The image may fill only the
 * low corner of the texture: m_dimensions is the full size and m_subRegion the used part, and
 * texture coordinates are cut to the latter. Render and RenderQuad pass through the checks in
 * RenderCorners, whereas RenderTextured and RenderTexturedQuad draw at once. Lookups, uploads and
 * searches hold the lock on m_mipMap while they read levels.
 */
#include "GL/Texture2D.h"

#include "GL/ContextCapabilities.h"
#include "GL/PushAttribGuard.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/Templates.h"

namespace Tessarin::GL {

namespace {

constexpr GLbitfield kAllAttributes = 0xFFFFF;
constexpr float kFallbackGrey = 0.25f;

// The one texel range [lo, hi] of texture coordinates that samples the used part of an axis half a texel inside.
void UsedTexCoordRange(int full, int used, float& lo, float& hi)
{
    if (full <= 0) {
        lo = hi = 0.0f;
        return;
    }
    const float half = 0.5f / float(full);
    lo = half;
    // For 6 used texels of 8, lo is 0.0625 and hi is 0.75 - 0.0625 = 0.6875, the centres of texels
    // 0 and 5. Linear filtering at level 0 therefore never mixes in the unused texels beyond. With
    // a single used texel both ends meet at its centre.
    hi = float(used) / float(full) - half;
}

}  // namespace

bool Texture2DDimensions::HasVersion()
{
    return HasOpenGL11();
}

Texture2D::Texture2D(int numberOfReaders) : TextureBase(numberOfReaders) {}

Texture2D::~Texture2D()
{
    CancelTransfersAndFree();
}

bool Texture2D::ContainsPoint(float x, float y, int flags)
{
    return m_bounds.Contains(Tools::Vector2D<float>(x, y), flags);
}

bool Texture2D::GetAttribute(int i, int j, Attribute& attribute, unsigned flags)
{
    // The index must lie in the used part here and in level 0 below. The second test guards the
    // row access, since the levels may be absent or smaller than the region says.
    if (i < 0 || i >= m_subRegion.size.x || j < 0 || j >= m_subRegion.size.y)
        return false;
    Tools::ReaderLock lock(&m_mipMap, "Texture2D::GetAttribute()");
    if (m_mipMap.GetNumberOfLevels() == 0)
        return false;
    const int n = m_mipMap.GetSize(0).x;
    const int m = m_mipMap.GetSize(0).y;
    if (i >= n || j >= m)
        return false;
    if ((flags & kGradient) == 0)
        return true;
    // A type other than bytes still answers true, because the texel exists, but attribute.gradient
    // is left as the caller had it.
    if (m_type != GL_UNSIGNED_BYTE) {
        Tools::Trace("Texture2D::GetAttribute() - Unknown data type\n\r");
        return true;
    }
    const Tools::Array2DLarge<unsigned char>& level = *m_mipMap.GetLevelBuffer(0);
    // Clamping repeats the border texel: with n = 4, x = -1 reads column 0 and x = 4 reads column
    // 3. A gradient at the edge thus uses the texel itself in place of the missing neighbour.
    auto at = [&](int x, int y) {
        return float(level.GetRow(Tools::Clamp(y, 0, m - 1)).GetData()[Tools::Clamp(x, 0, n - 1)]);
    };
    attribute.gradient.x = CentralDifference(m_bounds.size.x, n, at(i - 1, j), at(i + 1, j));
    attribute.gradient.y = CentralDifference(m_bounds.size.y, m, at(i, j - 1), at(i, j + 1));
    return true;
}

bool Texture2D::GetAttributeAt(const Tools::Vector2D<float>& point, Attribute& attribute, unsigned flags)
{
    if (!m_bounds.Contains(point, Tools::IncludeMinX | Tools::IncludeMinY | Tools::IncludeMinZ))
        return false;
    // Rounds to the nearest texel over the full texture size: with 256 texels, the middle of the
    // bounds gives int(255 * 0.5 + 0.5) = 128. GetAttribute turns down an index past the used
    // part.
    const int i = int(float(m_dimensions.x - 1) * ((point.x - m_bounds.position.x) / m_bounds.size.x) + 0.5f);
    const int j = int(float(m_dimensions.y - 1) * ((point.y - m_bounds.position.y) / m_bounds.size.y) + 0.5f);
    return GetAttribute(i, j, attribute, flags);
}

Tools::Vector2D<int> Texture2D::GetDimensions()
{
    return Tools::Vector2D<int>(m_dimensions.x, m_dimensions.y);
}

Tools::Box2D<int> Texture2D::GetSubRegion()
{
    return m_subRegion;
}

// The corners go round the rectangle from (x0, y0) by way of (x0, y1), in the z = 0 plane.
// DrawQuad pairs its texture coordinates with this order, so the two must change together; another
// order would mirror or twist the image.
void Texture2D::BoundsCorners(Tools::Point3D<float> (&corners)[4]) const
{
    const float x0 = m_bounds.GetMinX();
    const float x1 = m_bounds.GetMaxX();
    const float y0 = m_bounds.GetMinY();
    const float y1 = m_bounds.GetMaxY();
    corners[0] = Tools::Point3D<float>(x0, y0, 0.0f);
    corners[1] = Tools::Point3D<float>(x0, y1, 0.0f);
    corners[2] = Tools::Point3D<float>(x1, y1, 0.0f);
    corners[3] = Tools::Point3D<float>(x1, y0, 0.0f);
}

void Texture2D::GetTexCoords(float& s0, float& s1, float& t0, float& t1) const
{
    UsedTexCoordRange(m_dimensions.x, m_subRegion.size.x, s0, s1);
    UsedTexCoordRange(m_dimensions.y, m_subRegion.size.y, t0, t1);
}

void Texture2D::DrawQuad(const Tools::Point3D<float> (&corners)[4], bool textured) const
{
    float s0 = 0.0f, s1 = 0.0f, t0 = 0.0f, t1 = 0.0f;
    GetTexCoords(s0, s1, t0, t1);
    // Corner k takes (s[k], t[k]): (s0, t0), (s0, t1), (s1, t1), (s1, t0). Callers of RenderQuad
    // must pass their corners in that sequence for the image to stand upright.
    const float s[4] = {s0, s0, s1, s1};
    const float t[4] = {t0, t1, t1, t0};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
        // Must precede glVertex3f, which takes the texture coordinate current at that moment.
        if (textured)
            glTexCoord2f(s[k], t[k]);
        glVertex3f(corners[k].x, corners[k].y, corners[k].z);
    }
    glEnd();
}

void Texture2D::RenderCorners(const Tools::Point3D<float> (&corners)[4])
{
    if (!HasData())
        return;
    // Without OpenGL 1.2 the quad is drawn in plain grey and needs no upload; with it, a texture
    // that is not uploaded draws nothing.
    if (!HasOpenGL12()) {
        glColor3f(kFallbackGrey, kFallbackGrey, kFallbackGrey);
        DrawQuad(corners, false);
        return;
    }
    if (!IsUploaded())
        return;
    // RenderTexturedQuad changes polygon mode, lighting and blending and puts none of them back,
    // so the attributes are pushed before it is called.
    PushAttribGuard guard(kAllAttributes);
    RenderTexturedQuad(corners[0], corners[1], corners[2], corners[3]);
}

void Texture2D::Render()
{
    Tools::Point3D<float> corners[4];
    BoundsCorners(corners);
    RenderCorners(corners);
}

void Texture2D::RenderQuad(const Tools::Point3D<float>& c0, const Tools::Point3D<float>& c1,
                           const Tools::Point3D<float>& c2, const Tools::Point3D<float>& c3)
{
    const Tools::Point3D<float> corners[4] = {c0, c1, c2, c3};
    RenderCorners(corners);
}

// Draws over the texture's own bounds without the data, version and upload checks of RenderCorners
// and without pushing attributes; a caller has to see to both.
void Texture2D::RenderTextured()
{
    Tools::Point3D<float> corners[4];
    BoundsCorners(corners);
    RenderTexturedQuad(corners[0], corners[1], corners[2], corners[3]);
}

// Neither binds a texture nor enables GL_TEXTURE_2D, and it blends with whatever blend function is
// set, so these must be in place beforehand. The state it changes stays changed on return.
void Texture2D::RenderTexturedQuad(const Tools::Point3D<float>& c0, const Tools::Point3D<float>& c1,
                                   const Tools::Point3D<float>& c2, const Tools::Point3D<float>& c3)
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    const Tools::Point3D<float> corners[4] = {c0, c1, c2, c3};
    DrawQuad(corners, true);
}

bool Texture2D::ComputeOffsetToB(Texture2D& other, float& x, float& y, Tools::ProgressManager* progress,
                                 const Tools::MipMap2D::OffsetParams& params)
{
    // The element type is chosen from this texture's formats alone, so the other texture must hold
    // elements of the same type. GL_INTENSITY with GL_SHORT, for example, searches as short. A
    // pair not listed answers false before any lock is taken, with x and y untouched.
    enum class Element { None, Rgba, Byte, Short };
    Element element = Element::None;
    if (m_internalFormat == GL_RGBA && m_type == GL_UNSIGNED_BYTE)
        element = Element::Rgba;
    else if (m_internalFormat == GL_INTENSITY && m_type == GL_UNSIGNED_BYTE)
        element = Element::Byte;
    else if (m_internalFormat == GL_INTENSITY && m_type == GL_SHORT)
        element = Element::Short;
    if (element == Element::None)
        return false;
    if (progress == nullptr)
        progress = &Tools::NullProgressManager::GetInstance();
    // A search of A on B and one of B on A at the same time, with a writer waiting on either, would each hold
    // one lock and wait for the other: the pair is locked in address order.
    LevelLockPair locks(&m_mipMap, "Texture2D::ComputeOffsetToB()1", false, &other.m_mipMap,
                        "Texture2D::ComputeOffsetToB()2");
    const Tools::MipMap2D::OffsetParams copy = params;
    const bool found = [&] {
        switch (element) {
        case Element::Rgba:
            return m_mipMap.ComputeOffsetToB<Tools::ColorRgba<unsigned char>>(other.m_mipMap, x, y, progress, copy)
                .IsTrue();
        case Element::Byte:
            return m_mipMap.ComputeOffsetToB<unsigned char>(other.m_mipMap, x, y, progress, copy).IsTrue();
        // Stands for Element::Short: None has already returned above.
        default:
            return m_mipMap.ComputeOffsetToB<short>(other.m_mipMap, x, y, progress, copy).IsTrue();
        }
    }();
    return found;
}

void Texture2D::DoUpload(bool* failed)
{
    bool localFlag = false;
    bool& flag = failed != nullptr ? *failed : localFlag;
    Tools::ReaderLock lock(&m_mipMap, "Texture2D::DoUpload()");
    flag = false;
    const int levels = CountLevelsToUpload(m_mipMap.GetNumberOfLevels(), UsesMipMaps(), m_mipMap.IsComplete());
    for (int level = 0; level < levels && !flag; ++level) {
        const int width = m_mipMap.GetSize(level).x;
        const int height = m_mipMap.GetSize(level).y;
        // The null pointer only reserves storage for the level; its texels are undefined until the
        // rows below fill them. Both calls act on the texture bound to GL_TEXTURE_2D.
        glTexImage2D(GL_TEXTURE_2D, level, GLint(m_internalFormat), width, height, 0, m_format, m_type, nullptr);
        flag = glGetError() != GL_NO_ERROR || flag;
        // Each row is its own allocation, so a level goes one row at a time; every row is sent even after one
        // failed, and the next level is not begun.
        const Tools::Array2DLarge<unsigned char>& rows = *m_mipMap.GetLevelBuffer(level);
        for (int y = 0; y < height; ++y) {
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, y, width, 1, m_format, m_type, rows.GetRow(y).GetData());
            // Or-ing in the old value keeps an earlier failure: a later row that succeeds must not
            // reset the flag, which ends the loop over levels and is what the caller reads.
            flag = glGetError() != GL_NO_ERROR || flag;
        }
    }
}

bool Texture2D::SetData(const Tools::Array2DLarge<unsigned char>& image, const Tools::Box2D<int>& region,
                        GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                        Tools::ProgressManager* progress)
{
    return FillLevels<unsigned char>(image, region, internalFormat, format, type, mode, levels, progress);
}

bool Texture2D::SetData(const Tools::Array2DLarge<Tools::ColorRgba<unsigned char>>& image,
                        const Tools::Box2D<int>& region, GLenum internalFormat, GLenum format, GLenum type, int mode,
                        int levels, Tools::ProgressManager* progress)
{
    return FillLevels<Tools::ColorRgba<unsigned char>>(image, region, internalFormat, format, type, mode, levels,
                                                     progress);
}

bool Texture2D::SetData(const Tools::Array2D<Tools::ColorRgba<unsigned char>>& image, const Tools::Box2D<int>& region,
                        GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                        Tools::ProgressManager* progress)
{
    return FillLevels<Tools::ColorRgba<unsigned char>>(image, region, internalFormat, format, type, mode, levels,
                                                     progress);
}

// Uses the whole image as the region, starting at (0, 0).
bool Texture2D::SetData(const Tools::Array2DLarge<unsigned char>& image, GLenum internalFormat, GLenum format,
                        GLenum type, int mode, int levels, Tools::ProgressManager* progress)
{
    return SetData(image, Tools::Box2D<int>(0, 0, image.GetWidth(), image.GetHeight()), internalFormat, format, type,
                   mode, levels, progress);
}

}  // namespace Tessarin::GL
