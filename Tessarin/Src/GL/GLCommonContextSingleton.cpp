#include <GL/glew.h>

#include "GL/GLCommonContextSingleton.h"

#include "GL/BaseGLContextImp.h"
#include "Tools/MutexLock.h"
#include "Tools/SingletonAccess.h"
#include "Platform/Gdi.h"
#include "Tools/Trace.h"
#include "UI/GLCallbackThreads.h"

namespace Tessarin::UI {

TESSARIN_CLASS_ID(Tessarin_Internal_GLCommonContextSingleton)

namespace {

constexpr int32_t kDestructionSequence = -200;
constexpr const char* kWindowClass = "Tessarin::UI::SharedContextWindow";

std::atomic<Tessarin_Internal_GLCommonContextSingleton*> g_cached{nullptr};
Tools::SingletonCleanup<Tessarin_Internal_GLCommonContextSingleton> g_cleanup(g_cached);

void RegisterWindowClass()
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

Tessarin_Internal_GLCommonContextSingleton::Tessarin_Internal_GLCommonContextSingleton()
    : m_context(std::make_unique<GLContext>())
{
}

// The rendering context and the window are left to the end of the process: by the time the registry destroys its
// singletons, the platform's GL and window services may be gone.
Tessarin_Internal_GLCommonContextSingleton::~Tessarin_Internal_GLCommonContextSingleton()
{
    StopGLCallbackThreads();
    Tools::ReleaseCachedSingleton(g_cached, this);
}

Type::ClassID Tessarin_Internal_GLCommonContextSingleton::GetClassID()
{
    return ClassID_Tessarin_Internal_GLCommonContextSingleton();
}

void Tessarin_Internal_GLCommonContextSingleton::OnCreate()
{
    RegisterWindowClass();
    m_window = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    BaseGLContextImp* context = m_context->GetImp();
    if (m_window == nullptr || context == nullptr) {
        Tools::Trace("Tessarin_Internal_GLCommonContextSingleton: Could not create shared OpenGL context/window. "
                     "App::IWindow::GetMainWindow() for the current Tessarin application was either invalid or "
                     "returned an invalid window.\r\n");
        return;
    }
    HDC dc = GetDC(m_window);
    PixelFormatSettings settings;
    Tools::Vector2D<int> size(0, 0);
    context->SetupOpenGL(nullptr, dc, m_window, settings, size);
    ReleaseDC(m_window, dc);
}

void Tessarin_Internal_GLCommonContextSingleton::AddContext()
{
    Tools::MutexLock lock(&m_countMutex, "Tessarin_Internal_GLCommonContextSingleton::AddContext()");
    // The worker and the callback threads run while any context lives.
    if (++m_contextCount == 1) {
        m_objectWorker.Start(nullptr);
        StartGLCallbackThreads();
    }
}

void Tessarin_Internal_GLCommonContextSingleton::RemoveContext()
{
    Tools::MutexLock lock(&m_countMutex, "Tessarin_Internal_GLCommonContextSingleton::RemoveContext()");
    if (--m_contextCount <= 0) {
        StopGLCallbackThreads();
        m_objectWorker.Stop();
    }
}

int32_t Tessarin_Internal_GLCommonContextSingleton::GetContextCount()
{
    Tools::MutexLock lock(&m_countMutex, "Tessarin_Internal_GLCommonContextSingleton::GetContextCount()");
    return m_contextCount;
}

bool Tessarin_Internal_GLCommonContextSingleton::IsValid() const
{
    BaseGLContextImp* context = GetSharedContext();
    return m_window != nullptr && IsWindow(m_window) && context != nullptr && context->HasRenderingContext();
}

BaseGLContextImp* Tessarin_Internal_GLCommonContextSingleton::GetSharedContext() const
{
    return m_context->GetImp();
}

Tessarin_Internal_GLCommonContextSingleton* GetGLCommonContextSingleton()
{
    return Tools::ObtainSingleton(g_cached, ClassID_Tessarin_Internal_GLCommonContextSingleton(),
                                  kDestructionSequence);
}

Tessarin_Internal_GLCommonContextSingleton* PeekGLCommonContextSingleton()
{
    if (Tessarin_Internal_GLCommonContextSingleton* cached = g_cached.load(std::memory_order_acquire))
        return cached;
    return dynamic_cast<Tessarin_Internal_GLCommonContextSingleton*>(
        Tools::FindSingleton(ClassID_Tessarin_Internal_GLCommonContextSingleton()));
}

void AddContext()
{
    if (Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton())
        service->AddContext();
}

void RemoveContext()
{
    if (Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton())
        service->RemoveContext();
}

int32_t GetLiveContextCount()
{
    Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton();
    return service != nullptr ? service->GetContextCount() : 0;
}

bool BeginSharedContext()
{
    Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton();
    if (service == nullptr || !service->IsValid() || !service->GetSharedContext()->BeginContext())
        return false;
    ++service->begins;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    return true;
}

void EndSharedContext()
{
    Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton();
    if (service == nullptr || !service->IsValid())
        return;
    glPopAttrib();
    service->GetSharedContext()->EndContext();
    ++service->ends;
}

BaseGLContextImp* GetSharedContext()
{
    Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton();
    return service != nullptr ? service->GetSharedContext() : nullptr;
}

}  // namespace Tessarin::UI
