#pragma once

#include <cstdint>

namespace Tessarin::UI {

// What a context asks of the driver. Owners fill the defaults, set the kind and pass the record on.
struct PixelFormatSettings {
    enum Kind : int32_t { Window = 0, FullScreen = 1, PBuffer = 2 };

    int32_t kind = Window;
    int32_t redBits = 8;
    int32_t greenBits = 8;
    int32_t blueBits = 8;
    int32_t alphaBits = 8;
    int32_t accumRedBits = 0;
    int32_t accumGreenBits = 0;
    int32_t accumBlueBits = 0;
    int32_t accumAlphaBits = 0;
    int32_t depthBits = 32;
    int32_t stencilBits = 0;
    // Windows swap buffers after a frame only when this is set.
    bool doubleBuffer = true;
    bool stereo = false;
};

}  // namespace Tessarin::UI
