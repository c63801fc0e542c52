/*
 * Keeps a registry of GL objects and adds up the video memory they report. Insert and Remove
 * change the set under a writer lock, while Contains and the sum read it under a reader lock. The
 * free functions reach the registry through the singleton's Obtain.
 */
#include "GL/Tessarin_Internal_GLObjectsSingleton.h"

#include "GL/IGLObject.h"
#include "Tools/ReaderLock.h"
#include "Tools/SingletonAccess.h"
#include "Tools/WriterLock.h"

#include <algorithm>
#include <limits>

namespace Tessarin::GL {

namespace {

Tools::SingletonCleanup<Tessarin_Internal_GLObjectsSingleton> g_glObjectsCleanup;

}  // namespace

Tessarin_Internal_GLObjectsSingleton::~Tessarin_Internal_GLObjectsSingleton()
{
    Forget(this);
}

void Tessarin_Internal_GLObjectsSingleton::Insert(IGLObject* object)
{
    Tools::WriterLock lock(&m_objects, "GLObjectsSingleton::Insert()");
    m_objects.insert(object);
}

void Tessarin_Internal_GLObjectsSingleton::Remove(IGLObject* object)
{
    Tools::WriterLock lock(&m_objects, "GLObjectsSingleton::Remove()");
    m_objects.erase(object);
}

bool Tessarin_Internal_GLObjectsSingleton::Contains(const IGLObject* object)
{
    Tools::ReaderLock lock(&m_objects, "GLObjectsSingleton::Contains()");
    return m_objects.count(const_cast<IGLObject*>(object)) != 0;
}

int Tessarin_Internal_GLObjectsSingleton::EstimateTotalVRAMFootprint()
{
    Tools::ReaderLock lock(&m_objects, "GLObjectsSingleton::EstimateTotalVRAMFootprint()");
    uint64_t total = 0;
    // GetVRAMFootprint runs while the reader lock is held; null entries count as nothing.
    for (IGLObject* object : m_objects)
        if (object != nullptr)
            total += object->GetVRAMFootprint();
    // The sum is kept in 64 bits and capped before narrowing, so 3221225472 bytes are reported as
    // 2147483647 and not as a negative number.
    return static_cast<int>(std::min<uint64_t>(total, std::numeric_limits<int32_t>::max()));
}

Tessarin_Internal_GLObjectsSingleton* GetGLObjectsSingleton()
{
    return Tessarin_Internal_GLObjectsSingleton::Obtain();
}

int GetTotalVRAMFootprint()
{
    Tessarin_Internal_GLObjectsSingleton* registry = GetGLObjectsSingleton();
    // A null registry gives a footprint of 0.
    return registry != nullptr ? registry->EstimateTotalVRAMFootprint() : 0;
}

}  // namespace Tessarin::GL
