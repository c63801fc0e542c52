#pragma once

#include <GL/glew.h>

#include "GL/ISlicing3D.h"
#include "GL/SlicePolygon.h"
#include "GL/Texture3DParams.h"
#include "GL/TextureAttribute.h"
#include "GL/TextureBase.h"
#include "Tools/Array3D.h"
#include "Tools/Array3DLarge.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/MemoryBuffer.h"
#include "Tools/MipMap3D.h"
#include "Tools/Point3D.h"
#include "Tools/ProgressManager.h"
#include "Type/Result.h"

#include <cstdint>
#include <functional>

namespace Tessarin::GL {

struct Texture3DDimensions {
    using MipMap = Tools::MipMap3D;
    using Bounds = Tools::Box3D<float>;
    using Region = Tools::Box3D<int>;
    static constexpr GLenum kTarget = GL_TEXTURE_3D;
    // A texture is filled again and again with data of one size (a volume read anew, another window of it).
    static constexpr bool kKeepsBuffersForRefill = true;
    static constexpr const char* kMissingVersion =
        "Texture3D::Upload: OpenGL version of 1.2 or higher required for using Texture3D\r\n";
    static bool HasVersion();
};
extern template class TextureBase<Texture3DDimensions>;

// One volume as an OpenGL 3-D texture with its mip-map chain, placed in the scene as a box. The data fills the
// low corner of the texture, so that along each axis the texture coordinates run from the centre of the first
// data voxel at the low face of the box to the centre of the last one at the high face. It cuts its box with
// slice planes, draws single textured slices and view-aligned stacks of them, and answers gradients. It is a
// volume of one section for the slicing behaviours. Needs OpenGL 1.2.
class Texture3D : public TextureBase<Texture3DDimensions>, public ISlicing3D {
public:
    // The records of one draw call, shared by every renderer above the texture.
    using RenderParams = Texture3DRenderParams;
    using SliceAvatarParams = Texture3DSliceAvatarParams;
    using SliceRenderParams = Texture3DSliceRenderParams;
    using VolumeRenderParams = Texture3DVolumeRenderParams;

    // The voxel data: every access to the levels goes through its own lock of 4 readers.
    using TextureMipMap3D = Levels;

    struct TexCoord {
        float s = 0.0f, t = 0.0f, r = 0.0f;
    };
    struct Vertex {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };
    struct Triangle {
        int32_t index[3] = {0, 0, 0};
    };

    // One corner the slice-polygon builder collects: its scene position, its texture coordinate and the key it
    // is sorted by.
    struct SliceVertex {
        SliceVertex() = default;
        SliceVertex(const Tools::Point3D<float>& p, const Tools::Point3D<float>& t, float k)
            : position(p), texCoord(t), key(k)
        {
        }
        Tools::Point3D<float> position;
        Tools::Point3D<float> texCoord;
        float key = 0.0f;
    };

    // The triangles of the last view-aligned slice stack. Its buffers only grow and are kept from frame to frame,
    // so that a stack no larger than an earlier one allocates nothing.
    class SliceGeometry {
    public:
        struct Corner {
            TexCoord texCoord;
            Vertex vertex;
        };

        // Keeps the memory for the next stack.
        void Clear();
        // Appends a polygon of n corners as a fan around its first corner; fewer than 3 add nothing. False, with
        // nothing added, when a buffer cannot grow to hold it or the geometry holds as many corners as a stack may
        // (4194304).
        bool AddPolygon(const Corner* corners, int32_t n);
        // All triangles in one batch.
        void Render() const;
        void FreeMemory();

        int32_t GetVertexCount() const { return m_vertexCount; }
        int32_t GetTriangleCount() const { return m_triangleCount; }
        const TexCoord* GetTexCoords() const { return reinterpret_cast<const TexCoord*>(m_texCoords.GetData()); }
        const Vertex* GetVertices() const { return reinterpret_cast<const Vertex*>(m_vertices.GetData()); }
        const Triangle* GetTriangles() const { return reinterpret_cast<const Triangle*>(m_triangles.GetData()); }
        const Tools::MemoryBuffer& GetTexCoordBuffer() const { return m_texCoords; }
        const Tools::MemoryBuffer& GetVertexBuffer() const { return m_vertices; }
        const Tools::MemoryBuffer& GetTriangleBuffer() const { return m_triangles; }

