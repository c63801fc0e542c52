#pragma once

#include "GL/ObjectWorkerThread.h"
#include "GL/TransferState.h"
#include "Tools/SingletonAccess.h"
#include "Tools/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Tessarin::UI {

class BaseGLContextImp;
class IGLWindow;

TESSARIN_CLASS_ID(Tessarin_Internal_GLCommonContextSingleton)

// The process-wide GL service: a hidden GL window whose context every other context shares its display lists and
// textures with and which threads without a context of their own borrow; the running transfers; the GL object
// worker and the two callback threads, which run while any context lives; and the count of live contexts. It is
// made with the first context, transfer, display-list deletion or pbuffer.
class Tessarin_Internal_GLCommonContextSingleton
    : public Tools::Singleton<Tessarin_Internal_GLCommonContextSingleton,
                              ClassID_Tessarin_Internal_GLCommonContextSingleton, -200> {
public:
    // The hidden window of the shared context: a 2-D GL window without workflow or parent, of size 0.
    class SharedContextWindow;

    Tessarin_Internal_GLCommonContextSingleton();
    ~Tessarin_Internal_GLCommonContextSingleton() override;

    // Makes the shared window, whose context set-up is the first AddContext (run while this object is being
    // made), and hides it.
    void OnCreate() override;
    // Stops the threads and destroys the shared window's platform window.
    void OnDestroy() override;

    void AddContext();
    void RemoveContext();
    int32_t GetContextCount();
    bool IsValid() const;
    BaseGLContextImp* GetSharedContext() const;
    IGLWindow* GetSharedWindow() const;
    TransferState::ObjectMap& GetObjectMap() { return m_objectMap; }
    ObjectWorkerThread& GetObjectWorker() { return m_objectWorker; }
    // How often the shared context was begun and ended through BeginSharedContext and EndSharedContext.
    std::atomic<int64_t> begins{0};
    std::atomic<int64_t> ends{0};

private:
    void StopThreads();

    TransferState::ObjectMap m_objectMap;
    std::unique_ptr<SharedContextWindow> m_sharedWindow;
    Tools::SafeThreadDestroy<ObjectWorkerThread> m_objectWorker;
    Tools::Mutex m_countMutex;
    int32_t m_contextCount = 0;
};

Tessarin_Internal_GLCommonContextSingleton* GetGLCommonContextSingleton();
// The service when it has been made, without making it: before the first context nothing is on the adapter.
Tessarin_Internal_GLCommonContextSingleton* PeekGLCommonContextSingleton();

// Count the live contexts: every set-up adds one, every deletion of a rendering context removes one.
void AddContext();
void RemoveContext();
int32_t GetLiveContextCount();
// Makes the shared context current on the calling thread with all GL attributes pushed; false when there is no
// shared context. Only a begin that answered true is ended.
bool BeginSharedContext();
void EndSharedContext();
// The shared context, or null while there is none.
BaseGLContextImp* GetSharedContext();
// The shared window, or null while there is none.
IGLWindow* GetSharedWindow();

}  // namespace Tessarin::UI
