/*
 * Tests the image stack screen with real child windows but without reading pixels. The tests cover
 * placement at each reference design, repeated layout in the same and in another parent, a
 * creation that fails midway, and the order in which the focus moves. They share a plain parent
 * window made by the fixture, and each test builds its own screen in it. Window handles serve as
 * identity: equal handles after a second layout mean that the controls were kept.
 */
#include "ImageStackRows.h"

#include <map>

using namespace ScreenTest;

namespace {

// Direct children only, in sibling order, so comparing two of these lists checks the order of the
// windows as well as their number.
std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// GetWindowTextA also writes a terminator, hence the extra character, which the second resize
// removes again: "Save Stack" needs 11 and ends as 10. An empty caption gives an empty string.
std::string TextOf(HWND window)
{
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The screen with its real controls in a plain window of reference size 0.
class ImageStackWindow : public UITest::WindowTest {
protected:
    void SetUp() override
    {
        UITest::WindowTest::SetUp();
        ASSERT_TRUE(MakeChild(m_parent, 0, 0, 228, 400));
        m_parent.Show(true);
    }
    void TearDown() override
    {
        // The parent goes before the base class cleans up. A test's own screen is a local of the
        // test body and is already gone by then.
        m_parent.Destroy();
        UITest::WindowTest::TearDown();
    }
    Tessarin::UI::Window m_parent;
};

}  // namespace

TEST_F(ImageStackWindow, EveryControlStandsAtTheDesignOfTheScreensSizeAndFontScale)
{
    OpenImageStack screen;
    screen.Tessarin::UI::PivraLayout::SetFontScale(0);
    ASSERT_TRUE(screen.UpdateLayout(&m_parent));
    for (const Row& row : kImageStackRows)
        EXPECT_TRUE(screen.Member(row.member)->IsValid()) << row.member;
    EXPECT_EQ(TextOf(screen.Member("m_staticPrompt1")->GetHandle()), "1. Prepare Image Stack for Loading");
    EXPECT_EQ(TextOf(screen.Member("m_butSave")->GetHandle()), "Save Stack");
    ExpectWindowsAtDesign(screen, 0);

    // The size selects the design: 228 by 400 uses design 0, while 960 by 904 uses design 1 at
    // font scale 0 and design 2 at font scale 1.
    m_parent.SetPosition(IWindow::Rectangle(0, 0, 960, 904));
    screen.SetRectangle(m_parent.GetClientRectangle());
    ExpectWindowsAtDesign(screen, 1);
    screen.Tessarin::UI::PivraLayout::SetFontScale(1);
    // The rectangle is unchanged but is passed again, so that the controls are placed anew with
    // the other font scale.
    screen.SetRectangle(m_parent.GetClientRectangle());
    ExpectWindowsAtDesign(screen, 2);
}

TEST_F(ImageStackWindow, LayingOutAgainKeepsTheWindowsAndMakesNoNewOnes)
{
    OpenImageStack screen;
    ASSERT_TRUE(screen.UpdateLayout(&m_parent));
    Platform::Testing::RunUntilIdle();
    std::vector<HWND> handles;
    for (const Row& row : kImageStackRows)
        handles.push_back(screen.Member(row.member)->GetHandle());
    const std::vector<HWND> children = ChildrenOf(m_parent.GetHandle());
    // As many windows as members, so no member lacks one and no extra window hangs under the
    // parent.
    EXPECT_EQ(children.size(), handles.size());

    // A dialog empties the layout before each pass.
    screen.RemoveAllConfigurations();
    ASSERT_TRUE(screen.UpdateLayout(&m_parent));
    Platform::Testing::RunUntilIdle();
    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(screen.Member(kImageStackRows[i].member)->GetHandle(), handles[i]) << kImageStackRows[i].member;
    // The whole list is compared, so windows added, lost or reordered by the second pass would
    // show.
    EXPECT_EQ(ChildrenOf(m_parent.GetHandle()), children);
    ASSERT_EQ(screen.GetNumberOfConfigurations(), 1);
    EXPECT_EQ(screen.GetConfigurationAt(0)->GetNumberOfRegions(), 23);
    ExpectWindowsAtDesign(screen, 0);

    // Laid out in another window, the controls move there and leave nothing behind.
    Tessarin::UI::Window other;
    ASSERT_TRUE(MakeChild(other, 0, 0, 228, 400));
    screen.RemoveAllConfigurations();
    ASSERT_TRUE(screen.UpdateLayout(&other));
    Platform::Testing::RunUntilIdle();
    // The loop should have nothing to visit; for each window it does find, it reports class and
    // caption to help identify the control.
    for (HWND left : ChildrenOf(m_parent.GetHandle())) {
        char name[64] = {};
        GetClassNameA(left, name, sizeof name);
        ADD_FAILURE() << "left behind: " << name << " " << TextOf(left);
    }
    EXPECT_EQ(ChildrenOf(other.GetHandle()).size(), handles.size());
    other.Destroy();
}

TEST_F(ImageStackWindow, AFailedCreationLeavesTheLaterControlsWithoutWindows)
{
    OpenImageStack screen;
    RecordingFactory factory;
    // The factory makes real controls up to the named member and fails there.
    factory.makeControls = true;
    factory.failAt = "m_listImageFiles";
    screen.SetControlFactory(&factory);
    EXPECT_FALSE(screen.UpdateLayout(&m_parent));
    // The list is at index 12 of the creation order, so indices 0 to 11 have windows, and the
    // failed control and everything after it have none.
    const size_t failed = 12;
    for (size_t i = 0; i < kImageStackCreationOrder.size(); ++i) {
        const std::string& member = kImageStackCreationOrder[i];
        EXPECT_EQ(screen.Member(member)->IsValid(), i < failed) << member;
    }
    EXPECT_EQ(ChildrenOf(m_parent.GetHandle()).size(), failed);
    // The configuration stays active although the layout reported failure.
    EXPECT_EQ(screen.GetActiveConfiguration(), 0);
}

TEST_F(ImageStackWindow, TheFocusWalksTheControlsInTheirTabOrder)
{
    OpenImageStack screen;
    ASSERT_TRUE(screen.UpdateLayout(&m_parent));
    Platform::Testing::RunUntilIdle();
    const std::vector<std::string> expected = {
        "m_butSelectImages", "m_listImageFiles",   "m_butMoveUp",          "m_butMoveDown",     "m_butReverse",
        "m_editName",        "m_editPixelXSpacing", "m_editPixelYSpacing", "m_editSliceSpacing", "m_comboUnits",
        "m_comboSaveStackAs", "m_butSave",          "m_butCancel"};
    // Maps each window back to its member, so that a wrong order is reported with readable names.
    std::map<HWND, std::string> names;
    for (const Row& row : kImageStackRows)
        names[screen.Member(row.member)->GetHandle()] = row.member;
    // A combo box's focus may rest on its own edit: count the window that belongs to a member.
    auto focusedMember = [&] {
        // Climbs from the focused window towards the top until it meets a member's window; without
        // any match the answer is "(none)".
        for (HWND window = GetFocus(); window != nullptr; window = GetParent(window))
            if (auto found = names.find(window); found != names.end())
                return found->second;
        return std::string("(none)");
    };
    // Mode 2 puts the focus on the first control of the order and mode 0 moves it on by one.
    ASSERT_EQ(screen.MoveFocusInLayout(2), 0);
    std::vector<std::string> visited = {focusedMember()};
    // Each turn adds one name, even when the focus did not move, so the loop ends after twelve
    // moves for thirteen names.
    while (visited.size() < expected.size()) {
        screen.MoveFocusInLayout(0);
        visited.push_back(focusedMember());
    }
    EXPECT_EQ(visited, expected);
}
