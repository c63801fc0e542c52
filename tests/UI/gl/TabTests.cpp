/*
 * Draws real tab strips in a parent window and checks them by their captured pixels, their pick
 * regions and their inset rectangle, which carries the selected tab's text box. A small screen
 * supplies the items of one selection set, decides which are refused and whether closing is
 * enabled, and records the commands that reach it. Clicks are injected at screen points, and their
 * effect is read back from that screen. Geometry is known only after a frame has drawn it, so the
 * tests set items and selection first, then make or redraw a strip, and only then measure.
 * Expected positions are computed from text widths measured with a font of the tests' own.
 */
#include "GLWindowFixture.h"

#include "Corlune/Text/FontStyle.h"
#include "Corlune/Text/TextureFont.h"
#include "Pivra/Attributes.h"
#include "UI/SystemColor.h"
#include "GLUI/GLControls/Tab.h"
#include "UI/Window.h"
#include "Workflow/DataContext.h"
#include "Workflow/IWorkflow.h"

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

TESSARIN_SELECTION_SET(TabScreen, Pages)
TESSARIN_COMMAND(TabScreen, ClosePage, "Close Page", "Closes the page")

using namespace UIGLTest;
using Tessarin::UI::Tab;

namespace {

using Items = std::vector<std::pair<int, std::string>>;
using TabRect = IWindow::Rectangle;
using Tessarin::Type::SelectionSet;

// A screen whose pages are the items of one set; some items may be refused, and the close command may be off.
class TabScreen : public Tessarin::Workflow::IWorkflow {
public:
    using IWorkflow::GetSelectionItems;

    // The set is made here so that it exists before SetUp selects page 1 and before a strip is
    // created on it.
    TabScreen() { CreateSelectionSet(SelectionSet_TabScreen::Pages(), true, -1, false, false).IsTrue(); }

    bool BuildLayout(IWindow*) override { return true; }
    Tessarin::Workflow::DataContext* GetDataContext() override { return &data; }
    // The id is ignored, so one flag decides for whichever command is asked about: 1 while closing
    // is enabled, 2 while it is not.
    int GetCommandStateHook(const Tessarin::Type::CommandID&) override { return closeEnabled.load() ? 1 : 2; }
    // Answers 2 for a refused item and 1 for others, whether or not they are in the current list.
    int GetSelectionStateHook(const SelectionSet&, int item, bool*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return refused.count(item) != 0 ? 2 : 1;
    }
    // Only the name is kept, so a test can tell both which command arrived and how often.
    void OnCommand(const Tessarin::Type::CommandID& id) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        commands.push_back(id.GetName());
    }
    // Copies the list out under the lock, whatever set is asked for. An empty list is still a
    // success, so a strip without tabs comes from having no items and not from a failed call.
    bool GetSelectionItems(Tessarin::Workflow::SelectionContextState&, const SelectionSet&, Items& out) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        out = items;
        return true;
    }

    // Replaces the whole list but leaves the selection as it is and asks for no redraw, so the
    // tests call it before they make the strip.
    void SetItems(const Items& list)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        items = list;
    }
    // Refusals add up and cannot be taken back; each test starts with none because the screen is a
    // member of the fixture.
    void Refuse(int item)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        refused.insert(item);
    }
    // Returns a copy, so the caller compares it without holding the lock while commands may still
    // be added.
    std::vector<std::string> Commands()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return commands;
    }
    // The lock is deliberately not taken here: the mutex is not recursive, and the hooks above
    // would block on it if applying the request led back to them.
    void SelectPage(int item)
    {
        ApplySelectionRequests({Tessarin::Workflow::SelectionRequest(SelectionSet_TabScreen::Pages(), item,
                                                                    Tessarin::Workflow::SelectionRequest::kSelect)});
    }
    bool IsPageSelected(int item) { return IsSelected(SelectionSet_TabScreen::Pages(), item).IsTrue(); }

    Tessarin::Workflow::DataContext data;
    // Atomic instead of guarded by the mutex, so the command hook reads it without a lock.
    std::atomic<bool> closeEnabled{true};

