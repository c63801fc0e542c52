#include "Corlune/RenderingCompanionManager.h"

#include "Corlune/RenderingCompanion.h"
#include "UI/IGLWindow.h"

namespace Tessarin::Corlune {

RenderingCompanionManager::RenderingCompanionManager(UI::IGLWindow* window, float sizeFactor)
{
    if (window == nullptr)
        return;
    RenderingCompanion::RenderingParams parameters;
    window->GetRegion(parameters.region);
    parameters.sceneScale = window->GetSceneScale();
    parameters.renderScale = window->GetRenderScale();
    parameters.sizeFactor = sizeFactor;
    parameters.detailLevel = window->GetDetailLevel();
    m_companion = &window->GetRenderingCompanion();
    m_window = window;
    m_companion->BeginRendering(parameters);
}

RenderingCompanionManager::~RenderingCompanionManager()
{
    if (m_companion != nullptr)
        m_companion->EndRendering(m_window);
}

}  // namespace Tessarin::Corlune
