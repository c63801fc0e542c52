#include <GL/glew.h>

#include "GL/GLCommonContextSingleton.h"

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "Tools/MutexLock.h"
#include "Tools/SingletonAccess.h"
#include "Tools/Trace.h"
#include "GLUI/IGL/GLCallbackThreads.h"
#include "GLUI/IGL/IGL2D.h"

namespace Tessarin::UI {

namespace {

// Set by the first construction and never cleared: until then a peek has nothing to look for in the registry,
// which every GPU object's deletion would otherwise search under its lock (a process without GL never makes one).
std::atomic<bool> g_commonContextEverMade{false};
Tools::SingletonCleanup<Tessarin_Internal_GLCommonContextSingleton> g_commonContextCleanup;

}  // namespace

class Tessarin_Internal_GLCommonContextSingleton::SharedContextWindow : public GL2D {
public:
    SharedContextWindow() = default;
    ~SharedContextWindow() override = default;
};

Tessarin_Internal_GLCommonContextSingleton::Tessarin_Internal_GLCommonContextSingleton()
{
    g_commonContextEverMade.store(true, std::memory_order_release);
}

Tessarin_Internal_GLCommonContextSingleton::~Tessarin_Internal_GLCommonContextSingleton()
{
    // The window goes while this service can still be found: its context's deletion counts itself off here.
    StopThreads();
    m_sharedWindow.reset();
    Forget(this);
}

void Tessarin_Internal_GLCommonContextSingleton::OnCreate()
{
    m_contextCount = 0;
    // The window's context set-up comes back here for AddContext and the shared context: both find this object
    // through the registry, and the shared context is that very context.
    m_sharedWindow = std::make_unique<SharedContextWindow>();
    if (!m_sharedWindow->CreateWindowImp(nullptr, nullptr, IGLWindow::kClientEdge) || !IsValid()) {
        Tools::Trace("Tessarin_Internal_GLCommonContextSingleton: Could not create shared OpenGL context/window. "
                     "App::IWindow::GetMainWindow() for the current Tessarin application was either invalid or "
                     "returned an invalid window.\r\n");
        return;
    }
    m_sharedWindow->Show(false);
}

void Tessarin_Internal_GLCommonContextSingleton::OnDestroy()
{
    StopThreads();
    if (m_sharedWindow)
        m_sharedWindow->Destroy();
}

void Tessarin_Internal_GLCommonContextSingleton::StopThreads()
{
    StopGLCallbackThreads();
    m_objectWorker.Stop();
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
    if (--m_contextCount <= 0)
        StopThreads();
}

int32_t Tessarin_Internal_GLCommonContextSingleton::GetContextCount()
{
    Tools::MutexLock lock(&m_countMutex, "Tessarin_Internal_GLCommonContextSingleton::GetContextCount()");
    return m_contextCount;
}

bool Tessarin_Internal_GLCommonContextSingleton::IsValid() const
{
    BaseGLContextImp* context = GetSharedContext();
    return m_sharedWindow != nullptr && m_sharedWindow->IsValid() && context != nullptr &&
           context->HasRenderingContext();
}

BaseGLContextImp* Tessarin_Internal_GLCommonContextSingleton::GetSharedContext() const
{
    return m_sharedWindow != nullptr ? m_sharedWindow->GetWindowContext() : nullptr;
}

IGLWindow* Tessarin_Internal_GLCommonContextSingleton::GetSharedWindow() const
{
    return m_sharedWindow.get();
}

Tessarin_Internal_GLCommonContextSingleton* GetGLCommonContextSingleton()
{
    return Tessarin_Internal_GLCommonContextSingleton::Obtain();
}

Tessarin_Internal_GLCommonContextSingleton* PeekGLCommonContextSingleton()
{
    if (Tessarin_Internal_GLCommonContextSingleton* cached = Tessarin_Internal_GLCommonContextSingleton::Find())
        return cached;
    if (!g_commonContextEverMade.load(std::memory_order_acquire))
        return nullptr;
    return dynamic_cast<Tessarin_Internal_GLCommonContextSingleton*>(
        Tools::FindSingleton(ClassID_Tessarin_Internal_GLCommonContextSingleton()));
}

void AddContext()
{
    if (Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton())
        service->AddContext();
}

// A context given back while the service is gone (at the end of the process) has nothing left to count.
void RemoveContext()
{
    if (Tessarin_Internal_GLCommonContextSingleton* service = PeekGLCommonContextSingleton())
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
    if (service == nullptr || !service->IsValid() || !service->GetSharedWindow()->BeginWindowContext())
        return false;
    ++service->begins;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    return true;
}

// Ends every begin that answered true, even when the shared window's platform window has gone since (at exit the
// platform drops the main thread's windows while a callback thread may still be working in the shared context):
// a begin left open would keep the context's lock for good, and the window's teardown would wait for it forever.
void EndSharedContext()
{
    Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton();
    if (service == nullptr || service->GetSharedWindow() == nullptr || service->GetSharedContext() == nullptr)
        return;
    glPopAttrib();
    service->GetSharedWindow()->EndWindowContext();
    ++service->ends;
}

BaseGLContextImp* GetSharedContext()
{
    Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton();
    return service != nullptr ? service->GetSharedContext() : nullptr;
}

IGLWindow* GetSharedWindow()
{
    Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton();
    return service != nullptr ? service->GetSharedWindow() : nullptr;
}

}  // namespace Tessarin::UI