    private:
        Tools::MemoryBuffer m_texCoords;
        Tools::MemoryBuffer m_vertices;
        Tools::MemoryBuffer m_triangles;
        int32_t m_vertexCount = 0;
        int32_t m_triangleCount = 0;
    };

    // Flag of GetAttribute and WorldToVoxel that asks for the gradient.
    static constexpr unsigned kGradient = 2;

    explicit Texture3D(int numberOfReaders);
    Texture3D(const Texture3D& other);
    // The mip map, bounds, formats and texture dimensions; the copy has to be uploaded again and keeps its own
    // sub-region and slice stack.
    Texture3D& operator=(const Texture3D& other);
    ~Texture3D() override;

    // A failed load of the levels is traced.
    bool OnUploadThread(void* data, bool* failed) override;
    // The name goes, and so does the memory of the last slice stack.
    bool OnUnloadThread(void* data) override;

    // Box3D::Contains of the bounds with its face flags.
    virtual bool ContainsPoint(const Tools::Point3D<float>& point, int faces) const;
    // False outside the data. With kGradient in the flags, byte data gets its gradient at the voxel; other data
    // is traced and the record left alone.
    virtual bool GetAttribute(int32_t i, int32_t j, int32_t k, TextureAttribute& attribute, unsigned flags);
    // GetAttribute of the data voxel nearest to a scene point inside the bounds (faces included).
    virtual bool WorldToVoxel(const Tools::Point3D<float>& point, TextureAttribute& attribute, unsigned flags);
    virtual Tools::Point3D<int> GetDimensions() const;
    virtual Tools::Box3D<int> GetSubRegion() const;
    // The polygon in which the avatar's plane cuts the bounds; an Error when there is no data.
    virtual Type::Result GetSlicePlane(const SliceAvatarParams& params, SlicePolygon& polygon);
    virtual bool HasSlicePlane(const SliceRenderParams& params);
    // The volume as view-aligned slices spacing apart, from the back to the front; only when uploaded.
    virtual void RenderSlice(const VolumeRenderParams& params, float spacing);
    // The textured slice plane; without OpenGL 1.2 a grey polygon in its place.
    virtual void RenderSliceOutline(const SliceRenderParams& params);
    // Signed shorts are shifted from GL's -1 .. 1 into 0 .. 1.
    void DoUpload(bool* failed) override;
    // One-channel signed shorts, moved into the unsigned range as they go.
    void UploadShortsAsUnsigned(int levels, bool* failed);
    // Builds the stack of view-aligned slices and draws it; the caller has checked the parameters and the upload.
    virtual void RenderSliceTextured(const VolumeRenderParams& params, float spacing);
    virtual void RenderSliceGeometry(const SliceRenderParams& params);

    // One section: the bounds.
    bool GetDefaultSliceAvatar(Workflow::SelectionContextState& state, Tools::Point3D<float>& point) override;
    int32_t GetNumberOfSlicingSections(Workflow::SelectionContextState& state) override;
    bool GetSectionBoundingBox(Workflow::SelectionContextState& state, int32_t index,
                               Tools::Box3D<float>& box) override;

