/*
 * Builds real toolbar controls from ToolbarItems and checks their numbers, images, drawing and
 * enabled state through toolbar messages. SetToolbar keeps one toolbar window for each of four
 * positions and fills maps, shared by all positions, from button number to command or selection; a
 * new build empties them first, so they describe the latest toolbar alone. Numbers run on from
 * menus to toolbars and from one build to the next. The last cases cover refreshes: which
 * announcement reaches which toolbar, and what happens when another thread causes the refresh.
 */
#include "CommandFixture.h"

#include "LockedWaitCount.h"
#include "MessagePump.h"
#include "Pivra/BuiltInImages.h"
#include "Tools/WriterLock.h"
#include "Tools/Image2DRgba.h"
#include "GLUI/Overlays/PivraFontSize.h"
#include "UI/ToolbarItems.h"
#include "Workflow/DataContext.h"
#include "Workflow/StandardCommands.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace UITest;
using Tessarin::Tools::Image2DRgba;
using Tessarin::UI::ToolbarItems;

namespace {

// With a single flat colour, the drawing of an icon can be checked by counting pixels in a
// capture.
Image2DRgba SolidIcon(int size, unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha = 255)
{
    Image2DRgba icon;
    icon.Allocate(size, size);
    icon.Fill(Image2DRgba::Pixel(red, green, blue, alpha));
    return icon;
}

// Separators count as buttons too, so an index here is the place in the ToolbarItems. The result
// is a copy, and later changes to the toolbar do not show in it.
std::vector<TBBUTTON> ButtonsOf(HWND toolbar)
{
    std::vector<TBBUTTON> buttons(static_cast<size_t>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0)));
    for (size_t i = 0; i < buttons.size(); ++i)
        SendMessageA(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&buttons[i]));
    return buttons;
}

// A toolbar can hold several image lists. List 0 has the standard pictures and list 1 the icons
// added for this toolbar; the result is null where there is no such list.
HIMAGELIST ImageListOf(HWND toolbar, int index)
{
    return reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, TB_GETIMAGELIST, index, 0));
}

int IconSize(HIMAGELIST list)
{
    int width = 0, height = 0;
    ImageList_GetIconSize(list, &width, &height);
    // Unequal sides give -1, which cannot match any size the cases expect.
    return width == height ? width : -1;
}

// Pixels of the colour inside the rectangle of the toolbar's capture.
int CountColour(const Platform::Testing::Image& image, const RECT& rect, COLORREF colour)
{
    int count = 0;
    // The right and bottom edges are exclusive, as usual for a RECT, so a 16 x 16 rectangle counts
    // at most 256.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            count += image.At(x, y) == colour;
    return count;
}

class ToolbarTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The active workflow supplies the state and texts of the commands, so it has to be in
        // place before a toolbar is built.
        application.active = &workflow;
    }
    // The position is used as an index without a check, so callers must pass one of 0 to 3. The
    // handle is null once the toolbar has been destroyed with its window.
    HWND Toolbar(int position) { return Center().toolbarHooks[static_cast<size_t>(position)].toolbarWindow; }
    HWND Build(ToolbarItems& items)
    {
        // SetToolbar's result is not used here; the new toolbar's handle is picked up from the
        // hook of its position.
        window.SetToolbar(items);
        return Toolbar(items.GetPosition());
    }

    RoutingApplication application;
};

}  // namespace

