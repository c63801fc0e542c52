#pragma once

namespace Tessarin::UI {
class IGLWindow;
}

namespace Tessarin::Corlune {

class RenderingCompanion;

// One drawing pass of a window for a scope: the window's region, scales and detail level become the pass
// parameters of its companion. A null window makes nothing.
class RenderingCompanionManager {
public:
    explicit RenderingCompanionManager(UI::IGLWindow* window, float sizeFactor = 1.0f);
    RenderingCompanionManager(const RenderingCompanionManager&) = delete;
    RenderingCompanionManager& operator=(const RenderingCompanionManager&) = delete;
    virtual ~RenderingCompanionManager();

private:
    RenderingCompanion* m_companion = nullptr;
    UI::IGLWindow* m_window = nullptr;
};

}  // namespace Tessarin::Corlune
