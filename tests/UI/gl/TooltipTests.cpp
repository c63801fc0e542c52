#include "GLWindowFixture.h"

#include "Corlune/Text/FontStyle.h"
#include "Corlune/Text/TextureFont.h"
#include "UI/SystemColor.h"
#include "GLUI/GLControls/Tooltip.h"

#include <cmath>
#include <string>
#include <vector>

using namespace UIGLTest;
using Tessarin::UI::Tooltip;

namespace {

using Point = IWindow::Point;
using TipBox = IWindow::Rectangle;

// A top-level library window that writes down the clicks and keys it receives.
class ReceivingWindow : public UITest::ColourWindow {
public:
    std::vector<Point> leftDowns;
    std::vector<Point> moves;
    int leaves = 0;
    std::vector<int32_t> keys;
    void OnLeftButtonDown(const Point& position, int32_t) override { leftDowns.push_back(position); }
    void OnMouseMove(const Point& position, int32_t) override { moves.push_back(position); }
    void OnMouseLeave(const Point&, int32_t) override { ++leaves; }
    void OnKeyDown(int32_t key) override { keys.push_back(key); }
};

// A tip whose text measures 100 x 14 pixels at any size.
class FixedTextTooltip : public Tooltip {
protected:
    Tessarin::Tools::Vector2D<float> MeasureTip(const std::string&, float) override
    {
        return Tessarin::Tools::Vector2D<float>(100.0f, 14.0f);
    }
};

COLORREF SystemColorRef(uint32_t index)
{
    const auto colour = Tessarin::UI::GetSystemColor(index);
    auto byte = [](float value) { return static_cast<int>(std::lround(value * 255.0f)); };
    return RGB(byte(colour.red), byte(colour.green), byte(colour.blue));
}

class TooltipTest : public GLWindowTest {
protected:
    void SetUp() override
    {
        GLWindowTest::SetUp();
        ASSERT_TRUE(UITest::MakeTopLevel(other, "Other", RECT{500, 300, 700, 450}));
        ASSERT_TRUE(UITest::MakeTopLevel(owner, "Owner", RECT{60, 300, 260, 450}));
        Platform::Testing::RunUntilIdle();
    }
    void TearDown() override
    {
        ReleaseCapture();
        other.Destroy();
        owner.Destroy();
        GLWindowTest::TearDown();
    }

    void Show(Tooltip& tip, const std::string& text, Point position, const TipBox& hot = TipBox(0, 0, 0, 0),
              float fontSize = 9.0f)
    {
        tip.ShowTip(text, position, fontSize, &owner, 3, Point(2, 1), hot);
        Platform::Testing::RunUntilIdle();
    }
    static bool Shown(Tooltip& tip) { return tip.GetHandle() != nullptr && tip.IsVisible(); }
    // A hide asked while the tip's context is current here may be carried out by the end of a frame on the
    // rendering thread, through this thread's messages: pumps until the tip is hidden.
    static bool Hidden(Tooltip& tip)
    {
        return LumivaneTest::PumpMessagesUntil([&] { return !Shown(tip); });
    }
    void Move(int x, int y)
    {
        Platform::Testing::InjectMouseMove(POINT{x, y});
        Platform::Testing::RunUntilIdle();
    }

    ReceivingWindow other;
    ReceivingWindow owner;
};

}  // namespace

TEST_F(TooltipTest, ATipIsShownOnlyWhileNoWindowHoldsTheCapture)
{
    Tooltip tip;
    other.SetCapture();
    Show(tip, "Drag in progress", Point(300, 120));
    EXPECT_FALSE(Shown(tip)) << "another window holds the capture";
    other.ReleaseCapture();

    // A platform control's pop-up holds the mouse too: the open list of a drop-down stays open under the pointer.
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 120,
                                 other.GetHandle(), nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Row"));
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    Show(tip, "Over an open list", Point(300, 120));
    EXPECT_FALSE(Shown(tip)) << "an open drop-down list holds the capture";
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the tip closed the list";
    DestroyWindow(combo);
    Platform::Testing::RunUntilIdle();

    Show(tip, "First", Point(300, 120));
    ASSERT_TRUE(Shown(tip));
    EXPECT_EQ(::GetCapture(), nullptr) << "the tip takes no capture";
    const TipBox first = tip.GetPosition();
    Show(tip, "A second tip with a much longer text", Point(320, 160));
    EXPECT_EQ(tip.GetPosition().GetX(), first.GetX()) << "a second tip while one is shown is ignored";
    EXPECT_EQ(tip.GetPosition().GetWidth(), first.GetWidth());
}