TEST_F(ToolbarTest, MenusAndToolbarsShareTheNumbers)
{
    Menu menu;
    // Five entries of the same command still take five numbers, the last being 1028, so the
    // toolbar goes on at 1029.
    for (int i = 0; i < 5; ++i)
        menu.AddCommand(0, Command_RoutingTest::Alpha());
    window.SetMenu(&menu);
    ToolbarItems items;
    items.AddCommand(Command_RoutingTest::Beta());
    items.AddSeparator();
    items.AddSelectionItem(2, SelectionSet_RoutingTest::Mode(), "Two", "Second mode");
    items.AddCommand(Command_RoutingTest::Gamma());
    HWND toolbar = Build(items);
    ASSERT_NE(toolbar, nullptr);
    std::vector<int> numbers;
    for (const TBBUTTON& button : ButtonsOf(toolbar))
        numbers.push_back(button.idCommand);
    // The separator shows 0 and uses up no number, so the selection item after it gets 1030 and
    // Gamma 1031.
    EXPECT_EQ(numbers, (std::vector<int>{1029, 0, 1030, 1031}));
    EXPECT_EQ(MenuNumbers().back(), 1028);
    // Commands and selections are recorded in separate maps, and the separator is in neither.
    EXPECT_EQ(Center().toolbarCommands.size(), 2u);
    EXPECT_EQ(Center().toolbarSelections.count(1030), 1u);

    // A click arrives as the command; the texts are the active workflow's.
    log.clear();
    // A toolbar reports a click to its parent as WM_COMMAND, with the button's number in the low
    // word and the toolbar's handle as the last argument.
    SendMessageA(window.GetHandle(), WM_COMMAND, MAKEWPARAM(1031, BN_CLICKED), reinterpret_cast<LPARAM>(toolbar));
    EXPECT_EQ(std::count(log.begin(), log.end(), "window on Command_RoutingTest::Gamma"), 1);
    NMTBGETINFOTIPA tip{};
    char buffer[64] = "";
    // The request names the button by its number, not its index, and the answer is written into
    // the caller's buffer of the given size.
    tip.hdr = {toolbar, 0, TBN_GETINFOTIPA};
    tip.pszText = buffer;
    tip.cchTextMax = sizeof buffer;
    tip.iItem = 1030;
    SendMessageA(window.GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    // Number 1030 stands for value 2 of the selection. The workflow's text wins over the "Second
    // mode" given with the item.
    EXPECT_STREQ(buffer, "window choice help 2");
}

TEST_F(ToolbarTest, PlacementStylesAndIconSizes)
{
    const DWORD common = WS_CHILD | TBSTYLE_TOOLTIPS | TBSTYLE_LIST | TBSTYLE_FLAT | TBSTYLE_WRAPABLE;
    for (int position = 0; position < 4; ++position) {
        ToolbarItems items;
        items.AddCommand(Command_Workflow::AppWorkflow::FileNew());
        // The second argument picks the edge and with it the icon size: 0 gives the top and 16
        // pixels, 1 gives the bottom and 24.
        items.SetPlacement(position, position % 2, nullptr);
        HWND toolbar = Build(items);
        ASSERT_NE(toolbar, nullptr) << position;
        const auto style = static_cast<DWORD>(GetWindowLongA(toolbar, GWL_STYLE));
        EXPECT_EQ(style & common, common) << position;
        // CCS_TOP is 1 and CCS_BOTTOM is 3, so the mask has to cover both bits to tell the two
        // apart.
        EXPECT_EQ(style & CCS_BOTTOM, position % 2 ? CCS_BOTTOM : CCS_TOP) << position;
        EXPECT_TRUE(IsWindowVisible(toolbar));
        EXPECT_EQ(IconSize(ImageListOf(toolbar, 0)), position % 2 ? 24 : 16) << position;
        // The common controls' standard set has 15 pictures, and the STD_ constants are indices
        // into it.
        EXPECT_GE(ImageList_GetImageCount(ImageListOf(toolbar, 0)), 15);
        RECT rect{}, client{};
        GetWindowRect(toolbar, &rect);
        GetClientRect(window.GetHandle(), &client);
        // The toolbar's rectangle is in screen coordinates and must be converted before it can be
        // compared with the client area.
        POINT origin{rect.left, rect.top};
        ScreenToClient(window.GetHandle(), &origin);
        if (position % 2)
            EXPECT_EQ(origin.y + (rect.bottom - rect.top), client.bottom) << position;
        else
            EXPECT_EQ(origin.y, 0) << position;
    }
    // A position outside the four builds nothing.
    ToolbarItems outside;
    outside.SetPlacement(4, 0, nullptr);
    outside.AddCommand(Command_RoutingTest::Alpha());
    window.SetToolbar(outside);
    outside.SetPlacement(-1, 0, nullptr);
    window.SetToolbar(outside);
    // The toolbars of all four positions are still there: a refused position neither adds one nor
    // takes one away.
    EXPECT_EQ(BaseImp::FindToolbarWindows(window.GetHandle()).size(), 4u);
}

TEST_F(ToolbarTest, StandardImagesBuiltInIconsAndOwnIconsTakeTheirLists)
{
    ToolbarItems standard;
    standard.AddCommand(Command_Workflow::AppWorkflow::FileNew());
    standard.AddCommand(Command_Workflow::AppWorkflow::FileOpen());
    standard.AddSeparator();
    standard.AddCommand(Command_Workflow::AppWorkflow::FileSave());
    HWND first = Build(standard);
    std::vector<int> images;
    for (const TBBUTTON& button : ButtonsOf(first))
        images.push_back(button.iBitmap);
    EXPECT_EQ(images, (std::vector<int>{STD_FILENEW, STD_FILEOPEN, 0, STD_FILESAVE}));
    // The style is what marks a separator, since its picture index 0 is also that of STD_CUT.
    EXPECT_EQ(ButtonsOf(first)[2].fsStyle, BTNS_SEP);
    // No item brought or needed a picture outside the standard set, so the second list is not
    // made.
    EXPECT_EQ(ImageListOf(first, 1), nullptr);

    ToolbarItems mixed;
    mixed.SetPlacement(2, 0, nullptr);
    // Cut has a standard picture, and that one is used in spite of the icon passed here.
    mixed.AddCommand(Command_Workflow::AppWorkflow::EditCut(), SolidIcon(8, 255, 0, 0));
    mixed.AddCommand(Command_PivraFontSize::IncreaseFontSize());
    mixed.AddSeparator();
    // An icon on a separator is ignored and takes no place in the list.
    mixed.back().icon = SolidIcon(8, 0, 255, 0);
    mixed.AddCommand(Command_PivraFontSize::DecreaseFontSize(), SolidIcon(8, 0, 0, 255));
    // An entry with a null argument here shows no picture, even though an icon comes with it.
    mixed.AddCustom(SelectionSet_RoutingTest::Mode(), nullptr, SolidIcon(8, 9, 9, 9));
    mixed.AddSelectionItem(1, SelectionSet_RoutingTest::Mode(), "One", "", SolidIcon(8, 255, 0, 255));
    mixed.AddCommand(Command_RoutingTest::Alpha());
    HWND second = Build(mixed);
    images.clear();
    for (const TBBUTTON& button : ButtonsOf(second))
        images.push_back(button.iBitmap);
    // The low word is the index within a list and the high word the list. The built-in icon for
    // the larger font comes first in list 1, the blue one second and the selection's third; Cut
    // stays in list 0, and Alpha has no picture at all.
    EXPECT_EQ(images, (std::vector<int>{STD_CUT, MAKELONG(0, 1), 0, MAKELONG(1, 1), I_IMAGENONE, MAKELONG(2, 1),
                                        I_IMAGENONE}));
    HIMAGELIST own = ImageListOf(second, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(own), 3);
    // The 8-pixel icons are brought to the size of the toolbar's edge, here 16 at the top.
    EXPECT_EQ(IconSize(own), 16);

    // The entry with neither command nor selections has a number and no record; it stays disabled.
    const TBBUTTON custom = ButtonsOf(second)[4];
    EXPECT_NE(custom.idCommand, 0);
    EXPECT_EQ(Center().toolbarCommands.count(custom.idCommand) + Center().toolbarSelections.count(custom.idCommand),
              0u);
    EXPECT_FALSE(SendMessageA(second, TB_ISBUTTONENABLED, custom.idCommand, 0));
    EXPECT_TRUE(SendMessageA(second, TB_ISBUTTONENABLED, ButtonsOf(second)[6].idCommand, 0));
    // Building at another position emptied the first toolbar's records.
    EXPECT_EQ(Center().toolbarCommands.count(ButtonsOf(first)[0].idCommand), 0u);
}

TEST_F(ToolbarTest, TheFontSizeItemsComeInTheirOrderAndShowTheBuiltInIconsOfTheToolbarsSize)
{
    ToolbarItems items;
    // Alpha has no picture, which sets button and picture indices apart: button 1 shows picture 0
    // and button 4 shows picture 3.
    items.AddCommand(Command_RoutingTest::Alpha());
    Tessarin::UI::PivraFontSize::AddToolbarItems(items);
    std::vector<std::string> commands;
    for (size_t i = 1; i < items.size(); ++i) {
        commands.push_back(items[i].command.GetName());
        EXPECT_EQ(items[i].icon.GetWidth(), 0) << "no image of their own";
    }
    EXPECT_EQ(commands, (std::vector<std::string>{
                            "Command_PivraFontSize::IncreaseFontSize", "Command_PivraFontSize::DecreaseFontSize",
                            "Command_PivraFontSize::DefaultSize", "Command_PivraFontSize::AboutPivra"}));

    // Small icons at a top toolbar, large ones at a bottom toolbar: the four built-in pictures of that size.
    using Loader = bool (*)(Image2DRgba&);
    // Both tables follow the order of the commands checked above, so one index selects the same
    // picture in either size.
    const Loader small[] = {&Tessarin::Pivra::LoadIncreaseFontIcon16, &Tessarin::Pivra::LoadDecreaseFontIcon16,
                            &Tessarin::Pivra::LoadDefaultFontIcon16, &Tessarin::Pivra::LoadAboutPivraIcon16};
    const Loader large[] = {&Tessarin::Pivra::LoadIncreaseFontIcon24, &Tessarin::Pivra::LoadDecreaseFontIcon24,
                            &Tessarin::Pivra::LoadDefaultFontIcon24, &Tessarin::Pivra::LoadAboutPivraIcon24};
    for (int position : {0, 1}) {
        SCOPED_TRACE(position);
        const int size = position == 1 ? 24 : 16;
        items.SetPlacement(position, position, nullptr);
        HWND toolbar = Build(items);
        ASSERT_NE(toolbar, nullptr);
        HIMAGELIST own = ImageListOf(toolbar, 1);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(IconSize(own), size);
        EXPECT_EQ(ImageList_GetImageCount(own), 4);
        const std::vector<TBBUTTON> buttons = ButtonsOf(toolbar);
        // Asserted, because the loop below reads buttons 1 to 4.
        ASSERT_EQ(buttons.size(), 5u);
        // The About picture's middle is white on blue: its button shows that white.
        const Platform::Testing::Image image = Platform::Testing::CaptureWindow(toolbar);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(buttons[i + 1].iBitmap, MAKELONG(i, 1)) << i;
            Image2DRgba icon;
            ASSERT_TRUE((position == 1 ? large : small)[i](icon));
            EXPECT_EQ(icon.GetWidth(), size);
        }
        RECT about{};
        // This message takes the button's index, and 4 is the About button, the last one.
        ASSERT_TRUE(SendMessageA(toolbar, TB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&about)));
        EXPECT_GT(CountColour(image, about, RGB(255, 255, 255)), 3);
    }
}

