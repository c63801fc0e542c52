/*
 * Checks what controls really paint, by capturing their windows into images and counting the
 * pixels that pass a colour test. Each test makes a bound control on the fixture's parent window
 * and brings it into the wanted state through the screen or its binding. It then compares pixel
 * counts with a threshold, with the sum over the rows or with an earlier capture. Colours come
 * from GetSysColor where the system theme decides them.
 */
#include "ControlFixture.h"

using namespace UITest;

namespace {

using ControlPictures = ControlTest;

// The bound is inclusive and applies to each channel by itself: with a tolerance of 12, a channel
// of 100 accepts 88 to 112. One channel outside it is enough to fail.
bool IsNear(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The sum runs from 0 for black to 765 for white, so a limit of 150 means an average below 50 per
// channel.
int Brightness(COLORREF colour)
{
    return GetRValue(colour) + GetGValue(colour) + GetBValue(colour);
}

// The pixels of a rectangle of the image that satisfy the test.
template <typename Test>
int CountIn(const Platform::Testing::Image& image, const RECT& rect, Test test)
{
    int count = 0;
    // Clamping to the image lets a caller pass a rectangle that reaches past it. Right and bottom
    // are exclusive, as in any RECT.
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, image.height); ++y)
        for (int x = std::max<int>(rect.left, 0); x < std::min<int>(rect.right, image.width); ++x)
            count += test(image.At(x, y)) ? 1 : 0;
    return count;
}

}  // namespace

TEST_F(ControlPictures, AListBoxHighlightsItsSelectedRowsAndNoOthers)
{
    RowList list;
    screen.SetItems({{1, "first row"}, {2, "second row"}, {3, "third row"}, {4, "fourth row"}});
    screen.Select(SelectionSet_ControlScreen::Many(), std::set<int>{2, 4}, false).IsTrue();
    IControl::CreateRecord record = Record(20, 20, 220, 150);
    record.singleColumn = true;
    ASSERT_TRUE(Make(list, 3, record, Bind()));
    // Items 2 and 4 stand in the second and fourth places, hence rows 1 and 3.
    ASSERT_TRUE(WaitFor([&] { return SelectedRows(list) == (std::vector<int>{1, 3}); }));
    const Platform::Testing::Image image = Platform::Testing::CaptureWindow(list.GetHandle());
    ASSERT_GT(image.width, 0);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    auto highlighted = [highlight](COLORREF pixel) { return pixel == highlight; };
    // Item rectangles are in client coordinates; the capture holds the whole window with its edge.
    RECT window{};
    GetWindowRect(list.GetHandle(), &window);
    POINT client{0, 0};
    ClientToScreen(list.GetHandle(), &client);
    // Both points are in screen coordinates, so the difference is the thickness of the edge: a
    // window at 100 with its client area at 102 gives 2.
    const int dx = client.x - window.left;
    const int dy = client.y - window.top;
    int inRows = 0;
    for (int row = 0; row < 4; ++row) {
        RECT rect{};
        ASSERT_EQ(Ask(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)), 0);
        OffsetRect(&rect, dx, dy);
        const int count = CountIn(image, rect, highlighted);
        SCOPED_TRACE(row);
        if (row == 1 || row == 3)
            EXPECT_GT(count, (rect.right - rect.left) * (rect.bottom - rect.top) / 2);
        else
            EXPECT_EQ(count, 0);
        inRows += count;
    }
    const RECT all{0, 0, image.width, image.height};
    EXPECT_EQ(CountIn(image, all, highlighted), inRows) << "no highlight outside the selected rows";
}

TEST_F(ControlPictures, ACheckBoxShowsItsMarkAfterAWorkflowSelection)
{
    PlainControl box;
    ASSERT_TRUE(Make(box, 11, Record(20, 20, 140, 24, 5), Bind()));
    // Only the left 20 pixels are counted, which keeps most of the control's width out of the
    // result.
    RECT square{0, 0, 20, 24};
    auto dark = [](COLORREF pixel) { return Brightness(pixel) < 200; };
    const int before = CountIn(Platform::Testing::CaptureWindow(box.GetHandle()), square, dark);
    screen.Select(SelectionSet_ControlScreen::Many(), 5, false).IsTrue();
    ASSERT_TRUE(WaitFor([&] { return Ask(box, BM_GETCHECK) == BST_CHECKED; }));
    const int after = CountIn(Platform::Testing::CaptureWindow(box.GetHandle()), square, dark);
    EXPECT_GT(after, before + 4);
}

TEST_F(ControlPictures, ADisabledControlDrawsGreyText)
{
    PlainControl text;
    screen.SetText("Wide Text");
    ASSERT_TRUE(Make(text, 2, Record(20, 20, 160, 24), Bind()));
    const RECT all{0, 0, 160, 24};
    const Platform::Testing::Image enabled = Platform::Testing::CaptureWindow(text.GetHandle());
    EXPECT_GT(CountIn(enabled, all, [](COLORREF pixel) { return Brightness(pixel) < 150; }), 10);

    // A text that cannot be read disables the control.
    IControl::ControlFlow unreadable = Bind();
    unreadable.SetData(&screen, Datum_ControlScreen::Other(), SelectionSet_ControlScreen::Refresh());
    text.SetControlFlow(unreadable);
    text.OnDataChange(Datum_ControlScreen::Other());
    ASSERT_FALSE(text.IsEnabled());
    // The caption is set directly, so the second capture has the same text to draw whatever the
    // failed read left there.
    SetWindowTextA(text.GetHandle(), "Wide Text");
    const Platform::Testing::Image disabled = Platform::Testing::CaptureWindow(text.GetHandle());
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    EXPECT_EQ(CountIn(disabled, all, [](COLORREF pixel) { return Brightness(pixel) < 150; }), 0);
    EXPECT_GT(CountIn(disabled, all, [grey](COLORREF pixel) { return IsNear(pixel, grey, 12); }), 10);
}