private:
    // Guards the three containers below. Each method takes it once and calls no other locking
    // method while holding it.
    std::mutex m_mutex;
    Items items;
    std::set<int> refused;
    std::vector<std::string> commands;
};

// Turns a colour of floats from 0 to 1 into bytes by rounding, not truncation, because the tests
// compare captured pixels with it exactly: 0.5 gives 127.5 and so 128.
COLORREF TabSystemColor(uint32_t index)
{
    const auto colour = Tessarin::UI::GetSystemColor(index);
    auto byte = [](float value) { return static_cast<int>(std::lround(value * 255.0f)); };
    return RGB(byte(colour.red), byte(colour.green), byte(colour.blue));
}

// The sum of the three channels, from 0 for black to 765 for white. A limit written as 3 * 120
// therefore means an average of 120 per channel.
int Brightness(COLORREF pixel)
{
    return GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel);
}

// Leaves room for blended edges: (200, 60, 60) counts as red, while a grey such as (140, 140, 140)
// fails on all three limits.
bool IsRed(COLORREF pixel)
{
    return GetRValue(pixel) > 180 && GetGValue(pixel) < 90 && GetBValue(pixel) < 90;
}

// The box of a text at the strip's font size, 8 by default (the widget font size 9 less 1).
Tessarin::Corlune::TextureFont::TextBox TextBoxOf(const std::string& text, float size = 8.0f)
{
    Tessarin::Corlune::TextureFont font;
    font.Create(nullptr, Tessarin::Corlune::FontStyle(), size);
    // Measured at scale 1 and without wrapping, so the width is that of a single line, however
    // long the text.
    return font.GetTextBox(text, size, 1.0f, Tessarin::Corlune::TextureFont::kNoWrap);
}

float TextWidth(const std::string& text, float size = 8.0f)
{
    return TextBoxOf(text, size).width;
}

class TabTest : public GLWindowTest {
protected:
    void SetUp() override
    {
        GLWindowTest::SetUp();
        // The size matters: the middle at x = 195 and y = 145 decides which side of the parent a
        // strip belongs to, and the tests place their strips by it.
        ASSERT_TRUE(MakeChild(parent, 0, 0, 390, 290));
        parent.Show(true);
        screen.SetItems({{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}});
        screen.SelectPage(1);
    }
    void TearDown() override
    {
        // The strips are locals of the test bodies and already gone, so the parent is the last
        // window to close before the base fixture takes down its own.
        parent.Destroy();
        GLWindowTest::TearDown();
    }

