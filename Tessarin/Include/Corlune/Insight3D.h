#pragma once

#include "GL/LargeTexture3DParams.h"
#include "Tools/Frame3D.h"
#include "Tools/Point3D.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Corlune {

// The volume and slice renderer. So far it holds the records of its draw calls.
class Insight3D {
public:
    // Uniforms set before drawing, in the order the caller appended them.
    using FloatUniforms = std::vector<std::pair<std::string, float>>;
    using VectorUniforms = std::vector<std::pair<std::string, Tools::Point3D<float>>>;

    class SliceRenderParams : public GL::LargeTexture3DSliceRenderParams {
    public:
        // The colour table needs a unit of its own beside the volume's.
        bool IsValid() const override
        {
            return GL::LargeTexture3DSliceRenderParams::IsValid() && colorTableTextureUnit >= 0 &&
                   colorTableTextureUnit != volumeTextureUnit;
        }

        int32_t colorTableTextureUnit = 1;
        FloatUniforms floatUniforms;
        VectorUniforms vectorUniforms;
    };

    class VolumeRenderParams : public GL::LargeTexture3DVolumeRenderParams {
    public:
        bool IsValid() const override
        {
            return GL::LargeTexture3DVolumeRenderParams::IsValid() && viewFrame.xAxis.Length() > 0.0f &&
                   viewFrame.yAxis.Length() > 0.0f && viewFrame.zAxis.Length() > 0.0f &&
                   colorTableTextureUnit >= 0 && colorTableTextureUnit != volumeTextureUnit;
        }

        // Lighting from the gradient computed while drawing, else from a constant one.
        bool dynamicGradient = true;
        Tools::Frame3D<float> viewFrame;
        int32_t colorTableTextureUnit = 1;
        FloatUniforms floatUniforms;
        VectorUniforms vectorUniforms;
    };
};

}  // namespace Tessarin::Corlune
