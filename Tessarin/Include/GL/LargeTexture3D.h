#pragma once

#include "GL/BrickLayout.h"
#include "GL/LargeTexture3DParams.h"
#include "GL/SlicePolygon.h"
#include "GL/Texture3D.h"
#include "GL/TextureAttribute.h"
#include "Tools/Array3D.h"
#include "Tools/Array3DLarge.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Point3D.h"
#include "Tools/ProgressManager.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/Ray3D.h"
#include "Type/Result.h"

#include <functional>
#include <memory>

namespace Tessarin::Workflow {
class SelectionContextState;
}  // namespace Tessarin::Workflow

namespace Tessarin::GL {

// A scalar volume of any size as a grid of 3-D texture bricks, each at most 256 voxels (or the adapter's limit)
// along an edge. Bricks start every edge - 1 voxels, so that neighbours share one plane of voxels, and each is
// placed in the world from the centre of its first voxel to that of its last. The volume is drawn brick by
// brick, farthest first, and sliced brick by brick. Everything that touches the adapter is done by the bricks.
// The brick table is rebuilt and freed under its writer lock and walked under its reader lock; a brick that
// could not be made holds no texture, and every walk passes it by.
class LargeTexture3D {
public:
    using SliceRenderParams = LargeTexture3DSliceRenderParams;
    using VolumeRenderParams = LargeTexture3DVolumeRenderParams;

    // One brick: its texture, its region of the volume and the world point it is sorted by. A copied entry shares
    // the texture, which goes with the last entry that holds it.
    class SubTexture {
    public:
        std::shared_ptr<Texture3D> texture;
        Tools::Box3D<int> region;
        Tools::Point3D<float> sortPoint;
    };
    using Table = Tools::ProtectWithReaderWriter<Tools::Array3D<SubTexture>>;

    // The largest brick edge, whatever the adapter takes.
    static constexpr int32_t kMaximumBrickEdge = 256;
    static constexpr int kBrickReaders = 8;

    LargeTexture3D() = default;
    // Copies are empty.
    LargeTexture3D(const LargeTexture3D&) {}
    LargeTexture3D& operator=(const LargeTexture3D&) { return *this; }
    virtual ~LargeTexture3D();

    // The texture of a new brick, with its own lock of that many readers; null when none can be made.
    virtual Texture3D* CreateSubTexture(int readers);
    // Stores the world box and places the bricks in it.
    virtual void SetBounds(const Tools::Box3D<float>& bounds);
    virtual Tools::Box3D<float> GetBounds() const;
    virtual bool ContainsPoint(const Tools::Point3D<float>& point, int faces) const;
    // The answer of the brick that holds the voxel (a voxel shared by two bricks is answered by the later one).
    virtual bool GetAttribute(int32_t x, int32_t y, int32_t z, TextureAttribute& attribute, unsigned flags);
    // The answer of the first brick, in table order, whose box holds the world point.
    virtual bool GetAttribute(const Tools::Point3D<float>& point, TextureAttribute& attribute, unsigned flags);
    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;
    virtual int32_t GetDepth() const;
    virtual Tools::Point3D<int> GetDimensions() const;
    // The centre of the world box; false when the box is empty.
    virtual bool GetDefaultSliceAvatar(Workflow::SelectionContextState& state, Tools::Point3D<float>& point);
    virtual int32_t GetNumberOfSlicingSections(Workflow::SelectionContextState& state);
    virtual bool GetSectionBoundingBox(Workflow::SelectionContextState& state, int32_t index,
                                       Tools::Box3D<float>& box);
    // The slice polygon of the whole volume, its texture coordinates from half a voxel inside each face.
    virtual Type::Result GetSlicePlane(const Texture3D::SliceAvatarParams& params, SlicePolygon& polygon);
    // The plane of the slice: its origin the mean of the polygon's corners, its direction the plane's normal.
    virtual Type::Result GetSlicePlane(const Texture3D::SliceAvatarParams& params, Tools::Ray3D<float>& plane);
    virtual bool HasSlicePlane(const SliceRenderParams& params);
    // The bricks as view-aligned slices, farthest first from the eye, within one push of the GL attributes.
    virtual void Render(const VolumeRenderParams& params, bool asynchronous);
    // The slice through every brick, in table order.
    virtual void RenderSlice(const SliceRenderParams& params, bool asynchronous);
    virtual int32_t GetAverageDimension() const;
    // The smallest world extent over the average dimension.
    virtual float GetSampleDistance(IGL* window);
    // How far apart Render lays the slices of a volume pass: the sample distance here.
    virtual float GetSliceSpacing(const VolumeRenderParams& params);
    // True when every brick is uploaded, and for no bricks at all.
    virtual bool IsUploaded();
    // Queues the upload of every brick not uploaded yet for the GL object worker, on behalf of the window that will
    // draw them: the bricks are then on the adapter, or on their way, by the window's first frame, whose drawing
    // makes at once any that the worker has not begun.
    virtual void RequestUploads(IGL* window, float priority);
    virtual bool Unload();
    // True when a brick holds data.
    virtual bool HasData();
    virtual void FreeMemory();
    virtual bool CanFreeMemory() { return true; }
    // Cuts a volume of these dimensions into empty bricks: false for a zero dimension (no bricks), when the table
    // cannot be allocated, or when a brick cannot be made (the bricks made so far stay).
    virtual bool PrepareSubTextures(const Tools::Point3D<int>& dimensions, int readers);
    // Run around each brick that Render and RenderSlice draw; nothing here.
    virtual void OnBeginRenderSubTexture(int32_t x, int32_t y, int32_t z, const VolumeRenderParams& params);
    virtual void OnBeginRenderSliceSubTexture(int32_t x, int32_t y, int32_t z, const SliceRenderParams& params);
    virtual void OnEndRenderSubTexture(int32_t x, int32_t y, int32_t z, const VolumeRenderParams& params);
    virtual void OnEndRenderSliceSubTexture(int32_t x, int32_t y, int32_t z, const SliceRenderParams& params);
    // Gives every brick its world box and the point it is sorted by.
    virtual void UpdateSubTextureBounds();

