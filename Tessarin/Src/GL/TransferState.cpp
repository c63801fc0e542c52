/*
 * Carries out uploads, unloads and downloads of GL objects and keeps a shared set of the objects
 * now in transfer. Upload, Unload and Download take the object's lock and go through CallOnThread,
 * which enters the object in the set, calls its On...Thread method and removes it again.
 * CallOnThread takes the object's lock a second time on the same thread, so that lock has to allow
 * nesting. The object's transfer state changes when its method reports success.
 */
#include <GL/glew.h>

#include "GL/TransferState.h"

#include "GL/GLCommonContextSingleton.h"
#include "GL/IGLObject.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"

namespace Tessarin::UI {

namespace {

TransferState::ObjectMap* GetMap()
{
    Tessarin_Internal_GLCommonContextSingleton* service = GetGLCommonContextSingleton();
    return service != nullptr ? &service->GetObjectMap() : nullptr;
}

// Enters the object into the running transfers; false when it is there already.
bool Enter(TransferState::ObjectMap& map, GL::IGLObject* object, const char* label)
{
    Tools::WriterLock lock(&map.lock, label);
    return map.objects.insert(object).second;
}

void Leave(TransferState::ObjectMap& map, GL::IGLObject* object, const char* label)
{
    Tools::WriterLock lock(&map.lock, label);
    map.objects.erase(object);
}

// Runs operation under the object's lock with the object entered into the running transfers.
template <typename Operation>
bool CallOnThread(GL::IGLObject* object, const char* label, bool forWriting, Operation operation)
{
    if (object == nullptr)
        return false;
    TransferState::ObjectMap* map = GetMap();
    // An object that is already in transfer is turned away here, so a nested or concurrent request
    // for it does not run.
    if (map == nullptr || !Enter(*map, object, label))
        return false;
    // The set's lock is free again by now, so waiting for this object does not hold up transfers
    // of others. Uploads and unloads change the GL name and need the lock for writing; a download
    // shares it with readers.
    if (forWriting) {
        Tools::WriterLock lock(&object->GetGLObjectLock(), label);
        operation();
    } else {
        Tools::ReaderLock lock(&object->GetGLObjectLock(), label);
        operation();
    }
    Leave(*map, object, label);
    return true;
}

}  // namespace

bool TransferState::IsTransferring(GL::IGLObject* object)
{
    ObjectMap* map = GetMap();
    if (map == nullptr)
        return false;
    Tools::ReaderLock lock(&map->lock, "TransferState::IsTransferring()");
    return map->objects.count(object) != 0;
}

// The return value tells whether the object's method was called, and result whether it succeeded.
// When the call is turned away, result is left untouched.
bool TransferState::CallOnUploadThread(GL::IGLObject* object, void* data, bool* flag, bool* result)
{
    constexpr const char* label = "TransferState::CallOnUploadThread()";
    return CallOnThread(object, label, true, [&] {
        // Enables, bindings and similar state set by the upload are undone by the matching pop.
        // Client state such as glPixelStore settings is not part of these attributes.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        const bool uploaded = object->OnUploadThread(data, flag);
        glPopAttrib();
        if (result != nullptr)
            *result = uploaded;
    });
}

bool TransferState::CallOnUnloadThread(GL::IGLObject* object, void* data, bool* result)
{
    return CallOnThread(object, "TransferState::CallOnUnloadThread()", true, [&] {
        const bool unloaded = object->OnUnloadThread(data);
        if (result != nullptr)
            *result = unloaded;
    });
}

bool TransferState::CallOnDownloadThread(GL::IGLObject* object, void* data, bool* result)
{
    return CallOnThread(object, "TransferState::CallOnDownloadThread()", false, [&] {
        const bool downloaded = object->OnDownloadThread(data);
        if (result != nullptr)
            *result = downloaded;
    });
}

void TransferState::Upload(GL::IGLObject* object, void* data, int32_t footprint, const char* label)
{
    Tools::WriterLock lock(&object->GetGLObjectLock(), label);
    bool flag = false;
    // Must start as false, because CallOnUploadThread writes nothing here when the object is
    // turned away.
    bool result = false;
    CallOnUploadThread(object, data, &flag, &result);
    if (result)
        object->SetTransferState(1, static_cast<uint32_t>(footprint));
}

void TransferState::Unload(GL::IGLObject* object, void* data, const char* label)
{
    Tools::WriterLock lock(&object->GetGLObjectLock(), label);
    bool result = false;
    CallOnUnloadThread(object, data, &result);
    // A failed unload keeps the old state and footprint, since the GL object may still be there.
    if (result)
        object->SetTransferState(0, 0);
}

void TransferState::Download(GL::IGLObject* object, void* data, const char* label)
{
    Tools::ReaderLock lock(&object->GetGLObjectLock(), label);
    bool result = false;
    CallOnDownloadThread(object, data, &result);
}

}  // namespace Tessarin::UI
