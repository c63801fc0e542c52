/*
 * Base for objects with data on the GL side: it keeps display lists by key, remembers the views
 * that used the object, and hands transfer requests to GLContextCommon. Construction enters the
 * object in a registry if there is one; destruction cancels its transfers and then removes it.
 * Views are recorded through MarkUsed, and uploads and downloads are refused unless one of them is
 * still alive. User queries take the tracking lock first and m_usersMutex second, an order that
 * new code has to keep.
 */
#include <GL/glew.h>

#include "GL/IGLObject.h"

#include "GL/GLCommonContextSingleton.h"
#include "GL/GLObjectDeletion.h"
#include "GL/GLContextCommon.h"
#include "GL/Tessarin_Internal_GLObjectsSingleton.h"
#include "GL/ThreadToContextMapping.h"
#include "Tools/Clock.h"
#include "Tools/ReaderLock.h"
#include "GLUI/IGL/IGL.h"
#include "GLUI/IGL/Tessarin_Internal_GLTracking.h"

#include <algorithm>
#include <vector>

namespace Tessarin::GL {

namespace {

constexpr float kDefaultPriority = 0.5f;

void Register(IGLObject* object)
{
    if (Tessarin_Internal_GLObjectsSingleton* registry = GetGLObjectsSingleton())
        registry->Insert(object);
}

// Runs deletion with a context current: the caller's, else the shared one. Display lists exist only once a context
// has been made, so without the service there is nothing to delete in.
template <typename Deletion>
void InSomeContext(Deletion deletion)
{
    if (UI::IsGLContextCurrent()) {
        deletion();
        return;
    }
    if (UI::PeekGLCommonContextSingleton() == nullptr || !UI::BeginSharedContext())
        return;
    deletion();
    UI::EndSharedContext();
}

}  // namespace

IGLObject::IGLObject(int numberOfReaders) : m_lock(numberOfReaders)
{
    Register(this);
}

// Only the lock is built from other; its users and display lists are not taken over.
IGLObject::IGLObject(const IGLObject& other) : m_lock(other.m_lock)
{
    Register(this);
}

// Takes no content from other: it unloads what this object held and then puts the transfer fields
// back to their defaults.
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
    CancelTransfers();
    if (Tessarin_Internal_GLObjectsSingleton* registry = GetGLObjectsSingleton())
        registry->Remove(this);
}

// Cancels while the derived object is still whole, since the cancel in ~IGLObject runs only after
// the derived parts are destroyed. The pointer must not be null.
void CancelTransfersAndDelete(IGLObject* object)
{
    object->CancelTransfers();
    // The block starts at the most-derived object, which need not be where this base lies in it.
    void* block = dynamic_cast<void*>(object);
    // The block address has to be found before this call, as dynamic_cast needs a living object.
    object->~IGLObject();
    ::operator delete(block);
}

void IGLObject::CancelTransfers()
{
    UI::GLContextCommon::ForgetObject(this);
}

void IGLObject::ResetTransfer()
{
    m_transferState = 0;
    m_priority = kDefaultPriority;
    m_lastUse = 0;
    m_footprint = 0;
}

