#pragma once

#include "Tools/ReaderWriter.h"

#include <cstdint>
#include <map>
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
    IGLObject& operator=(const IGLObject& other);
    virtual ~IGLObject();

    // Called with a GL context current; true when the transfer succeeded.
    virtual bool OnUploadThread(void* data, bool* done);
    virtual bool OnUnloadThread(void* data);
    virtual bool OnDownloadThread(void* data);
    virtual uint32_t GetVRAMFootprint();
    virtual void InvalidateUsers();
    virtual std::set<IGL*> GetUsers();
    virtual IGL* GetFirstUser();

    // Adds a non-null view to the users and stamps the last use with the clock.
    void MarkUsed(IGL* view);
    // Deletes the display lists; then, unless queued, unloads the object at once under its writer lock when a
    // GL context is current on this thread. Queued unloads wait for the GL object thread.
    bool RequestUnload(bool queued, void* data, bool redrawUsers);

    void BeginDisplayList(const std::string& key, bool execute);
    void EndDisplayList();
    bool CallDisplayList(const std::string& key);
    bool HasDisplayList(const std::string& key) const;
    void DeleteDisplayList(const std::string& key);
    void DeleteAllDisplayLists();

    float GetPriority() const { return m_priority; }
    int32_t GetLastUse() const { return m_lastUse; }
    void SetTransferState(int32_t state, uint32_t footprint);
    bool IsUploaded() const { return m_transferState != 0; }
    Tools::ReaderWriter& GetGLObjectLock() { return m_lock; }

    // The number of live objects in the registry.
    static size_t GetNumberOfObjects();

private:
    void ResetTransfer();

    int32_t m_lastUse = 0;
    uint32_t m_footprint = 0;
    int32_t m_transferState = 0;
    float m_priority = 0.5f;
    std::set<IGL*> m_users;
    std::map<std::string, uint32_t> m_displayLists;
    int m_readers;
    Tools::ReaderWriter m_lock;
};

}  // namespace Tessarin::GL
