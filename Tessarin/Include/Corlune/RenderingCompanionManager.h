#pragma once

namespace Tessarin::UI {
class IGLWindow;
}

namespace Tessarin::Corlune {

class RenderingCompanion;

// One drawing pass of a window for a scope: the window's region, scales and detail level become the pass
// parameters of its companion, and the window's workflow gives the frame its selection snapshot. Without a window
// or a companion it does nothing.
class RenderingCompanionManager {
public:
    explicit RenderingCompanionManager(UI::IGLWindow* window, float sizeFactor = 1.0f, bool ownTokensLast = false);
    RenderingCompanionManager(RenderingCompanion* companion, UI::IGLWindow* window, float sizeFactor = 1.0f,
                              bool ownTokensLast = false);
    RenderingCompanionManager(const RenderingCompanionManager&) = delete;
    RenderingCompanionManager& operator=(const RenderingCompanionManager&) = delete;
    virtual ~RenderingCompanionManager();

private:
    RenderingCompanion* m_companion = nullptr;
    UI::IGLWindow* m_window = nullptr;
};

}  // namespace Tessarin::Corlune
