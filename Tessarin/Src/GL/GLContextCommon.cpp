#include <GL/glew.h>

#include "GL/GLContextCommon.h"

#include "GL/GLCommonContextSingleton.h"
#include "GL/IGLObject.h"
#include "GL/ThreadToContextMapping.h"
#include "GL/TransferState.h"

namespace Tessarin::UI {

bool GLContextCommon::BeginContextOf(GLContextCommon* context)
{
    return context != nullptr && context->BeginContext();
}

bool GLContextCommon::EndContextOf(GLContextCommon* context)
{
    return context != nullptr && context->EndContext();
}

void GLContextCommon::Upload(const UploadRequest& request)
{
    if (TransferState::IsTransferring(request.object))
        return;
    if (request.asynchronous) {
        if (Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton())
            service->GetObjectWorker().AddUpload(request);
        return;
    }
    if (request.object == nullptr)
        return;
    // Asked for at once while the worker has it queued (an upload asked for ahead of the first drawing): it is
    // made here and taken off the queue, or, when the worker has begun it already, waited for.
    if (Tessarin_Internal_GLCommonContextSingleton* service = PeekGLCommonContextSingleton())
        if (service->GetObjectWorker().ClaimUpload(request.object))
            return;
    const bool inShared = !IsGLContextCurrent();
    if (inShared) {
        if (!BeginSharedContext())
            return;
    } else {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushMatrix();
    }
    TransferState::Upload(request.object, request.data, request.footprint, "GLContextCommon::Upload");
    if (inShared) {
        EndSharedContext();
    } else {
        glPopMatrix();
        glPopAttrib();
    }
}

// Before the first context exists nothing can be on the adapter, so nothing is made only to unload.
void GLContextCommon::Unload(const TransferRequest& request)
{
    Tessarin_Internal_GLCommonContextSingleton* service = PeekGLCommonContextSingleton();
    if (service == nullptr)
        return;
    if (request.asynchronous) {
        service->GetObjectWorker().AddUnload(request);
        return;
    }
    if (request.object == nullptr || !service->IsValid() || !BeginSharedContext())
        return;
    TransferState::Unload(request.object, request.data, "GLContextCommon::Unload");
    EndSharedContext();
}

void GLContextCommon::Download(const TransferRequest& request)
{
    Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton();
    if (service == nullptr)
        return;
    if (request.asynchronous) {
        service->GetObjectWorker().AddDownload(request);
        return;
    }
    if (request.object == nullptr || !BeginSharedContext())
        return;
    TransferState::Download(request.object, request.data, "GLContextCommon::Download");
    EndSharedContext();
}

void GLContextCommon::ForgetObject(GL::IGLObject* object)
{
    if (Tessarin_Internal_GLCommonContextSingleton* service = PeekGLCommonContextSingleton())
        service->GetObjectWorker().Forget(object);
}

}  // namespace Tessarin::UI
