#pragma once

#include "GL/GLContextCommon.h"
#include "GL/WGLEWContext.h"
#include "Tools/Box2D.h"
#include "Tools/Vector2D.h"

#include <atomic>
#include <functional>
#include <vector>

namespace Tessarin::UI {

class IGL;

// A context on a window's device context or on an off-screen pbuffer. Every context shares its display lists and
// textures with the shared context; begins nest per thread, and the outermost end makes the context that was
// current before current again.
class BaseGLContextImp : public GLContextCommon {
public:
    // One entry of a thread's WGLEW stack.
    struct WindowContextHelper {
        WGLEWContext* wglew = nullptr;
        HDC dc = nullptr;
        HGLRC context = nullptr;
    };

    BaseGLContextImp() = default;
    ~BaseGLContextImp() override = default;

    // Takes the context's mutex until the matching end. False, with nothing changed, when no device context could
    // be had or the context could not be made current.
    bool BeginContext() override;
    // A begin that does not wait: false, with nothing changed, when another thread holds the context (a frame
    // being drawn in it) or the begin fails.
    bool TryBeginContext();
    // Ends the calling thread's innermost begin. Refused (false, traced, nothing changed) on a thread that has not
    // begun the context; an end with no begin open answers true.
    bool EndContext() override;
    // glViewport at (0, 0) with the rectangle's size; its position is ignored.
    virtual void SetViewport(const Tools::Box2D<int>& rectangle);
    virtual GLEWContext* GetGLEWContext() { return &m_glew; }
    virtual WGLEWContext* GetWGLEWContext() { return &m_wglew; }

    // Makes the rendering context: on the window's device context, or (kind PBuffer) on a new pbuffer of the
    // given size, where -1 asks for the largest the driver allows and is replaced by it. A failed creation leaves
    // the context without a rendering context; it is counted as live either way.
    void SetupOpenGL(IGL* owner, HDC dc, HWND window, const PixelFormatSettings& settings,
                     Tools::Vector2D<int>& size);
    // Gives the rendering context and the pbuffer back, waiting for another thread's begins to end. Refused
    // (false, traced, nothing changed) while the calling thread has the context begun.
    bool DeleteOpenGL();

    // Called on every outermost begin, once the context is current there, before the caller's own work. Set it
    // before any thread begins the context.
    void SetBeginHook(std::function<void()> hook) { m_beginHook = std::move(hook); }

    // How many threads wait in a begin for another thread's hold to end.
    int32_t GetWaitingThreadCount() const { return m_waiting.load(); }

    // The device context while begun, else null.
    HDC GetCurrentDC() const { return m_currentDC; }
    HDC GetPBufferDC() const { return m_pbufferDC; }

    // The requests made of the driver for these settings.
    static PIXELFORMATDESCRIPTOR DescribeWindowFormat(const PixelFormatSettings& settings);
    static std::vector<int> PBufferAttributes(const PixelFormatSettings& settings);

private:
    bool CreateWindowContext(HDC dc);
    bool CreatePBufferContext(Tools::Vector2D<int>& size);
    bool CreatePBufferOnCurrentDC(Tools::Vector2D<int>& size);
    void InitializeExtensionRecords(HDC dc);
    void ShareWithSharedContext();
    bool IsOnTopOfThisThread();
    bool LockForBegin();
    void CheckWaitForMainThread();
    bool EnterLocked();
    HDC AcquireDC() const;
    void ReleaseAcquiredDC(HDC dc) const;
    void DestroyPBuffer();
    void DestroyPBufferWith(const WGLEWContext& wglew);

    IGL* m_owner = nullptr;
    HWND m_window = nullptr;
    HDC m_currentDC = nullptr;
    HDC m_pbufferDC = nullptr;
    WGLEWContext m_wglew;
    // Per open begin: whether it made the context current (and so its end gives the previous one back).
    std::vector<bool> m_madeCurrent;
    std::atomic<int32_t> m_waiting{0};
    std::function<void()> m_beginHook;
};

// Makes a context current on the calling thread on top of its stacks. On failure the stacks are as they were, the
// failure is traced and the answer is false.
bool PushCurrentContext(IGL* owner, GLEWContext* glew, WGLEWContext* wglew, HDC dc, HGLRC context);
// Pops the calling thread's stacks and makes the context below current again (none when the stacks are empty).
void PopCurrentContext();

}  // namespace Tessarin::UI
