#pragma once

#include <GL/glew.h>

#include "GL/TextureBase.h"
#include "Tools/Array1D.h"
#include "Tools/Box1D.h"
#include "Tools/ColorRgba.h"
#include "Tools/MipMap1D.h"
#include "Tools/ProgressManager.h"

#include <cstdint>

namespace Tessarin::GL {

struct Texture1DDimensions {
    using MipMap = Tools::MipMap1D;
    using Bounds = Tools::Box1D<float>;
    using Region = Tools::Box1D<int>;
    static constexpr GLenum kTarget = GL_TEXTURE_1D;
    static constexpr bool kKeepsBuffersForRefill = false;
    static constexpr const char* kMissingVersion =
        "Texture1D::Upload: OpenGL version of 1.1 or higher required for using Texture1D\r\n";
    static bool HasVersion();
};
extern template class TextureBase<Texture1DDimensions>;

// A one-dimensional texture with mip-map levels, such as the 256-entry colour tables of the renderers: its texels
// stay in host memory with a lock of their own and travel to the adapter through the GPU object transfers when it
// is first bound. Needs OpenGL 1.1.
class Texture1D : public TextureBase<Texture1DDimensions> {
public:
    using TextureMipMap1D = Levels;

    // What an attribute lookup answers: a value (not written here) and the gradient of 8-bit data.
    struct Attribute {
        int32_t value = 0;
        float gradient = 0.0f;
    };
    static constexpr unsigned kGradient = 2;

    explicit Texture1D(int numberOfReaders);
    Texture1D(const Texture1D& other) = default;
    // Frees this texture and copies the other's levels, bounds and formats; the sub-range stays its own.
    Texture1D& operator=(const Texture1D& other) = default;
    // The GPU object part alone: unloads and starts the transfer state afresh.
    Texture1D& operator=(const IGLObject& other);
    ~Texture1D() override;

    // False outside level 0 (or without data); with kGradient, the gradient of 8-bit data at i.
    virtual bool GetAttribute(int i, Attribute& attribute, unsigned flags);
    // The texel nearest a world position inside the bounds (upper edge excluded).
    virtual bool GetAttributeAt(float x, Attribute& attribute, unsigned flags);
    // The width of level 0, 0 without data.
    virtual int GetTextureSize();
    virtual Tools::Box1D<int> GetSubRange();
    void DoUpload(bool* failed) override;

    // Unloads, then the range of the table becomes the levels. False, with the formats and sub-range as they
    // were, when the mip map refuses the data or the pixel format and type do not describe the table's elements
    // (RGBA floats or bytes).
    bool SetData(const Tools::Array1D<Tools::ColorRgba<float>>& table, const Tools::Box1D<int>& range,
                 GLenum internalFormat, GLenum format, GLenum type, int mode, int levels,
                 Tools::ProgressManager* progress);
    bool SetData(const Tools::Array1D<unsigned char>& table, const Tools::Box1D<int>& range, GLenum internalFormat,
                 GLenum format, GLenum type, int mode, int levels, Tools::ProgressManager* progress);
    // The whole table.
    bool SetData(const Tools::Array1D<Tools::ColorRgba<float>>& table, GLenum internalFormat, GLenum format,
                 GLenum type, int mode, int levels, Tools::ProgressManager* progress);
    bool SetData(const Tools::Array1D<unsigned char>& table, GLenum internalFormat, GLenum format, GLenum type,
                 int mode, int levels, Tools::ProgressManager* progress);

    // Unloads, then the levels become a copy of the given ones, made by MipMap1D::SetData from a table of the
    // texels that format and type describe, over the range: a table sampled once can start many textures.
    void SetLevels(const Tools::MipMap1D& levels, const Tools::Box1D<int>& range, GLenum internalFormat,
                   GLenum format, GLenum type);
};

}  // namespace Tessarin::GL
