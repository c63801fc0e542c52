/*
 * Installs, replaces and reports the manager's single display back end, together with the id of
 * the thread that installed it. Both values change under one lock, so a reader never sees a new
 * back end with the old thread.
 */
#include "DisplayBackend.h"

#include "WindowManager.h"

namespace Platform::Detail {

void SetDisplayBackend(std::unique_ptr<DisplayBackend> backend)
{
    WindowManager& manager = WindowManager::Instance();
    // Declared outside the locked block so that the old back end is destroyed after the lock has
    // been released.
    std::unique_ptr<DisplayBackend> previous;
    {
        Lock lock(manager.mutex);
        previous = std::move(manager.backend);
        manager.backend = std::move(backend);
        manager.backendThread = manager.backend ? GetCurrentThreadId() : 0;
        if (MessageQueue* queue = manager.FindQueueLocked(manager.backendThread))
            queue->Wake();
    }
}

DisplayBackend* GetDisplayBackend()
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    return manager.backend.get();
}

DWORD DisplayBackendThread()
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    return manager.backendThread;
}

}  // namespace Platform::Detail