TEST_F(ToolbarTest, ASecondToolbarAtAPositionReplacesTheFirstAndNumbersOn)
{
    ToolbarItems items;
    items.AddCommand(Command_RoutingTest::Alpha());
    HWND first = Build(items);
    const int number = ButtonsOf(first)[0].idCommand;
    HWND second = Build(items);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_NE(second, first);
    // Numbers are not given out again when a toolbar is replaced: a button that had 1029 would
    // come back as 1030.
    EXPECT_EQ(ButtonsOf(second)[0].idCommand, number + 1);

    // Without items there is still a visible toolbar with the standard pictures. Only the buttons,
    // the second list and the records are missing.
    ToolbarItems empty;
    HWND third = Build(empty);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(IsWindowVisible(third));
    EXPECT_EQ(SendMessageA(third, TB_BUTTONCOUNT, 0, 0), 0);
    EXPECT_NE(ImageListOf(third, 0), nullptr);
    EXPECT_EQ(ImageListOf(third, 1), nullptr);
    EXPECT_TRUE(Center().toolbarCommands.empty());

    // A destroyed window takes its toolbars along.
    DestroyWindow(window.GetHandle());
    EXPECT_FALSE(IsWindow(third));
    // The hook forgets the handle when the window goes, so no later call finds a dead toolbar.
    EXPECT_EQ(Toolbar(0), nullptr);
}