    // A strip of widget font size 9 (or the one given) in the parent, drawn twice (the first frame asks for the
    // glyphs).
    void MakeTab(Tab& tab, const TabRect& where, Tessarin::Workflow::IWorkflow* workflow,
                 const Tessarin::Type::CommandID& close = Tessarin::Type::CommandID(), const char* fontSize = "9")
    {
        Tessarin::Pivra::Attributes attributes;
        // Both sizes get the same value, so the strip's font size does not depend on which of the
        // two it picks. They are set before Create and the first frame.
        attributes.Set(Datum_Region2D::NormalFontSize(), fontSize);
        attributes.Set(Datum_Region2D::BigFontSize(), fontSize);
        tab.SetAttributes(attributes);
        ASSERT_TRUE(tab.Create(workflow, &parent, SelectionSet_TabScreen::Pages(), close));
        tab.SetPosition(where);
        tab.Show(true);
        Redraw(tab);
        Redraw(tab);
    }
    // Finishes earlier work first, then asks for a frame and pumps for a fixed time. No frame is
    // counted, so a test that depends on a new one repeats this inside PumpMessagesUntil until the
    // result shows.
    void Redraw(Tab& tab)
    {
        Settle();
        tab.Invalidate();
        Platform::Testing::RunFor(30);
        Settle();
    }
    Platform::Testing::Image Capture(Tab& tab) { return Platform::Testing::CaptureWindow(tab.GetHandle()); }
    // The number of places that answer clicks: of three tabs with one selected it is 2, one less
    // for a refused tab and one more for an enabled close cross.
    size_t PickRegions(Tab& tab) { return tab.GetRenderingCompanion().CopyPickRegions().size(); }
    // The screen point of a strip's client point.
    POINT ScreenPoint(Tab& tab, int x, int y)
    {
        POINT point{x, y};
        ClientToScreen(tab.GetHandle(), &point);
        return point;
    }
    // Darkest pixel inside a client rectangle of the capture.
    static int Darkest(const Platform::Testing::Image& image, const TabRect& box)
    {
        // Starts at white and clips the box to the image. A box wholly outside gives 765, so a
        // check that text is dark fails there instead of passing unnoticed.
        int darkest = 3 * 255;
        for (int y = std::max(0, box.GetY()); y < std::min(image.height, box.GetMaxY()); ++y)
            for (int x = std::max(0, box.GetX()); x < std::min(image.width, box.GetMaxX()); ++x)
                darkest = std::min(darkest, Brightness(image.At(x, y)));
        return darkest;
    }

    Tessarin::UI::Window parent;
    TabScreen screen;
};

}  // namespace

TEST_F(TabTest, ThreeItemsDrawThreeTabsAlongTheTopAndTheSelectedItemIsTheCurrentTab)
{
    // Checked before the strip exists, so that the tracking found below is known to come from
    // making it.
    ASSERT_FALSE(screen.IsTrackingSelectionSetWithScript(SelectionSet_TabScreen::Pages()));
    Tab tab;
    MakeTab(tab, TabRect(10, 10, 300, 24), &screen);
    EXPECT_EQ(tab.GetSide(), Tab::kTop);
    EXPECT_EQ(PickRegions(tab), 2u) << "the two tabs that are not selected answer clicks";
    EXPECT_TRUE(screen.IsTrackingSelectionSetWithScript(SelectionSet_TabScreen::Pages()))
        << "the set a tab selects is tracked by the undo history";

    // f = 8 and u = 1: the first box starts at 10, the next 7 pixels after the first box.
    const float alpha = TextWidth("Alpha");
    const float beta = TextWidth("Beta");
    TabRect selected = tab.GetInsetClientRect();
    EXPECT_EQ(selected.GetX(), 10);
    // The box's width is truncated, not rounded, hence the cast here and in the later tests.
    EXPECT_EQ(selected.GetWidth(), static_cast<int>(alpha));
    EXPECT_GT(selected.GetHeight(), 5);
    EXPECT_LE(selected.GetMaxY(), 24 - 4) << "the box's bottom lies 4u above the strip's bottom";

    const Platform::Testing::Image image = Capture(tab);
    ASSERT_EQ(image.width, 300);
    const COLORREF face = TabSystemColor(6);
    const int textRows = selected.GetY();
    // The position is summed as a float and truncated only for each box, so the fractions of the
    // widths are not lost from tab to tab.
    float x = 10.0f;
    for (const float width : {alpha, beta, TextWidth("Gamma")}) {
        const TabRect box(static_cast<int>(x), textRows, static_cast<int>(width), selected.GetHeight());
        EXPECT_LT(Darkest(image, box), 3 * 120) << "text drawn in the tab at " << x;
        x += width + 7.0f;
    }
    // After the loop x lies one gap past Gamma; 20 pixels further on there is only the strip
    // itself.
    EXPECT_EQ(image.At(static_cast<int>(x) + 20, 2), face) << "beyond the tabs the strip is button face";
    EXPECT_LT(Brightness(image.At(static_cast<int>(x) + 20, 23)), Brightness(face))
        << "the line across the strip lies on its last row";

    // The selection change alone asks for the next frame.
    screen.SelectPage(2);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return tab.GetInsetClientRect().GetX() != 10; }));
    Settle();
    selected = tab.GetInsetClientRect();
    // The whole sum is truncated once: were Alpha 30.4 wide, Beta would start at 47.4 and so at
    // 47.
    EXPECT_EQ(selected.GetX(), static_cast<int>(10.0f + alpha + 7.0f)) << "the second tab is current";
    EXPECT_EQ(selected.GetWidth(), static_cast<int>(beta));
}

