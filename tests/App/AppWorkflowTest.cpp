/*
 * Checks the application frame's menu, toolbar, command states and handling of document windows,
 * first on its own and then inside a multiple-documents application. Helpers flatten a menu into
 * lines of text, so that a whole bar or submenu is compared in one expectation. Small subclasses
 * of the frame expose its menu, let a builder fail or report each selection. Tests that need a
 * running application put their body into onInitialize before they call Run, and the exit code
 * then tells how the run ended. The fixture resets the state that outlives a test.
 */
#include "TestApplication.h"

#include "App/IMultipleDocuments.h"
#include "App/StartupOptions.h"
#include "Platform/Mdi.h"
#include "Platform/Testing.h"
#include "UI/IDocumentWindow.h"
#include "Workflow/AppWorkflow.h"
#include "Workflow/StandardCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Tessarin;
using LumivaneTest::TestApplication;
using Workflow::AppWorkflow;

// Gives the tests SelectionSet_AppWorkflowTest::Other(), a set that has nothing to do with
// documents.
TESSARIN_SELECTION_SET(AppWorkflowTest, Other)

namespace {

namespace Standard = Command_Workflow::AppWorkflow;
namespace Documents = Command_App::IMultipleDocuments;
using Lines = std::vector<std::string>;

// The first match wins: separator, list, command, then plain text. A submenu has none of the first
// three and so shows its own text.
std::string FrameEntryText(UI::Menu& menu, int id)
{
    UI::MenuItem item;
    menu.GetItem(id, item);
    if (item.separator)
        return "|";
    if (item.itemSource != nullptr || !item.selectionSet.IsEmpty())
        return "list " + item.selectionSet.GetName();
    if (!item.command.IsEmpty())
        return item.command.GetName();
    return item.text;
}

// The texts of the menu's bar, left to right.
Lines FrameMenuBar(UI::Menu& menu)
{
    Lines bar;
    for (int id : menu.GetItems(menu.GetRootID()))
        bar.push_back(FrameEntryText(menu, id));
    return bar;
}

// The entries of the bar's submenu of that text: "|" for a separator, the command's name, "list <set>".
Lines FrameSubmenu(UI::Menu& menu, const std::string& text)
{
    // A text that is not in the bar gives the same empty result as an empty submenu, so check the
    // bar first. If two submenus share the text, their entries are joined, which makes a submenu
    // built twice visible.
    Lines entries;
    for (int id : menu.GetItems(menu.GetRootID())) {
        if (FrameEntryText(menu, id) != text)
            continue;
        for (int child : menu.GetItems(id))
            entries.push_back(FrameEntryText(menu, child));
    }
    return entries;
}

// Every entry with its id and parent, depth first.
using FrameMenuSnapshot = std::vector<std::tuple<int, int, UI::MenuItem>>;
// An entry is stored before its children, and its id and parent are part of the tuple, so two
// snapshots are equal only if the numbering is equal too.
void TakeFrameSnapshot(UI::Menu& menu, int parent, FrameMenuSnapshot& snapshot)
{
    for (int id : menu.GetItems(parent)) {
        UI::MenuItem item;
        menu.GetItem(id, item);
        snapshot.emplace_back(id, parent, item);
        TakeFrameSnapshot(menu, id, snapshot);
    }
}

// 11 commands and 4 separators. The toolbar test reuses this list and the Edit list, so a change
// here affects both menu and toolbar expectations.
const Lines kFrameFileMenu = {
    "Command_Workflow::AppWorkflow::FileNew",
    "Command_Workflow::AppWorkflow::FileOpen",
    "Command_Workflow::AppWorkflow::FileClose",
    "|",
    "Command_Workflow::AppWorkflow::FileSave",
    "Command_Workflow::AppWorkflow::FileSaveAs",
    "Command_Workflow::AppWorkflow::FileSaveAll",
    "|",
    "Command_Workflow::AppWorkflow::FilePageSetup",
    "Command_Workflow::AppWorkflow::FilePrint",
    "|",
    "Command_Workflow::AppWorkflow::FileImport",
    "Command_Workflow::AppWorkflow::FileExport",
    "|",
    "Command_Workflow::AppWorkflow::FileExit",
};
const Lines kFrameEditMenu = {
    "Command_Workflow::AppWorkflow::EditUndo",
    "Command_Workflow::AppWorkflow::EditRedo",
    "|",
    "Command_Workflow::AppWorkflow::EditCut",
    "Command_Workflow::AppWorkflow::EditCopy",
    "Command_Workflow::AppWorkflow::EditPaste",
};

// A frame that counts its Window builds and can make one builder fail.
class CountingFrame : public AppWorkflow {
public:
    bool BuildWindowMenu(UI::Menu& menu) override
    {
        // Virtual calls made while the AppWorkflow constructor runs do not reach this override, so
        // only later builds are counted.
        ++windowBuilds;
        return AppWorkflow::BuildWindowMenu(menu);
    }
    // With the flag off the base builder is not called at all, so nothing is added to the menu
    // before the failure is reported.
    bool BuildEditMenu(UI::Menu& menu) override { return editBuilds && AppWorkflow::BuildEditMenu(menu); }

