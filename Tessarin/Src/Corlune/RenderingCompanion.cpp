#include "Corlune/RenderingCompanion.h"

#include "Tools/MutexLock.h"

namespace Tessarin::Corlune {

void RenderingCompanion::AddTransparentItem(const TextToken& label)
{
    TransparentItem item;
    item.label = label;
    item.viewing.Update();
    item.state.Capture(GL::StateSnapshot::All);
    Tools::MutexLock lock(&m_items, "RenderingCompanion::AddTransparentItem()");
    m_items.push_back(std::move(item));
}

std::vector<RenderingCompanion::TransparentItem> RenderingCompanion::GetTransparentItems()
{
    Tools::MutexLock lock(&m_items, "RenderingCompanion::GetTransparentItems()");
    return m_items;
}

void RenderingCompanion::BeginRendering(const RenderingParams& parameters)
{
    // Held until the pass ends, so that a pick from another thread waits for the frame.
    m_rendering.Lock("RenderingCompanion::BeginRendering()").IsTrue();
    ++m_rendering.nesting;
    m_rendering.current = parameters;
}

void RenderingCompanion::EndRendering(UI::IGLWindow* window)
{
    if (m_rendering.nesting <= 0)
        return;
    if (m_rendering.nesting == 1) {
        RenderTokens(window);
        TransparentTokens::FreeMemory();
    }
    --m_rendering.nesting;
    m_rendering.Unlock().IsTrue();
}

RenderingCompanion::RenderingParams RenderingCompanion::GetRenderingParams()
{
    Tools::MutexLock lock(&m_rendering, "RenderingCompanion::GetRenderingParams()");
    return m_rendering.current;
}

void RenderingCompanion::Pick(const UI::PickRecord2D&, UI::PickResults&)
{
    // No overlay item answers picks yet; the lock still waits for a frame being drawn.
    Tools::MutexLock lock(&m_rendering, "RenderingCompanion::Pick");
}

void RenderingCompanion::AddAfterGLContextAction(std::function<void()> action)
{
    Tools::MutexLock lock(&m_afterGL, "RenderingCompanion::AddAfterGLContextAction()");
    m_afterGL.push_back(std::move(action));
}

void RenderingCompanion::OnPostProcessAfterGLContextRelease()
{
    std::vector<std::function<void()>> actions;
    {
        Tools::MutexLock lock(&m_afterGL, "RenderingCompanion::OnPostProcessAfterGLContextRelease()");
        actions.swap(m_afterGL);
    }
    // Without the lock: an action may queue the next one.
    for (const std::function<void()>& action : actions)
        action();
}

void RenderingCompanion::FreeMemory()
{
    {
        Tools::MutexLock lock(&m_rendering, "RenderingCompanion::FreeMemory()");
        TransparentTokens::FreeMemory();
    }
    Tools::MutexLock lock(&m_items, "RenderingCompanion::FreeMemory()");
    m_items.clear();
}

}  // namespace Tessarin::Corlune