TEST_F(TabTest, TabsAreFilledShadedOrGlossedAndOutlined)
{
    Tab tab;
    MakeTab(tab, TabRect(10, 10, 300, 24), &screen);
    const TabRect selected = tab.GetInsetClientRect();
    // The rows sampled below rest on this value. With 6, the tab's outline is on row 3, its inner
    // outline on row 5 and the first row of its filling that is tested on row 7.
    ASSERT_EQ(selected.GetY(), 6);
    const Platform::Testing::Image image = Capture(tab);
    const int face = Brightness(TabSystemColor(6));
    // Columns in the middle of the selected Alpha and the unselected Beta, rows above the glyphs and below them.
    const int alphaX = selected.GetX() + selected.GetWidth() / 2;
    const int betaX = static_cast<int>(10.0f + TextWidth("Alpha") + 7.0f + TextWidth("Beta") / 2.0f);
    const int top = selected.GetY() - 3;
    for (const int x : {alphaX, betaX}) {
        for (int y = 0; y < top; ++y)
            EXPECT_EQ(Brightness(image.At(x, y)), face) << "above the tabs at " << x << ", " << y;
        EXPECT_LT(Brightness(image.At(x, top)), face - 6) << "the outline in button shadow at " << x;
        EXPECT_GT(Brightness(image.At(x, top + 2)), face) << "the inner outline in button highlight at " << x;
    }
    // The selected tab: the gloss in its upper half, plain button face below it.
    EXPECT_GT(Brightness(image.At(alphaX, top + 4)), face);
    EXPECT_EQ(Brightness(image.At(alphaX, selected.GetMaxY())), face);
    // The others: shaded from the face at the top towards the shadow at the bottom.
    const int shadeTop = Brightness(image.At(betaX, top + 4));
    // GetMaxY() is the first row below the text box, so no glyph pixel disturbs the comparison.
    const int shadeBottom = Brightness(image.At(betaX, selected.GetMaxY()));
    EXPECT_LT(shadeTop, face);
    // A margin of 6 on the channel sum is about 2 per channel, enough to tell a real gradient from
    // rounding.
    EXPECT_LT(shadeBottom, shadeTop - 6);
}

