#pragma once

#include <GL/glew.h>

#include "GL/BrickLayout.h"
#include "GL/Texture1D.h"
#include "Tools/Array1D.h"
#include "Tools/Box1D.h"
#include "Tools/ProtectWithReaderWriter.h"

#include <memory>

namespace Tessarin::GL {

// A table of texels of any length (a long colour or lookup table) held as overlapping bricks of 1-D textures,
// no longer than the adapter takes, placed along a world range. Bricks start every edge - 1 texels and share one
// texel with their neighbour. It draws nothing of its own. A brick that could not be made holds no texture, and
// every walk passes it by. Copies are empty.
class LargeTexture1D {
public:
    // One brick: its texture, shared by copies of the entry and freed with the last, and its first texel and
    // length.
    class SubTexture {
    public:
        std::shared_ptr<Texture1D> texture;
        Tools::Box1D<int> region;
    };
    using Table = Tools::ProtectWithReaderWriter<Tools::Array1D<SubTexture>>;

    LargeTexture1D() = default;
    LargeTexture1D(const LargeTexture1D& other) { *this = other; }
    virtual ~LargeTexture1D();
    // Copies nothing.
    virtual LargeTexture1D& operator=(const LargeTexture1D&) { return *this; }

    virtual Texture1D* CreateSubTexture(int readers);
    // Stores the world range, whose ends are the centres of the first and the last texel, and places the bricks.
    virtual void SetBounds(const Tools::Box1D<float>& bounds);
    virtual Tools::Box1D<float> GetBounds() const;
    // The answer of the first brick whose range holds the world position (both ends inclusive).
    virtual bool GetAttribute(float position, Texture1D::Attribute& attribute, unsigned flags);
    virtual int32_t GetLength() const;
    virtual void GetSize(int32_t& length) const;
    virtual bool IsUploaded();
    virtual bool Unload();
    virtual bool HasData();
    virtual void FreeMemory();
    // Cuts a table of *length texels into empty bricks: false for no texels (no bricks), when the table of bricks
    // cannot be allocated (none then), or when a brick cannot be made (the bricks made so far stay).
    virtual bool PrepareSubTextures(const int32_t* length, int readers);
    virtual void UpdateSubTextureBounds();

    void ChangeInternalFormat(GLenum internalFormat);
    // The formats of brick 0; luminance bytes for no bricks.
    GLenum GetInternalFormat();
    GLenum GetDataFormat();
    GLenum GetDataType();

    Table& GetTable() { return m_table; }

private:
    template <typename Visit>
    void ForEachBrick(Visit visit);
    GLenum QueryFirstBrick(const char* lock, GLenum fallback, GLenum (Texture1D::*query)() const);

    int32_t m_length = 0;
    int32_t m_edge = 0;
    Table m_table;
    Tools::Box1D<float> m_bounds;
};

}  // namespace Tessarin::GL
