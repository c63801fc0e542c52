#pragma once

#include "Tools/Vector3D.h"

#include <cstdint>

namespace Tessarin::GL {

// What a texture answers about one of its texels: a value the textures leave to their callers, and the
// gradient there in sample units per world unit (the axes a texture lacks stay 0).
struct TextureAttribute {
    int32_t value = 0;
    Tools::Vector3D<float> gradient;
};

}  // namespace Tessarin::GL