TEST_F(ToolbarTest, IconsAreDrawnInTheirButtonsAndGreyWhenDisabled)
{
    ToolbarItems items;
    items.AddCommand(Command_RoutingTest::Alpha(), SolidIcon(4, 250, 0, 250));
    // Twice the target size and half transparent, so this icon goes through both the averaging and
    // the blending.
    items.AddCommand(Command_RoutingTest::Beta(), SolidIcon(32, 250, 0, 0, 128));
    HWND toolbar = Build(items);
    ASSERT_NE(toolbar, nullptr);
    RECT alpha{}, beta{};
    ASSERT_TRUE(SendMessageA(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&alpha)));
    ASSERT_TRUE(SendMessageA(toolbar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&beta)));

    Platform::Testing::Image image = Platform::Testing::CaptureWindow(toolbar);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Mixes one channel at alpha 128 and rounds to the nearest value. An icon value of 250 over a
    // face value of 240 gives (250 * 128 + 240 * 127) / 255, about 245.
    auto half = [](int icon, int under) { return static_cast<BYTE>((icon * 128 + under * 127) / 255.0f + 0.5f); };
    const COLORREF blended = RGB(half(250, GetRValue(face)), half(0, GetGValue(face)), half(0, GetBValue(face)));
    // The 4-pixel icon is repeated to 16 x 16, the 32-pixel one averaged down and laid over the button face.
    EXPECT_EQ(CountColour(image, alpha, RGB(250, 0, 250)), 256);
    EXPECT_EQ(CountColour(image, beta, RGB(250, 0, 250)), 0);
    int near = 0;
    for (int y = beta.top; y < beta.bottom; ++y)
        for (int x = beta.left; x < beta.right; ++x) {
            const COLORREF pixel = image.At(x, y);
            // Each channel may be off by 2, which allows for other rounding in the scaling and
            // blending. The count still has to be the full 256.
            near += std::abs(GetRValue(pixel) - GetRValue(blended)) <= 2 &&
                    std::abs(GetGValue(pixel) - GetGValue(blended)) <= 2 &&
                    std::abs(GetBValue(pixel) - GetBValue(blended)) <= 2;
        }
    EXPECT_EQ(near, 256);

    workflow.disabled = {"Command_RoutingTest::Alpha"};
    // Changing the list of disabled commands announces nothing, so the toolbar has to be told to
    // ask again before the next capture.
    Imp().UpdateToolbar(toolbar);
    image = Platform::Testing::CaptureWindow(toolbar);
    EXPECT_EQ(CountColour(image, alpha, RGB(250, 0, 250)), 0);
}

