/*
 * Tests the small text-entry dialog at two levels. The EditorLayout tests place the editor in a
 * plain window under a modal workflow and check its regions, control places, focus order,
 * selection set and painted pixels. The EditorDialog tests run the whole dialog over a main window
 * and check the answer, 1 for accepted and 2 for dismissed, and what becomes of the caller's
 * string. Those runs block, so a ModalScript built beforehand types, clicks or presses keys from
 * inside. In the layout tests the texts may reach the controls only after the build, which is why
 * several of them wait for the text before going on.
 */
#include "DialogFixture.h"

#include "Pivra/Region2D.h"
#include "GLUI/EditStringWorkflow.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

using namespace UITest;

namespace {

using Tessarin::UI::EditStringWorkflow;

// The editor with its controls open to the test.
class OpenEditor : public EditStringWorkflow {
public:
    using EditStringWorkflow::EditStringWorkflow;
    using EditStringWorkflow::m_butCancel;
    using EditStringWorkflow::m_butOK;
    using EditStringWorkflow::m_editString;
    using EditStringWorkflow::m_pivraResize;
    using EditStringWorkflow::m_staticLabel;
};

// An editor whose generated layout is given a linked workflow that it refuses: its build fails before any control
// is made.
class RefusingEditor : public OpenEditor {
public:
    using OpenEditor::OpenEditor;
    // Points to the editor's own member, so the answer stays valid as long as the editor does.
    Tessarin::Workflow::IWorkflow* GetLinkedWorkflow() override { return &linked; }
    bool AcceptLinkedWorkflow(Tessarin::Workflow::IWorkflow*) override { return false; }
    LumivaneTest::TestWorkflow linked{"linked"};
};

std::string WindowTextOf(HWND window)
{
    // One byte more than the text, because GetWindowTextA also writes a terminating zero and cuts
    // the text to make room for it. The second resize keeps the count it returns, without the
    // zero; an empty text gives an empty string.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

using Place = std::array<LONG, 4>;

// A control's rectangle in its parent's client coordinates: x, y, width, height.
Place PlaceOf(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    // GetWindowRect answers in screen coordinates, which a null source window stands for here. The
    // RECT is passed as its two corner points, hence the count of 2.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return Place{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

RECT Rect(int x, int y, int width, int height)
{
    // Right and bottom are exclusive, as in Win32: Rect(12, 68, 68, 20) ends at 80 and 88.
    return RECT{x, y, x + width, y + height};
}

// The editor built as the dialog builds it, under a modal workflow that enables the dialog commands, in a plain
// window of the given client size.
class EditorLayout : public WindowTest {
protected:
    void TearDown() override
    {
        m_window.Destroy();
        m_modal.reset();
        WindowTest::TearDown();
    }
    // Puts the editor into a shown window, makes configuration 0 the active one and then lets
    // UpdateLayout create the controls. A test that builds a second editor destroys the window
    // first, since this makes a new one in the same member.
    void Build(OpenEditor& editor, int width, int height)
    {
        ASSERT_TRUE(MakeChild(m_window, 0, 0, width, height));
        m_window.Show(true);
        m_modal = std::make_unique<Tessarin::UI::ModalWorkflow>(nullptr, &editor);
        m_modal->SetActiveConfiguration(0);
        ASSERT_TRUE(m_modal->UpdateLayout(&m_window));
        // Handles what the build left in the queue, so that callers find the controls in place and
        // painted.
        Platform::Testing::RunUntilIdle();
    }
    bool WaitFor(const std::function<bool()>& condition)
    {
        return LumivaneTest::PumpMessagesUntil(condition, std::chrono::seconds(5));
    }
    // The pixels of a rectangle of the editor's window.
    std::vector<COLORREF> PixelsIn(const RECT& rect)
    {
        // Uses client coordinates directly as image coordinates. The pixels come out row by row,
        // so two captures of the same rectangle can be compared as whole vectors.
        const Platform::Testing::Image image = Platform::Testing::CaptureWindow(m_window.GetHandle());
        std::vector<COLORREF> pixels;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                pixels.push_back(image.At(x, y));
        return pixels;
    }
    // The columns of a rectangle that hold dark (text) pixels, inside its 3-pixel border.
    std::pair<int, int> InkColumns(const RECT& rect)
    {
        const Platform::Testing::Image image = Platform::Testing::CaptureWindow(m_window.GetHandle());
        // Starting values for a rectangle without ink: first ends up greater than last, which
        // callers test for. For the OK button, x 12 to 79, that would be 80 and 11.
        int first = rect.right;
        int last = rect.left - 1;
        // The margin keeps a dark frame from counting as text; for the OK button columns 15 to 76
        // are searched.
        for (int y = rect.top + 3; y < rect.bottom - 3; ++y)
            for (int x = rect.left + 3; x < rect.right - 3; ++x) {
                const COLORREF pixel = image.At(x, y);
                // The channels of black add up to 0 and those of white to 765. A mid grey of 128
                // per channel gives 384 and is not counted as text.
                if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 300) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        return {first, last};
    }

    Tessarin::UI::Window m_window;
    std::unique_ptr<Tessarin::UI::ModalWorkflow> m_modal;
};

// The editor run by EditString or its workflow's modal run over an application's main window; the steps of a
// script act on the dialog while it runs.
class EditorDialog : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The rectangle is left, top, right, bottom: a main window of 600 by 500 with its centre
        // at 400,330, over which dialogs are expected to be centred.
        ASSERT_TRUE(MakeTopLevel(m_main, "Main", RECT{100, 80, 700, 580}));
        // Makes this window the application's main window, which is how the dialog finds it:
        // EditString is given no parent.
        m_application.imp->main = &m_main;
        Platform::Testing::RunUntilIdle();
    }
    void TearDown() override
    {
        m_main.Destroy();
        // Covers a native window that is still there after Destroy, so that it cannot reach the
        // next test.
        if (HWND handle = m_main.GetHandle())
            DestroyWindow(handle);
        WindowTest::TearDown();
    }
    // The dialog running now: the top-level window of the focused control.
    static HWND Editor() { return GetAncestor(GetFocus(), GA_ROOT); }
    // A control of the running dialog by its window text.
    static HWND Child(const char* text) { return FindWindowExA(Editor(), nullptr, "BUTTON", text); }
    static void ClickOn(HWND control)
    {
        RECT rect{};
        // The rectangle and the injected click both use screen coordinates, so the middle needs no
        // conversion.
        GetWindowRect(control, &rect);
        Platform::Testing::InjectClick(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    }
    // Replaces the focused edit's text by typing.
    static void Type(const char* text)
    {
        // Selecting from 0 to -1 marks the whole text. Without it the typed characters would be
        // added to the old value instead of replacing it.
        SendMessageA(GetFocus(), EM_SETSEL, 0, -1);
        Platform::Testing::InjectText(text);
    }

    MainWindowApplication m_application;
    ColourWindow m_main;
};

}  // namespace

TEST_F(EditorLayout, TheGeneratedLayoutHasItsRegionsSizesAndFonts)
{
    OpenEditor editor("value", "Name:", 0);
    // The client size equals the small reference size, so the controls must stand exactly at their
    // first design places.
    Build(editor, 168, 100);
    EXPECT_EQ(editor.GetName(), "EditStringBase");
    ASSERT_EQ(editor.GetNumberOfConfigurations(), 1);
    Tessarin::Pivra::Configuration2D* configuration = editor.GetConfigurationAt(0);
    EXPECT_EQ(configuration->GetName(), "Configuration 1");
    Vector2D<float> small(0, 0);
    Vector2D<float> large(0, 0);
    configuration->GetReferenceSizes(small, large);
    EXPECT_EQ(small, Vector2D<float>(168, 100));
    EXPECT_EQ(large, Vector2D<float>(792, 448));

    const char* const names[] = {"m_staticLabel", "m_editString", "m_butOK", "m_butCancel", "m_pivraResize"};
    // Fatal on a mismatch, because the loop below fetches regions by index.
    ASSERT_EQ(configuration->GetNumberOfRegions(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        const Tessarin::Pivra::Region2D* region = configuration->GetRegionAt(i);
        std::string value;
        EXPECT_EQ(region->GetName(), names[i]);
        // The attributes are stored as text. The tab order equals the region's index, so the names
        // above are also the order of the focus walk.
        EXPECT_TRUE(region->GetAttributes().Get(Datum_Configuration2D::TabOrder(), value));
        EXPECT_EQ(value, std::to_string(i));
        EXPECT_TRUE(region->GetAttributes().Get(Datum_Region2D::NormalFontSize(), value));
        EXPECT_EQ(value, "9");
        EXPECT_TRUE(region->GetAttributes().Get(Datum_Region2D::BigFontSize(), value));
        EXPECT_EQ(value, "27");
    }

    // At reference size 0 the controls stand at their design-0 places, at reference size 1 at their design-1 ones.
    EXPECT_EQ(PlaceOf(editor.m_staticLabel.GetHandle()), (Place{12, 12, 144, 20}));
    EXPECT_EQ(PlaceOf(editor.m_editString.GetHandle()), (Place{12, 32, 144, 20}));
    // Tracing the row of buttons: OK ends at 12 + 68 = 80, Cancel starts at 88 and ends at 156,
    // which leaves 12 to the right edge at 168.
    EXPECT_EQ(PlaceOf(editor.m_butOK.GetHandle()), (Place{12, 68, 68, 20}));
    EXPECT_EQ(PlaceOf(editor.m_butCancel.GetHandle()), (Place{88, 68, 68, 20}));
    EXPECT_EQ(PlaceOf(editor.m_pivraResize.GetHandle()), (Place{156, 88, 12, 12})) << "the grip in its corner";
    EXPECT_EQ(configuration->GetRegionAt(4)->GetWidget(0, 0), &editor.m_pivraResize);
    // Grows the window to the large reference size. The plain window has no dialog to pass its
    // size on, so the editor is told the new rectangle separately.
    m_window.SetPosition(IWindow::Rectangle(0, 0, 792, 448));
    editor.SetRectangle(m_window.GetClientRectangle());
    Platform::Testing::RunUntilIdle();
    // The button moves but keeps its 68 by 20, while the edit widens from 144 to 760. The grip
    // stays in the corner: 780 + 12 = 792 and 436 + 12 = 448.
    EXPECT_EQ(PlaceOf(editor.m_butOK.GetHandle()), (Place{324, 416, 68, 20}));
    EXPECT_EQ(PlaceOf(editor.m_editString.GetHandle()), (Place{16, 188, 760, 20}));
    EXPECT_EQ(PlaceOf(editor.m_pivraResize.GetHandle()), (Place{780, 436, 12, 12}));
}

TEST_F(EditorLayout, AFocusWalkOverTheLayoutPassesTheGripBy)
{
    OpenEditor editor("value", "Name:", 0);
    Build(editor, 168, 100);
    ASSERT_TRUE(editor.m_pivraResize.IsValid());
    EXPECT_FALSE(editor.m_pivraResize.IsTabStop());
    ASSERT_EQ(editor.MoveFocusInLayout(2), 0);
    std::vector<HWND> visited;
    // Six steps with each code are more than the layout's five regions, so both halves of the walk
    // would come upon the grip if it were a stop. The focus is recorded before each move, so the
    // starting control is included.
    for (int step = 0; step < 12; ++step) {
        visited.push_back(GetFocus());
        editor.MoveFocusInLayout(step < 6 ? 0 : 1);
    }
    for (HWND focused : visited)
        EXPECT_NE(focused, editor.m_pivraResize.GetHandle());
    // Without this check a walk that got stuck on its first control would pass as well.
    EXPECT_NE(std::find(visited.begin(), visited.end(), editor.m_butCancel.GetHandle()), visited.end())
        << "the walk reached the last control before the grip";
    // The jump to the last stop is checked apart from the steps, since the grip is the last region
    // of the layout.
    ASSERT_EQ(editor.MoveFocusInLayout(3), 0);
    EXPECT_NE(GetFocus(), editor.m_pivraResize.GetHandle()) << "the last stop is not the grip";
}

TEST_F(EditorLayout, TheControlsShowTheCallersTextsAndSubmitTheDialogCommands)
{
    OpenEditor editor("the value", "Name:", 0);
    Build(editor, 168, 100);
    EXPECT_EQ(WindowTextOf(editor.m_butOK.GetHandle()), "OK");
    EXPECT_EQ(WindowTextOf(editor.m_butCancel.GetHandle()), "Cancel");
    // The texts arrive through messages after the build, so both are waited for together rather
    // than read once.
    EXPECT_TRUE(WaitFor([&] {
        return WindowTextOf(editor.m_staticLabel.GetHandle()) == "Name:" &&
               WindowTextOf(editor.m_editString.GetHandle()) == "the value";
    }));
    EXPECT_EQ(editor.m_editString.GetControlType(), 5u);
    // With the flag 0 the edit has neither of these styles: one line, shown in plain letters.
    EXPECT_EQ(GetWindowLongA(editor.m_editString.GetHandle(), GWL_STYLE) & (ES_PASSWORD | ES_MULTILINE), 0);
    EXPECT_EQ(editor.m_butOK.GetControlFlow().GetCommand().GetName(), "Command_Dialog::Ok");
    EXPECT_EQ(editor.m_butCancel.GetControlFlow().GetCommand().GetName(), "Command_Dialog::Cancel");
    EXPECT_EQ(editor.OnKeyboardShortcut(1, 'S'), 0);
    EXPECT_EQ(editor.OnFontSizeCommand(7), 0) << "the font steps are not the editor's";
}

TEST_F(EditorLayout, TheConfigurationSetOffersOnlyItsOneEnabledItem)
{
    OpenEditor editor("", "", 0);
    const SelectionSet& set = SelectionSet_EditStringBase::ActiveConfiguration();
    // The stale entry shows that the call replaces the list instead of adding to it.
    EditStringWorkflow::Items items{{7, "stale"}};
    ASSERT_TRUE(editor.GetSelectionItems(editor, set, items));
    EXPECT_EQ(items, (EditStringWorkflow::Items{{0, "Configuration 1"}})) << "before the layout is built";
    Build(editor, 168, 100);
    ASSERT_TRUE(editor.GetSelectionItems(editor, set, items));
    EXPECT_EQ(items, (EditStringWorkflow::Items{{0, "Configuration 1"}}));
    bool selected = false;
    // The state is 1 for the one item on offer and 2 for an item that does not exist, as the loop
    // below shows.
    EXPECT_EQ(editor.GetSelectionState(set, 0, &selected), 1);
    EXPECT_TRUE(selected);
    for (int item : {-1, 1, 2}) {
        SCOPED_TRACE(item);
        // Preset to true, so the later check proves that the call itself writes false.
        selected = true;
        EXPECT_EQ(editor.GetSelectionState(set, item, &selected), 2);
        EXPECT_FALSE(selected);
    }
    EXPECT_EQ(editor.GetSelection(set), 0);

    // Selecting 0 again brings configuration 0 back when something else was shown.
    editor.SetActiveConfiguration(3);
    // Item 1 is not in the set. It is tried between leaving configuration 0 and selecting item 0,
    // and only the state at the end is checked.
    editor.Select(set, 1, false).IsTrue();
    editor.Select(set, 0, false).IsTrue();
    EXPECT_EQ(editor.GetActiveConfiguration(), 0);
}

TEST_F(EditorLayout, AFailedCreationLeavesTheLaterControlsUnmadeAndAnswersFalse)
{
    OpenEditor editor("value", "label", 1);
    Tessarin::UI::Window absent;
    // The flag 1 asks for a password edit, so this also covers the path on which that control is
    // created.
    EXPECT_FALSE(editor.UpdateLayout(&absent)) << "a window without a native window holds no controls";
    EXPECT_FALSE(editor.m_butCancel.IsValid());
    EXPECT_FALSE(editor.m_butOK.IsValid());
    EXPECT_FALSE(editor.m_editString.IsValid()) << "the password edit is not made on its own either";
    EXPECT_FALSE(editor.m_staticLabel.IsValid());
    // The regions belong to the configuration and are there although no control could be made.
    EXPECT_EQ(editor.GetConfigurationAt(0)->GetNumberOfRegions(), 5);
    EXPECT_EQ(editor.GetActiveConfiguration(), 0);

    RefusingEditor refusing("value", "label", 0);
    // This window does exist, so the failure comes from the refused linked workflow and not from
    // the window.
    ASSERT_TRUE(MakeChild(m_window, 0, 0, 168, 100));
    EXPECT_FALSE(refusing.UpdateLayout(&m_window));
    EXPECT_FALSE(refusing.m_butCancel.IsValid());
}

TEST_F(EditorLayout, ThePictureShowsTheButtonsTheCallersLabelAndTheValue)
{
    const RECT ok = Rect(12, 68, 68, 20);
    const RECT cancel = Rect(88, 68, 68, 20);
    const RECT label = Rect(12, 12, 144, 20);
    const RECT edit = Rect(12, 32, 144, 20);
    // Holds a picture of the label with the text \"Edit:\" from a first editor. The block ends
    // that editor and its window before the second one is built at the same place.
    std::vector<COLORREF> placeholderLabel;
    {
        OpenEditor editor("", "Edit:", 0);
        Build(editor, 168, 100);
        Platform::Testing::RunFor(100);
        placeholderLabel = PixelsIn(label);
        m_window.Destroy();
    }
    OpenEditor editor("specimen 12", "Name of the landmark:", 0);
    Build(editor, 168, 100);
    // Waits for the caller's value, since a picture taken too early would show the controls
    // without it.
    ASSERT_TRUE(WaitFor([&] { return WindowTextOf(editor.m_editString.GetHandle()) == "specimen 12"; }));
    const std::pair<int, int> okInk = InkColumns(ok);
    const std::pair<int, int> cancelInk = InkColumns(cancel);
    // First not greater than last means that at least one dark column was found. The widths
    // compared below are meaningless without that, hence the fatal check.
    ASSERT_LE(okInk.first, okInk.second) << "OK is drawn";
    ASSERT_LE(cancelInk.first, cancelInk.second) << "Cancel is drawn";
    EXPECT_LT(okInk.second - okInk.first, cancelInk.second - cancelInk.first) << "OK is the shorter word";
    const std::pair<int, int> labelInk = InkColumns(label);
    EXPECT_GT(labelInk.second - labelInk.first, 60) << "the caller's label is long";
    EXPECT_NE(PixelsIn(label), placeholderLabel) << "the placeholder \"Edit:\" is replaced";
    const std::pair<int, int> valueInk = InkColumns(edit);
    EXPECT_GT(valueInk.second - valueInk.first, 20);
}

TEST_F(EditorLayout, APasswordEditDrawsNoLetterOfTheValue)
{
    const RECT edit = Rect(12, 32, 144, 20);
    std::vector<COLORREF> pictures[2][2];
    // Equal in length but very different in letter width, so two pictures can differ only where
    // the letters themselves are drawn.
    const char* const values[] = {"WWWWWW", "iiiiii"};
    for (int password = 0; password < 2; ++password)
        for (int value = 0; value < 2; ++value) {
            OpenEditor editor(values[value], "Password:", password);
            Build(editor, 168, 100);
            // Both kinds of edit hold the real text; the password style changes what is drawn, not
            // what the window answers in this process.
            ASSERT_TRUE(WaitFor([&] { return WindowTextOf(editor.m_editString.GetHandle()) == values[value]; }));
            EXPECT_EQ((GetWindowLongA(editor.m_editString.GetHandle(), GWL_STYLE) & ES_PASSWORD) != 0, password != 0);
            // The caret blinks in the focused edit; the picture is taken without it.
            SetFocus(nullptr);
            Platform::Testing::RunFor(100);
            pictures[password][value] = PixelsIn(edit);
            m_window.Destroy();
        }
    // The plain pair is the control experiment: it proves that the pictures can tell the two
    // values apart, which gives the equality of the password pair its meaning.
    EXPECT_NE(pictures[0][0], pictures[0][1]) << "plain edits show their letters";
    EXPECT_EQ(pictures[1][0], pictures[1][1]) << "password edits show only their length";
}

TEST_F(EditorDialog, OkAndEnterTakeTheTypedTextCancelEscapeAndTheCloseBoxKeepTheValue)
{
    struct Case {
        const char* name;
        std::function<void()> close;
        int answer;
        const char* value;
    };
    // Each closing comes one tick after the typing, before the edit's own commit.
    const Case cases[] = {
        {"OK button", [] { ClickOn(Child("OK")); }, 1, "new text"},
        {"Enter", [] { Platform::Testing::InjectKeyPress(VK_RETURN); }, 1, "new text"},
        {"Cancel button", [] { ClickOn(Child("Cancel")); }, 2, "old"},
        {"Escape", [] { Platform::Testing::InjectKeyPress(VK_ESCAPE); }, 2, "old"},
        {"close box", [] { PostMessageA(Editor(), WM_CLOSE, 0, 0); }, 2, "old"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Starts afresh in each case, as the accepted ones overwrite it.
        std::string value = "old";
        // The script must exist before EditString is called, because that call returns only when
        // the dialog has closed. Typing and closing are separate steps, so the loop handles the
        // typed characters in between.
        ModalScript script({[] { Type("new text"); }, test.close});
        const int answer = Tessarin::UI::EditString(value, "Name:", IWindow::Point(0, 0), IWindow::Point(0, 0),
                                                    "Editor", 0);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(answer, test.answer);
        EXPECT_EQ(value, test.value);
    }
}

TEST_F(EditorDialog, ThePasswordFlagMakesAPasswordEdit)
{
    std::string value = "secret";
    LONG style = 0;
    std::string shown;
    ModalScript script({[&] {
        // The edit has the focus when the dialog opens, so GetFocus finds it without searching.
        style = GetWindowLongA(GetFocus(), GWL_STYLE);
        shown = WindowTextOf(GetFocus());
        Platform::Testing::InjectKeyPress(VK_RETURN);
    }});
    EXPECT_EQ(Tessarin::UI::EditString(value, "Password:", IWindow::Point(0, 0), IWindow::Point(0, 0), "Editor",
                                       1),
              1);
    EXPECT_NE(style & ES_PASSWORD, 0);
    EXPECT_EQ(shown, "secret");
    // Enter without typing still answers 1 and hands back the value as it was.
    EXPECT_EQ(value, "secret");
}

TEST_F(EditorDialog, SizeAndPositionZeroCentreTheDialogOverTheMainWindow)
{
    std::string value = "v";
    RECT dialog{};
    RECT client{};
    // Measured inside the run, since the dialog's window is gone once EditString returns.
    ModalScript script({[&] {
        GetWindowRect(Editor(), &dialog);
        GetClientRect(Editor(), &client);
        Platform::Testing::InjectKeyPress(VK_ESCAPE);
    }});
    EXPECT_EQ(Tessarin::UI::EditString(value, "Name:", IWindow::Point(0, 0), IWindow::Point(0, 0), "Editor", 0), 2);
    const RECT main = WindowRectOf(m_main.GetHandle());
    // One pixel of tolerance, because halving an odd sum in integers drops a half.
    EXPECT_NEAR((dialog.left + dialog.right) / 2, (main.left + main.right) / 2, 1);
    EXPECT_NEAR((dialog.top + dialog.bottom) / 2, (main.top + main.bottom) / 2, 1);
    // The midpoints of the two reference sizes: 960 / 2 = 480 wide and 548 / 2 = 274 high.
    EXPECT_EQ(client.right, (168 + 792) / 2) << "sized from the layout";
    EXPECT_EQ(client.bottom, (100 + 448) / 2);
}

TEST_F(EditorDialog, LargeMultiByteAndTabbedTextsPassThroughUnchanged)
{
    std::string large;
    // The piece is 20 bytes long, so 5120 of them make exactly 102400. The literal is split before
    // the \"e\" because a hex escape would otherwise take that letter in as another digit.
    while (large.size() < 100 * 1024)
        large += "Gr\xC3\xBC\xC3\x9F" "e\t\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 ";
    // 51200 bytes are 2560 whole pieces, so the cut does not fall inside a multi-byte character. A
    // change to the piece's length must keep that.
    const std::string label = "\xC3\x84nderung\tdes " + large.substr(0, 50 * 1024);
    // Enter takes the text back out of the control, while Escape leaves the caller's string alone.
    // Both must end with the same bytes.
    for (int key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        std::string value = large;
        std::string shownValue;
        std::string shownLabel;
        ModalScript script({[&] {
            shownValue = WindowTextOf(GetFocus());
            // With a null title FindWindowExA answers the first STATIC child, which avoids
            // searching by the very text under test.
            shownLabel = WindowTextOf(FindWindowExA(Editor(), nullptr, "STATIC", nullptr));
            Platform::Testing::InjectKeyPress(key);
        }});
        const int answer = Tessarin::UI::EditString(value, label, IWindow::Point(0, 0), IWindow::Point(0, 0),
                                                    "Editor", 0);
        EXPECT_EQ(answer, key == VK_RETURN ? 1 : 2);
        // Compared as a bool, so a failure does not print 100 KB of text.
        EXPECT_TRUE(value == large) << "the value came back changed";
        EXPECT_TRUE(shownValue == large);
        EXPECT_TRUE(shownLabel == label);
    }
}

TEST_F(EditorDialog, AFailedBuildAnswersTwoAndKeepsTheValue)
{
    RefusingEditor editor("edited", "label", 0);
    std::string value = "kept";
    // Starts as true, so the check after the run also fails if the script's step did not run.
    bool controlsMade = true;
    ModalScript script({[&] {
        controlsMade = editor.m_butOK.IsValid() || editor.m_editString.IsValid();
        // Looks for the dialog by class and title: with no control made, the focus cannot lead to
        // it as in Editor(). If the window is there it is closed, which ends the run; if not,
        // there is nothing to do.
        if (HWND dialog = FindWindowExA(nullptr, nullptr, Tessarin::UI::DialogImp::kClassName, "Refused"))
            PostMessageA(dialog, WM_CLOSE, 0, 0);
    }});
    // Run on the editor directly, as EditString accepts no editor from its caller. A failed build
    // gives the same answer, 2, as a cancelled dialog.
    EXPECT_EQ(editor.RunModal(value, IWindow::Point(0, 0), IWindow::Point(0, 0), "Refused"), 2);
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(controlsMade);
    EXPECT_EQ(value, "kept");
}
