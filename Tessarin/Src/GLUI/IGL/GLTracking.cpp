/*
 * Keeps the addresses of living surfaces, so that a bare pointer can be tested without being
 * followed. Constructors add, destructors remove, and Contains looks up under a reader lock.
 */
#include "GLUI/IGL/Tessarin_Internal_GLTracking.h"

#include "Tools/ReaderLock.h"
#include "Tools/SingletonAccess.h"
#include "Tools/WriterLock.h"
#include "GLUI/IGL/IGL.h"

namespace Tessarin::UI {

namespace {

Tools::SingletonCleanup<Tessarin_Internal_GLTracking> g_cleanup;

}  // namespace

Tessarin_Internal_GLTracking::~Tessarin_Internal_GLTracking()
{
    Forget(this);
}

Tessarin_Internal_GLTracking* Tessarin_Internal_GLTracking::GetInstance()
{
    return Tessarin_Internal_GLTracking::Obtain();
}

void Tessarin_Internal_GLTracking::Add(IGL* surface, const char* who)
{
    Tools::WriterLock lock(&m_surfaces, who);
    m_surfaces[surface] = true;
    m_count.store(m_surfaces.size(), std::memory_order_release);
}

// Removing an absent surface does nothing; an IGLWindow is removed early and again by ~IGL.
void Tessarin_Internal_GLTracking::Remove(IGL* surface, const char* who)
{
    Tools::WriterLock lock(&m_surfaces, who);
    m_surfaces.erase(surface);
    m_count.store(m_surfaces.size(), std::memory_order_release);
}

bool Tessarin_Internal_GLTracking::Contains(const void* pointer)
{
    // Skips the lock while no surface is registered; the writers store the count before they
    // release theirs.
    if (m_count.load(std::memory_order_acquire) == 0)
        return false;
    // Only the address is compared; nothing is reached through it.
    IGL* key = static_cast<IGL*>(const_cast<void*>(pointer));
    Tools::ReaderLock lock(&m_surfaces, "IsValidIGLPointer()");
    return m_surfaces.find(key) != m_surfaces.end();
}

}  // namespace Tessarin::UI