TEST_F(ToolbarTest, AnnouncementsRefreshTheirToolbars)
{
    Tessarin::Workflow::DataContext data;
    ToolbarItems top;
    top.AddCommand(Command_RoutingTest::Alpha());
    // This toolbar listens to a data context, while the bottom one is placed without any. That
    // difference decides which announcement refreshes which toolbar.
    top.SetPlacement(0, 0, &data);
    ToolbarItems bottom;
    bottom.AddCommand(Command_RoutingTest::Alpha());
    bottom.SetPlacement(1, 0, nullptr);
    HWND first = Build(top);
    HWND second = Build(bottom);
    const int firstNumber = ButtonsOf(first)[0].idCommand;
    const int secondNumber = ButtonsOf(second)[0].idCommand;
    auto enabled = [](HWND toolbar, int number) { return SendMessageA(toolbar, TB_ISBUTTONENABLED, number, 0) != 0; };
    // The second build emptied the first toolbar's records: give its button its command back.
    Center().toolbarCommands[firstNumber] = Command_RoutingTest::Alpha();
    ASSERT_TRUE(enabled(first, firstNumber));
    ASSERT_TRUE(enabled(second, secondNumber));

    workflow.disabled = {"Command_RoutingTest::Alpha"};
    // The data context announces a change and only its own toolbar is refreshed. The refresh
    // arrives through the message queue, so the test serves messages until it shows.
    data.UpdateListeners(0);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !enabled(first, firstNumber); }));
    // A condition that never holds makes this serve messages for the full 400 ms, time enough for
    // a wrong refresh to show. Alpha is disabled by now, so a refreshed bottom toolbar would turn
    // grey.
    LumivaneTest::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_TRUE(enabled(second, secondNumber));

    // A selection made in the workflow is what refreshes the toolbar without a data context.
    workflow.Select(SelectionSet_RoutingTest::Mode(), 3, true);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !enabled(second, secondNumber); }));
}

