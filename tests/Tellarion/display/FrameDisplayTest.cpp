/*
 * Builds the patient-and-tabs frame in a real top-level window and checks where its controls land
 * and what the logo looks like. A splash bundle is packed into a temporary folder and opened as
 * the application's resources before the frame is laid out, since the logo picture comes from
 * there. Placement is compared through window handles, colour through a screen capture. Drawing
 * happens on a shared rendering thread, so the capture waits until that thread has caught up.
 */
#include "MessagePump.h"
#include "ScreenFixture.h"
#include "SplashBundle.h"

#include "Platform/Testing.h"
#include "Tellarion/ScreenBases/TellarionWorkflowBase.h"
#include "Tools/Image2DRgba.h"
#include "Tools/ThreadEvent.h"
#include "GLUI/IGL/GLCallbackThreads.h"

#include <filesystem>

using namespace ScreenTest;

namespace {

class ShownFrame : public TellarionWorkflowBase {
public:
    // The controls are reached through inheritance, and only handles are given out, so the test
    // judges real windows and not the layout's own records.
    HWND Logo() { return m_imgTellarionLogo.GetHandle(); }
    bool LogoDrawn() { return m_imgTellarionLogo.GetDrawnScaleY() > 0; }
    HWND PanelTabs() { return m_tabTellarion.GetHandle(); }
    HWND TopTabs() { return m_tabTop.GetHandle(); }
    HWND CloseButton() { return m_butCloseTellarion.GetHandle(); }
};

// Every frame asked for so far is on its window.
void DrainFrameRendering()
{
    // Pending messages run first, because handling them may be what asks for another frame.
    Platform::Testing::RunUntilIdle();
    Tessarin::Tools::ThreadEvent done(false);
    // The callback does nothing but set the event, so the wait ends once the rendering thread has
    // got as far as this entry. It is given the address of a local, which is why the function must
    // not return before Wait has.
    Tessarin::UI::RunOnSharedRenderingThread(
        nullptr, nullptr, nullptr, &done, 99,
        [](void* event, int32_t, bool) { static_cast<Tessarin::Tools::ThreadEvent*>(event)->Set(); }, false, false);
    done.Wait();
    Platform::Testing::RunUntilIdle();
}

using FrameOnScreen = TopLevelScreenTest;

}  // namespace

TEST_F(FrameOnScreen, ThePanelShowsTheBundlesLogoBesideItsTabsAndCloseButton)
{
    LumivaneTest::TempFolder packed;
    const std::string bundle = PackSplashBundle(packed);
    ASSERT_FALSE(bundle.empty());
    LumivaneTest::RunningApplication application;
    ASSERT_TRUE(application.GetResources().Open(Tessarin::Tools::FilePath(bundle)));

    ASSERT_TRUE(UITest::MakeTopLevel(m_window, "Frame", RECT{20, 20, 20 + 1340, 20 + 892}));
    ShownFrame frame;
    frame.Tessarin::UI::PivraLayout::SetFontScale(0);
    ASSERT_TRUE(frame.UpdateLayout(&m_window));
    frame.SetActiveConfiguration(2);
    frame.SetRectangle(m_window.GetClientRectangle());
    Platform::Testing::RunUntilIdle();

    // Only the middle design is filled in, as index 1 is the one compared. The columns add up to
    // the client width: the close button covers 844 to 864, then a gap of 4, then the panel from
    // 868 to 868 + 472 = 1340.
    const Row rows[] = {
        {"m_tabTop", "0", "9", "27", {{}, {0, 0, 1340, 20}, {}}},
        {"m_butCloseTellarion", "2", "9", "9", {{}, {844, 24, 20, 868}, {}}},
        {"m_tabTellarion", "0", "9", "27", {{}, {868, 104, 472, 20}, {}}},
        {"m_imgTellarionLogo", "0", "9", "27", {{}, {868, 24, 472, 76}, {}}},
    };
    // Same order as the rows, since one index walks both arrays.
    const HWND windows[] = {frame.TopTabs(), frame.CloseButton(), frame.PanelTabs(), frame.Logo()};
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].member);
        EXPECT_TRUE(IsWindowVisible(windows[i]));
        ExpectWindowAtDesign(windows[i], rows[i], 1);
    }

    InvalidateRect(frame.Logo(), nullptr, FALSE);
    // A drawn scale above zero shows that the logo has been painted at least once; a capture
    // before that could show an empty window.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return frame.LogoDrawn(); }));
    DrainFrameRendering();
    const Platform::Testing::Image logo = Platform::Testing::CaptureWindow(frame.Logo());
    // The logo window is 472 by 76, so (236, 38) is its centre, away from the edges. The tolerance
    // of 12 per channel leaves room for scaling and blending.
    const COLORREF middle = logo.At(236, 38);
    EXPECT_NEAR(GetRValue(middle), kSplashGreen.red, 12);
    EXPECT_NEAR(GetGValue(middle), kSplashGreen.green, 12);
    EXPECT_NEAR(GetBValue(middle), kSplashGreen.blue, 12);
}
