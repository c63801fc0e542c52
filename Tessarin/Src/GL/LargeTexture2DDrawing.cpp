/*
 * Draws, queries and aligns an image that is stored as a grid of Texture2D bricks. ForEachBrick
 * carries most of the work: Render and Render3D bind, draw and unbind brick by brick, while the
 * queries stop as soon as the answer is settled. ComputeOffsetToB instead walks two grids of the
 * same shape side by side and averages the offsets found for the brick pairs. These methods hold a
 * reader lock on the grid while they use its bricks.
 */
#include "GL/LargeTexture2D.h"

#include "Tools/ReaderLock.h"
#include "Tools/Tolerance.h"

#include <cmath>
#include <optional>

namespace Tessarin::GL {

namespace {

constexpr int kAllImageEdges = 63;

// The share of the image's world extent from its origin to a brick's edge; 0 for an image of no extent.
float ShareOf(float position, float origin, float extent)
{
    return extent != 0.0f ? (position - origin) / extent : 0.0f;
}

}  // namespace

// Goes row by row, skips entries without a texture and ends early when visit returns false. The
// lock is left to the caller, which has to hold it for the whole walk.
template <typename Visit>
void LargeTexture2D::ForEachBrick(Visit visit)
{
    for (int y = 0; y < m_subTextures.GetHeight(); ++y)
        for (int x = 0; x < m_subTextures.GetWidth(); ++x)
            if (SubTexture& brick = m_subTextures[y][x]; brick.texture)
                if (!visit(brick, x, y))
                    return;
}

bool LargeTexture2D::ContainsPoint(float x, float y, int flags)
{
    return m_bounds.Contains(Tools::Vector2D<float>(x, y), flags);
}

// Asks the image bounds first and then the bricks in row order. The first brick that accepts the
// point supplies the attribute, so on a shared edge the earlier one has precedence.
bool LargeTexture2D::GetAttribute(float x, float y, Texture2D::Attribute& attribute, unsigned flags)
{
    if (!ContainsPoint(x, y, kAllImageEdges))
        return false;
    Tools::ReaderLock lock(&m_subTextures, "GetAttribute");
    bool found = false;
    ForEachBrick([&](SubTexture& brick, int, int) {
        found = brick.texture->GetAttributeAt(Tools::Vector2D<float>(x, y), attribute, flags);
        return !found;
    });
    return found;
}

// Bricks are drawn where their own bounds put them. Bind fills in a handle, and Unbind gets the
// same one back before the next brick is bound.
void LargeTexture2D::Render(IGL* window, int unit, float priority, bool asynchronous)
{
    Tools::ReaderLock lock(&m_subTextures, "Render");
    ForEachBrick([&](SubTexture& brick, int, int) {
        int handle = 0;
        brick.texture->Bind(window, &handle, unit, priority, asynchronous);
        brick.texture->Render();
        brick.texture->Unbind(&handle);
        return true;
    });
}

void LargeTexture2D::Render3D(IGL* window, const Tools::Point3D<float>& c0, const Tools::Point3D<float>& c1,
                              const Tools::Point3D<float>& c2, const Tools::Point3D<float>& c3, int unit,
                              float priority, bool asynchronous)
{
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // These are the two edges along the image's y, from c0 to c3 and from c1 to c2; a brick's rows
    // are found on them first and then joined across.
    const Tools::Point3D<float> left = c3 - c0;
    const Tools::Point3D<float> right = c2 - c1;
    Tools::ReaderLock lock(&m_subTextures, "Render3D");
    ForEachBrick([&](SubTexture& brick, int, int) {
        const Tools::Box2D<float> box = brick.texture->GetBounds();
        // With image bounds from 0 to 10 in x, a brick from 5 to 10 gets s0 = 0.5 and s1 = 1 and
        // so covers the half next to c1 and c2.
        const float s0 = ShareOf(box.position.x, m_bounds.position.x, m_bounds.size.x);
        const float s1 = ShareOf(box.position.x + box.size.x, m_bounds.position.x, m_bounds.size.x);
        const float t0 = ShareOf(box.position.y, m_bounds.position.y, m_bounds.size.y);
        const float t1 = ShareOf(box.position.y + box.size.y, m_bounds.position.y, m_bounds.size.y);
        // The brick's rectangle mapped bilinearly into the corner quadrilateral, its corners handed over in the
        // order the brick's textured quad gives them texture coordinates: (s0, t0), (s0, t1), (s1, t1), (s1, t0).
        // So the image's x runs from c0 towards c1 and its y from c0 towards c3, brick by brick as a whole.
        const Tools::Point3D<float> a = c0 + left * t0, b = c1 + right * t0;
        const Tools::Point3D<float> a1 = c0 + left * t1, b1 = c1 + right * t1;
        int handle = 0;
        brick.texture->Bind(window, &handle, unit, priority, asynchronous);
        brick.texture->RenderQuad(a + (b - a) * s0, a1 + (b1 - a1) * s0, a1 + (b1 - a1) * s1, a + (b - a) * s1);
        brick.texture->Unbind(&handle);
        return true;
    });
}

// Estimates the world offset between two images as the mean over brick pairs at equal grid
// positions, so both grids need the same number of columns and rows. Grids that differ or are
// empty, and bounds that do not meet, return false with the offsets untouched. Once the pairs have
// been entered the offsets are written in any case, so they count only if the result is true.
bool LargeTexture2D::ComputeOffsetToB(LargeTexture2D& other, float& offsetX, float& offsetY,
                                      Tools::ProgressManager* progress, const Tools::MipMap2D::OffsetParams& params)
{
    Tools::ReaderLock lock(&m_subTextures, "ComputeOffsetToB");
    std::optional<Tools::ReaderLock> otherLock;
    // An image compared with itself is already locked by the line above, so its lock is not taken
    // a second time.
    if (&other != this)
        otherLock.emplace(&other.m_subTextures, "ComputeOffsetToB");
    const int columns = m_subTextures.GetWidth();
    const int rows = m_subTextures.GetHeight();
    if (columns == 0 || rows == 0 || other.m_subTextures.GetWidth() != columns ||
        other.m_subTextures.GetHeight() != rows)
        return false;
    if (m_bounds.Intersect(other.m_bounds).IsEmpty())
        return false;
    // Pixels per world unit, or 0 for an image without extent. The difference of the two positions
    // times this gives the starting offset in full-size pixels.
    const float sx = m_bounds.size.x != 0.0f ? float(m_dimensions.x) / m_bounds.size.x : 0.0f;
    const float sy = m_bounds.size.y != 0.0f ? float(m_dimensions.y) / m_bounds.size.y : 0.0f;
    const float startX = (m_bounds.position.x - other.m_bounds.position.x) * sx;
    const float startY = (m_bounds.position.y - other.m_bounds.position.y) * sy;
    // Two to the power of the level, which converts between full-size pixels and pixels of that
    // level: level 2 gives 4.
    const float f = std::ldexp(1.0f, params.level);
    float sumX = 0.0f, sumY = 0.0f, bx = 0.0f, by = 0.0f;
    bool ok = true;
    for (int y = 0; y < rows && ok; ++y)
        for (int x = 0; x < columns && ok; ++x) {
            Texture2D* mine = m_subTextures[y][x].texture.get();
            Texture2D* theirs = other.m_subTextures[y][x].texture.get();
            if (!mine || !theirs) {
                ok = false;
                break;
            }
            Tools::MipMap2D::OffsetParams start = params;
            // Replaces the start offset in a copy of params with the one from the bounds. With
            // 1024 pixels over 512 units, sx is 2; positions 10 units apart start at 20 pixels, or
            // 5 at level 2. If the pairs all report 5.5, the mean is 22 pixels, which is 11 units.
            start.offsetX = startX / f;
            start.offsetY = startY / f;
            ok = mine->ComputeOffsetToB(*theirs, bx, by, progress, start);
            sumX += bx * f;
            sumY += by * f;
        }
    const float n = float(columns * rows);
    offsetX = sumX / n;
    offsetY = sumY / n;
    // Back from pixels to world units. A scale near zero is left out to avoid dividing by it, so
    // that offset stays in pixels.
    if (Math::IsNonZero(sx, Math::ToleranceScale<float>()))
        offsetX /= sx;
    if (Math::IsNonZero(sy, Math::ToleranceScale<float>()))
        offsetY /= sy;
    return ok;
}

bool LargeTexture2D::IsUploaded()
{
    Tools::ReaderLock lock(&m_subTextures, "IsUploaded");
    // The starting value is also the answer for a grid without bricks.
    bool uploaded = true;
    ForEachBrick([&](SubTexture& brick, int, int) {
        uploaded = brick.texture->IsUploaded();
        return uploaded;
    });
    return uploaded;
}

bool LargeTexture2D::Unload()
{
    Tools::ReaderLock lock(&m_subTextures, "Unload");
    ForEachBrick([](SubTexture& brick, int, int) {
        brick.texture->Unload(false);
        return true;
    });
    return true;
}

void LargeTexture2D::ChangeInternalFormat(GLenum internalFormat)
{
    Tools::ReaderLock lock(&m_subTextures, "ChangeInternalFormat");
    ForEachBrick([&](SubTexture& brick, int, int) {
        brick.texture->SetInternalFormat(internalFormat);
        return true;
    });
}

// Brick (0, 0) answers for the image, as ChangeInternalFormat treats all bricks alike. The
// fallback covers an empty grid and a first entry without a texture.
GLenum LargeTexture2D::QueryFirstBrick(const char* lock, GLenum fallback, GLenum (Texture2D::*query)() const)
{
    Tools::ReaderLock reader(&m_subTextures, lock);
    if (m_subTextures.GetWidth() == 0 || m_subTextures.GetHeight() == 0 || !m_subTextures[0][0].texture)
        return fallback;
    return (*m_subTextures[0][0].texture.*query)();
}

GLenum LargeTexture2D::GetInternalFormat()
{
    return QueryFirstBrick("GetInternalFormat", GL_LUMINANCE, &Texture2D::GetInternalFormat);
}

GLenum LargeTexture2D::GetDataFormat()
{
    return QueryFirstBrick("GetDataFormat", GL_LUMINANCE, &Texture2D::GetDataFormat);
}

GLenum LargeTexture2D::GetDataType()
{
    return QueryFirstBrick("GetDataType", GL_UNSIGNED_BYTE, &Texture2D::GetDataType);
}

}  // namespace Tessarin::GL