    int windowBuilds = 0;
    bool editBuilds = true;
    UI::Menu& Menu() { return m_menu; }
};

// A frame that writes down, whenever it selects a document, which document window was active then.
class SelectingFrame : public AppWorkflow {
public:
    Type::Result Select(const Type::SelectionSet& set, int item, bool validate) override
    {
        // Runs before the base class applies the item, so the callback sees the state just before
        // the selection. The check is needed because calling an empty std::function throws.
        if (onSelect)
            onSelect(item);
        return AppWorkflow::Select(set, item, validate);
    }
    UI::Menu& Menu() { return m_menu; }
    std::function<void(int)> onSelect;
};

// A multiple-documents application whose main workflow is a selecting frame, with default document windows.
class FrameDocumentsApplication : public App::MultipleDocuments {
public:
    // The member is a plain pointer kept for the tests; this class never deletes the frame.
    Workflow::IWorkflow* CreateMainWorkflow() override { return frame = new SelectingFrame; }
    bool OnInitialize() override
    {
        // The test body runs first and the quit follows, so Run can return. A failed ASSERT inside
        // the callback leaves only the callback, and the quit is still reached.
        if (onInitialize)
            onInitialize();
        Quit(0);
        return true;
    }
    std::string GetApplicationName() override { return "Frame Test"; }

    UI::IDocumentWindow* Open(const std::string& path)
    {
        // Succeeds only if the document count grew by exactly one; the new document is then
        // expected at the back of the list.
        const size_t before = GetDocuments().size();
        if (!OpenDocument(Tools::FilePath(path)) || GetDocuments().size() != before + 1)
            return nullptr;
        return GetDocuments().back();
    }
    HWND ActiveDocument()
    {
        // Needs at least one open document: its parent is the MDI client window, which answers
        // WM_MDIGETACTIVE with the handle of the active child.
        HWND client = GetParent(GetDocuments().front()->GetHandle());
        return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
    }
    // Searches backwards: lists the items of the document set and asks for each which document it
    // stands for. A document that is not listed gives -1000.
    int ItemOf(UI::IDocumentWindow* document)
    {
        std::vector<std::pair<int, std::string>> items;
        GetSelectionItems(*frame, SelectionSet_App::IMultipleDocuments::Document(), items);
        for (const auto& [item, text] : items)
            if (GetDocumentOfItem(item) == document)
                return item;
        return -1000;
    }

    // Null until CreateMainWorkflow has been called.
    SelectingFrame* frame = nullptr;
    std::function<void()> onInitialize;
};

class AppFrame : public testing::Test {
protected:
    void TearDown() override
    {
        // googletest calls this after a failed ASSERT as well, so the main thread setting, queued
        // messages and input state do not carry over into the next test.
        App::IWindow::SetMainThread(0);
        LumivaneTest::DrainQueue();
        Platform::Testing::ResetInput();
    }
};

RECT FrameWindowRect(UI::IWindow* window)
{
    // The rectangle is in screen coordinates, so those of different windows can be compared
    // directly.
    RECT rectangle{};
    GetWindowRect(window->GetHandle(), &rectangle);
    return rectangle;
}

}  // namespace

