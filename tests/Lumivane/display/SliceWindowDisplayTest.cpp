// The three slice views, each in a top-level window on the X server with a small CT loaded: the pixels of the slice,
// of the enlarged view's grey bands, letters and overlay, and the view menu of a right click through the server.
#include "Support/SliceWindowFixtures.h"
#include "Support/MenuTexts.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace SliceViewDisplayTest {

using Overlay = SliceWindow::OverlayLayer;

// The plane kind (0 axial, 1 coronal, 2 sagittal) is the test's parameter.
class SliceViewOnDisplay : public LumivaneTest::SliceViewShownTest, public ::testing::WithParamInterface<int> {
protected:
    SliceViewOnDisplay() : SliceViewShownTest(GetParam()) {}

    void SetUp() override
    {
        Platform::Testing::ResetInput();
        SliceViewShownTest::SetUp();
        SelectTab(2);
    }
    void TearDown() override
    {
        SliceViewShownTest::TearDown();
        Platform::Testing::ResetInput();
    }
    // The client area of a capture, from its top-left corner inside the view's edge.
    struct Client {
        Platform::Testing::Image image;
        int edge;
        COLORREF At(int x, int y) const { return image.At(edge + x, edge + y); }
    };
    Client CaptureClient()
    {
        Platform::Testing::Image image = Capture();
        const int edge = (image.width - view.GetClientRectangle().size.x) / 2;
        return {std::move(image), edge};
    }
};

int Channel(COLORREF p, int channel)
{
    return channel == 0 ? GetRValue(p) : channel == 1 ? GetGValue(p) : GetBValue(p);
}

TEST_P(SliceViewOnDisplay, TheSliceFillsTheMiddleAndTheEnlargedViewBlendsItsBandsAndDrawsItsLetters)
{
    const int width = view.GetClientRectangle().size.x, height = view.GetClientRectangle().size.y;
    Redraw();
    ASSERT_TRUE(view.Overlays().empty());
    const Client small = CaptureClient();
    // The slice covers the middle of the fitted view: nothing of the white background is left there.
    int background = 0, sampled = 0;
    for (int y = height / 2 - 10; y <= height / 2 + 10; ++y)
        for (int x = width / 2 - 10; x <= width / 2 + 10; ++x) {
            background += small.At(x, y) == RGB(255, 255, 255) ? 1 : 0;
            ++sampled;
        }
    EXPECT_EQ(background, 0) << "of " << sampled << " pixels in the middle";

    // The layout that enlarges this plane's view.
    Choose(SelectionSet_MainWorkflowBase::ActiveConfiguration(), GetParam() + 1);
    Redraw();
    EXPECT_EQ(view.Overlays(), (std::vector<Overlay>{Overlay::PrimitiveIndex, Overlay::OrientationLetters,
                                                     Overlay::Logo, Overlay::BottomLine}));
    const Client large = CaptureClient();
    // The bands are half-transparent 0.75 grey over the same picture: at the corners of the top and bottom bands and
    // the ends of the side bands, away from the letters and the logo.
    const double grey = 255 * 0.75;
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{2, height - 3}, std::pair{2, 30}, std::pair{width - 3, 30}})
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(Channel(large.At(x, y), channel), 0.5 * Channel(small.At(x, y), channel) + 0.5 * grey, 4)
                << x << ", " << y << " channel " << channel;
    // Each letter is black ink on its band's centre, much darker than the band there.
    auto inkAround = [&](int cx, int cy) {
        int n = 0;
        for (int y = cy - 6; y <= cy + 6; ++y)
            for (int x = cx - 6; x <= cx + 6; ++x) {
                const int band = int(0.5 * GetGValue(small.At(x, y)) + 0.5 * grey);
                n += GetGValue(large.At(x, y)) < band - 60 ? 1 : 0;
            }
        return n;
    };
    for (const auto& [x, y] : {std::pair{width / 2, 8}, std::pair{width / 2, height - 9}, std::pair{8, height / 2},
                               std::pair{width - 9, height / 2}})
        EXPECT_GT(inkAround(x, y), 3) << "a letter at " << x << ", " << y;
}

TEST_P(SliceViewOnDisplay, ARightClickThroughTheServerShowsTheViewMenuOfThePlane)
{
    Redraw();
    POINT centre{kWidth / 2, kHeight / 2};
    ASSERT_TRUE(ClientToScreen(view.GetHandle(), &centre));
    Platform::Testing::InjectMouseMove(centre);
    Platform::Testing::InjectClick(centre, Platform::Testing::MouseButton::Right);
    std::vector<Tessarin::UI::IMenu*> shown;
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        for (Tessarin::UI::IMenu* menu : view.TakePopups())
            shown.push_back(menu);
        return !shown.empty();
    }));
    ASSERT_EQ(shown, std::vector<Tessarin::UI::IMenu*>{&view.GetViewMenu()});
    const char* names[] = {"Axial", "Coronal", "Sagittal"};
    const std::string name = names[GetParam()];
    Tessarin::UI::IMenu& menu = view.GetViewMenu();
    ASSERT_EQ(LumivaneTest::MenuTexts(menu, 0), (std::vector<std::string>{"Reset " + name + " View", "&Capture"}));
    EXPECT_EQ(LumivaneTest::MenuTexts(menu, menu.GetItems(0)[1]),
              std::vector<std::string>{"Capture Image (" + name + ")"});
}

INSTANTIATE_TEST_SUITE_P(EachPlane, SliceViewOnDisplay, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Axial" : info.param == 1 ? "Coronal" : "Sagittal");
                         });

}  // namespace SliceViewDisplayTest