TEST_F(ToolbarTest, ARefreshFromAnotherThreadWhileTheToolbarGoesDoesNothing)
{
    ToolbarItems items;
    items.AddCommand(Command_RoutingTest::Alpha());
    HWND first = Build(items);
    std::atomic<bool> done{false};
    // The loop goes on using the first toolbar's handle after that window has been replaced, so
    // the later calls must cope with a handle that is dead.
    std::thread refresher([&] {
        for (int i = 0; i < 200; ++i)
            Imp().UpdateToolbar(first);
        done = true;
    });
    // The refreshing thread's messages are served here while the toolbar is replaced.
    LumivaneTest::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(20));
    HWND second = Build(items);
    // The other thread may be waiting for this one to answer its messages, so they are served
    // until it reports its end. Joining straight away could leave both waiting for each other.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return done.load(); }));
    refresher.join();
    EXPECT_FALSE(IsWindow(first));
    // The late refreshes were meant for the old toolbar and must leave the new one's button as it
    // is.
    EXPECT_TRUE(SendMessageA(second, TB_ISBUTTONENABLED, ButtonsOf(second)[0].idCommand, 0));
}

TEST_F(ToolbarTest, SelectionsOfAThreadHoldingALockArePostedAndTheToolbarShowsTheLastState)
{
    ToolbarItems items;
    items.AddCommand(Command_RoutingTest::Alpha());
    HWND toolbar = Build(items);
    const int number = ButtonsOf(toolbar)[0].idCommand;
    ASSERT_TRUE(SendMessageA(toolbar, TB_ISBUTTONENABLED, number, 0));

    // The selecting thread holds a lock, as a load or an export publishing its progress does; the window's thread
    // serves nothing meanwhile. Two changes are announced before the window's thread runs.
    const LumivaneTest::LockedWaitCount waits;
    Tessarin::Workflow::DataContext data;
    std::promise<void> finished;
    std::future<void> selected = finished.get_future();
    std::thread selecting([&] {
        // The lock is held across both selections. Were a refresh sent and not posted, this thread
        // would wait for the window's thread with the lock still in its hands.
        Tessarin::Tools::WriterLock lock(&data, "test");
        // Beta is not on this toolbar, so Alpha's button would stay enabled after the first
        // change. Only the second change disables it, which tells the two states apart.
        workflow.disabled = {"Command_RoutingTest::Beta"};
        workflow.Select(SelectionSet_RoutingTest::Mode(), 2, true).IsTrue();
        workflow.disabled = {"Command_RoutingTest::Alpha"};
        workflow.Select(SelectionSet_RoutingTest::Mode(), 3, true).IsTrue();
        finished.set_value();
    });
    const auto ready = [&] { return selected.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    // Waiting on the future serves no posted messages, so the selecting thread has to finish
    // without help from this one.
    const bool ended = selected.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the selecting thread waits for the window's thread";
    // If the thread is stuck, serving messages lets it go on, so that the join below returns and
    // the case fails without hanging.
    if (!ended)
        LumivaneTest::PumpMessagesUntil(ready);
    selecting.join();
    EXPECT_EQ(waits.Waits(), 0);

    // One refresh waits for the window's thread, and it shows the state of the last change.
    int refreshes = 0;
    MSG message{};
    const UINT refresh = Tessarin::UI::BaseImp::ToolbarRefreshMessage();
    // The message number is given as both ends of the filter, so other messages stay in the queue.
    // Dispatching each one found performs its refresh.
    while (PeekMessageA(&message, window.GetHandle(), refresh, refresh, PM_REMOVE)) {
        ++refreshes;
        DispatchMessageA(&message);
    }
    // Two changes were announced, but they share a single waiting message. The state is asked for
    // when that message is handled, so the button shows Alpha disabled, as the second change left
    // it.
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONENABLED, number, 0));
}