TEST_F(TabTest, TheTextBoxesStartAndAdvanceInUnitsOfTheFontSize)
{
    // f is the widget font size less 1, u = f / 8; the boxes start at trunc(10u + 0.5), are trunc(7u + 0.5)
    // apart and end trunc(4u + 0.5) above the strip's bottom, on the bottom side trunc(2u + 0.5) - 2 higher still.
    struct Case {
        const char* fontSize;
        float f;
        int y;
        int first;
        int gap;
        int bottomSpace;
    };
    // For size 13, f = 12 and u = 1.5: the start is trunc(15.5) = 15, the gap trunc(11.0) = 11 and
    // the space below trunc(6.5) = 6. In the last case u = 2 on the bottom side, which adds
    // trunc(4.5) - 2 = 2 to the 8.
    const Case cases[] = {{"9", 8.0f, 10, 10, 7, 4},
                          {"13", 12.0f, 10, 15, 11, 6},
                          {"17", 16.0f, 10, 20, 14, 8},
                          {"17", 16.0f, 230, 20, 14, 8 + 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("font size ") + c.fontSize + " at y " + std::to_string(c.y));
        // The case before left page 2 selected, and the first measurement needs Alpha.
        screen.SelectPage(1);
        Tab tab;
        MakeTab(tab, TabRect(10, c.y, 300, 48), &screen, Tessarin::Type::CommandID(), c.fontSize);
        EXPECT_EQ(tab.GetSide(), c.y > 145 ? Tab::kBottom : Tab::kTop);
        // The selected tab's box is known once a frame has drawn it: frames come when a busy machine lets them.
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            Redraw(tab);
            return tab.GetInsetClientRect().GetX() == c.first;
        }));
        TabRect selected = tab.GetInsetClientRect();
        EXPECT_EQ(selected.GetX(), c.first);
        EXPECT_EQ(selected.GetWidth(), static_cast<int>(TextWidth("Alpha", c.f)));
        const float height = TextBoxOf("Alpha", c.f).height;
        // 48 is the strip's height. The top is truncated after the subtraction: a space of 4 and a
        // text 10.5 high give 33.5 and so 33.
        EXPECT_EQ(selected.GetY(), static_cast<int>(48.0f - c.bottomSpace - height));

        screen.SelectPage(2);
        const int second = static_cast<int>(c.first + TextWidth("Alpha", c.f) + c.gap);
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            Redraw(tab);
            return tab.GetInsetClientRect().GetX() == second;
        }));
        selected = tab.GetInsetClientRect();
        EXPECT_EQ(selected.GetX(), second);
        // Closes the native window before the next case puts its strip in the same place.
        tab.Destroy();
    }
}

TEST_F(TabTest, AStripHigherThanWideRunsAlongTheSideOfItsParentItIsOn)
{
    // The parent's middle is at x = 195.
    Tab left;
    MakeTab(left, TabRect(10, 10, 24, 220), &screen);
    EXPECT_EQ(left.GetSide(), Tab::kLeft);
    const float alpha = TextWidth("Alpha");
    TabRect selected = left.GetInsetClientRect();
    EXPECT_NEAR(selected.GetHeight(), alpha, 1.0f) << "the tab runs down the strip";
    EXPECT_LT(selected.GetWidth(), selected.GetHeight());
    EXPECT_GE(selected.GetX(), 0);
    EXPECT_LE(selected.GetMaxX(), 24);
    // Rotated by -90 degrees, the row ends at the strip's top: the first tab is the lowest.
    const float row = 10.0f + alpha + 7.0f + TextWidth("Beta") + 7.0f + TextWidth("Gamma") + 7.0f;
    // The row starts at y = row and runs upwards. Alpha begins 10 pixels along it, so its lower
    // edge is at row - 10.
    EXPECT_NEAR(selected.GetMaxY(), row - 10.0f, 1.0);

    Tab right;
    MakeTab(right, TabRect(350, 10, 24, 220), &screen);
    EXPECT_EQ(right.GetSide(), Tab::kRight);
    selected = right.GetInsetClientRect();
    EXPECT_NEAR(selected.GetY(), 10, 1) << "turned by +90 degrees the first tab is the highest";
    EXPECT_EQ(selected.GetHeight(), static_cast<int>(alpha));
    EXPECT_LE(selected.GetMaxX(), 24);

    Tab bottom;
    MakeTab(bottom, TabRect(10, 250, 300, 24), &screen);
    EXPECT_EQ(bottom.GetSide(), Tab::kBottom);
    const Platform::Testing::Image image = Capture(bottom);
    EXPECT_LT(Brightness(image.At(290, 0)), Brightness(TabSystemColor(6))) << "the line runs along the top row";

    // The turned strip answers clicks where its tabs are drawn: Beta lies above Alpha on the left side.
    selected = left.GetInsetClientRect();
    // From Alpha's upper edge, one gap of 7 up and then half of Beta's length, which is the middle
    // of Beta.
    const int betaY = selected.GetY() - 7 - static_cast<int>(TextWidth("Beta") / 2.0f);
    Platform::Testing::InjectClick(ScreenPoint(left, selected.GetX() + selected.GetWidth() / 2, betaY));
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return screen.IsPageSelected(2); }));
}

