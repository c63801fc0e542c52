#include "GLUI/IGL/Tessarin_Internal_GLTracking.h"

#include "Tools/ReaderLock.h"
#include "Tools/SingletonAccess.h"
#include "Tools/WriterLock.h"
#include "GLUI/IGL/IGL.h"

namespace Tessarin::UI {

TESSARIN_CLASS_ID(Tessarin_Internal_GLTracking)

namespace {

constexpr int32_t kDestructionSequence = -1300;

std::atomic<Tessarin_Internal_GLTracking*> g_cached{nullptr};
Tools::SingletonCleanup<Tessarin_Internal_GLTracking> g_cleanup(g_cached);

}  // namespace

Tessarin_Internal_GLTracking::~Tessarin_Internal_GLTracking()
{
    Tools::ReleaseCachedSingleton(g_cached, this);
}

Type::ClassID Tessarin_Internal_GLTracking::GetClassID()
{
    return ClassID_Tessarin_Internal_GLTracking();
}

Tessarin_Internal_GLTracking* Tessarin_Internal_GLTracking::GetInstance()
{
    return Tools::ObtainSingleton(g_cached, ClassID_Tessarin_Internal_GLTracking(), kDestructionSequence);
}

void Tessarin_Internal_GLTracking::Add(IGL* surface, const char* who)
{
    Tools::WriterLock lock(&m_surfaces, who);
    m_surfaces[surface] = true;
    m_count.store(m_surfaces.size(), std::memory_order_release);
}

void Tessarin_Internal_GLTracking::Remove(IGL* surface, const char* who)
{
    Tools::WriterLock lock(&m_surfaces, who);
    m_surfaces.erase(surface);
    m_count.store(m_surfaces.size(), std::memory_order_release);
}

bool Tessarin_Internal_GLTracking::Contains(const void* pointer)
{
    if (m_count.load(std::memory_order_acquire) == 0)
        return false;
    // Only the address is compared; nothing is reached through it.
    IGL* key = static_cast<IGL*>(const_cast<void*>(pointer));
    Tools::ReaderLock lock(&m_surfaces, "IsValidIGLPointer()");
    return m_surfaces.find(key) != m_surfaces.end();
}

}  // namespace Tessarin::UI
