#pragma once

#include "Tools/LowMemoryNotice.h"
#include "Tools/SingletonRegistry.h"

#include <atomic>
#include <new>

namespace Tessarin::Tools {

// The accessor every singleton class uses: the cached instance of this module, else the registered one, else
// a new one. When two threads race on first use, Register lets one in and the other gets the winner's object.
// T is default-constructible and its destructor calls ReleaseCachedSingleton.
template <typename T>
T* ObtainSingleton(std::atomic<T*>& cached, const Type::ClassID& id, int32_t sequence)
{
    if (T* instance = cached.load(std::memory_order_acquire))
        return instance;
    if (ISingleton* found = FindSingleton(id))
        return dynamic_cast<T*>(found);
    T* created = nullptr;
    try {
        created = new T();
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        return nullptr;
    }
    if (!RegisterSingleton(created, sequence))
        return dynamic_cast<T*>(FindSingleton(id));
    created->OnCreate();
    cached.store(created, std::memory_order_release);
    return created;
}

// Called by a singleton's destructor: the cached pointer forgets the object only when it is this one.
template <typename T>
void ReleaseCachedSingleton(std::atomic<T*>& cached, T* instance)
{
    cached.compare_exchange_strong(instance, nullptr);
}

// One static object per singleton class: the first one destroyed at exit whose singleton is still alive
// destroys all singletons in order.
template <typename T>
class SingletonCleanup {
public:
    explicit SingletonCleanup(std::atomic<T*>& cached) : m_cached(cached) { GetModuleSingletonRegistry(); }
    SingletonCleanup(const SingletonCleanup&) = delete;
    SingletonCleanup& operator=(const SingletonCleanup&) = delete;
    ~SingletonCleanup()
    {
        if (m_cached.load() != nullptr)
            DestroyAllSingletons();
    }

private:
    std::atomic<T*>& m_cached;
};

}  // namespace Tessarin::Tools
