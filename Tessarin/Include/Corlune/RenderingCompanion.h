#pragma once

#include "Corlune/TextToken.h"
#include "Corlune/TransparentTokens.h"
#include "GL/StateSnapshot.h"
#include "GL/ViewingState.h"
#include "Tools/Box3D.h"
#include "Tools/ProtectWithMutex.h"
#include "UI/IWindowBehavior.h"

#include <functional>
#include <vector>

namespace Tessarin::UI {
class PickResults;
struct PickRecord2D;
}  // namespace Tessarin::UI

namespace Tessarin::Corlune {

// The per-window collector of what a frame hands over to be drawn or done later: the transparent tokens of the
// frame, drawn farthest first when the outermost pass ends; the text labels, each with the viewing state and GL
// state of the moment it was handed over; the parameters of the pass being drawn; and the actions that must wait
// until the window's GL context is released. It is also its window's behaviour manager.
class RenderingCompanion : public TransparentTokens, public UI::WindowBehaviorManager {
public:
    // The scales and region of one drawing pass, as the window answered them when the pass began.
    struct RenderingParams {
        // The mean extent of the window's region / 1000.
        float sceneScale = 1.0f;
        float renderScale = 1.0f;
        float sizeFactor = 1.0f;
        // The world length of a one-pixel step in x plus that of one in y at the near plane.
        float detailLevel = 1.0f;
        Tools::Box3D<float> region;

        // How far n pixels reach in the world.
        float ScalePixels(int n) const { return detailLevel * float(n); }
    };

    struct TransparentItem {
        TextToken label;
        GL::ViewingState viewing;
        GL::StateSnapshot state;
    };

    RenderingCompanion() = default;
    RenderingCompanion(const RenderingCompanion&) = delete;
    RenderingCompanion& operator=(const RenderingCompanion&) = delete;
    ~RenderingCompanion() override = default;

    // Presses and releases are the window's own so far.
    void OnButtonDown(const UI::MouseEvent&, std::vector<UI::ISimpleWindowBehavior*>&, bool&) override {}
    void OnButtonUp(const UI::MouseEvent&, std::vector<UI::ISimpleWindowBehavior*>&, bool&) override {}

    // A drawing pass with these parameters; passes nest, and the parameters of the newest stay current after it
    // ends. The end of the outermost pass draws the queued tokens for the window and drops them.
    void BeginRendering(const RenderingParams& parameters);
    void EndRendering(UI::IGLWindow* window);
    RenderingParams GetRenderingParams();
    // Tests the overlay items of the last frame against the pick.
    void Pick(const UI::PickRecord2D& record, UI::PickResults& results);
    // Runs after the window's GL context is released, on the thread that released it.
    void AddAfterGLContextAction(std::function<void()> action);
    void OnPostProcessAfterGLContextRelease();

    // Needs the GL context the label is drawn for current: the matrices and state are read from it.
    void AddTransparentItem(const TextToken& label);
    std::vector<TransparentItem> GetTransparentItems();
    // Drops the tokens and items of the last frame.
    void FreeMemory() override;

private:
    struct RenderingData {
        int32_t nesting = 0;
        RenderingParams current;
    };

    Tools::ProtectWithMutex<std::vector<TransparentItem>> m_items;
    Tools::ProtectWithMutex<RenderingData> m_rendering;
    Tools::ProtectWithMutex<std::vector<std::function<void()>>> m_afterGL;
};

}  // namespace Tessarin::Corlune
