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

void RenderingCompanion::FreeMemory()
{
    Tools::MutexLock lock(&m_items, "RenderingCompanion::FreeMemory()");
    m_items.clear();
}

}  // namespace Tessarin::Corlune
