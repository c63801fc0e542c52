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
    // Rectangle containment of the world point (flag bits make edges inclusive; 63 all).
    virtual bool ContainsPoint(float x, float y, int flags);
    // The answer of the first brick, in table order, whose rectangle holds the world point (all edges inclusive).
    virtual bool GetAttribute(float x, float y, Texture2D::Attribute& attribute, unsigned flags);
    // The shift of other's image against this one in world units: the mean of the bricks' shifts, the search of
    // each brick starting from the shift of the two world rectangles. False, with the outputs untouched, when
    // the rectangles do not overlap or the grids differ; false when a brick's search fails (the outputs then
    // hold the sums so far over all bricks). Both tables are read-locked, this one first.
    virtual bool ComputeOffsetToB(LargeTexture2D& other, float& offsetX, float& offsetY,
                                  Tools::ProgressManager* progress, const Tools::MipMap2D::OffsetParams& params);
    virtual int GetWidth();
    virtual int GetHeight();
    virtual Tools::Vector2D<int> GetSize();
    // Every brick bound, drawn in the current frame (grey without OpenGL 1.2) and unbound, row by row.
    virtual void Render(IGL* window, int unit, float priority, bool asynchronous);
    // Every brick drawn on its share of the quadrilateral c0 (the world origin's corner), c1, c2, c3, mapped
    // bilinearly; lighting is turned off and blending on, and they stay so.
    virtual void Render3D(IGL* window, const Tools::Point3D<float>& c0, const Tools::Point3D<float>& c1,
                          const Tools::Point3D<float>& c2, const Tools::Point3D<float>& c3, int unit, float priority,
                          bool asynchronous);
    // True when every brick is uploaded, and for no bricks at all.
    virtual bool IsUploaded();
    virtual bool Unload();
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

    // Hands the format to every brick; a brick whose format changes is unloaded.
    void ChangeInternalFormat(GLenum internalFormat);
    // The formats of brick (0, 0); luminance bytes for no bricks.
    GLenum GetInternalFormat();
    GLenum GetDataFormat();
    GLenum GetDataType();

    SubTextureTable& GetSubTextures() { return m_subTextures; }

private:
    // Visits the bricks that hold a texture, row by row, while the visit answers true.
    template <typename Visit>
    void ForEachBrick(Visit visit);
    GLenum QueryFirstBrick(const char* lock, GLenum fallback, GLenum (Texture2D::*query)() const);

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