TEST_F(TooltipTest, TheWindowFitsTheTextWithTheMarginOnEverySide)
{
    FixedTextTooltip fixed;
    Show(fixed, "measured as 100 x 14", Point(310, 130));
    ASSERT_TRUE(Shown(fixed));
    // The position is a point of the screen.
    RECT rectangle{};
    ASSERT_TRUE(GetWindowRect(fixed.GetHandle(), &rectangle));
    EXPECT_EQ(rectangle.left, 310);
    EXPECT_EQ(rectangle.top, 130);
    EXPECT_EQ(rectangle.right - rectangle.left, 107);
    EXPECT_EQ(rectangle.bottom - rectangle.top, 21);
    fixed.OnMouseLeave(Point(0, 0), 0);
    Platform::Testing::RunUntilIdle();
    EXPECT_FALSE(Shown(fixed)) << "leaving the tip hides it";

    // A size of 0 stands for the widget font size, for the window as for the text.
    Tooltip widgetSized;
    Show(widgetSized, "Widget font size", Point(310, 130), TipBox(0, 0, 0, 0), 0.0f);
    ASSERT_TRUE(Shown(widgetSized));
    const float expected = std::trunc(widgetSized.GetFontSize() + 0.5f);
    ASSERT_GT(expected, 0.0f);
    EXPECT_EQ(widgetSized.GetEffectiveFontSize(), expected);
    // Measured in the font made at that size, as the tip makes it.
    Tessarin::Corlune::TextureFont font;
    font.Create(nullptr, Tessarin::Corlune::FontStyle(), expected);
    const auto box = font.GetTextBox("Widget font size", expected, 1.0f, 1024.0f);
    ASSERT_GT(box.height, 0.0f);
    EXPECT_EQ(widgetSized.GetPosition().GetHeight(), static_cast<int>(std::trunc(box.height + 0.5f)) + 7);
    EXPECT_EQ(widgetSized.GetPosition().GetWidth(), static_cast<int>(std::trunc(box.width + 0.5f)) + 7);
}

TEST_F(TooltipTest, TheTipDrawsItsTextOnTheTooltipBackground)
{
    Tooltip tip;
    Show(tip, "WWWW", Point(300, 120));
    ASSERT_TRUE(Shown(tip));
    Settle();
    const Platform::Testing::Image image = Platform::Testing::CaptureWindow(tip.GetHandle());
    ASSERT_GT(image.width, 8);
    ASSERT_GT(image.height, 8);
    const COLORREF background = SystemColorRef(10);
    const COLORREF text = SystemColorRef(11);
    ASSERT_NE(background, text);
    int backgroundPixels = 0;
    int darker = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const COLORREF pixel = image.At(x, y);
            backgroundPixels += pixel == background;
            darker += GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) <
                      GetRValue(background) + GetGValue(background) + GetBValue(background) - 120;
        }
    EXPECT_GT(backgroundPixels, image.width * image.height / 2) << "cleared to COLOR_INFOBK";
    EXPECT_GT(darker, 10) << "the text is drawn in COLOR_INFOTEXT";
    EXPECT_EQ(image.At(image.width - 3, image.height - 3), background) << "the margin stays background";
}

// The owner spans 60..260 x 300..450 on the screen; the tip and its hot rectangle lie inside it.
TEST_F(TooltipTest, TheThirdMoveOutsideTheTipAndItsHotRectangleHidesItAndLeavingTheOwnerHidesItAtOnce)
{
    Move(90, 320);
    Tooltip tip;
    Show(tip, "Hot", Point(80, 310), TipBox(150, 380, 50, 50));
    ASSERT_TRUE(Shown(tip));
    RECT where{};
    ASSERT_TRUE(GetWindowRect(tip.GetHandle(), &where));
    Move(where.left + 2, where.top + 2);
    Move(160, 390);
    Move(199, 429);
    Move(150, 380);
    EXPECT_EQ(tip.GetLeaveCount(), 0) << "moves inside the tip and the hot rectangle do not count";
    Move(200, 400);
    Move(70, 440);
    EXPECT_TRUE(Shown(tip)) << "the right edge of the hot rectangle is outside; two moves keep the tip";
    EXPECT_EQ(tip.GetLeaveCount(), 2);
    Move(160, 400);
    EXPECT_TRUE(Shown(tip)) << "moves inside reset nothing";
    Move(71, 440);
    EXPECT_TRUE(Hidden(tip));
    EXPECT_FALSE(tip.IsHidePending());

    Move(90, 320);
    Show(tip, "Left behind", Point(80, 310));
    ASSERT_TRUE(Shown(tip));
    Move(300, 320);
    EXPECT_TRUE(Hidden(tip)) << "one move off the owner window";
}