    // Copies the sub-region of the volume into the mip map and builds mode's levels (at most levelCount, a
    // negative count for all); the texture is unloaded first. False, with the formats, the sub-region and the
    // dimensions as they were, when the pixel format and type do not describe the volume's elements or the mip
    // map refuses the data.
    bool SetData(const Tools::Array3DLarge<unsigned char>& volume, const Tools::Box3D<int>& subRegion,
                 GLenum internalFormat, GLenum format, GLenum type, int mode, int levelCount,
                 Tools::ProgressManager* progress);
    bool SetData(const Tools::Array3DLarge<short>& volume, const Tools::Box3D<int>& subRegion, GLenum internalFormat,
                 GLenum format, GLenum type, int mode, int levelCount, Tools::ProgressManager* progress);
    bool SetData(const Tools::Array3DLarge<Tools::ColorRgba<unsigned char>>& volume,
                 const Tools::Box3D<int>& subRegion, GLenum internalFormat, GLenum format, GLenum type, int mode,
                 int levelCount, Tools::ProgressManager* progress);
    // Takes the sub-region of the volume as the texture's data without a copy of its own: level 0 of mode's
    // levels is made from the volume only while an upload or WithLevels needs it, and freed after, so that a
    // volume on the adapter is not held a second time in host memory. The owner keeps the volume, at its size,
    // until it frees or refills the texture or calls KeepOwnLevels; a volume found at another size is refused
    // then (the upload fails and is not asked for again). False as SetData, the texture then as it was.
    bool SetSource(const Tools::Array3DLarge<short>& volume, const Tools::Box3D<int>& subRegion,
                   GLenum internalFormat, GLenum format, GLenum type, int mode, int levelCount);
    // Makes the levels from the source and keeps them, for an owner about to free or change its volume; true
    // as well without a source. False, with the source kept, when the levels could not be made.
    bool KeepOwnLevels();
    bool HasSource();
    // Runs use with the levels under their lock, made from the source for the call when they are not kept;
    // false, use not run, when there are none.
    bool WithLevels(const std::function<void(const TextureMipMap3D& levels)>& use);
    bool HasData() override;
    // The source goes too.
    void FreeMemory() override;
    GLenum GetFormat() const { return m_format; }
    GLenum GetType() const { return m_type; }
    // The stack the last RenderSliceTextured or BuildSliceStack made.
    const SliceGeometry& GetSliceGeometry() const { return m_sliceGeometry; }

    // Fills the slice geometry with the view-aligned stack, without drawing it: nothing for a spacing that is not
    // above 0 or a view without a direction.
    void BuildSliceStack(const VolumeRenderParams& params, float spacing);

    // The polygon of the avatar's plane through the bounds, with texture coordinates for data of dataSize in the
    // low corner of a texture of textureDimensions. A FatalError (polygon untouched) for parameters without an
    // avatar; False (polygon untouched when the avatar has no plane, else empty) when the plane leaves fewer
    // than 3 distinct corners.
    static Type::Result ComputeSlicePolygon(const SliceAvatarParams& params, const Tools::Box3D<float>& bounds,
                                            const Tools::Point3D<int>& dataSize,
                                            const Tools::Point3D<int>& textureDimensions, SlicePolygon& polygon);
    // Central differences of a byte volume at a voxel, the neighbours clamped to the volume, in sample units per
    // world unit of the bounds; 0 along an axis of one voxel or of no extent.
    static Tools::Vector3D<float> ComputeGradient(const Tools::Array3D<unsigned char>& volume,
                                                 const Tools::Box3D<float>& bounds, int32_t i, int32_t j, int32_t k);

protected:
    // The footprint asked for counts the level a source would make.
    int EstimateUploadBytes() override;

private:
    // The polygon for the plane without the data check.
    Type::Result ComputeOwnSlicePolygon(const SliceAvatarParams& params, SlicePolygon& polygon) const;
    // With the levels' writer lock held: fills them from the source when it holds none; true when it did.
    bool MakeLevelsFromSource();
    // Makes the levels that the other texture would make from its source (after the base's copy, which found
    // none), for this one to keep.
    void CopyLevelsFromSourceOf(const Texture3D& other);
    // The levels a copy just filled are the texture's own; always true.
    bool DropSource();
    // With the levels' lock held: whether the upload sends level 0 straight from the source, which it does
    // when no level is kept and no mip-mapped chain is to go.
    bool StreamsFromSource();
    // Level 0 from the source to the bound name, slice by slice.
    void UploadFromSource(bool asUnsigned, bool* failed);

    // The volume the levels are made from while they are not kept, and its size when it was taken; read and
    // written under the levels' lock.
    struct Source {
        const Tools::Array3DLarge<short>* volume = nullptr;
        Tools::Point3D<int> volumeSize;
        int mode = 0;
        int levelCount = 1;
    };

    SliceGeometry m_sliceGeometry;
    Source m_source;
};

}  // namespace Tessarin::GL
