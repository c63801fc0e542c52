#include <GL/glew.h>

#include "GL/GLContextCommon.h"

#include "GL/GLCommonContextSingleton.h"
#include "GL/IGLObject.h"
#include "GL/ThreadToContextMapping.h"
#include "GL/TransferState.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"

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
    const bool inShared = !IsGLContextCurrent();
    if (inShared) {
        if (!BeginSharedContext())
            return;
    } else {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushMatrix();
    }
    {
        Tools::WriterLock lock(&request.object->GetGLObjectLock(), "GLContextCommon::Upload");
        bool flag = false;
        bool result = false;
        TransferState::CallOnUploadThread(request.object, request.data, &flag, &result);
        if (result)
            request.object->SetTransferState(1, static_cast<uint32_t>(request.footprint));
    }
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
    {
        Tools::WriterLock lock(&request.object->GetGLObjectLock(), "GLContextCommon::Unload");
        bool result = false;
        TransferState::CallOnUnloadThread(request.object, request.data, &result);
        if (result)
            request.object->SetTransferState(0, 0);
    }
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
    {
        Tools::ReaderLock lock(&request.object->GetGLObjectLock(), "GLContextCommon::Download");
        bool result = false;
        TransferState::CallOnDownloadThread(request.object, request.data, &result);
    }
    EndSharedContext();
}

void GLContextCommon::ForgetObject(GL::IGLObject* object)
{
    if (Tessarin_Internal_GLCommonContextSingleton* service = PeekGLCommonContextSingleton())
        service->GetObjectWorker().Forget(object);
}

}  // namespace Tessarin::UI
