#pragma once

#include "GL/GLContextCommon.h"
#include "GL/ObjectWork.h"
#include "Tools/Mutex.h"
#include "Tools/WorkerThread.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace Tessarin::UI {

// The GL object worker: queued uploads, unloads and downloads run here one at a time, in the order queued, in
// the shared context. Per kind, an object is pending from the moment a transfer is queued until the worker has
// finished it; a second request of that kind meanwhile is dropped.
class ObjectWorkerThread : public Tools::WorkerThread<ObjectWork> {
public:
    ObjectWorkerThread();
    ~ObjectWorkerThread() override;

    void AddUpload(const GLContextCommon::UploadRequest& request);
    void AddUnload(const GLContextCommon::TransferRequest& request);
    void AddDownload(const GLContextCommon::TransferRequest& request);
    bool IsPending(GL::IGLObject* object, int32_t kind);

    // For an object that goes away: its queued works and pending marks are dropped, and a transfer of it that is
    // running is waited for, so the worker never reaches a destroyed object.
    void Forget(GL::IGLObject* object);
    // For an upload about to be made at once on another thread: the object's queued uploads (and their pending
    // mark) are dropped, so the worker does not make it a second time. True when the worker had already taken an
    // upload of it, which has then been waited for: the caller has nothing left to do. False, at once, when no
    // upload of it is pending.
    bool ClaimUpload(GL::IGLObject* object);

    bool GetWork(std::vector<ObjectWork>& batch, int maximum) override;
    void OnWork(void* data, ObjectWork& work) override;

private:
    struct Pending {
        Tools::Mutex mutex;
        std::map<GL::IGLObject*, bool> objects;
    };

    void Add(Pending& pending, const ObjectWork& work, const char* label);
    // Takes the queued works that dropped answers true for off the queue, under the queue's lock (label).
    void DropQueued(const char* label, const std::function<bool(const ObjectWork&)>& dropped);
    Pending& PendingOf(int32_t kind);
    bool StartTouching(GL::IGLObject* object);
    void Finish(const ObjectWork& work);
    void Transfer(ObjectWork& work);

    Pending m_uploads;
    Pending m_unloads;
    Pending m_downloads;
    // The object of the work taken from the queue, and whether OnWork has begun to use it.
    std::mutex m_currentMutex;
    std::condition_variable m_currentDone;
    GL::IGLObject* m_current = nullptr;
    int32_t m_currentKind = ObjectWork::Upload;
    bool m_currentForgotten = false;
    bool m_touching = false;
};

}  // namespace Tessarin::UI
