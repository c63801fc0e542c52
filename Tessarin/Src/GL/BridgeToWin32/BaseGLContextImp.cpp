#include <GL/glew.h>

#include "GL/BridgeToWin32/BaseGLContextImp.h"

#include "GL/CheckOpenGLError.h"
#include "GL/GLCommonContextSingleton.h"
#include "GL/Tessarin_Internal_TextureSizeSingleton.h"
#include "GL/BridgeToWin32/Tessarin_Internal_WGlewContextInfoSingleton.h"
#include "GL/ThreadToContextMapping.h"
#include "App/IWindow.h"
#include "Platform/Gdi.h"
#include "Tools/HeldLocks.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace Tessarin::UI {

namespace {

constexpr const char* kBeginLock = "BaseGLContextImp::BeginContext";
constexpr const char* kSetupLock = "BaseGLContextImp::SetupOpenGL";
constexpr const char* kEndLock = "BaseGLContextImp::EndContext";
constexpr const char* kDeleteLock = "BaseGLContextImp::DeleteOpenGL";
constexpr int kLargestPBufferDepth = 24;

// Set at start, cleared by the first outermost begin of the process, which reads the driver's texture limits.
std::atomic<bool> g_textureLimitsPending{true};

void TraceMakeCurrentFailure()
{
    Tools::Trace("wglMakeCurrent() failed: system error %u\r\n", static_cast<unsigned>(GetLastError()));
}

uintptr_t HandleValue(const void* handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

BYTE Bits(int32_t value)
{
    return static_cast<BYTE>(std::clamp(value, 0, 255));
}

Tessarin_Internal_WGlewContextInfoSingleton::Helper MakeHelper(WGLEWContext* wglew, HDC dc, HGLRC context)
{
    Tessarin_Internal_WGlewContextInfoSingleton::Helper helper;
    helper.wglew = wglew;
    helper.dc = dc;
    helper.context = context;
    return helper;
}

}  // namespace

bool PushCurrentContext(IGL* owner, GLEWContext* glew, WGLEWContext* wglew, HDC dc, HGLRC context)
{
    Tessarin_Internal_WGlewContextInfoSingleton* stacks = GetWGlewContextInfoSingleton();
    ThreadToContextMapping::Push(owner, glew);
    if (stacks != nullptr)
        stacks->PushCurrentForThisThreadW(MakeHelper(wglew, dc, context));
    if (wglMakeCurrent(dc, context))
        return true;
    TraceMakeCurrentFailure();
    // The thread keeps the context it had: its stacks go back to match.
    ThreadToContextMapping::Pop();
    if (stacks != nullptr)
        stacks->PopCurrentForThisThreadW();
    return false;
}

void PopCurrentContext()
{
    ThreadToContextMapping::Pop();
    Tessarin_Internal_WGlewContextInfoSingleton* stacks = GetWGlewContextInfoSingleton();
    Tessarin_Internal_WGlewContextInfoSingleton::Helper below =
        stacks != nullptr ? stacks->PopCurrentForThisThreadW() : Tessarin_Internal_WGlewContextInfoSingleton::Helper{};
    if (!wglMakeCurrent(below.dc, below.context))
        TraceMakeCurrentFailure();
}

PIXELFORMATDESCRIPTOR BaseGLContextImp::DescribeWindowFormat(const PixelFormatSettings& settings)
{
    PIXELFORMATDESCRIPTOR descriptor;
    std::memset(&descriptor, 0, sizeof(descriptor));
    descriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (settings.doubleBuffer)
        descriptor.dwFlags |= PFD_DOUBLEBUFFER;
    if (settings.stereo)
        descriptor.dwFlags |= PFD_STEREO;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = Bits(settings.redBits + settings.greenBits + settings.blueBits);
    descriptor.cRedBits = Bits(settings.redBits);
    descriptor.cGreenBits = Bits(settings.greenBits);
    descriptor.cBlueBits = Bits(settings.blueBits);
    descriptor.cAlphaBits = Bits(settings.alphaBits);
    descriptor.cAccumBits = Bits(settings.accumRedBits + settings.accumGreenBits + settings.accumBlueBits);
    descriptor.cAccumRedBits = Bits(settings.accumRedBits);
    descriptor.cAccumGreenBits = Bits(settings.accumGreenBits);
    descriptor.cAccumBlueBits = Bits(settings.accumBlueBits);
    descriptor.cAccumAlphaBits = Bits(settings.accumAlphaBits);
    descriptor.cDepthBits = Bits(settings.depthBits);
    descriptor.cStencilBits = Bits(settings.stencilBits);
    descriptor.iLayerType = PFD_MAIN_PLANE;
    return descriptor;
}

std::vector<int> BaseGLContextImp::PBufferAttributes(const PixelFormatSettings& settings)
{
    return {WGL_DRAW_TO_PBUFFER_ARB, 1,
            WGL_BIND_TO_TEXTURE_RGBA_ARB, 1,
            WGL_SUPPORT_OPENGL_ARB, 1,
            WGL_DOUBLE_BUFFER_ARB, 0,
            WGL_RED_BITS_ARB, settings.redBits,
            WGL_GREEN_BITS_ARB, settings.greenBits,
            WGL_BLUE_BITS_ARB, settings.blueBits,
            WGL_ALPHA_BITS_ARB, settings.alphaBits,
            WGL_DEPTH_BITS_ARB, std::min(kLargestPBufferDepth, settings.depthBits),
            0};
}

void BaseGLContextImp::SetupOpenGL(IGL* owner, HDC dc, HWND window, const PixelFormatSettings& settings,
                                   Tools::Vector2D<int>& size)
{
    if (!DeleteOpenGL())
        return;
    if (!m_mutex.Lock(kSetupLock).IsTrue())
        return;
    m_settings = settings;
    m_owner = owner;
    m_window = window;
    if (m_settings.kind == PixelFormatSettings::PBuffer)
        CreatePBufferContext(size);
    else
        CreateWindowContext(dc);
    AddContext();
    ShareWithSharedContext();
    m_mutex.Unlock().IsTrue();
}

void BaseGLContextImp::ShareWithSharedContext()
{
    BaseGLContextImp* shared = GetSharedContext();
    if (shared == nullptr || shared == this || !shared->HasRenderingContext() ||
        shared->GetRenderingContext() == m_renderingContext)
        return;
    wglShareLists(shared->GetRenderingContext(), m_renderingContext);
}

bool BaseGLContextImp::CreateWindowContext(HDC dc)
{
    PIXELFORMATDESCRIPTOR descriptor = DescribeWindowFormat(m_settings);
    int format = ChoosePixelFormat(dc, &descriptor);
    if (format == 0 || !SetPixelFormat(dc, format, &descriptor))
        return false;
    m_renderingContext = wglCreateContext(dc);
    if (m_renderingContext == nullptr)
        return false;
    InitializeExtensionRecords(dc);
    return true;
}

bool BaseGLContextImp::CreatePBufferContext(Tools::Vector2D<int>& size)
{
    m_settings.doubleBuffer = false;
    m_settings.stereo = false;
    bool begunHere = false;
    if (!IsGLContextCurrent())
        begunHere = BeginSharedContext();
    bool created = CreatePBufferOnCurrentDC(size);
    if (begunHere)
        EndSharedContext();
    if (created)
        InitializeExtensionRecords(m_pbufferDC);
    return created;
}

// Runs with some context current on the calling thread, whose WGLEW record and device context it uses.
bool BaseGLContextImp::CreatePBufferOnCurrentDC(Tools::Vector2D<int>& size)
{
    WGLEWContext* wglew = GetThreadWGLEWContext();
    if (wglew == nullptr || !wglew->HasPixelFormat() || !wglew->HasPBuffer())
        return false;
    HDC dc = wglGetCurrentDC();
    std::vector<int> attributes = PBufferAttributes(m_settings);
    int format = 0;
    UINT count = 0;
    if (!wglew->ChoosePixelFormatARB(dc, attributes.data(), nullptr, 1, &format, &count) || count == 0)
        return false;
    if (size.x == -1 || size.y == -1) {
        const int queries[3] = {WGL_DRAW_TO_PBUFFER_ARB, WGL_MAX_PBUFFER_WIDTH_ARB, WGL_MAX_PBUFFER_HEIGHT_ARB};
        int values[3] = {0, size.x, size.y};
        if (wglew->GetPixelFormatAttribivARB(dc, format, 0, 3, queries, values)) {
            if (size.x == -1)
                size.x = values[1];
            if (size.y == -1)
                size.y = values[2];
        }
    }
    if (wglew->GetExtensionsStringARB != nullptr) {
        const char* extensions = wglew->GetExtensionsStringARB(dc);
        if (extensions != nullptr && std::strstr(extensions, "WGL_ARB_pbuffer") == nullptr)
            return false;
    }
    m_pbuffer = wglew->CreatePbufferARB(dc, format, size.x, size.y, nullptr);
    GL::CheckOpenGLError();
    if (m_pbuffer == nullptr)
        return false;
    m_pbufferDC = wglew->GetPbufferDCARB(m_pbuffer);
    GL::CheckOpenGLError();
    if (m_pbufferDC != nullptr)
        m_renderingContext = wglCreateContext(m_pbufferDC);
    GL::CheckOpenGLError();
    if (m_renderingContext != nullptr)
        return true;
    // No half-made pbuffer is left behind: this context's own record could not destroy it later.
    DestroyPBufferWith(*wglew);
    return false;
}

// Creation is not a begin: the records are filled with the new context current for a moment, and the context
// that was current before comes back.
void BaseGLContextImp::InitializeExtensionRecords(HDC dc)
{
    if (!PushCurrentContext(m_owner, &m_glew, &m_wglew, dc, m_renderingContext))
        return;
    InitializeGLEWContext(m_glew);
    InitializeWGLEWContext(m_wglew);
    GL::CheckOpenGLError();
    PopCurrentContext();
}

HDC BaseGLContextImp::AcquireDC() const
{
    return m_pbufferDC != nullptr ? m_pbufferDC : GetDC(m_window);
}

void BaseGLContextImp::ReleaseAcquiredDC(HDC dc) const
{
    if (m_pbufferDC == nullptr && dc != nullptr)
        ReleaseDC(m_window, dc);
}

bool BaseGLContextImp::IsOnTopOfThisThread()
{
    return ThreadToContextMapping::Peek() == &m_glew;
}

// A thread that finds the context free while others wait for it lets one of them have it first: a thread that
// ends and begins again at once (the object worker between two transfers) would otherwise take it from them every
// time, and a synchronous transfer waiting for the shared context would wait for the worker's whole queue.
bool BaseGLContextImp::LockForBegin()
{
    // A thread that holds the lock already (a begin, or the set-up that makes the shared context) never waits.
    if (m_mutex.IsHeld() && m_mutex.GetLockingThreadID() == Tools::GetCurrentThreadID())
        return m_mutex.Lock(kBeginLock).IsTrue();
    for (;;) {
        if (m_mutex.TryLock(kBeginLock).IsTrue()) {
            if (m_waiting.load() == 0)
                return true;
            m_mutex.Unlock().IsTrue();
            while (m_waiting.load() > 0 && !m_mutex.IsHeld())
                std::this_thread::yield();
            continue;
        }
        CheckWaitForMainThread();
        ++m_waiting;
        const bool locked = m_mutex.Lock(kBeginLock).IsTrue();
        --m_waiting;
        return locked;
    }
}

// A context that the main thread holds (drawing a view) is given back once the main thread has drawn, which may
// need the locks of the waiting thread.
void BaseGLContextImp::CheckWaitForMainThread()
{
    const uint32_t mainThread = App::IWindow::GetMainThreadID();
    if (mainThread != 0 && mainThread != Tools::GetCurrentThreadID() && m_mutex.GetLockingThreadID() == mainThread)
        Tools::CheckNoLockHeldForWait("A begin of a GL context that the main thread holds");
}

bool BaseGLContextImp::BeginContext()
{
    return LockForBegin() && EnterLocked();
}

bool BaseGLContextImp::TryBeginContext()
{
    return m_mutex.TryLock(kBeginLock).IsTrue() && EnterLocked();
}

// The begin's work once the calling thread holds the context's mutex; the mutex is given back when it fails.
bool BaseGLContextImp::EnterLocked()
{
    if (m_depth > 0 && IsOnTopOfThisThread()) {
        ++m_depth;
        m_madeCurrent.push_back(false);
        return true;
    }
    // Outermost, or again after the thread began another context: this one becomes current either way.
    bool outermost = m_depth == 0;
    HDC dc = outermost ? AcquireDC() : m_currentDC;
    if (dc == nullptr || !PushCurrentContext(m_owner, &m_glew, &m_wglew, dc, m_renderingContext)) {
        if (outermost)
            ReleaseAcquiredDC(dc);
        m_mutex.Unlock().IsTrue();
        return false;
    }
    ++m_depth;
    m_madeCurrent.push_back(true);
    m_currentDC = dc;
    if (outermost && m_renderingContext != nullptr && g_textureLimitsPending.exchange(false))
        GL::ReadDriverTextureSizes(m_glew.version_1_2);
    if (outermost && m_beginHook)
        m_beginHook();
    return true;
}

// Only the thread that holds the context may end a begin: the lock's own answer tells, as the context's mutex is
// free or this thread's exactly when the try succeeds. Another thread's end would lower the holder's count and
// could not give its lock back.
bool BaseGLContextImp::EndContext()
{
    if (!m_mutex.TryLock(kEndLock).IsTrue()) {
        Tools::Trace("Error, BaseGLContextImp::EndContext() called on a thread that has not begun the context; "
                     "nothing was ended.\r\n");
        return false;
    }
    const bool begun = m_depth > 0;
    m_mutex.Unlock().IsTrue();
    if (!begun)
        return true;
    --m_depth;
    bool madeCurrent = m_madeCurrent.back();
    m_madeCurrent.pop_back();
    if (m_depth == 0) {
        // Errors of the whole begun span are reported here.
        GL::CheckOpenGLError();
        PopCurrentContext();
        ReleaseAcquiredDC(m_currentDC);
        m_currentDC = nullptr;
    } else if (madeCurrent) {
        PopCurrentContext();
    }
    m_mutex.Unlock().IsTrue();
    return true;
}

void BaseGLContextImp::SetViewport(const Tools::Box2D<int>& rectangle)
{
    glViewport(0, 0, rectangle.GetWidth(), rectangle.GetHeight());
}

bool BaseGLContextImp::DeleteOpenGL()
{
    if (m_renderingContext == nullptr && m_pbuffer == nullptr)
        return true;
    if (!m_mutex.Lock(kDeleteLock).IsTrue())
        return false;
    // The lock came at once on a thread that has the context begun: those begins still hold it and are ended
    // later; deleting under them would leave their locks and the thread's current-context stacks dangling.
    if (m_depth > 0) {
        m_mutex.Unlock().IsTrue();
        Tools::Trace("Error, BaseGLContextImp::DeleteOpenGL() called while this thread has the context begun "
                     "(%d open); nothing was deleted.\r\n",
                     static_cast<int>(m_depth));
        return false;
    }
    if (m_renderingContext == nullptr && m_pbuffer == nullptr) {
        m_mutex.Unlock().IsTrue();
        return true;
    }
    // Only this context is let go: another one the thread has current stays so.
    if (m_renderingContext != nullptr && wglGetCurrentContext() == m_renderingContext)
        wglMakeCurrent(nullptr, nullptr);
    bool hadRenderingContext = m_renderingContext != nullptr;
    if (hadRenderingContext && !wglDeleteContext(m_renderingContext))
        Tools::Trace("Warning, a call to wglDeleteContext() failed in BaseGLContextImp::DeleteOpenGL(). Resource "
                     "Context: 0x%lX\r\n",
                     static_cast<unsigned long>(HandleValue(m_renderingContext)));
    m_renderingContext = nullptr;
    DestroyPBuffer();
    m_mutex.Unlock().IsTrue();
    if (hadRenderingContext)
        RemoveContext();
    return true;
}

// Through the calling thread's WGLEW record, or this context's own when the thread has begun none: a pbuffer
// given back outside a begin (the usual case) is destroyed all the same.
void BaseGLContextImp::DestroyPBuffer()
{
    if (m_pbuffer == nullptr)
        return;
    WGLEWContext* wglew = GetThreadWGLEWContext();
    if (wglew == nullptr || !wglew->HasPBuffer())
        wglew = &m_wglew;
    if (!wglew->HasPBuffer()) {
        Tools::Trace("Warning, pbuffer destruction failed in BaseGLContextImp::DeleteOpenGL(). Pbuffer handle: "
                     "0x%lX\r\n",
                     static_cast<unsigned long>(HandleValue(m_pbuffer)));
        m_pbuffer = nullptr;
        m_pbufferDC = nullptr;
        return;
    }
    DestroyPBufferWith(*wglew);
}

void BaseGLContextImp::DestroyPBufferWith(const WGLEWContext& wglew)
{
    if (m_pbufferDC != nullptr)
        wglew.ReleasePbufferDCARB(m_pbuffer, m_pbufferDC);
    wglew.DestroyPbufferARB(m_pbuffer);
    m_pbuffer = nullptr;
    m_pbufferDC = nullptr;
}

}  // namespace Tessarin::UI
