#pragma once

#include "GL/GLContext.h"
#include "GL/ObjectWorkerThread.h"
#include "GL/TransferState.h"
#include "Platform/User.h"
#include "Tools/ISingleton.h"
#include "Tools/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Tessarin::UI {

class BaseGLContextImp;

// The process-wide shared context: a context of its own on a hidden 1 x 1 window, which every other context
// shares its display lists and textures with and which threads without a context of their own borrow. Made with
// the first context (on that context's thread, which should live as long as GL is used: the main thread), it
// also counts the live contexts.
class Tessarin_Internal_GLCommonContextSingleton : public Tools::ISingleton {
public:
    Tessarin_Internal_GLCommonContextSingleton();
    ~Tessarin_Internal_GLCommonContextSingleton() override;

    Type::ClassID GetClassID() override;
    void OnCreate() override;

    void AddContext();
    void RemoveContext();
    int32_t GetContextCount();
    bool IsValid() const;
    BaseGLContextImp* GetSharedContext() const;
    TransferState::ObjectMap& GetObjectMap() { return m_objectMap; }
    ObjectWorkerThread& GetObjectWorker() { return m_objectWorker; }
    // How often the shared context was begun and ended through BeginSharedContext and EndSharedContext.
    std::atomic<int64_t> begins{0};
    std::atomic<int64_t> ends{0};

private:
    TransferState::ObjectMap m_objectMap;
    Tools::SafeThreadDestroy<ObjectWorkerThread> m_objectWorker;
    Tools::Mutex m_countMutex;
    int32_t m_contextCount = 0;
    HWND m_window = nullptr;
    std::unique_ptr<GLContext> m_context;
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

}  // namespace Tessarin::UI
