#include "Tools/ActiveThreadSingleton.h"

#include "Tools/MutexLock.h"
#include "Tools/SingletonAccess.h"

namespace Tessarin::Tools {

namespace {

constexpr int32_t kDestructionSequence = -1100;

std::atomic<Tessarin_Internal_ActiveThreadSingleton*> g_cached{nullptr};
SingletonCleanup<Tessarin_Internal_ActiveThreadSingleton> g_cleanup(g_cached);

}  // namespace

Tessarin_Internal_ActiveThreadSingleton::~Tessarin_Internal_ActiveThreadSingleton()
{
    ReleaseCachedSingleton(g_cached, this);
}

Type::ClassID Tessarin_Internal_ActiveThreadSingleton::GetClassID()
{
    return ClassID_Tessarin_Internal_ActiveThreadSingleton();
}

Tessarin_Internal_ActiveThreadSingleton* GetActiveThreadSingleton()
{
    return ObtainSingleton(g_cached, ClassID_Tessarin_Internal_ActiveThreadSingleton(),
                           kDestructionSequence);
}

// The program is the only module, so the cached pointer answers for the registry: it is cleared by the
// singleton's destructor, while the registry's table keeps a destroyed entry until the end of the pass.
bool HasActiveThreadSingleton()
{
    return g_cached.load() != nullptr;
}

size_t GetNumberOfActiveThreadHandles()
{
    Tessarin_Internal_ActiveThreadSingleton* registry = g_cached.load();
    if (registry == nullptr)
        return 0;
    MutexLock lock(registry, "GetNumberOfActiveThreadHandles()");
    return registry->handles.size();
}

}  // namespace Tessarin::Tools
