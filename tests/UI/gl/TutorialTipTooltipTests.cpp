/*
 * Checks when and where a workflow's tutorial tip appears. The fixture opens an owner window, and
 * the test registers a tip for it, then asks for the tips twice, with the pointer first outside
 * the window and then inside. Messages are pumped after each request, before the tooltip's state
 * is read.
 */
#include "GLWindowFixture.h"

#include "GLUI/GLControls/TutorialTipTooltip.h"
#include "Workflow/IWorkflow.h"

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

// The tip shows just below the pointer, and only while the pointer is over the tip's window.
TEST_F(TutorialTipTooltipTest, AWorkflowShowsItsTipInTheLibrarysTooltipBelowThePointerOverItsWindow)
{
    TipScreen root;
    Tessarin::Workflow::IWorkflow::TutorialTip tip;
    tip.m_window = &owner;
    tip.m_text = "Pressing the 'Axial' button will enlarge the axial slice window.";
    tip.m_idleSeconds = 0;
    root.AddTutorialTip(tip);
    // The owner spans x 60 to 261 and y 300 to 451, so (30, 30) lies outside it and (140, 350)
    // below lies inside.
    SetCursorPos(30, 30);
    root.ShowTutorialTipsInTree();
    Platform::Testing::RunUntilIdle();
    auto* window = dynamic_cast<TutorialTipTooltip*>(root.GetTutorialTipWindow());
    ASSERT_NE(window, nullptr) << "linking the tooltip in makes it the tip window";
    EXPECT_FALSE(window->IsTipVisible()) << "the pointer is over another window";

    SetCursorPos(140, 350);
    root.ShowTutorialTipsInTree();
    Platform::Testing::RunUntilIdle();
    ASSERT_TRUE(window->IsTipVisible());
    RECT shown{};
    ASSERT_TRUE(GetWindowRect(window->GetTooltip().GetHandle(), &shown));
    // The left edge is the pointer's x, and the top is 20 pixels under its y: 350 + 20 = 370.
    EXPECT_EQ(shown.left, 140);
    EXPECT_EQ(shown.top, 370) << "just below the pointer's arrow";
    EXPECT_EQ(window->GetTooltip().GetEffectiveFontSize(), 9.0f);
}
