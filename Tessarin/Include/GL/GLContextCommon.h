#pragma once

#include "GL/GLEWContext.h"
#include "GL/BridgeToWin32/PixelFormatSettings.h"
#include "Tools/Mutex.h"

#include <cstdint>

namespace Tessarin::GL {
class IGLObject;
}

namespace Tessarin::UI {

// The platform-independent state of one GL context: the rendering context and pbuffer handles, the context's
// own GLEW record, the settings it was made with, and the mutex that keeps it current on one thread at a time.
// The owner gives the rendering context back (DeleteOpenGL) before it destroys the object.
class GLContextCommon {
public:
    GLContextCommon() = default;
    GLContextCommon(const GLContextCommon&) = delete;
    GLContextCommon& operator=(const GLContextCommon&) = delete;
    virtual ~GLContextCommon() = default;

    virtual bool BeginContext() = 0;
    virtual bool EndContext() = 0;

    // For the window implementations and callback threads, which hold contexts through this base.
    static bool BeginContextOf(GLContextCommon* context);
    static bool EndContextOf(GLContextCommon* context);

    struct UploadRequest {
        GL::IGLObject* object = nullptr;
        int32_t footprint = 0;
        float priority = 0.5f;
        bool asynchronous = false;
        void* data = nullptr;
        bool redrawUsers = false;
    };
    // Unloads and downloads.
    struct TransferRequest {
        GL::IGLObject* object = nullptr;
        bool asynchronous = false;
        void* data = nullptr;
        bool redrawUsers = false;
    };

    // GPU object transfer: at once on the calling thread (an upload in the thread's current context, else in the
    // shared context; unloads and downloads always in the shared context), or queued for the GL object worker.
    // The outcome shows in the object's transfer state; requests that cannot run are dropped silently.
    static void Upload(const UploadRequest& request);
    static void Unload(const TransferRequest& request);
    static void Download(const TransferRequest& request);
    // Called by a GPU object that goes away: see ObjectWorkerThread::Forget.
    static void ForgetObject(GL::IGLObject* object);

    HGLRC GetRenderingContext() const { return m_renderingContext; }
    bool HasRenderingContext() const { return m_renderingContext != nullptr; }
    HPBUFFERARB GetPBuffer() const { return m_pbuffer; }
    const PixelFormatSettings& GetPixelFormatSettings() const { return m_settings; }
    // How many begins are open; read by the thread that holds the context.
    int32_t GetBeginDepth() const { return m_depth; }

protected:
    HGLRC m_renderingContext = nullptr;
    HPBUFFERARB m_pbuffer = nullptr;
    GLEWContext m_glew;
    PixelFormatSettings m_settings;
    Tools::Mutex m_mutex;
    int32_t m_depth = 0;
};

}  // namespace Tessarin::UI
