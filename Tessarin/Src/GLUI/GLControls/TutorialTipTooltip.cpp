/*
 * Adapts a tooltip to the tutorial tip interface of the workflows: showing, hiding and the
 * visibility query go to one member tooltip, and a registered maker creates an adapter per
 * request.
 */
#include "GLUI/GLControls/TutorialTipTooltip.h"

#include <memory>

namespace Tessarin::UI {

bool TutorialTipTooltip::IsTipVisible()
{
    return m_tooltip.IsVisible();
}

void TutorialTipTooltip::ShowTip(const std::string& text, const Tools::Vector2D<int>& position, float pointSize,
                                 IWindow* owner, int32_t margin, const Tools::Vector2D<int>& textOffset,
                                 const Tools::Box2D<int>& hotRectangle)
{
    // Has no effect while the tip is visible or a window of the calling thread holds the capture.
    m_tooltip.ShowTip(text, position, pointSize, owner, margin, textOffset, hotRectangle);
}

void TutorialTipTooltip::HideTip()
{
    m_tooltip.Dismiss();
}

void TutorialTipTooltip::ServeTutorialTips()
{
    Workflow::IWorkflow::SetTutorialTipWindowMaker(
        []() -> std::unique_ptr<Workflow::ITutorialTipWindow> { return std::make_unique<TutorialTipTooltip>(); });
}

}  // namespace Tessarin::UI
