#pragma once

#include "Tools/LowMemoryNotice.h"
#include "Tools/SingletonRegistry.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <source_location>

namespace Tessarin::Tools {

// A TESSARIN_CLASS_ID function.
using ClassIDFunction = Type::ClassID (*)(const Type::CallerID&, std::source_location);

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
// destroys all singletons in order. It makes sure the registry exists first, so that the registry outlives it.
template <typename T>
class SingletonCleanup {
public:
    explicit SingletonCleanup(std::atomic<T*>& cached) : m_cached(cached) { GetModuleSingletonRegistry(); }
    // For a class built on Singleton.
    SingletonCleanup() : SingletonCleanup(T::CachedInstance()) {}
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

// The base of a singleton class T: Id is its TESSARIN_CLASS_ID function and Sequence its place in the destruction
// order at exit. T is default-constructible, its destructor calls Forget(this) first, and its source file holds one
// static SingletonCleanup<T>.
template <typename T, ClassIDFunction Id, int32_t Sequence>
class Singleton : public ISingleton {
public:
    static constexpr int32_t kDestructionSequence = Sequence;

    // The instance of this module, made and registered on first use; null only when memory ran out.
    static T* Obtain()
    {
        return ObtainSingleton(s_instance, Id(Type::CallerID(), std::source_location::current()), Sequence);
    }
    // The instance, or null when there is none (never made, or destroyed at exit); never makes one.
    static T* Find() { return s_instance.load(std::memory_order_acquire); }
    static std::atomic<T*>& CachedInstance() { return s_instance; }

    Type::ClassID GetClassID() override { return Id(Type::CallerID(), std::source_location::current()); }

protected:
    // The cached instance forgets the dying one, before its members go.
    static void Forget(T* instance) { ReleaseCachedSingleton(s_instance, instance); }

private:
    // Constant-initialised: usable from any static initialisation, whatever the order of the source files.
    static constinit inline std::atomic<T*> s_instance{nullptr};
};

}  // namespace Tessarin::Tools
