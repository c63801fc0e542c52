// Xlib names an event type SelectionRequest, as a macro; the sources of this program are compiled together, so
// it may already be defined when the control headers come in.
#ifdef SelectionRequest
#undef SelectionRequest
#endif
#include "ControlFixture.h"
#include "X11Support.h"
#ifdef SelectionRequest
#undef SelectionRequest
#endif

using namespace PlatformDisplayTest;
using namespace UITest;

namespace {

// Controls on a top-level library window on the X server, clicked through XTest as a person would.
class X11Controls : public XServerFixture {
protected:
    void SetUp() override
    {
        XServerFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so without this
        // check the window would be made with no server to show it.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(WindowImp::RegisterWindowClass());
        HWND handle = CreateWindowExA(0, WindowImp::kClassName, "Lumivane controls", WS_POPUP | WS_VISIBLE, 80, 60,
                                      360, 300, nullptr, nullptr, nullptr, static_cast<BaseImp*>(m_top.m_colourImp));
        ASSERT_NE(handle, nullptr);
        m_top.m_colourImp->colour = RGB(240, 240, 240);
        m_shown = WaitForWindow("Lumivane controls");
        ASSERT_NE(m_shown, 0u);
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down; a handle that is still there after
        // Destroy is destroyed directly.
        m_top.Destroy();
        if (HWND handle = m_top.GetHandle())
            DestroyWindow(handle);
        XServerFixture::TearDown();
    }

    IControl::CreateRecord Record(int x, int y, int width, int height, int32_t id = -1)
    {
        return MakeRecord(dynamic_cast<IWindow*>(m_top.GetBridge()), x, y, width, height, id);
    }
    // Binds the control to one selection set of the shared screen. The state argument picks the
    // set: the list and the check box both use Many and so add to the same selection, while the
    // slider has One to itself.
    bool Make(IControl& control, uint32_t type, const IControl::CreateRecord& record, const SelectionSet& state)
    {
        IControl::ControlFlow flow(&screen, &screen.data);
        flow.SetSelection(&screen, state, SelectionSet_ControlScreen::Refresh(), Datum_ControlScreen::Text());
        return MakeBoundControl(control, screen, type, record, flow);
    }

    // A point of a control's client area on the X screen.
    void Click(IControl& control, POINT client, bool withControl = false)
    {
        // The point goes to Win32 screen coordinates, then becomes an offset from the top window's
        // Win32 rectangle, which is added to the window's place on the X server. The click
        // therefore lands right even if the two origins differ: with the window at (80, 60) in
        // Win32 and at (85, 80) on the server, screen point (100, 90) becomes (105, 110).
        POINT screenPoint = client;
        ClientToScreen(control.GetHandle(), &screenPoint);
        RECT top{};
        GetWindowRect(m_top.GetHandle(), &top);
        const RECT onScreen = Geometry(m_shown);
        const int x = onScreen.left + screenPoint.x - top.left;
        const int y = onScreen.top + screenPoint.y - top.top;
        // Control goes down ahead of the button events, so that the server reports the click with
        // the key held.
        if (withControl)
            FakeKey(XK_Control_L, true);
        XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
        XFlush(m_x);
        if (withControl) {
            // Control is let go only after the pump has seen it down or has stopped waiting.
            // Released at once, it could already read as up when the click is handled.
            PumpUntil([] { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; });
            FakeKey(XK_Control_L, false);
        }
    }

    // The controls bound to this screen are locals of the test body, so they are gone before
    // TearDown runs and before this member is destroyed.
    ControlScreen screen;
    ColourWindow m_top;
    Window m_shown = 0;
};

}  // namespace

TEST_F(X11Controls, ClicksOnListRowsACheckBoxAndASliderChangeTheSelection)
{
    RowList list;
    PlainControl box;
    PlainControl slider;
    screen.SetItems({{11, "eleven"}, {12, "twelve"}, {13, "thirteen"}});
    IControl::CreateRecord listRecord = Record(10, 10, 200, 120);
    listRecord.singleColumn = true;
    ASSERT_TRUE(Make(list, 3, listRecord, SelectionSet_ControlScreen::Many()));
    // The id 40 is what the box contributes to the Many set when it is checked, next to the row
    // ids 11 to 13.
    ASSERT_TRUE(Make(box, 11, Record(10, 150, 150, 24, 40), SelectionSet_ControlScreen::Many()));
    // Range and value are set before the slider is made, so its thumb starts at 0, the left end,
    // and a click at x = 280 falls to the right of it.
    screen.SetSelectionSetRange(SelectionSet_ControlScreen::One(), 0, 100).IsTrue();
    screen.Select(SelectionSet_ControlScreen::One(), 0, false).IsTrue();
    ASSERT_TRUE(Make(slider, 9, Record(10, 200, 300, 30), SelectionSet_ControlScreen::One()));
    // The row rectangles asked for below exist only once the list holds its three rows.
    ASSERT_TRUE(PumpUntil([&] { return SendMessageA(list.GetHandle(), LB_GETCOUNT, 0, 0) == 3; }));

    RECT row{};
    SendMessageA(list.GetHandle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    Click(list, POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
    EXPECT_TRUE(PumpUntil([&] { return screen.Selected(SelectionSet_ControlScreen::Many()) == std::vector<int>{11}; }));

    // Index 2 is item 13. With Control held the click adds to the selection, giving {11, 13}; a
    // plain click would leave {13}.
    SendMessageA(list.GetHandle(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    Click(list, POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2}, true);
    EXPECT_TRUE(PumpUntil(
        [&] { return screen.Selected(SelectionSet_ControlScreen::Many()) == (std::vector<int>{11, 13}); }));

    Click(box, POINT{8, 12});
    EXPECT_TRUE(PumpUntil(
        [&] { return screen.Selected(SelectionSet_ControlScreen::Many()) == (std::vector<int>{11, 13, 40}); }));

    // Far right of the thumb at 0: the page area.
    Click(slider, POINT{280, 15});
    // The size of a page step is left open: a value above 0 is enough to show that the click moved
    // the slider.
    EXPECT_TRUE(PumpUntil([&] { return screen.GetSelection(SelectionSet_ControlScreen::One()) > 0; }));
}