TEST_F(TabTest, ARefusedTabIsGreyAndTakesNoClicksWhileAnotherTabsClickSelectsItsItem)
{
    // Refused before the strip is made, so its first frames already draw Gamma grey.
    screen.Refuse(3);
    Tab tab;
    MakeTab(tab, TabRect(10, 10, 300, 24), &screen);
    const std::vector<Tessarin::Corlune::RenderingCompanion::PickRegion> regions =
        tab.GetRenderingCompanion().CopyPickRegions();
    ASSERT_EQ(regions.size(), 1u) << "only Beta answers clicks";
    ASSERT_EQ(regions[0].requests.size(), 1u);
    EXPECT_EQ(regions[0].requests[0].GetItem(), 2);

    const TabRect selected = tab.GetInsetClientRect();
    const float alpha = TextWidth("Alpha");
    const float beta = TextWidth("Beta");
    const int gammaX = static_cast<int>(10.0f + alpha + 7.0f + beta + 7.0f);
    const Platform::Testing::Image image = Capture(tab);
    const int enabledDarkest = Darkest(image, TabRect(10, selected.GetY(), static_cast<int>(alpha), selected.GetHeight()));
    const int greyDarkest =
        Darkest(image, TabRect(gammaX, selected.GetY(), static_cast<int>(TextWidth("Gamma")), selected.GetHeight()));
    // Enabled text must reach an average below 60 per channel and grey text must stay above 100,
    // so the two ranges cannot overlap.
    EXPECT_LT(enabledDarkest, 3 * 60);
    EXPECT_GT(greyDarkest, 3 * 100) << "grey text at 0.85";
    // This also rules out an empty box, for which Darkest would return 765.
    EXPECT_LT(greyDarkest, Brightness(TabSystemColor(6)));

    // A click on the refused tab does nothing; one on Beta selects it.
    Platform::Testing::InjectClick(ScreenPoint(tab, gammaX + 3, selected.GetY() + selected.GetHeight() / 2));
    // A click without effect gives nothing to wait for, so all pending work is finished before the
    // selection is checked.
    Settle();
    EXPECT_TRUE(screen.IsPageSelected(1));
    const int betaX = static_cast<int>(10.0f + alpha + 7.0f);
    Platform::Testing::InjectClick(ScreenPoint(tab, betaX + 3, selected.GetY() + selected.GetHeight() / 2));
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return screen.IsPageSelected(2); }));
    EXPECT_FALSE(screen.IsPageSelected(1));
}

