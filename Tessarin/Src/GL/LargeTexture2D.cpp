/*
 * Cuts a 2D image into a grid of Texture2D bricks that respect the maximum texture size, and fills
 * them from the image. The SetData overloads differ in pixel container and share FillBricks, which
 * first has PrepareSubTextures build the grid and then loads the bricks row by row. The two
 * BrickAxis members describe the cut in columns and rows and also serve to place the bricks
 * whenever the bounds change. Replacing the grid needs the writer lock; reading it or loading its
 * bricks needs the reader lock.
 */
#include "GL/LargeTexture2D.h"


#include "GL/Tessarin_Internal_TextureSizeSingleton.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/Templates.h"
#include "Tools/WriterLock.h"

namespace Tessarin::GL {

namespace {

constexpr int kLargeTexture2DBrickReaders = 8;

}  // namespace

LargeTexture2D::LargeTexture2D() = default;

// Takes nothing over from the source: a copy starts without its bricks, dimensions or bounds.
LargeTexture2D::LargeTexture2D(const LargeTexture2D&) {}

// Leaves the target as it is, so bricks already held stay with it.
LargeTexture2D& LargeTexture2D::operator=(const LargeTexture2D&)
{
    return *this;
}

LargeTexture2D::~LargeTexture2D()
{
    FreeMemory();
}

Texture2D* LargeTexture2D::CreateSubTexture(int numberOfReaders)
{
    return new Texture2D(numberOfReaders);
}

void LargeTexture2D::SetBounds(const Tools::Box2D<float>& bounds)
{
    m_bounds = bounds;
    UpdateSubTextureBounds();
}

Tools::Box2D<float> LargeTexture2D::GetBounds()
{
    return m_bounds;
}

int LargeTexture2D::GetWidth()
{
    return m_dimensions.x;
}

int LargeTexture2D::GetHeight()
{
    return m_dimensions.y;
}

Tools::Vector2D<int> LargeTexture2D::GetSize()
{
    return m_dimensions;
}

bool LargeTexture2D::HasData()
{
    Tools::ReaderLock lock(&m_subTextures, "HasData");
    bool any = false;
    for (int y = 0; y < m_subTextures.GetHeight(); ++y)
        for (int x = 0; x < m_subTextures.GetWidth(); ++x)
            if (Texture2D* texture = m_subTextures[y][x].texture.get(); texture != nullptr && texture->HasData())
                any = true;
    return any;
}

void LargeTexture2D::FreeMemory()
{
    m_dimensions = Tools::Vector2D<int>();
    m_columns = BrickAxis();
    m_rows = BrickAxis();
    // Goes through the bricks under a reader lock of its own, so it comes before the writer lock
    // and before the grid is freed.
    Unload();
    Tools::WriterLock lock(&m_subTextures, "FreeMemory");
    m_subTextures.FreeMemory();
    m_bounds = Tools::Box2D<float>();
}

bool LargeTexture2D::PrepareSubTextures(const Tools::Vector2D<int>& dimensions, int numberOfReaders)
{
    const int limit = GetMaxTextureSize2D();
    m_dimensions = dimensions;
    // Both axes are stored before the grid is built, because UpdateSubTextureBounds places the
    // bricks by them at the end.
    m_columns = BrickAxis::Of(dimensions.x, limit);
    m_rows = BrickAxis::Of(dimensions.y, limit);
    const BrickAxis& x = m_columns;
    const BrickAxis& y = m_rows;
    {
        // Held for the inner block only: UpdateSubTextureBounds locks the same grid for reading
        // afterwards. The old grid is freed first, so a refused size or allocation leaves no
        // bricks of the previous image behind.
        Tools::WriterLock lock(&m_subTextures, "PrepareSubTextures");
        m_subTextures.FreeMemory();
        if (dimensions.x <= 0 || dimensions.y <= 0)
            return false;
        if (!m_subTextures.Allocate(x.count, y.count))
            return false;
        for (int row = 0; row < y.count; ++row) {
            for (int column = 0; column < x.count; ++column) {
                SubTexture& brick = m_subTextures[row][column];
                brick.texture.reset(CreateSubTexture(numberOfReaders));
                if (brick.texture == nullptr)
                    return false;
                // Start and size are in image pixels and tell FillBricks which part of the image
                // this brick loads; the grid is indexed by row first.
                brick.regionStart = Tools::Vector2D<int>(x.GetStart(column), y.GetStart(row));
                brick.regionSize = Tools::Vector2D<int>(x.GetSize(column), y.GetSize(row));
            }
        }
    }
    UpdateSubTextureBounds();
    return true;
}

// Turns the image's world bounds into one box per brick, columns along x and rows along y.
// SetBounds can therefore move or stretch a loaded image without touching its pixels.
void LargeTexture2D::UpdateSubTextureBounds()
{
    Tools::ReaderLock lock(&m_subTextures, "UpdateSubTextureBounds");
    for (int row = 0; row < m_subTextures.GetHeight(); ++row) {
        for (int column = 0; column < m_subTextures.GetWidth(); ++column) {
            SubTexture& brick = m_subTextures[row][column];
            if (brick.texture == nullptr)
                continue;
            Tools::Box2D<float> placed;
            m_columns.Place(column, m_bounds.position.x, m_bounds.size.x, placed.position.x, placed.size.x);
            m_rows.Place(row, m_bounds.position.y, m_bounds.size.y, placed.position.y, placed.size.y);
            brick.texture->SetBounds(placed);
        }
    }
}

// Rebuilds the grid for the image's size even if an image of that size was loaded before. The
// first brick that refuses its data ends the fill with false: the bricks before it stay loaded and
// the later ones stay as PrepareSubTextures made them.
template <typename Image>
bool LargeTexture2D::FillBricks(const Image& image, GLenum internalFormat, GLenum format, GLenum type, int mode,
                                int levels, Tools::ProgressManager* progress)
{
    if (progress == nullptr)
        progress = &Tools::NullProgressManager::GetInstance();
    if (!PrepareSubTextures(Tools::Vector2D<int>(image.GetWidth(), image.GetHeight()), kLargeTexture2DBrickReaders))
        return false;
    // Loading changes the bricks but not the grid, so a reader lock is enough to keep the grid
    // from being replaced meanwhile.
    Tools::ReaderLock lock(&m_subTextures, "SetData");
    progress->Reset(m_subTextures.GetWidth() * m_subTextures.GetHeight());
    for (int y = 0; y < m_subTextures.GetHeight(); ++y) {
        for (int x = 0; x < m_subTextures.GetWidth(); ++x) {
            // Comes before the brick's work, with one more call after the loop: a grid of 3 by 2
            // is reset to 6 and gets 7 increments on success.
            progress->Increment();
            SubTexture& brick = m_subTextures[y][x];
            const Tools::Box2D<int> region(brick.regionStart, brick.regionSize);
            if (!brick.texture->SetData(image, region, internalFormat, format, type, mode, levels,
                                        progress->GetSubProgressManager()))
                return false;
        }
    }
    progress->Increment();
    return true;
}

bool LargeTexture2D::SetData(const Tools::Array2DLarge<unsigned char>& image, GLenum internalFormat, GLenum format,
                             GLenum type, int mode, int levels, Tools::ProgressManager* progress)
{
    return FillBricks(image, internalFormat, format, type, mode, levels, progress);
}

bool LargeTexture2D::SetData(const Tools::Array2DLarge<Tools::ColorRgba<unsigned char>>& image,
                             GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                             Tools::ProgressManager* progress)
{
    return FillBricks(image, internalFormat, format, type, mode, levels, progress);
}

bool LargeTexture2D::SetData(const Tools::Array2D<Tools::ColorRgba<unsigned char>>& image, GLenum internalFormat,
                             GLenum format, GLenum type, int mode, int levels, Tools::ProgressManager* progress)
{
    return FillBricks(image, internalFormat, format, type, mode, levels, progress);
}

}  // namespace Tessarin::GL
