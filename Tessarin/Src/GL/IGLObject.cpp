#include "GL/IGLObject.h"

#include "Platform/Wgl.h"
#include "Tools/Clock.h"
#include "Tools/WriterLock.h"

#include <GL/gl.h>

#include <mutex>

namespace Tessarin::GL {

namespace {

// The process-wide list of live GL objects. It is never destroyed, so objects that outlive the static
// destructors at exit can still take themselves out.
struct Registry {
    std::mutex mutex;
    std::set<IGLObject*> objects;
};

Registry& GetRegistry()
{
    static Registry* registry = new Registry();
    return *registry;
}

void Register(IGLObject* object)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.objects.insert(object);
}

bool IsContextCurrent()
{
    return wglGetCurrentContext() != nullptr;
}

}  // namespace

IGLObject::IGLObject(int numberOfReaders) : m_readers(numberOfReaders), m_lock(numberOfReaders)
{
    Register(this);
}

IGLObject::IGLObject(const IGLObject& other) : m_readers(other.m_readers), m_lock(other.m_readers)
{
    Register(this);
}

IGLObject& IGLObject::operator=(const IGLObject& other)
{
    if (this != &other) {
        RequestUnload(false, nullptr, true);
        ResetTransfer();
    }
    return *this;
}

IGLObject::~IGLObject()
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.objects.erase(this);
}

size_t IGLObject::GetNumberOfObjects()
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.objects.size();
}

void IGLObject::ResetTransfer()
{
    m_transferState = 0;
    m_priority = 0.5f;
    m_lastUse = 0;
    m_footprint = 0;
}

bool IGLObject::OnUploadThread(void*, bool* done)
{
    if (done)
        *done = false;
    return true;
}

bool IGLObject::OnUnloadThread(void*)
{
    return true;
}

bool IGLObject::OnDownloadThread(void*)
{
    return true;
}

uint32_t IGLObject::GetVRAMFootprint()
{
    return m_footprint;
}

// Redraw requests go through the windows of the GL module, which are not built yet; until then there is no
// window to ask.
void IGLObject::InvalidateUsers() {}

std::set<IGL*> IGLObject::GetUsers()
{
    return m_users;
}

IGL* IGLObject::GetFirstUser()
{
    return m_users.empty() ? nullptr : *m_users.begin();
}

void IGLObject::MarkUsed(IGL* view)
{
    if (view)
        m_users.insert(view);
    m_lastUse = Tools::GetClockMilliseconds();
}

void IGLObject::SetTransferState(int32_t state, uint32_t footprint)
{
    m_transferState = state;
    m_footprint = footprint;
}

bool IGLObject::RequestUnload(bool queued, void* data, bool redrawUsers)
{
    DeleteAllDisplayLists();
    if (queued || !IsContextCurrent())
        return true;
    Tools::WriterLock lock(&m_lock, "GLContextCommon::Unload");
    if (OnUnloadThread(data)) {
        SetTransferState(0, 0);
        if (redrawUsers)
            InvalidateUsers();
    }
    return true;
}

void IGLObject::BeginDisplayList(const std::string& key, bool execute)
{
    DeleteDisplayList(key);
    const GLuint list = glGenLists(1);
    m_displayLists[key] = list;
    glNewList(list, execute ? GL_COMPILE_AND_EXECUTE : GL_COMPILE);
}

void IGLObject::EndDisplayList()
{
    glEndList();
}

bool IGLObject::CallDisplayList(const std::string& key)
{
    const auto found = m_displayLists.find(key);
    if (found == m_displayLists.end())
        return false;
    glCallList(found->second);
    return true;
}

bool IGLObject::HasDisplayList(const std::string& key) const
{
    return m_displayLists.count(key) != 0;
}

// List names live in the shared name space; without a current context there is nothing to delete them in, and
// the names go with the context that made them.
void IGLObject::DeleteDisplayList(const std::string& key)
{
    const auto found = m_displayLists.find(key);
    if (found == m_displayLists.end())
        return;
    if (IsContextCurrent())
        glDeleteLists(found->second, 1);
    m_displayLists.erase(found);
}

void IGLObject::DeleteAllDisplayLists()
{
    if (m_displayLists.empty())
        return;
    if (IsContextCurrent())
        for (const auto& entry : m_displayLists)
            glDeleteLists(entry.second, 1);
    m_displayLists.clear();
}

}  // namespace Tessarin::GL
