#pragma once

#include "Tools/Vector2D.h"
#include "Type/IBridge.h"
#include "GLUI/IGL/IGL.h"

namespace Tessarin::Tools {
class Image2DRgba;
}

namespace Tessarin::UI {

// An off-screen GL surface: the hooks of a window, drawn into a pbuffer and read back into an image. The portable
// object owns its implementation, which is itself an IGLPBuffer built on the owner and calls the owner's hooks.
// An owner draws by overriding the render and set-up hooks of IGL and defines ResetContext.
class IGLPBuffer : public IGL, public Type::IBridge {
public:
    IGLPBuffer() = default;
    // An implementation built on its owner, which it does not own.
    explicit IGLPBuffer(IGLPBuffer* owner) : Type::IBridge(owner) {}
    ~IGLPBuffer() override = default;

    void SetRegion(const Tools::Box3D<float>& region) override;
    void GetRegion(Tools::Box3D<float>& region) override;
    bool IsValid() override;
    // Draws one frame at once on the calling thread.
    void RequestRedraw() override;

    // Makes the pbuffer; a component -1 asks for the driver's largest and is replaced by it. True when a
    // rendering context exists afterwards.
    virtual bool Create(Tools::Vector2D<int>& size);
    virtual void Destroy();
    virtual Tools::Vector2D<int>* GetSize();
    // Hooks the implementation calls on the owner once the context exists and before it is given back.
    virtual void OnCreateContext() {}
    virtual void OnDestroyContext() {}
    // The pixels, row 0 at the top, opaque; left empty when there is no rendering context.
    virtual void ReadImage(Tools::Image2DRgba& image);

    // The other side of the bridge, or null with the failure reported ("Invalid calling object", "Invalid bridge
    // pointer"; class "IGLPBuffer", code -4) at the caller's place.
    static IGLPBuffer* GetCheckedBridge(const IGLPBuffer* object, const char* sourceFile, int line);
};

// The pbuffer with its platform implementation.
class GLPBuffer : public IGLPBuffer {
public:
    GLPBuffer();
    GLPBuffer(const GLPBuffer&) = delete;
    GLPBuffer& operator=(const GLPBuffer&) = delete;
    ~GLPBuffer() override = default;
};

}  // namespace Tessarin::UI
