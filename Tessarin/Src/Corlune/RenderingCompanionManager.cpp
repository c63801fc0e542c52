/*
 * Brackets a rendering pass with a scope: construction begins it on the companion and destruction
 * ends it, which gives back the lock that BeginRendering holds.
 */
#include "Corlune/RenderingCompanionManager.h"

#include "Corlune/RenderingCompanion.h"
#include "GLUI/IGL/IGLWindow.h"

namespace Tessarin::Corlune {

// Uses the window's own companion; a null window becomes a null companion, which the other
// constructor turns away.
RenderingCompanionManager::RenderingCompanionManager(UI::IGLWindow* window, float sizeFactor, bool ownTokensLast)
    : RenderingCompanionManager(window != nullptr ? &window->GetRenderingCompanion() : nullptr, window, sizeFactor,
                                ownTokensLast)
{
}

RenderingCompanionManager::RenderingCompanionManager(RenderingCompanion* companion, UI::IGLWindow* window,
                                                     float sizeFactor, bool ownTokensLast)
{
    // Returning before m_companion is assigned means no pass was begun, and the destructor then
    // ends none.
    if (companion == nullptr || window == nullptr)
        return;
    Tools::Box3D<float> region;
    window->GetRegion(region);
    const float detailLevel = window->GetDetailLevel();
    const float renderScale = window->GetRenderScale();
    const float sceneScale = window->GetSceneScale();
    m_companion = companion;
    m_window = window;
    m_companion->BeginRendering(window, window->GetFollowedWorkflow(), sceneScale, renderScale, region, sizeFactor,
                                detailLevel, ownTokensLast);
}

RenderingCompanionManager::~RenderingCompanionManager()
{
    if (m_companion != nullptr)
        m_companion->EndRendering(m_window);
}

}  // namespace Tessarin::Corlune
