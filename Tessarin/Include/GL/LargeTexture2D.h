#pragma once

#include <GL/glew.h>

#include "GL/BrickLayout.h"
#include "GL/Texture2D.h"
#include "Tools/Array2D.h"
#include "Tools/Array2DLarge.h"
#include "Tools/Box2D.h"
#include "Tools/ColorRgba.h"
#include "Tools/ProgressManager.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/Vector2D.h"

#include <cstdint>
#include <memory>

namespace Tessarin::GL {

// A two-dimensional image of any size held as a grid of overlapping bricks, each a Texture2D no larger than the
// adapter takes: bricks start every edge - 1 pixels, so that neighbours share one column or row. The grid is
// walked row by row, y outermost. It owns no GL name itself. Copies are empty.
class LargeTexture2D {
public:
    // One brick: its texture, owned, and the pixels of the image it holds (first pixel and size). A texture has
    // one owner, so copying an entry copies its region only.
    struct SubTexture {
        SubTexture() = default;
        SubTexture(const SubTexture& other) : regionStart(other.regionStart), regionSize(other.regionSize) {}
        SubTexture& operator=(const SubTexture& other)
        {
            regionStart = other.regionStart;
            regionSize = other.regionSize;
            return *this;
        }

        std::unique_ptr<Texture2D> texture;
        Tools::Vector2D<int> regionStart;
        Tools::Vector2D<int> regionSize;
    };
    using SubTextureTable = Tools::ProtectWithReaderWriter<Tools::Array2D<SubTexture>>;

    LargeTexture2D();
    LargeTexture2D(const LargeTexture2D&);
    LargeTexture2D& operator=(const LargeTexture2D&);
    virtual ~LargeTexture2D();

    // A brick's texture with its own lock of that many readers; null when it cannot be made.
    virtual Texture2D* CreateSubTexture(int numberOfReaders);
    // The world rectangle whose corners are the centres of the first and last pixel; each brick is placed in it.
    virtual void SetBounds(const Tools::Box2D<float>& bounds);
    virtual Tools::Box2D<float> GetBounds();
    virtual int GetWidth();
    virtual int GetHeight();
    virtual Tools::Vector2D<int> GetSize();
    // True when a brick holds data.
    virtual bool HasData();
    // No image, no bricks, no world rectangle.
    virtual void FreeMemory();
    // Cuts an image of the dimensions into bricks (each a new texture with that many readers); false, with the
    // grid empty, for a zero dimension or when the grid cannot be had, and false when a brick cannot be made.
    virtual bool PrepareSubTextures(const Tools::Vector2D<int>& dimensions, int numberOfReaders);
    // Gives every brick its world rectangle.
    virtual void UpdateSubTextureBounds();

    // The image fillers: the bricks are prepared for the image's size, then filled row by row from their regions
    // with the formats, reduction mode and level count; false at the first brick that refuses, the bricks before
    // it keeping their data. The progress has one step per brick and one at the end.
    bool SetData(const Tools::Array2DLarge<unsigned char>& image, GLenum internalFormat, GLenum format,
                 GLenum type, int mode, int levels, Tools::ProgressManager* progress);
    bool SetData(const Tools::Array2DLarge<Tools::ColorRgba<unsigned char>>& image, GLenum internalFormat,
                 GLenum format, GLenum type, int mode, int levels, Tools::ProgressManager* progress);
    bool SetData(const Tools::Array2D<Tools::ColorRgba<unsigned char>>& image, GLenum internalFormat, GLenum format,
                 GLenum type, int mode, int levels, Tools::ProgressManager* progress);

    SubTextureTable& GetSubTextures() { return m_subTextures; }

private:
    template <typename Image>
    bool FillBricks(const Image& image, GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                    Tools::ProgressManager* progress);

    Tools::Vector2D<int> m_dimensions;
    SubTextureTable m_subTextures;
    Tools::Box2D<float> m_bounds;
    // How the prepared grid cuts each axis.
    BrickAxis m_columns;
    BrickAxis m_rows;
};

}  // namespace Tessarin::GL
