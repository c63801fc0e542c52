/*
 * Carries GL object uploads, unloads and downloads to a worker thread, which handles them one at a
 * time under the shared context. A request leaves a mark in the set for its kind and an entry in
 * the queue; GetWork makes that entry the current work, OnWork runs it and Finish clears the mark.
 * Other threads withdraw work through Forget and ClaimUpload, which wait on m_currentDone when the
 * worker is already busy with the object. Locks nest in one order: a set's mutex, then
 * m_currentMutex, then the queue.
 */
#include "GL/ObjectWorkerThread.h"

#include "GL/GLCommonContextSingleton.h"
#include "GL/IGLObject.h"
#include "GL/TransferState.h"
#include "Tools/MutexLock.h"
#include "Tools/ThreadIdentity.h"

namespace Tessarin::UI {

namespace {

constexpr const char* kThreadName = "Tessarin::UI::GLObjectWorkerThread";
constexpr const char* kFinishLabels[3] = {"ObjectWorkerThread::OnWork()1", "ObjectWorkerThread::OnWork()2",
                                          "ObjectWorkerThread::OnWork()3"};

ObjectWork MakeWork(GL::IGLObject* object, int32_t kind, void* data, bool redrawUsers)
{
    ObjectWork work;
    work.object = object;
    work.kind = kind;
    work.data = data;
    work.redrawUsers = redrawUsers;
    return work;
}

}  // namespace

ObjectWorkerThread::ObjectWorkerThread() : Tools::WorkerThread<ObjectWork>(kThreadName) {}

ObjectWorkerThread::~ObjectWorkerThread()
{
    // The thread works on this class's sets and m_currentMutex, which are destroyed before the
    // base class destructor runs, so it is stopped while they still exist.
    Stop();
}

ObjectWorkerThread::Pending& ObjectWorkerThread::PendingOf(int32_t kind)
{
    if (kind == ObjectWork::Unload)
        return m_unloads;
    return kind == ObjectWork::Download ? m_downloads : m_uploads;
}

// Mark and queue entry are made under the set's mutex, so Forget and ClaimUpload cannot run
// between the two. While an object is marked, a second request of the same kind is dropped
// together with its data and redrawUsers; the first request's values stand.
void ObjectWorkerThread::Add(Pending& pending, const ObjectWork& work, const char* label)
{
    Tools::MutexLock lock(&pending.mutex, label);
    if (!pending.objects.emplace(work.object, true).second)
        return;
    AddWork(work);
}

void ObjectWorkerThread::AddUpload(const GLContextCommon::UploadRequest& request)
{
    ObjectWork work = MakeWork(request.object, ObjectWork::Upload, request.data, request.redrawUsers);
    work.footprint = request.footprint;
    work.priority = request.priority;
    Add(m_uploads, work, "ObjectWorkerThread::AddUpload()");
}

void ObjectWorkerThread::AddUnload(const GLContextCommon::TransferRequest& request)
{
    Add(m_unloads, MakeWork(request.object, ObjectWork::Unload, request.data, request.redrawUsers),
        "ObjectWorkerThread::AddUnload()");
}

void ObjectWorkerThread::AddDownload(const GLContextCommon::TransferRequest& request)
{
    Add(m_downloads, MakeWork(request.object, ObjectWork::Download, request.data, request.redrawUsers),
        "ObjectWorkerThread::AddDownload()");
}

// Also true while the worker is running the transfer, since the mark stays until Finish.
bool ObjectWorkerThread::IsPending(GL::IGLObject* object, int32_t kind)
{
    Pending& pending = PendingOf(kind);
    Tools::MutexLock lock(&pending.mutex, "ObjectWorkerThread::IsPending()");
    return pending.objects.count(object) != 0;
}

// The work is taken from the queue and recorded as current in one step, so Forget sees it in one place or the
// other.
bool ObjectWorkerThread::GetWork(std::vector<ObjectWork>& batch, int)
{
    std::lock_guard<std::mutex> current(m_currentMutex);
    // One item is asked for whatever the caller wanted, because m_current can track just one
    // object.
    if (!WorkerThread<ObjectWork>::GetWork(batch, 1))
        return false;
    m_current = batch.front().object;
    m_currentKind = batch.front().kind;
    m_currentForgotten = false;
    m_touching = false;
    return true;
}

// Once this returns, the worker will not touch the object for any request made before the call, so
// the object may be destroyed.
void ObjectWorkerThread::Forget(GL::IGLObject* object)
{
    if (object == nullptr)
        return;
    {
        Tools::MutexLock uploads(&m_uploads.mutex, "ObjectWorkerThread::Forget()1");
        Tools::MutexLock unloads(&m_unloads.mutex, "ObjectWorkerThread::Forget()2");
        Tools::MutexLock downloads(&m_downloads.mutex, "ObjectWorkerThread::Forget()3");
        m_uploads.objects.erase(object);
        m_unloads.objects.erase(object);
        m_downloads.objects.erase(object);
        std::lock_guard<std::mutex> current(m_currentMutex);
        if (m_current == object)
            m_currentForgotten = true;
        // m_currentMutex is still held here, and GetWork needs it to take an entry, so no work can
        // slip from the queue to the worker between the check above and this removal.
        DropQueued("ObjectWorkerThread::Forget()4", [&](const ObjectWork& work) { return work.object == object; });
    }
    // A transfer that runs on this very thread (an object destroyed from inside another's transfer) cannot be
    // waited for, and needs not be.
    if (Tools::GetCurrentThreadID() == GetThreadID())
        return;
    std::unique_lock<std::mutex> current(m_currentMutex);
    // A worker still waiting for the shared context has not set m_touching, so a caller holding
    // that context is not kept waiting. StartTouching then finds m_currentForgotten and leaves the
    // object alone.
    m_currentDone.wait(current, [&] { return m_current != object || !m_touching; });
}

// Returns true if the worker had already taken the upload, after waiting for it to finish. Returns
// false if none was pending or if it was still queued, in which case it is withdrawn and left to
// the caller.
bool ObjectWorkerThread::ClaimUpload(GL::IGLObject* object)
{
    if (object == nullptr)
        return false;
    bool taken = false;
    {
        Tools::MutexLock uploads(&m_uploads.mutex, "ObjectWorkerThread::ClaimUpload()1");
        if (m_uploads.objects.count(object) == 0)
            return false;
        std::lock_guard<std::mutex> current(m_currentMutex);
        // A running download of the same object does not count, nor does a forgotten upload: the
        // mark found above then belongs to a newer request.
        taken = m_current == object && m_currentKind == ObjectWork::Upload && !m_currentForgotten;
        // The mark of an upload already taken stays until the worker finishes it.
        if (!taken)
            m_uploads.objects.erase(object);
        DropQueued("ObjectWorkerThread::ClaimUpload()2",
                   [&](const ObjectWork& work) { return work.object == object && work.kind == ObjectWork::Upload; });
    }
    // An upload running on this very thread is the caller's own.
    if (!taken || Tools::GetCurrentThreadID() == GetThreadID())
        return taken;
    std::unique_lock<std::mutex> current(m_currentMutex);
    m_currentDone.wait(current, [&] { return m_current != object; });
    return true;
}

// A std::queue cannot lose entries from its middle, so it is emptied and the kept entries are put
// back in their old order.
void ObjectWorkerThread::DropQueued(const char* label, const std::function<bool(const ObjectWork&)>& dropped)
{
    auto& queue = GetWorkQueue();
    Tools::MutexLock queued(&queue, label);
    std::queue<ObjectWork> kept;
    for (; !queue.empty(); queue.pop())
        if (!dropped(queue.front()))
            kept.push(queue.front());
    // The queue object is also the mutex locked above; the cast assigns just its std::queue part.
    static_cast<std::queue<ObjectWork>&>(queue) = std::move(kept);
}

// Test and flag share one lock with Forget: either Forget came first and this returns false, or
// m_touching is set first and Forget waits.
bool ObjectWorkerThread::StartTouching(GL::IGLObject* object)
{
    std::lock_guard<std::mutex> current(m_currentMutex);
    if (m_current != object || m_currentForgotten)
        return false;
    m_touching = true;
    return true;
}

void ObjectWorkerThread::Transfer(ObjectWork& work)
{
    switch (work.kind) {
    case ObjectWork::Upload:
        TransferState::Upload(work.object, work.data, work.footprint, "ObjectWorkerThread::OnWork : Upload");
        break;
    case ObjectWork::Unload:
        TransferState::Unload(work.object, work.data, "ObjectWorkerThread::OnWork : Unload");
        break;
    case ObjectWork::Download:
        TransferState::Download(work.object, work.data, "ObjectWorkerThread::OnWork : Download");
        break;
    default:
        break;
    }
}

void ObjectWorkerThread::OnWork(void*, ObjectWork& work)
{
    if (work.object == nullptr) {
        Finish(work);
        return;
    }
    // The shared context is taken before the object is looked at: whoever destroys it may hold that context.
    const bool begun = BeginSharedContext();
    if (!StartTouching(work.object)) {
        if (begun)
            EndSharedContext();
        Finish(work);
        return;
    }
    // Without the shared context the transfer is skipped, yet users are still invalidated if asked
    // for.
    if (begun) {
        Transfer(work);
        EndSharedContext();
    }
    // This must come before Finish, which clears m_touching and lets a waiting Forget return,
    // after which the object may be gone.
    if (work.redrawUsers)
        work.object->InvalidateUsers();
    Finish(work);
}

// Uses the object's address as a key without dereferencing it, so it is also right for forgotten
// objects.
void ObjectWorkerThread::Finish(const ObjectWork& work)
{
    // Keeps the label index in range: a kind of 5 becomes 0 and uses the first label.
    const int32_t kind = work.kind >= 0 && work.kind <= 2 ? work.kind : 0;
    Pending& pending = PendingOf(kind);
    Tools::MutexLock lock(&pending.mutex, kFinishLabels[kind]);
    std::lock_guard<std::mutex> current(m_currentMutex);
    // A forgotten object's mark is gone already, and one made since belongs to a new object at that address.
    if (!m_currentForgotten)
        pending.objects.erase(work.object);
    m_current = nullptr;
    m_touching = false;
    m_currentForgotten = false;
    m_currentDone.notify_all();
}

}  // namespace Tessarin::UI