TEST_F(TabTest, TheCloseCrossWidensTheSelectedTabAndAClickOnItSubmitsTheCloseCommandWhileEnabled)
{
    const float alpha = TextWidth("Alpha");
    Platform::Testing::Image image;
    int red = 0;
    {
        Tab plain;
        MakeTab(plain, TabRect(10, 10, 300, 24), &screen);
        EXPECT_EQ(plain.GetInsetClientRect().GetWidth(), static_cast<int>(alpha)) << "no cross, no extra width";
        image = Capture(plain);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                red += IsRed(image.At(x, y));
        // With no red anywhere in a strip without a close command, the red counted later can only
        // be the cross.
        EXPECT_EQ(red, 0);
    }

    Tab closing;
    // Clear of the first strip, whose native window stays where it was until it is closed.
    MakeTab(closing, TabRect(10, 60, 300, 24), &screen, Command_TabScreen::ClosePage());
    const TabRect selected = closing.GetInsetClientRect();
    // At f = 8 the cross takes 8 pixels and 4 more are added before truncation: a text 30.4 wide
    // gives 42.
    EXPECT_EQ(selected.GetWidth(), static_cast<int>(alpha + 8.0f + 4.0f)) << "room for the cross and 4 pixels";
    image = Capture(closing);
    // Searches from 9 pixels before the box's right end to 2 past it, and one row more above and
    // below, so the soft edges of the cross are included.
    const TabRect cross(selected.GetMaxX() - 9, selected.GetY() - 1, 11, selected.GetHeight() + 2);
    red = 0;
    for (int y = cross.GetY(); y < cross.GetMaxY(); ++y)
        for (int x = cross.GetX(); x < cross.GetMaxX(); ++x)
            red += IsRed(image.At(x, y));
    EXPECT_GE(red, 8) << "the red cross at the selected tab's right end";
    EXPECT_EQ(PickRegions(closing), 3u) << "two tabs and the cross";

    // Four pixels in from the right end is the middle of the 8 pixels the cross takes.
    const POINT onCross = ScreenPoint(closing, selected.GetMaxX() - 4, selected.GetY() + selected.GetHeight() / 2);
    Platform::Testing::InjectClick(onCross);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !screen.Commands().empty(); }));
    EXPECT_EQ(screen.Commands(), std::vector<std::string>{Command_TabScreen::ClosePage().GetName()});

    // A disabled command shows the grey cross, which takes no clicks.
    screen.closeEnabled = false;
    // Known once a frame has drawn the strip again.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        Redraw(closing);
        return PickRegions(closing) == 2u;
    }));
    EXPECT_EQ(PickRegions(closing), 2u);
    image = Capture(closing);
    red = 0;
    int grey = 0;
    for (int y = cross.GetY(); y < cross.GetMaxY(); ++y)
        for (int x = cross.GetX(); x < cross.GetMaxX(); ++x) {
            const COLORREF pixel = image.At(x, y);
            red += IsRed(pixel);
            // Accepts red and green within 24 of 140, which leaves out the darker text and the red
            // cross.
            grey += std::abs(GetRValue(pixel) - 140) < 25 && std::abs(GetGValue(pixel) - 140) < 25;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GE(grey, 8);
    Platform::Testing::InjectClick(onCross);
    Settle();
    // The one command is that of the first click; a second entry would mean the grey cross still
    // answers.
    EXPECT_EQ(screen.Commands().size(), 1u);
}

TEST_F(TabTest, WithoutWorkflowOrTabsTheStripIsButtonFaceAndLongTextsDrawWithinTheirTab)
{
    Tab empty;
    // A null workflow is accepted: the strip is still made and drawn, but has no items to show.
    MakeTab(empty, TabRect(10, 10, 200, 24), nullptr);
    const Platform::Testing::Image image = Capture(empty);
    const COLORREF face = TabSystemColor(6);
    int other = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            other += image.At(x, y) != face;
    EXPECT_EQ(other, 0) << "cleared to button face, no tabs";
    EXPECT_EQ(PickRegions(empty), 0u);
    const TabRect inset = empty.GetInsetClientRect();
    // 2 instead of the 10 at which a first text box starts, so x alone tells whether a selected
    // tab was drawn.
    EXPECT_EQ(inset.GetX(), 2) << "the window's own inset rectangle without a selected tab";

    screen.SetItems({});
    Tab none;
    MakeTab(none, TabRect(10, 60, 200, 24), &screen);
    EXPECT_EQ(PickRegions(none), 0u);
    EXPECT_EQ(none.GetInsetClientRect().GetX(), 2);

    // Page 1 is still selected from SetUp, so the long text becomes the current tab.
    screen.SetItems({{1, std::string(10000, 'W')}, {2, "Short"}});
    Tab longText;
    MakeTab(longText, TabRect(10, 110, 200, 24), &screen);
    EXPECT_EQ(longText.GetInsetClientRect().GetX(), 10);
    // The strip is only 200 wide, so a width above 10000 shows that the box is neither cut to the
    // strip nor the text shortened.
    EXPECT_GT(longText.GetInsetClientRect().GetWidth(), 10000) << "the box holds the whole text, drawn clipped";
}
