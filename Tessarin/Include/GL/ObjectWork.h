#pragma once

#include <cstdint>

namespace Tessarin::GL {
class IGLObject;
}

namespace Tessarin::UI {

// One queued transfer of a GPU object.
struct ObjectWork {
    enum Kind : int32_t { Upload = 0, Unload = 1, Download = 2 };

    GL::IGLObject* object = nullptr;
    int32_t kind = Upload;
    // Handed to the object's transfer operation.
    void* data = nullptr;
    bool redrawUsers = false;
    // Uploads only: the footprint recorded when the upload succeeds, and the priority (carried, not used for order).
    int32_t footprint = 0;
    float priority = 0.0f;
};

}  // namespace Tessarin::UI