// The tip takes no input: the window beneath it gets the moves over the tip at its own client points, and is
// neither left nor entered anew meanwhile.
TEST_F(TooltipTest, TheWindowBeneathATipTakesTheMovesOverItAndIsNotLeft)
{
    Move(90, 320);
    Tooltip tip;
    Show(tip, "Passing moves on", Point(80, 310));
    ASSERT_TRUE(Shown(tip));
    const size_t before = owner.moves.size();
    const int leaves = owner.leaves;
    RECT where{};
    ASSERT_TRUE(GetWindowRect(tip.GetHandle(), &where));
    Move(where.left + 2, where.top + 2);
    EXPECT_TRUE(Shown(tip));
    ASSERT_EQ(owner.moves.size(), before + 1) << "the move over the tip stays with it";
    const Point expected = owner.ScreenToClientPoint(Point(where.left + 2, where.top + 2));
    EXPECT_EQ(owner.moves.back().x, expected.x);
    EXPECT_EQ(owner.moves.back().y, expected.y);
    EXPECT_EQ(owner.leaves, leaves) << "the window beneath the tip was left";
}

TEST_F(TooltipTest, AClickElsewhereHidesTheTipAndReachesTheWindowThereAndKeysGoToTheOwner)
{
    Tooltip tip;
    Show(tip, "Click", Point(300, 120));
    ASSERT_TRUE(Shown(tip));
    Platform::Testing::InjectClick(POINT{540, 330});
    Platform::Testing::RunUntilIdle();
    EXPECT_TRUE(Hidden(tip));
    ASSERT_EQ(other.leftDowns.size(), 1u);
    const Point expected = other.ScreenToClientPoint(Point(540, 330));
    EXPECT_EQ(other.leftDowns[0].x, expected.x);
    EXPECT_EQ(other.leftDowns[0].y, expected.y);

    Show(tip, "Key", Point(300, 120));
    ASSERT_TRUE(Shown(tip));
    tip.OnKeyDown(VK_ESCAPE);
    Platform::Testing::RunUntilIdle();
    EXPECT_TRUE(Hidden(tip));
    ASSERT_EQ(owner.keys.size(), 1u);
    EXPECT_EQ(owner.keys[0], VK_ESCAPE);
}

TEST_F(TooltipTest, AHideAskedWhileAGLContextIsCurrentWaitsForTheContextsEnd)
{
    Tooltip tip;
    Show(tip, "Deferred", Point(300, 120));
    ASSERT_TRUE(Shown(tip));
    ASSERT_TRUE(tip.BeginWindowContext());
    tip.OnMouseLeave(Point(0, 0), 0);
    EXPECT_TRUE(tip.IsHidePending());
    EXPECT_TRUE(tip.IsVisible()) << "no window is hidden while a context is current";
    EXPECT_NE(IWindow::GetCaptureWindow(), &tip) << "the capture goes at once";
    tip.EndWindowContext();
    tip.OnAfterGLContextEnd();
    // The frame that the hide asked for may be under way on the rendering thread, with the tip's context current:
    // then that frame's end hides the tip, through this thread's messages.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !tip.IsVisible() && !tip.IsHidePending(); }));

    // A press anywhere hides the tip; its next ShowTip shows it again.
    Show(tip, "Again", Point(300, 120));
    ASSERT_TRUE(Shown(tip));
    Platform::Testing::InjectClick(POINT{540, 330});
    Platform::Testing::RunUntilIdle();
    EXPECT_TRUE(Hidden(tip));
    Show(tip, "Once more", Point(300, 120));
    EXPECT_TRUE(Shown(tip));
}

TEST_F(TooltipTest, TheEndsOfFramesCarryOutAHideAskedWhileAContextWasCurrent)
{
    Tooltip tip;
    // Asked in another GL window's frame on the rendering thread: the tip is hidden, and nothing stays pending.
    std::atomic<bool> asked{false};
    Counting2D view;
    view.scene = [&] {
        if (!asked.exchange(true))
            tip.OnMouseLeave(Point(0, 0), 0);
    };
    Show(tip, "Hidden from a frame", Point(300, 120));
    ASSERT_TRUE(Shown(tip));
    ASSERT_TRUE(MakeGLChild(view, 0, 0, 60, 60));
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return asked.load() && !tip.IsVisible(); }));
    Settle();
    EXPECT_FALSE(tip.IsHidePending());
    EXPECT_NE(IWindow::GetCaptureWindow(), &tip);

    // Hidden while the tip's own context is current here: the hide waits while the context is held (no frame of
    // the tip can end meanwhile), and the tip's next frame ends it, with no call from outside.
    Show(tip, "Deferred until a frame ends", Point(300, 120));
    ASSERT_TRUE(Shown(tip));
    Settle();
    ASSERT_TRUE(tip.BeginWindowContext());
    tip.OnMouseLeave(Point(0, 0), 0);
    EXPECT_TRUE(tip.IsHidePending());
    tip.EndWindowContext();
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !tip.IsVisible() && !tip.IsHidePending(); }));
}
