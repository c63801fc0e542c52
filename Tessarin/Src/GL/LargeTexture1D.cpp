/*
 * Spreads one long 1D texture over a row of shorter Texture1D bricks, because a single texture has
 * a maximum length. PrepareSubTextures cuts the length with BrickAxis and fills m_table, then
 * UpdateSubTextureBounds gives the bricks their share of the world bounds. Later calls walk the
 * table through ForEachBrick and combine what the bricks answer. The table is replaced under a
 * writer lock and walked under a reader lock.
 */
#include "GL/LargeTexture1D.h"

#include "GL/Tessarin_Internal_TextureSizeSingleton.h"
#include "Tools/BoxAxis.h"
#include "Tools/ReaderLock.h"
#include "Tools/Templates.h"
#include "Tools/WriterLock.h"

#include <new>

namespace Tessarin::GL {

LargeTexture1D::~LargeTexture1D()
{
    LargeTexture1D::FreeMemory();
}

Texture1D* LargeTexture1D::CreateSubTexture(int readers)
{
    return new (std::nothrow) Texture1D(readers);
}

// Visits the bricks in index order, passing over entries without a texture, until visit returns
// false. It takes no lock itself, so the caller has to hold one on m_table.
template <typename Visit>
void LargeTexture1D::ForEachBrick(Visit visit)
{
    for (int32_t i = 0; i < m_table.GetSize(); ++i)
        if (SubTexture& brick = m_table[i]; brick.texture)
            if (!visit(brick, i))
                return;
}

void LargeTexture1D::SetBounds(const Tools::Box1D<float>& bounds)
{
    m_bounds = bounds;
    UpdateSubTextureBounds();
}

Tools::Box1D<float> LargeTexture1D::GetBounds() const
{
    return m_bounds;
}

// Positions outside the bounds, or bounds of degenerate width, are turned away before the lock is
// taken. Otherwise the first brick that answers wins, so a position on a joint goes to the lower
// index if both bricks accept it.
bool LargeTexture1D::GetAttribute(float position, Texture1D::Attribute& attribute, unsigned flags)
{
    const float scale = Tools::BoxAxis::ContainmentScale(Tools::Abs(m_bounds.width));
    if (Tools::BoxAxis::IsDegenerate(scale) ||
        !Tools::BoxAxis::Contains(position, m_bounds.position, m_bounds.GetMax(), true, true, scale))
        return false;
    Tools::ReaderLock lock(&m_table, "GetAttribute");
    bool found = false;
    ForEachBrick([&](SubTexture& brick, int32_t) {
        found = brick.texture->GetAttributeAt(position, attribute, flags);
        return !found;
    });
    return found;
}

int32_t LargeTexture1D::GetLength() const
{
    return m_length;
}

void LargeTexture1D::GetSize(int32_t& length) const
{
    length = m_length;
}

// Stops at the first brick that is not uploaded; a table without bricks counts as uploaded.
bool LargeTexture1D::IsUploaded()
{
    Tools::ReaderLock lock(&m_table, "IsUploaded");
    bool uploaded = true;
    ForEachBrick([&](SubTexture& brick, int32_t) {
        uploaded = brick.texture->IsUploaded();
        return uploaded;
    });
    return uploaded;
}

bool LargeTexture1D::Unload()
{
    Tools::ReaderLock lock(&m_table, "Unload");
    ForEachBrick([](SubTexture& brick, int32_t) {
        brick.texture->Unload(false);
        return true;
    });
    return true;
}

bool LargeTexture1D::HasData()
{
    Tools::ReaderLock lock(&m_table, "HasData");
    bool any = false;
    ForEachBrick([&](SubTexture& brick, int32_t) {
        any = brick.texture->HasData() || any;
        return true;
    });
    return any;
}

void LargeTexture1D::FreeMemory()
{
    m_length = 0;
    m_edge = 0;
    // Unload walks the table under its own reader lock, so it has to finish before the writer lock
    // is taken and the bricks are gone.
    Unload();
    Tools::WriterLock lock(&m_table, "FreeMemory");
    m_table.FreeMemory();
    m_bounds = Tools::Box1D<float>(0.0f, 0.0f);
}

bool LargeTexture1D::PrepareSubTextures(const int32_t* length, int readers)
{
    const BrickAxis axis = BrickAxis::Of(*length, GetMaxTextureSize1D());
    // UpdateSubTextureBounds rebuilds the axis from these two members, so they must be set before
    // it runs.
    m_length = *length;
    m_edge = axis.edge;
    {
        // The inner block ends the writer lock before UpdateSubTextureBounds asks for a reader
        // lock on the same table.
        Tools::WriterLock lock(&m_table, "PrepareSubTextures");
        m_table.FreeMemory();
        if (axis.count == 0 || !m_table.Allocate(axis.count))
            return false;
        for (int32_t i = 0; i < axis.count; ++i) {
            SubTexture& brick = m_table[i];
            brick.texture.reset(CreateSubTexture(readers));
            if (!brick.texture)
                return false;
            brick.region = Tools::Box1D<int>(axis.GetStart(i), axis.GetSize(i));
        }
    }
    UpdateSubTextureBounds();
    return true;
}

void LargeTexture1D::UpdateSubTextureBounds()
{
    Tools::ReaderLock lock(&m_table, "UpdateSubTextureBounds");
    const BrickAxis axis{m_length, m_edge, m_table.GetSize()};
    ForEachBrick([&](SubTexture& brick, int32_t i) {
        Tools::Box1D<float> range;
        axis.Place(i, m_bounds.position, m_bounds.width, range.position, range.width);
        brick.texture->SetBounds(range);
        return true;
    });
}

void LargeTexture1D::ChangeInternalFormat(GLenum internalFormat)
{
    Tools::ReaderLock lock(&m_table, "ChangeInternalFormat");
    ForEachBrick([&](SubTexture& brick, int32_t) {
        brick.texture->SetInternalFormat(internalFormat);
        return true;
    });
}

// The first brick speaks for the whole texture, since ChangeInternalFormat gives the same format
// to all bricks. Without a first brick the fallback is returned.
GLenum LargeTexture1D::QueryFirstBrick(const char* lock, GLenum fallback, GLenum (Texture1D::*query)() const)
{
    Tools::ReaderLock reader(&m_table, lock);
    if (m_table.GetSize() == 0 || !m_table[0].texture)
        return fallback;
    return (*m_table[0].texture.*query)();
}

GLenum LargeTexture1D::GetInternalFormat()
{
    return QueryFirstBrick("GetInternalFormat", GL_LUMINANCE, &Texture1D::GetInternalFormat);
}

GLenum LargeTexture1D::GetDataFormat()
{
    return QueryFirstBrick("GetDataFormat", GL_LUMINANCE, &Texture1D::GetDataFormat);
}

GLenum LargeTexture1D::GetDataType()
{
    return QueryFirstBrick("GetDataType", GL_UNSIGNED_BYTE, &Texture1D::GetDataType);
}

}  // namespace Tessarin::GL
