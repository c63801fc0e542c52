#pragma once

#include "GL/Texture3DParams.h"

#include <cstdint>

namespace Tessarin::GL {

// The bricked texture's level of the draw-call records, known to it as LargeTexture3D::SliceRenderParams and
// LargeTexture3D::VolumeRenderParams: the texture unit its bricks are bound to.
class LargeTexture3DSliceRenderParams : public Texture3DSliceRenderParams {
public:
    bool IsValid() const override { return Texture3DSliceRenderParams::IsValid() && volumeTextureUnit >= 0; }

    int32_t volumeTextureUnit = 0;
};

class LargeTexture3DVolumeRenderParams : public Texture3DVolumeRenderParams {
public:
    bool IsValid() const override { return Texture3DVolumeRenderParams::IsValid() && volumeTextureUnit >= 0; }

    int32_t volumeTextureUnit = 0;
};

}  // namespace Tessarin::GL