TEST_F(AppFrame, OutsideMultipleDocumentsTheMenuHasFourSubmenusAndNoWindowMenu)
{
    CountingFrame frame;
    ASSERT_EQ(frame.GetMenu(), &frame.Menu());
    EXPECT_TRUE(frame.BuildMainMenu());
    // Zero shows that the Window builder was not even called, rather than called and refused.
    EXPECT_EQ(frame.windowBuilds, 0);
    UI::Menu& menu = frame.Menu();
    EXPECT_EQ(FrameMenuBar(menu), (Lines{"&File", "&Edit", "&View", "&Help"}));
    EXPECT_EQ(FrameSubmenu(menu, "&File"), kFrameFileMenu);
    EXPECT_EQ(FrameSubmenu(menu, "&Edit"), kFrameEditMenu);
    EXPECT_TRUE(FrameSubmenu(menu, "&View").empty());
    EXPECT_EQ(FrameSubmenu(menu, "&Help"), (Lines{"Command_Workflow::AppWorkflow::HelpAbout"}));

    // A command entry carries the command's texts and no icon.
    const int exitID = menu.GetItems(menu.GetItems(0)[0]).back();
    UI::MenuItem exit;
    ASSERT_TRUE(menu.GetItem(exitID, exit));
    EXPECT_EQ(exit.text, "Exit");
    EXPECT_EQ(exit.helpText, "Exit the application");
    // The product is 0 as soon as either side is 0, which is what counts as no icon here.
    EXPECT_EQ(exit.icon.GetWidth() * exit.icon.GetHeight(), 0);

    // A builder that fails leaves its submenu out; the rest are still built.
    frame.editBuilds = false;
    // A failing builder does not make the whole build fail. The bar must also be cleared first, or
    // the three new entries would follow the four old ones.
    EXPECT_TRUE(frame.BuildMainMenu());
    EXPECT_EQ(FrameMenuBar(menu), (Lines{"&File", "&View", "&Help"}));
}

TEST_F(AppFrame, RebuildingTheMenuGivesTheSameEntriesWithTheSameIds)
{
    CountingFrame frame;
    FrameMenuSnapshot first;
    TakeFrameSnapshot(frame.Menu(), 0, first);
    // Four bar entries, 15 under File, 6 under Edit and 1 under Help make 26; View adds none. The
    // snapshot precedes any explicit build, so a new frame must already have its menu.
    ASSERT_EQ(first.size(), 4u + 15u + 6u + 1u);
    EXPECT_TRUE(frame.BuildMainMenu());
    FrameMenuSnapshot second;
    TakeFrameSnapshot(frame.Menu(), 0, second);
    // Ids have to start over with each build; a counter that simply ran on would give equal texts
    // but fail here.
    EXPECT_EQ(second, first);
}

TEST_F(AppFrame, TheToolbarHoldsSixteenCommandsAndFiveSeparatorsWithoutIcons)
{
    AppWorkflow frame;
    UI::ToolbarItems* toolbar = frame.GetToolbar();
    ASSERT_NE(toolbar, nullptr);
    // Stops the test on a wrong size, because fixed positions are read below. 11 + 5 commands and
    // 4 + 1 separators make 21.
    ASSERT_EQ(toolbar->size(), 21u);
    Lines entries;
    for (const UI::ToolbarItem& item : *toolbar) {
        entries.push_back(item.separator ? "|" : item.command.GetName());
        EXPECT_EQ(item.icon.GetWidth() * item.icon.GetHeight(), 0) << entries.back();
    }
    // The Edit entries follow the File entries with no separator between them, so Exit is at 14
    // and Undo at 15.
    Lines expected = kFrameFileMenu;
    expected.insert(expected.end(), kFrameEditMenu.begin(), kFrameEditMenu.end());
    EXPECT_EQ(entries, expected);
    EXPECT_EQ((*toolbar)[14].command, Standard::FileExit());
    EXPECT_EQ((*toolbar)[15].command, Standard::EditUndo());
    EXPECT_EQ((*toolbar)[15].text, "Undo\tCtrl+Z");
    EXPECT_EQ((*toolbar)[15].helpText, "Undo the last command");

    // A copy is needed: the pointer leads to the frame's own list, which would otherwise be
    // compared with itself after the rebuild.
    const UI::ToolbarItems before = *toolbar;
    EXPECT_TRUE(frame.BuildToolbar());
    // The casts to the base type select std::vector's comparison, element by element.
    EXPECT_EQ(static_cast<const std::vector<UI::ToolbarItem>&>(*toolbar),
              static_cast<const std::vector<UI::ToolbarItem>&>(before));
}