    // Hands the format to every brick; a brick whose format changes is unloaded.
    void ChangeInternalFormat(GLenum internalFormat);
    // The formats of brick (0, 0, 0); luminance bytes for no bricks.
    GLenum GetInternalFormat();
    GLenum GetDataFormat();
    GLenum GetDataType();

    // Rebuilds the bricks for the volume and fills each with its region (the mip map of mode, levelCount levels,
    // a negative count for all); the bricks of a volume of the same dimensions are refilled in place, with their
    // buffers. The progress counts the bricks and one last step. False when the bricks cannot be made, nothing
    // shown then, or at the first brick that refuses its region (the later bricks are left empty).
    bool SetData(const Tools::Array3DLarge<unsigned char>& volume, GLenum internalFormat, GLenum format, GLenum type,
                 int mode, int levelCount, Tools::ProgressManager* progress);
    bool SetData(const Tools::Array3DLarge<short>& volume, GLenum internalFormat, GLenum format, GLenum type,
                 int mode, int levelCount, Tools::ProgressManager* progress);
    bool SetData(const Tools::Array3DLarge<Tools::ColorRgba<unsigned char>>& volume, GLenum internalFormat,
                 GLenum format, GLenum type, int mode, int levelCount, Tools::ProgressManager* progress);

    // The same bricks over a volume that the bricks take as their source (Texture3D::SetSource), without a copy
    // of their own; the owner keeps the volume, at its size, until it frees or refills the texture or calls
    // KeepOwnLevels.
    bool SetSource(const Tools::Array3DLarge<short>& volume, GLenum internalFormat, GLenum format, GLenum type,
                   int mode, int levelCount, Tools::ProgressManager* progress);
    // Every brick makes its levels from its source and keeps them; false at the first that cannot (the bricks
    // after it keep their source).
    bool KeepOwnLevels();

    // The brick edges chosen by the last PrepareSubTextures.
    Tools::Point3D<int> GetBrickEdges() const { return m_brickEdges; }
    // The table, for walks of derived classes; they take its lock.
    Table& GetTable() { return m_table; }

private:
    // Cuts the volume's dimensions into bricks (those of the same cut kept) and fills each by fillOne on every
    // processor; SetData's answer.
    bool CutBricks(const Tools::Point3D<int>& dimensions, int levelCount, Tools::ProgressManager* progress,
                   const std::function<bool(Texture3D&, const Tools::Box3D<int>&)>& fillOne);
    template <typename T>
    bool FillBricks(const Tools::Array3DLarge<T>& volume, GLenum internalFormat, GLenum format, GLenum type, int mode,
                    int levelCount, Tools::ProgressManager* progress);
    // Whether the table holds every brick of a volume of these dimensions as PrepareSubTextures would cut it;
    // their regions are then set again.
    bool ReuseBricksFor(const Tools::Point3D<int>& dimensions);
    // The format query of brick (0, 0, 0) under the reader lock of its name.
    GLenum QueryFirstBrick(const char* lock, GLenum fallback, GLenum (Texture3D::*query)() const);
    // Visits the bricks that hold a texture, z outermost, then y, then x, while the visit answers true.
    template <typename Visit>
    void ForEachBrick(Visit visit);
    // How the table cuts axis 0 (x), 1 (y) or 2 (z).
    BrickAxis GetAxis(int axis) const;

    Tools::Point3D<int> m_dimensions;
    Tools::Point3D<int> m_brickEdges;
    Table m_table;
    Tools::Box3D<float> m_bounds;
};

}  // namespace Tessarin::GL
