#include "GLWindowFixture.h"

#include "GLUI/GLControls/TutorialTipTooltip.h"
#include "Workflow/IWorkflow.h"

#include <cmath>

using namespace UIGLTest;
using Tessarin::UI::TutorialTipTooltip;

namespace {

class TipScreen : public Tessarin::Workflow::IWorkflow {
public:
    bool BuildLayout(IWindow*) override { return true; }
};

class TutorialTipTooltipTest : public GLWindowTest {
protected:
    void SetUp() override
    {
        GLWindowTest::SetUp();
        ASSERT_TRUE(UITest::MakeTopLevel(owner, "Owner", RECT{60, 300, 261, 451}));
        Platform::Testing::RunUntilIdle();
    }
    void TearDown() override
    {
        ReleaseCapture();
        owner.Destroy();
        GLWindowTest::TearDown();
    }

    UITest::ColourWindow owner;
};

}  // namespace

TEST_F(TutorialTipTooltipTest, AWorkflowShowsItsTipInTheLibrarysTooltipAtTheAnchor)
{
    TipScreen root;
    Tessarin::Workflow::IWorkflow::TutorialTip tip;
    tip.m_window = &owner;
    tip.m_text = "Pressing the 'Axial' button will enlarge the axial slice window.";
    tip.m_idleSeconds = 0;
    root.AddTutorialTip(tip);
    root.ShowTutorialTipsInTree();
    Platform::Testing::RunUntilIdle();

    auto* window = dynamic_cast<TutorialTipTooltip*>(root.GetTutorialTipWindow());
    ASSERT_NE(window, nullptr) << "linking the tooltip in makes it the tip window";
    ASSERT_TRUE(window->IsTipVisible());
    RECT client{};
    GetClientRect(owner.GetHandle(), &client);
    POINT anchor{static_cast<LONG>(std::trunc(client.right * 0.33f)),
                 static_cast<LONG>(std::trunc(client.bottom * 0.66f))};
    ClientToScreen(owner.GetHandle(), &anchor);
    RECT shown{};
    ASSERT_TRUE(GetWindowRect(window->GetTooltip().GetHandle(), &shown));
    EXPECT_EQ(shown.left, anchor.x);
    EXPECT_EQ(shown.top, anchor.y);
    EXPECT_EQ(window->GetTooltip().GetEffectiveFontSize(), 9.0f);
}