TEST_F(AppFrame, AloneTheFrameEnablesExitCascadeAndTileOnly)
{
    AppWorkflow frame;
    // The last entry is Exit again with another caller, which shows that the state depends on the
    // command and not on where it was issued.
    for (const Type::CommandID& enabled : {Standard::FileExit(), Documents::WindowCascade(), Documents::WindowTile(),
                                           Standard::FileExit(Type::CallerID("CallerID_Other::Place", "o.cpp", 3))})
        EXPECT_EQ(frame.GetCommandState(enabled), 1) << enabled.GetName();
    for (const Type::CommandID& other :
         {Standard::FileNew(), Standard::FileOpen(), Standard::FileClose(), Standard::FileSave(),
          Standard::FileSaveAs(), Standard::FileSaveAll(), Standard::FilePageSetup(), Standard::FilePrint(),
          Standard::FileImport(), Standard::FileExport(), Standard::EditUndo(), Standard::EditRedo(),
          Standard::EditCut(), Standard::EditCopy(), Standard::EditPaste(), Standard::HelpAbout()})
        EXPECT_EQ(frame.GetCommandState(other), 0) << other.GetName();

    // Without a multiple-documents application Cascade and Tile change nothing, and Exit without a running
    // application asks nobody.
    frame.SubmitCommand(Documents::WindowCascade());
    frame.SubmitCommand(Documents::WindowTile());
    frame.SubmitCommand(Standard::FileExit());
    // Exit must leave no pending quit behind when there is no application to end.
    EXPECT_FALSE(App::IsQuitting());
}

TEST_F(AppFrame, ExitQuitsWithZeroFromAnyLineAndIsIgnoredWhileAQuitIsPending)
{
    {
        TestApplication application;
        AppWorkflow frame;
        application.onInitialize = [&] {
            frame.SubmitCommand(Standard::FileExit(Type::CallerID("CallerID_Menu::Exit", "menu.cpp", 77)));
            // If Exit had no effect, the run still ends, and 99 instead of 0 shows the failure.
            if (!App::IsQuitting())
                App::Quit(99);
        };
        EXPECT_EQ(application.Run({"program"}), 0);
    }
    {
        TestApplication application;
        AppWorkflow frame;
        application.onInitialize = [&] {
            // The quit with 7 comes first. Had either Exit below taken effect, its 0 would replace
            // the 7 that Run must return.
            App::Quit(7);
            frame.SubmitCommand(Standard::FileExit());
            frame.SubmitCommand(Standard::FileExit());
            EXPECT_TRUE(App::IsQuitting());
        };
        EXPECT_EQ(application.Run({"program"}), 7);
    }
}

TEST_F(AppFrame, AnApplicationWindowMakesAFrameAndAsksForComByDefault)
{
    TestApplication application;
    // The test calls the factory itself without running the application, so it takes ownership of
    // the result.
    std::unique_ptr<Workflow::IWorkflow> made(application.CreateMainWorkflow());
    EXPECT_NE(dynamic_cast<AppWorkflow*>(made.get()), nullptr);
    EXPECT_TRUE(App::StartupOptions().InitializeCom);
    EXPECT_FALSE(application.IsQuitting());
}

