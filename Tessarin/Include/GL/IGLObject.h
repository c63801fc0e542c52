#pragma once

#include "GL/GLObjectDeletion.h"
#include "Tools/ReaderWriter.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>

namespace Tessarin::UI {
// A GL window that draws objects.
class IGL;
}  // namespace Tessarin::UI

namespace Tessarin::GL {

using UI::IGL;

// Base of every object that can keep data in GPU memory (textures, meshes, polygons, font atlases). It records
// the windows that drew it, keeps its display lists by name and carries the reader-writer lock that every
// transfer takes. Every live object is listed in one process-wide registry.
class IGLObject {
public:
    explicit IGLObject(int numberOfReaders);
    // Users, display lists and what the other object holds on the GPU are never copied.
    IGLObject(const IGLObject& other);
    // Unloads this object (at once, redrawing its users) and starts it afresh; nothing is taken from the other.
    IGLObject& operator=(const IGLObject& other);
    // Neither unloads nor deletes display lists: owners unload first. A queued transfer of the object is
    // dropped and a running one waited for (CancelTransfers).
    virtual ~IGLObject();
    // Deleting an object cancels its transfers before any destructor runs, so a transfer running on the GL
    // object worker never reaches a part of the object that is already gone, whatever class derives last and
    // whether or not it cancels in its own destructor. (An object that is a member or on the stack has no such
    // step: its most-derived class cancels first in its destructor, as the library's own classes do.)
    // Always inlined, so that no call of it is left in a deriving class's destructor: g++ takes any call of an
    // operator delete for the freeing of the pointer it is given, and where this base does not start the object
    // that pointer lies inside the block, while the deletion frees the block from its start.
    [[gnu::always_inline]] void operator delete(IGLObject* object, std::destroying_delete_t)
    {
        CancelTransfersAndDelete(object);
    }

    // Called with a GL context current; true when the transfer succeeded.
    virtual bool OnUploadThread(void* data, bool* flag);
    virtual bool OnUnloadThread(void* data);
    virtual bool OnDownloadThread(void* data);
    virtual uint32_t GetVRAMFootprint();
    // Asks every live user for a redraw.
    virtual void InvalidateUsers();
    // The users that are still live; dead ones are dropped from the set on the way.
    virtual std::set<IGL*> GetUsers();
    virtual IGL* GetFirstUser();

    // Drops the object's queued transfers and waits for a running one. Deletion calls it before any destructor;
    // a class whose objects also live as members or on the stack calls it first in its destructor.
    void CancelTransfers();

    // Adds a non-null view to the users and stamps the last use with the clock.
    void MarkUsed(IGL* view);

    // The transfers: handed over at once (true) to be done on this thread or on the GL object worker. An object
    // no live window has drawn is not uploaded or downloaded (false). The priority is clamped to 0..1.
    bool RequestUpload(int32_t footprint, float priority, bool asynchronous, void* data, bool redrawUsers);
    // Deletes the display lists first, also when the unload itself is queued.
    bool RequestUnload(bool asynchronous, void* data, bool redrawUsers);
    bool RequestDownload(bool asynchronous, void* data, bool redrawUsers);

    // Display lists by key, in the name space every context shares.
    void BeginDisplayList(const std::string& key, bool execute);
    void EndDisplayList();
    bool CallDisplayList(const std::string& key);
    bool HasDisplayList(const std::string& key) const;
    // The GL name of the key's list, 0 when it has none.
    uint32_t GetDisplayListName(const std::string& key) const;
    // Without a current context the deletion runs in the shared context.
    void DeleteDisplayList(const std::string& key);
    void DeleteAllDisplayLists();

    float GetPriority() const { return m_priority; }
    int32_t GetLastUse() const { return m_lastUse; }
    // Written when a transfer ends: 1 with the footprint after an upload, 0 and 0 after an unload.
    void SetTransferState(int32_t state, uint32_t footprint);
    int32_t GetTransferState() const { return m_transferState; }
    bool IsUploaded() const { return m_transferState != 0; }
    Tools::ReaderWriter& GetGLObjectLock() { return m_lock; }

private:
    void ResetTransfer();
    // The live users in set order, dead ones pruned; the caller holds the live-surface registry's read lock.
    std::set<IGL*> CollectLiveUsers(bool firstOnly);

    int32_t m_lastUse = 0;
    // Written by the thread that ends a transfer, read by any.
    std::atomic<uint32_t> m_footprint{0};
    std::atomic<int32_t> m_transferState{0};
    float m_priority = 0.5f;
    // Drawing threads add users while the worker reads them after a transfer.
    std::mutex m_usersMutex;
    std::set<IGL*> m_users;
    std::map<std::string, uint32_t> m_displayLists;
    Tools::ReaderWriter m_lock;
};

}  // namespace Tessarin::GL
