#pragma once

#include "Tools/ReaderWriter.h"

#include <cstdint>
#include <set>

namespace Tessarin::GL {
class IGLObject;
}

namespace Tessarin::UI {

// The objects whose transfer is running right now, so that no object is transferred twice at once. The map lives
// in the shared context service.
class TransferState {
public:
    struct ObjectMap {
        Tools::ReaderWriter lock{4};
        std::set<GL::IGLObject*> objects;
    };

    static bool IsTransferring(GL::IGLObject* object);
    // Each runs the object's operation under its lock (write for upload and unload, read for download) and stores
    // its answer in result. False, with nothing done, when the object is null or already being transferred.
    static bool CallOnUploadThread(GL::IGLObject* object, void* data, bool* flag, bool* result);
    static bool CallOnUnloadThread(GL::IGLObject* object, void* data, bool* result);
    static bool CallOnDownloadThread(GL::IGLObject* object, void* data, bool* result);

    // A whole transfer as the direct path and the worker run it: the operation under the object's lock, with the
    // transfer state recorded under that lock when an upload or unload succeeds. label names the lock's holder.
    static void Upload(GL::IGLObject* object, void* data, int32_t footprint, const char* label);
    static void Unload(GL::IGLObject* object, void* data, const char* label);
    static void Download(GL::IGLObject* object, void* data, const char* label);
};

}  // namespace Tessarin::UI