TEST_F(AppFrame, InMultipleDocumentsTheWindowMenuListsTheDocumentsAndActivatesThem)
{
    FrameDocumentsApplication application;
    application.onInitialize = [&] {
        SelectingFrame* frame = application.frame;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(application.GetActiveWorkflow(), frame);
        EXPECT_TRUE(frame->BuildMainMenu());
        EXPECT_EQ(FrameMenuBar(frame->Menu()), (Lines{"&File", "&Edit", "&View", "&Window", "&Help"}));
        EXPECT_EQ(
            FrameSubmenu(frame->Menu(), "&Window"),
            (Lines{"Command_App::IMultipleDocuments::WindowCascade", "Command_App::IMultipleDocuments::WindowTile", "|",
                   "list SelectionSet_App::IMultipleDocuments::Document"}));
        // Index 3 is the Window submenu in the bar checked above, and its last entry is the
        // document list.
        const int listID = frame->Menu().GetItems(frame->Menu().GetItems(0)[3]).back();
        UI::MenuItem list;
        ASSERT_TRUE(frame->Menu().GetItem(listID, list));
        // The cast comes before the comparison because a base class part may lie at another
        // address than the whole object.
        EXPECT_EQ(list.itemSource, static_cast<Workflow::IDataSelectionAccess<std::string>*>(&application));

        UI::IDocumentWindow* a = application.Open("/s/a.qlmr");
        UI::IDocumentWindow* b = application.Open("/s/b.qlmr");
        ASSERT_TRUE(a != nullptr && b != nullptr);
        // The document opened last is active, so activating the first one below is a real change.
        ASSERT_EQ(application.ActiveDocument(), b->GetHandle());
        const int itemA = application.ItemOf(a);
        for (int item : {itemA, application.ItemOf(b)}) {
            bool checked = false;
            EXPECT_EQ(frame->GetSelectionState(SelectionSet_App::IMultipleDocuments::Document(), item, &checked), 1);
            // Neither item is checked, although one window is active: opening a document does not
            // select it in the frame.
            EXPECT_FALSE(checked);
        }

        HWND activeWhenSelected = nullptr;
        // Records the active window at the moment Select is called; checking only afterwards could
        // not tell which came first.
        frame->onSelect = [&](int) { activeWhenSelected = application.ActiveDocument(); };
        frame->SubmitSelection(SelectionSet_App::IMultipleDocuments::Document(), itemA);
        EXPECT_EQ(application.ActiveDocument(), a->GetHandle());
        // Selecting before activating would have recorded the handle of b.
        EXPECT_EQ(activeWhenSelected, a->GetHandle()) << "activated before it is selected";
        EXPECT_EQ(frame->GetSelection(SelectionSet_App::IMultipleDocuments::Document()), itemA);

        // A number that names no open document neither activates nor selects.
        activeWhenSelected = nullptr;
        frame->SubmitSelection(SelectionSet_App::IMultipleDocuments::Document(), itemA + 1000);
        EXPECT_EQ(application.ActiveDocument(), a->GetHandle());
        // Still null, so Select was not called at all for the unknown number.
        EXPECT_EQ(activeWhenSelected, nullptr);
        EXPECT_EQ(frame->GetSelection(SelectionSet_App::IMultipleDocuments::Document()), itemA);

        // Another set's item is applied as any root workflow applies it.
        ASSERT_TRUE(frame->CreateSelectionSet(SelectionSet_AppWorkflowTest::Other(), true, -1, true, true).IsTrue());
        frame->ApplySelection(SelectionSet_AppWorkflowTest::Other(), 4);
        EXPECT_EQ(frame->GetSelection(SelectionSet_AppWorkflowTest::Other()), 4);
        // An item of an unrelated set must not be taken for a document number, so the active
        // window stays.
        EXPECT_EQ(application.ActiveDocument(), a->GetHandle());
    };
    EXPECT_EQ(application.Run({"program"}), 0);
}

TEST_F(AppFrame, CascadeAndTileArrangeTheDocumentWindows)
{
    FrameDocumentsApplication application;
    application.onInitialize = [&] {
        UI::IDocumentWindow* a = application.Open("/s/a.qlmr");
        UI::IDocumentWindow* b = application.Open("/s/b.qlmr");
        ASSERT_TRUE(a != nullptr && b != nullptr);
        RECT overlap{};

        // Tiling comes first, so the overlap found after the cascade must be the work of that
        // command.
        application.frame->SubmitCommand(Documents::WindowTile());
        RECT tileA = FrameWindowRect(a);
        RECT tileB = FrameWindowRect(b);
        // IntersectRect returns zero if no area is shared; tiles that merely touch, one ending at
        // 400 and the next starting there, count as apart.
        EXPECT_FALSE(IntersectRect(&overlap, &tileA, &tileB)) << "tiles do not overlap";

        application.frame->SubmitCommand(Documents::WindowCascade());
        RECT cascadeA = FrameWindowRect(a);
        RECT cascadeB = FrameWindowRect(b);
        EXPECT_TRUE(IntersectRect(&overlap, &cascadeA, &cascadeB)) << "cascaded windows overlap";
        // Both offsets must differ, as windows shifted in one direction only would overlap too.
        EXPECT_NE(cascadeA.left, cascadeB.left);
        EXPECT_NE(cascadeA.top, cascadeB.top);
    };
    EXPECT_EQ(application.Run({"program"}), 0);
}
