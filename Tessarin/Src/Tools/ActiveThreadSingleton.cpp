#include "Tools/ActiveThreadSingleton.h"

#include "Tools/MutexLock.h"
#include "Tools/SingletonAccess.h"

namespace Tessarin::Tools {

namespace {

SingletonCleanup<Tessarin_Internal_ActiveThreadSingleton> g_cleanup;

}  // namespace

Tessarin_Internal_ActiveThreadSingleton::~Tessarin_Internal_ActiveThreadSingleton()
{
    Forget(this);
}

Tessarin_Internal_ActiveThreadSingleton* GetActiveThreadSingleton()
{
    return Tessarin_Internal_ActiveThreadSingleton::Obtain();
}

// The program is the only module, so the cached pointer answers for the registry: it is cleared by the
// singleton's destructor, while the registry's table keeps a destroyed entry until the end of the pass.
bool HasActiveThreadSingleton()
{
    return Tessarin_Internal_ActiveThreadSingleton::Find() != nullptr;
}

size_t GetNumberOfActiveThreadHandles()
{
    Tessarin_Internal_ActiveThreadSingleton* registry = Tessarin_Internal_ActiveThreadSingleton::Find();
    if (registry == nullptr)
        return 0;
    MutexLock lock(registry, "GetNumberOfActiveThreadHandles()");
    return registry->handles.size();
}

}  // namespace Tessarin::Tools