// The default thread hooks do no work and return true; this one also clears the flag if the caller
// passed one.
bool IGLObject::OnUploadThread(void*, bool* flag)
{
    if (flag != nullptr)
        *flag = false;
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

// Returns the views that are still alive and drops dead ones from m_users on the way. With
// firstOnly it stops at the first live view, so dead entries behind it stay for a later call.
// Callers hold the tracking lock.
std::set<IGL*> IGLObject::CollectLiveUsers(bool firstOnly)
{
    std::set<IGL*> live;
    std::lock_guard<std::mutex> lock(m_usersMutex);
    for (auto user = m_users.begin(); user != m_users.end();) {
        if (!UI::IsValidIGLPointer(*user)) {
            user = m_users.erase(user);
            continue;
        }
        live.insert(*user);
        if (firstOnly)
            break;
        ++user;
    }
    return live;
}

void IGLObject::InvalidateUsers()
{
    UI::Tessarin_Internal_GLTracking* tracking = UI::Tessarin_Internal_GLTracking::GetInstance();
    if (tracking == nullptr)
        return;
    Tools::ReaderLock lock(&tracking->GetLock(), "IGLObject::InvalidateUsers()");
    // The loop runs over a copy, so m_usersMutex is already free again when the views are asked to
    // redraw.
    for (IGL* user : CollectLiveUsers(false))
        user->RequestRedraw();
}

std::set<IGL*> IGLObject::GetUsers()
{
    UI::Tessarin_Internal_GLTracking* tracking = UI::Tessarin_Internal_GLTracking::GetInstance();
    if (tracking == nullptr)
        return {};
    Tools::ReaderLock lock(&tracking->GetLock(), "IGLObject::GetUsers()");
    return CollectLiveUsers(false);
}

IGL* IGLObject::GetFirstUser()
{
    UI::Tessarin_Internal_GLTracking* tracking = UI::Tessarin_Internal_GLTracking::GetInstance();
    if (tracking == nullptr)
        return nullptr;
    Tools::ReaderLock lock(&tracking->GetLock(), "IGLObject::GetFirstUser()");
    std::set<IGL*> first = CollectLiveUsers(true);
    return first.empty() ? nullptr : *first.begin();
}

void IGLObject::MarkUsed(IGL* view)
{
    if (view != nullptr) {
        std::lock_guard<std::mutex> lock(m_usersMutex);
        m_users.insert(view);
    }
    m_lastUse = Tools::GetClockMilliseconds();
}

void IGLObject::SetTransferState(int32_t state, uint32_t footprint)
{
    m_transferState = state;
    m_footprint = footprint;
}

// Returns false when no live view uses the object. True means that the request was passed on, not
// that the upload succeeded.
bool IGLObject::RequestUpload(int32_t footprint, float priority, bool asynchronous, void* data, bool redrawUsers)
{
    if (GetFirstUser() == nullptr)
        return false;
    // Brings the priority into 0 to 1, so 1.7 is stored and sent as 1.0.
    m_priority = std::clamp(priority, 0.0f, 1.0f);
    UI::GLContextCommon::UploadRequest request;
    request.object = this;
    request.footprint = footprint;
    request.priority = m_priority;
    request.asynchronous = asynchronous;
    request.data = data;
    request.redrawUsers = redrawUsers;
    UI::GLContextCommon::Upload(request);
    return true;
}

// Unlike the other two requests this needs no live view, so an object can still be unloaded after
// its last view is gone.
bool IGLObject::RequestUnload(bool asynchronous, void* data, bool redrawUsers)
{
    DeleteAllDisplayLists();
    UI::GLContextCommon::TransferRequest request{this, asynchronous, data, redrawUsers};
    UI::GLContextCommon::Unload(request);
    return true;
}

bool IGLObject::RequestDownload(bool asynchronous, void* data, bool redrawUsers)
{
    if (GetFirstUser() == nullptr)
        return false;
    UI::GLContextCommon::TransferRequest request{this, asynchronous, data, redrawUsers};
    UI::GLContextCommon::Download(request);
    return true;
}

// Needs a current context and a matching EndDisplayList, because GL cannot nest list definitions.
// A list already stored under the key is replaced.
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

// Returns 0 for an unknown key, which GL never uses as the name of a list.
uint32_t IGLObject::GetDisplayListName(const std::string& key) const
{
    const auto found = m_displayLists.find(key);
    return found != m_displayLists.end() ? found->second : 0;
}

void IGLObject::DeleteDisplayList(const std::string& key)
{
    const auto found = m_displayLists.find(key);
    if (found == m_displayLists.end())
        return;
    const GLuint list = found->second;
    InSomeContext([list] { glDeleteLists(list, 1); });
    m_displayLists.erase(found);
}

void IGLObject::DeleteAllDisplayLists()
{
    if (m_displayLists.empty())
        return;
    // Deleting the lists inside one call means that the shared context is begun and ended at most
    // once, not once per list.
    InSomeContext([this] {
        for (const auto& entry : m_displayLists)
            glDeleteLists(entry.second, 1);
    });
    m_displayLists.clear();
}

}  // namespace Tessarin::GL
