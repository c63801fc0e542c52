#pragma once

#include "Tools/Box3D.h"
#include "Tools/Matrix4x4.h"
#include "Tools/Vector2D.h"
#include "GLUI/IGL/IGLPBuffer.h"

#include <atomic>
#include <memory>
#include <thread>

namespace Tessarin::UI {

class BaseGLContextImp;
class GLContext;

// The platform state of a pbuffer: its context, the scene region, the size and the inverses of the matrices the
// view hooks made.
class BaseGLPBufferImp {
public:
    BaseGLPBufferImp();
    BaseGLPBufferImp(const BaseGLPBufferImp&) = delete;
    BaseGLPBufferImp& operator=(const BaseGLPBufferImp&) = delete;
    // Gives a rendering context that is still there back: the owner's hooks are not called any more.
    virtual ~BaseGLPBufferImp();

    const Math::Matrix4x4<double>& GetBaseModelViewInverse() const { return m_modelViewInverse; }
    const Math::Matrix4x4<double>& GetBaseProjectionInverse() const { return m_projectionInverse; }
    BaseGLContextImp* GetContextImp() const { return m_contextImp; }

protected:
    std::unique_ptr<GLContext> m_context;
    BaseGLContextImp* m_contextImp = nullptr;
    Tools::Box3D<float> m_region;
    Tools::Vector2D<int> m_size;
    Math::Matrix4x4<double> m_modelViewInverse;
    Math::Matrix4x4<double> m_projectionInverse;
};

// The pbuffer implementation of this platform: an EGL pbuffer under the platform's pbuffer extension.
class GLPBufferImp : public IGLPBuffer, public BaseGLPBufferImp {
public:
    explicit GLPBufferImp(IGLPBuffer* owner);
    ~GLPBufferImp() override = default;

    void SetRegion(const Tools::Box3D<float>& region) override;
    void GetRegion(Tools::Box3D<float>& region) override;
    // Rebuilds the view from the owner's hooks; the flag is ignored.
    void ResetContext(bool keepView) override;
    void OnBeginRender() override;
    void OnRender() override;
    void OnRenderOverlay() override;
    void OnEndRender() override;
    bool IsValid() override;
    void RequestRedraw() override;
    bool Create(Tools::Vector2D<int>& size) override;
    void Destroy() override;
    Tools::Vector2D<int>* GetSize() override;
    void OnCreateContext() override;
    void OnDestroyContext() override;
    void ReadImage(Tools::Image2DRgba& image) override;

    void SetupViewing(int width, int height);

private:
    IGLPBuffer* Owner() const;

    // Whether the calling thread's begin step made the context current for the frame it draws. Two threads may
    // ask for frames at once (a drawing thread and the object worker redrawing the users of an upload): only the
    // one that holds the context draws and ends it, and a begin that fails on one thread never clears the frame
    // another thread is drawing.
    bool IsRenderingHere() const { return m_renderingThread.load() == std::this_thread::get_id(); }
    std::atomic<std::thread::id> m_renderingThread{};
};

}  // namespace Tessarin::UI
