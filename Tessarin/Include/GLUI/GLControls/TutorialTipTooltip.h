#pragma once

#include "GLUI/GLControls/Tooltip.h"
#include "Workflow/IWorkflow.h"

namespace Tessarin::UI {

// The library's tooltip as the window a workflow shows its tutorial tips in. Linking the tooltip in makes it the
// tip window of every workflow.
class TutorialTipTooltip : public Workflow::ITutorialTipWindow {
public:
    bool IsTipVisible() override;
    void ShowTip(const std::string& text, const Tools::Vector2D<int>& position, float pointSize, IWindow* owner,
                 int32_t margin, const Tools::Vector2D<int>& textOffset,
                 const Tools::Box2D<int>& hotRectangle) override;
    void HideTip() override;
    Tooltip& GetTooltip() { return m_tooltip; }

    // Sets the maker of every workflow's tip window to this class.
    static void ServeTutorialTips();

private:
    Tooltip m_tooltip;
};

}  // namespace Tessarin::UI
