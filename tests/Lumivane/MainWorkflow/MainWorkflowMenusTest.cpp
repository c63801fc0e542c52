// The main screen's menu bar, its menus and submenus, the toolbar and the toolbar's pictures from bundles the
// tests pack: the sample bundle that the program ships, and bundles of plain pictures, some left out.
#include "../Support/SampleBundle.h"
#include "TestBundle.h"

#include "MainWindow/MainWorkflowMenus.h"
#include "MainWorkflow/MainWorkflow.h"
#include "Scan/ScanIdentifiers.h"

#include "App/IMultipleDocuments.h"
#include "UI/Menu.h"
#include "UI/ToolbarItems.h"
#include "Workflow/StandardCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Tessarin::Tools::Image2DRgba;
using Tessarin::UI::Menu;
using Tessarin::UI::MenuItem;
using Lines = std::vector<std::string>;

// One line per entry: "-" for a separator, the command's name, "<set> <item> <text>" for a selection item, the
// set of a generated list, and a submenu's title followed by ">".
std::string Describe(const MenuItem& item, bool hasChildren)
{
    // The kinds are tested in a fixed order and the first that applies gives the line, so an item
    // with both a command and a text is described by its command's name. A label such as "About"
    // therefore never shows here, and the tests read it through EntryAt instead.
    if (item.separator)
        return "-";
    if (!item.command.IsEmpty())
        return item.command.GetName();
    if (!item.selectionRequests.empty()) {
        // The first request alone is described. An item without a text keeps the blank before it,
        // so the expected lines of such entries end in a space:
        // "SelectionSet_ViewOptions::ViewOptions 105 ".
        const auto& request = item.selectionRequests.front();
        return request.GetSet().GetName() + " " + std::to_string(request.GetItem()) + " " + item.text;
    }
    // Either mark is enough for a generated list: an object that supplies its items, or a set
    // without any selection request.
    if (item.itemSource != nullptr || !item.selectionSet.IsEmpty())
        return "list " + item.selectionSet.GetName();
    return item.text + (hasChildren ? ">" : "");
}

// Lists the direct children of the parent in menu order, parent 0 being the top level. Deeper
// levels need a call of their own with the submenu's id.
Lines Entries(Menu& menu, int32_t parent = 0)
{
    Lines lines;
    for (int id : menu.GetItems(parent)) {
        MenuItem item;
        menu.GetItem(id, item);
        // An item counts as a submenu when it has children at this moment, so a submenu without
        // any would lack its ">".
        lines.push_back(Describe(item, !menu.GetItems(id).empty()));
    }
    return lines;
}

// The id of the parent's child with that text; 0 when none.
int32_t Submenu(Menu& menu, const std::string& title, int32_t parent = 0)
{
    // Searches one level and returns the first match; the text must be exact, with its "&". As 0
    // also names the top level, a title that isn't found makes a following Entries call list the
    // top level, which then differs from the expected lines.
    for (int id : menu.GetItems(parent)) {
        MenuItem item;
        if (menu.GetItem(id, item) && item.text == title)
            return id;
    }
    return 0;
}

// The index is zero-based and counts separators too. An index past the end gives a default item
// instead of reading outside the list.
MenuItem EntryAt(Menu& menu, size_t index, int32_t parent = 0)
{
    MenuItem item;
    const auto ids = menu.GetItems(parent);
    if (index < ids.size())
        menu.GetItem(ids[index], item);
    return item;
}

bool HasPicture(const Image2DRgba& image)
{
    return image.GetWidth() > 0 && image.GetHeight() > 0;
}

bool SamePicture(const Image2DRgba& a, const Image2DRgba& b)
{
    // Equal sizes are settled first, because the loops below use the first picture's bounds to
    // read the rows of both. Two pictures without pixels count as the same, so a test that needs a
    // real picture asks HasPicture as well.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x) {
            const auto &p = a.GetRow(y)[x], &q = b.GetRow(y)[x];
            if (p.red != q.red || p.green != q.green || p.blue != q.blue || p.alpha != q.alpha)
                return false;
        }
    return true;
}

// The two set names as Describe prints them; the tests append " <item> " to make a whole line.
const std::string kViewOptions = "SelectionSet_ViewOptions::ViewOptions";
const std::string kTools = "SelectionSet_MainWorkflow::LandmarkEditMode";

// Builders that can be told to answer false after building.
class MenuWorkflow : public MainWorkflow {
public:
    // The real builder runs first and fills the menu, and the flag is applied afterwards. A false
    // answer thus comes with a filled menu, which shows that the View menu goes by the answer and
    // not by the content.
    bool BuildSpecimenMenu(Menu& menu) override { return MainWorkflow::BuildSpecimenMenu(menu) && specimenBuilds; }
    bool BuildResetMenu(Menu& menu) override { return MainWorkflow::BuildResetMenu(menu) && resetBuilds; }

    bool specimenBuilds = true;
    bool resetBuilds = true;
};

// A multiple-documents application with no platform part and so no open document.
struct DocumentsApplication : Tessarin::App::IMultipleDocuments {
    // Registered as the application for this object's lifetime, so it must be constructed before
    // the menu bar is built. The destructor clears the registration, so that the next test starts
    // without an application.
    DocumentsApplication() { SetApplication(this); }
    ~DocumentsApplication() override { SetApplication(nullptr); }
};

// A bundle of 2 x 2 opaque white pictures at the icons' paths, but for those left out.
struct PlainIconsApplication : LumivaneTest::RunningApplication {
    explicit PlainIconsApplication(const std::vector<std::string>& leftOut = {})
    {
        // One white picture serves all paths. White at full alpha makes it visible afterwards
        // whether an entry's picture went through the clearing of white.
        Image2DRgba picture;
        picture.Allocate(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                picture.GetRow(y)[x] = Image2DRgba::Pixel(255, 255, 255, 255);
        for (const char* path : MainWorkflow::kToolbarImagePaths) {
            // Drops the leading "//" of a resource path, so "//Resources/Icons/UnpinIcon.png"
            // becomes "Resources/Icons/UnpinIcon.png" below the source folder.
            const std::string relative = std::string(path).substr(2);
            // Compared by content with the full path, so a caller must spell a left-out picture as
            // kToolbarImagePaths does, with its "//".
            if (std::find(leftOut.begin(), leftOut.end(), path) != leftOut.end())
                continue;
            std::filesystem::create_directories(std::filesystem::path(source.File(relative)).parent_path());
            picture.SavePNG(Tessarin::Tools::FilePath(source.File(relative)));
        }
        const std::string bundle = packed.File("Test.bundle");
        // Opening is tried only if packing succeeded. The outcome is kept in a member because a
        // fatal gtest assertion can't be used in a constructor; each test asserts it before going
        // on.
        opened = LumivaneTest::PackBundle(source, bundle) && GetResources().Open(Tessarin::Tools::FilePath(bundle));
    }

    LumivaneTest::TempFolder source;
    LumivaneTest::TempFolder packed;
    bool opened = false;
};

}  // namespace

// ---- the menu bar and its menus ----

TEST(MainWorkflowMenus, TheDialogBarHoldsFourMenusAndBuildingAgainChangesNothing)
{
    MainWorkflow workflow;
    // Taken before the first build on purpose: the workflow hands out the same menu object before
    // and after, so a holder of the pointer sees the built menu.
    Menu* menu = workflow.GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetEntryCount(), 0u) << "empty before the first build";
    EXPECT_TRUE(workflow.BuildMenuBar());
    EXPECT_EQ(workflow.GetMenu(), menu);
    EXPECT_EQ(Entries(*menu), (Lines{"&File>", "&Edit>", "&View>", "&Help>"}));

    // A copy, since the pointer refers to the very menu that the second build changes. Both the
    // content and the entry count are compared, so entries added twice would show.
    const Menu once = *menu;
    EXPECT_TRUE(workflow.BuildMenuBar());
    EXPECT_TRUE(*menu == once);
    EXPECT_EQ(menu->GetEntryCount(), once.GetEntryCount());
}

TEST(MainWorkflowMenus, AMultipleDocumentsApplicationAddsItsWindowMenuBeforeHelp)
{
    // Constructed before the workflow, so that it is registered by the time the bar is built; it
    // is also destroyed after it.
    DocumentsApplication application;
    MainWorkflow workflow;
    workflow.BuildMenuBar();
    Menu& menu = *workflow.GetMenu();
    EXPECT_EQ(Entries(menu), (Lines{"&File>", "&Edit>", "&View>", "&Window>", "&Help>"}));
    EXPECT_EQ(Entries(menu, Submenu(menu, "&Window")),
              (Lines{"Command_App::IMultipleDocuments::WindowCascade", "Command_App::IMultipleDocuments::WindowTile",
                     "-", "list SelectionSet_App::IMultipleDocuments::Document"}));
    // Index 3 is the generated list: the two arranging commands and the separator come before it.
    // Its items are to come from the registered application itself.
    const MenuItem documents = EntryAt(menu, 3, Submenu(menu, "&Window"));
    EXPECT_EQ(documents.itemSource, &application);
}

TEST(MainWorkflowMenus, FileMenuWithTheResolutionLimits)
{
    MainWorkflow workflow;
    workflow.BuildMenuBar();
    Menu& menu = *workflow.GetMenu();
    const int32_t file = Submenu(menu, "&File");
    EXPECT_EQ(Entries(menu, file),
              (Lines{"Command_Workflow::AppWorkflow::FileSave", "Command_Workflow::AppWorkflow::FileSaveAll",
                     "Command_OrbelleSource::CloseSpecimen", "-", "Limit Surface Extraction Resolution To>", "-",
                     "Command_Workflow::AppWorkflow::FileExit"}));

    // Looked up below File, as Submenu doesn't search deeper levels by itself.
    const int32_t limits = Submenu(menu, "Limit Surface Extraction Resolution To", file);
    // The item number of each choice is the limit in pixels itself, and full resolution is the
    // item 32768.
    const std::pair<int, std::string> cutoffs[] = {{256, "256 pixels"},   {512, "512 pixels"},
                                                    {768, "768 pixels"},   {1024, "1024 pixels"},
                                                    {1280, "1280 pixels"}, {1536, "1536 pixels"},
                                                    {32768, "Full resolution"}};
    ASSERT_EQ(menu.GetItems(limits).size(), std::size(cutoffs));
    for (size_t i = 0; i < std::size(cutoffs); ++i) {
        const MenuItem item = EntryAt(menu, i, limits);
        // Asserted before the element is read below, since indexing an empty vector is undefined.
        ASSERT_EQ(item.selectionRequests.size(), 1u);
        EXPECT_EQ(item.selectionRequests[0].GetSet(), SelectionSet_ViewOptions::ResampleCutoff());
        EXPECT_EQ(item.selectionRequests[0].GetItem(), cutoffs[i].first);
        EXPECT_TRUE(item.selectionRequests[0].IsToggle());
        EXPECT_EQ(item.text, cutoffs[i].second);
        EXPECT_EQ(item.helpText, cutoffs[i].second);
    }
}

TEST(MainWorkflowMenus, EditMenuWithTheToolsAndThePrimitiveCommands)
{
    MainWorkflow workflow;
    workflow.BuildMenuBar();
    Menu& menu = *workflow.GetMenu();
    // The four tools are the items 1 to 4 of one selection set and carry no text, hence the
    // trailing blank in their lines.
    EXPECT_EQ(Entries(menu, Submenu(menu, "&Edit")),
              (Lines{"Command_Workflow::AppWorkflow::EditUndo", "Command_Workflow::AppWorkflow::EditRedo", "-",
                     kTools + " 1 ", kTools + " 2 ", kTools + " 3 ", kTools + " 4 ", "-",
                     "Command_MainWorkflow::AddLength", "Command_MainWorkflow::AddAngle",
                     "Command_MainWorkflow::AddPlane", "-", "Command_MainWorkflow::CombineLandmarks",
                     "Command_MainWorkflow::SplitPrimitives", "Command_MainWorkflow::UnPinLandmark"}));
}

TEST(MainWorkflowMenus, ViewMenuWithItsSubmenusAndWithoutTheOnesThatDidNotBuild)
{
    MenuWorkflow workflow;
    Menu menu;
    const Lines options = {kViewOptions + " 105 ", kViewOptions + " 106 ", kViewOptions + " 111 ",
                           kViewOptions + " 108 ", kViewOptions + " 2 ",   kViewOptions + " 3 ",
                           kViewOptions + " 110 "};
    // Builds the expected lines for one pair of answers. The separator before the options stays
    // when the Specimen submenu is dropped, while the one before Reset goes with it: with both
    // false the menu starts with "-", then the seven options, "-" and the two units submenus.
    const auto expected = [&](bool specimen, bool reset) {
        Lines lines;
        if (specimen)
            lines.push_back("&Specimen>");
        lines.push_back("-");
        lines.insert(lines.end(), options.begin(), options.end());
        if (reset)
            lines.insert(lines.end(), {"-", "&Reset>"});
        lines.insert(lines.end(), {"-", "&Specimen Units (per the file)>", "&Display Units>"});
        return lines;
    };
    // The four combinations are built into the same menu, so each build has to replace what the
    // one before left. The last round has both submenus missing.
    for (bool specimen : {true, false})
        for (bool reset : {true, false}) {
            workflow.specimenBuilds = specimen;
            workflow.resetBuilds = reset;
            // A submenu that didn't build is left out without failing the View menu, which still
            // answers true.
            EXPECT_TRUE(workflow.BuildViewMenu(menu));
            EXPECT_EQ(Entries(menu), expected(specimen, reset)) << specimen << reset;
        }

    // Both units submenus: metric, a separator, imperial, each helped by its label.
    const std::pair<const char*, std::string> units[] = {
        {"&Specimen Units (per the file)", "SelectionSet_Scan::LengthUnits"},
        {"&Display Units", "SelectionSet_ViewOptions::PreferredLengthUnits"}};
    // The menu is still that of the last round above, so this also shows that the units submenus
    // don't depend on the other two.
    for (const auto& [title, set] : units) {
        const int32_t submenu = Submenu(menu, title);
        EXPECT_EQ(Entries(menu, submenu),
                  (Lines{set + " 1 Micrometers", set + " 2 Millimeters", set + " 3 Centimeters", set + " 5 Meters",
                         set + " 8 Kilometers", "-", set + " 9 Inches", set + " 10 Feet", set + " 12 Miles"}));
        // Five metric units take the indexes 0 to 4 and the separator 5, so 6 is the first
        // imperial unit.
        EXPECT_EQ(EntryAt(menu, 6, submenu).helpText, "Inches");
    }
}

TEST(MainWorkflowMenus, SpecimenResetAndHelpMenus)
{
    MainWorkflow workflow;
    Menu menu;
    // Built twice into one menu: a builder that appended without clearing would list every entry
    // twice in the second round.
    for (int build = 0; build < 2; ++build) {
        EXPECT_TRUE(workflow.BuildSpecimenMenu(menu));
        EXPECT_EQ(Entries(menu),
                  (Lines{kViewOptions + " 102 ", kViewOptions + " 101 ", kViewOptions + " 109 ", "-",
                         kViewOptions + " 103 ", "SelectionSet_ViewOptions::Opacity 0 100%",
                         "SelectionSet_ViewOptions::Opacity 1 75%", "SelectionSet_ViewOptions::Opacity 2 50%",
                         "SelectionSet_ViewOptions::Opacity 3 25%"}))
            << "build " << build;
    }
    // The menu still holds the Specimen entries here, and the Help builder below finds the Reset
    // entries. Each must replace them.
    EXPECT_TRUE(workflow.BuildResetMenu(menu));
    EXPECT_EQ(Entries(menu), (Lines{"Command_MainWorkflow::Reset3DView", "Command_MainWorkflow::ResetXYView",
                                    "Command_MainWorkflow::ResetXZView", "Command_MainWorkflow::ResetZYView"}));
    EXPECT_TRUE(workflow.BuildHelpMenu(menu));
    EXPECT_EQ(Entries(menu), (Lines{"Command_MainWorkflow::HelpCheckForUpdates", "Command_MainWorkflow::HelpUserManual",
                                    "-", "Command_MainWorkflow::SystemResources", "-",
                                    "Command_Workflow::AppWorkflow::HelpAbout"}));
    // Index 5 counts both separators. The label is read from the item because its line above shows
    // the command's name.
    EXPECT_EQ(EntryAt(menu, 5).text, "About");
}

TEST(MainWorkflowMenus, MenusBuiltBeforeTheFirstToolbarCarryEmptyIconsAndLaterOnesTheLoadedPictures)
{
    LumivaneTest::SampleBundleApplication application;
    ASSERT_TRUE(application.opened);
    MainWorkflow workflow;
    workflow.BuildMenuBar();
    Menu& menu = *workflow.GetMenu();
    const int32_t edit = Submenu(menu, "&Edit");
    // Entry 3 is the first tool, after undo, redo and a separator. Nothing has loaded the pictures
    // yet, although the bundle is open.
    EXPECT_FALSE(HasPicture(EntryAt(menu, 3, edit).icon)) << "the single-point tool before the toolbar";

    // The order matters: building the toolbar loads the pictures, and the menu bar takes those
    // present when it is built. The Edit id from the first build is used again below, so it must
    // stay the same over the rebuild.
    workflow.BuildToolbar();
    workflow.BuildMenuBar();
    const auto& toolbar = *workflow.GetToolbar();
    // Edit entries and the toolbar entries of the same pictures: the four tools, length, angle, plane, combine
    // and split.
    const std::pair<size_t, size_t> edits[] = {{3, 4}, {4, 5}, {5, 6}, {6, 7}, {8, 9}, {9, 10}, {10, 11}, {12, 13},
                                                {13, 14}};
    // Pairs are zero-based indexes into the Edit menu and the toolbar, whereas the messages count
    // buttons from 1. The toolbar's picture is checked first, because two missing pictures would
    // compare as equal.
    for (const auto& [entry, button] : edits) {
        EXPECT_TRUE(HasPicture(toolbar[button].icon)) << "button " << button + 1;
        EXPECT_TRUE(SamePicture(EntryAt(menu, entry, edit).icon, toolbar[button].icon)) << "Edit entry " << entry;
    }
    EXPECT_FALSE(HasPicture(EntryAt(menu, 14, edit).icon)) << "unpinning has none in the menu";
    EXPECT_TRUE(HasPicture(toolbar[15].icon)) << "but on the toolbar";

    // The view options of the View menu: all but 111 and 110 carry their toolbar pictures.
    const int32_t view = Submenu(menu, "&View");
    // The options start at index 2, after the Specimen submenu and a separator; -1 marks an option
    // without a picture. For example, entry 5 is option 108, which is toolbar index 30. Index 29
    // is skipped because its option, 107, isn't in the View menu.
    const std::pair<size_t, int> options[] = {{2, 27}, {3, 28}, {4, -1}, {5, 30}, {6, 31}, {7, 32}, {8, -1}};
    for (const auto& [entry, button] : options) {
        const Image2DRgba icon = EntryAt(menu, entry, view).icon;
        if (button == -1) {
            EXPECT_FALSE(HasPicture(icon)) << "View entry " << entry;
        } else {
            EXPECT_TRUE(SamePicture(icon, toolbar[button].icon)) << "View entry " << entry;
        }
    }
}

TEST(MainWorkflowMenus, TheViewsCaptureSubmenuAndPrimitiveMenu)
{
    // Views 0, 1 and 2 are the XY, XZ and ZY slices. Both -1 and 3 lead to the 3D capture.
    const std::pair<int, std::string> views[] = {{-1, "Command_MainWorkflow::CaptureImage3D"},
                                                  {0, "Command_MainWorkflow::CaptureImageXY"},
                                                  {1, "Command_MainWorkflow::CaptureImageXZ"},
                                                  {2, "Command_MainWorkflow::CaptureImageZY"},
                                                  {3, "Command_MainWorkflow::CaptureImage3D"}};
    for (const auto& [view, command] : views) {
        Menu menu;
        // An entry already in the menu, to show that the submenu is appended and doesn't replace
        // what a view put there.
        menu.AddCommand(0, Command_MainWorkflow::Reset3DView());
        EXPECT_TRUE(MainWorkflowMenus::AddCaptureSubmenu(menu, view));
        EXPECT_EQ(Entries(menu), (Lines{"Command_MainWorkflow::Reset3DView", "&Capture>"})) << view;
        EXPECT_EQ(Entries(menu, Submenu(menu, "&Capture")), Lines{command}) << view;
    }
    Menu capture;
    MainWorkflowMenus::AddCaptureSubmenu(capture, 1);
    EXPECT_EQ(EntryAt(capture, 0, Submenu(capture, "&Capture")).text, "Capture Image (Coronal)");

    Menu primitive;
    EXPECT_TRUE(MainWorkflowMenus::AddPrimitiveMenuItems(primitive));
    EXPECT_EQ(Entries(primitive),
              (Lines{"Command_OrbelleSource::SetNamePrimitive", "Command_OrbelleSource::ToggleMissing",
                     "Command_OrbelleSource::DeletePrimitive"}));
    EXPECT_EQ(EntryAt(primitive, 1).text, "Toggle missing data");
}

// ---- the toolbar ----

TEST(MainWorkflowToolbar, ThirtyEightEntriesInOrderWithTheFontSizesLastPlacedAtTheTop)
{
    LumivaneTest::SampleBundleApplication application;
    ASSERT_TRUE(application.opened);
    MainWorkflow workflow;
    // As with the menu, the toolbar object exists, empty, before the first build, and later builds
    // fill this same object.
    Tessarin::UI::ToolbarItems* toolbar = workflow.GetToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->empty());

    const std::string opacity = "SelectionSet_ViewOptions::Opacity";
    const Lines expected = {
        "Command_Workflow::AppWorkflow::FileSave", "Command_Workflow::AppWorkflow::EditUndo",
        "Command_Workflow::AppWorkflow::EditRedo", "-", kTools + " 1 ", kTools + " 2 ", kTools + " 3 ",
        kTools + " 4 ", "-", "Command_MainWorkflow::AddLength", "Command_MainWorkflow::AddAngle",
        "Command_MainWorkflow::AddPlane", "-", "Command_MainWorkflow::CombineLandmarks",
        "Command_MainWorkflow::SplitPrimitives", "Command_MainWorkflow::UnPinLandmark", "-", kViewOptions + " 102 ",
        kViewOptions + " 101 ", kViewOptions + " 103 ", "-", "Command_MainWorkflow::DecreaseLandmarkSize",
        "Command_MainWorkflow::IncreaseLandmarkSize", opacity + " 0 100%", opacity + " 1 75%", opacity + " 2 50%",
        opacity + " 3 25%", kViewOptions + " 105 ", kViewOptions + " 106 ", kViewOptions + " 107 ",
        kViewOptions + " 108 ", kViewOptions + " 2 ", kViewOptions + " 3 ", "-",
        "Command_PivraFontSize::IncreaseFontSize", "Command_PivraFontSize::DecreaseFontSize",
        "Command_PivraFontSize::DefaultSize", "Command_PivraFontSize::AboutPivra"};
    // The second round finds the toolbar filled, so it shows that a build starts over instead of
    // appending another 38 entries.
    for (int build = 0; build < 2; ++build) {
        EXPECT_TRUE(workflow.BuildToolbar());
        EXPECT_EQ(workflow.GetToolbar(), toolbar);
        Lines lines;
        for (const auto& entry : *toolbar)
            lines.push_back(Describe(entry, false));
        EXPECT_EQ(lines, expected) << "build " << build;
    }
    EXPECT_EQ(toolbar->GetPosition(), 0);
    EXPECT_EQ(toolbar->GetLargeIcons(), 1);
    EXPECT_EQ(toolbar->GetDataContext(), &workflow.GetSource());

    // The sample bundle holds every picture: the entries that carry one have it.
    for (size_t entry : {4u, 5u, 6u, 7u, 9u, 10u, 11u, 13u, 14u, 15u, 17u, 18u, 19u, 21u, 22u, 27u, 28u, 29u, 30u,
                         31u, 32u})
        EXPECT_TRUE(HasPicture((*toolbar)[entry].icon)) << "entry " << entry + 1;
    // Save, undo, redo, the opacities and the font sizes carry no picture of their own. With the
    // 21 entries above and these 11, the six separators are what neither loop looks at.
    for (size_t entry : {0u, 1u, 2u, 23u, 24u, 25u, 26u, 34u, 35u, 36u, 37u})
        EXPECT_FALSE(HasPicture((*toolbar)[entry].icon)) << "entry " << entry + 1;
}

TEST(MainWorkflowToolbar, OnlyTheVolumeSurfaceAndBoundsPicturesLoseTheirWhite)
{
    PlainIconsApplication application;
    ASSERT_TRUE(application.opened);
    MainWorkflow workflow;
    workflow.BuildToolbar();
    const auto& toolbar = *workflow.GetToolbar();
    // Entries 19, 20 and 32 show the volume, surface and bounds pictures.
    for (size_t entry : {18u, 19u, 31u})
        EXPECT_EQ(toolbar[entry].icon.GetRow(1)[1].alpha, 0) << "entry " << entry + 1;
    // A sample from the other groups keeps its full alpha, although these pictures are just as
    // white in the bundle.
    for (size_t entry : {4u, 9u, 13u, 17u, 21u, 30u})
        EXPECT_EQ(toolbar[entry].icon.GetRow(1)[1].alpha, 255) << "entry " << entry + 1;
    // A second build loads the pictures afresh.
    workflow.BuildToolbar();
    // The reference taken before the second build is still good, because the toolbar object stays
    // the same.
    EXPECT_EQ(toolbar[18].icon.GetRow(0)[0].alpha, 0);
}

TEST(MainWorkflowToolbar, AMissingPictureLeavesItsEntryWithoutOneAndTheRestAlone)
{
    PlainIconsApplication complete;
    ASSERT_TRUE(complete.opened);
    MainWorkflow whole;
    whole.BuildToolbar();
    // A copy of the complete toolbar, taken before the second application and its bundle come into
    // being, to serve as the standard for the partial one.
    const Tessarin::UI::ToolbarItems full = *whole.GetToolbar();

    PlainIconsApplication partial({"//Resources/Icons/UnpinIcon.png"});
    ASSERT_TRUE(partial.opened);
    MainWorkflow workflow;
    workflow.BuildToolbar();
    const auto& toolbar = *workflow.GetToolbar();
    // Fatal on a difference, since the loop below indexes both toolbars by one size. The entry of
    // the missing picture must keep its place, so that the indexes still match.
    ASSERT_EQ(toolbar.size(), full.size());
    EXPECT_EQ(toolbar[15].command, Command_MainWorkflow::UnPinLandmark());
    EXPECT_FALSE(HasPicture(toolbar[15].icon));
    for (size_t entry = 0; entry < toolbar.size(); ++entry) {
        if (entry != 15) {
            EXPECT_TRUE(toolbar[entry] == full[entry]) << "entry " << entry + 1;
        }
    }
}

TEST(MainWorkflowToolbar, WithoutApplicationEveryEntryIsThereWithoutPicture)
{
    // With no application there is no bundle to load from, yet the build must succeed and keep all
    // 38 entries.
    MainWorkflow workflow;
    EXPECT_TRUE(workflow.BuildToolbar());
    ASSERT_EQ(workflow.GetToolbar()->size(), 38u);
    for (const auto& entry : *workflow.GetToolbar())
        EXPECT_FALSE(HasPicture(entry.icon));
}

TEST(MainWorkflowToolbar, MakeWhiteTransparentClearsOnlyExactlyOpaqueWhite)
{
    using Pixel = Image2DRgba::Pixel;
    Image2DRgba image;
    ASSERT_TRUE(image.Allocate(2, 2));
    // Four cases: opaque white, white at half alpha, a red one short of white, and opaque black.
    // The first alone is to change, and in its alpha only: 255, 255, 255, 255 becomes 255, 255,
    // 255, 0.
    image.GetRow(0)[0] = Pixel(255, 255, 255, 255);
    image.GetRow(0)[1] = Pixel(255, 255, 255, 128);
    image.GetRow(1)[0] = Pixel(254, 255, 255, 255);
    image.GetRow(1)[1] = Pixel(0, 0, 0, 255);
    // Flattens the picture row by row into four integers per pixel, so that one comparison covers
    // colours and alpha together.
    const auto pixels = [&] {
        std::vector<int> values;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const Pixel& p = image.GetRow(y)[x];
                values.insert(values.end(), {p.red, p.green, p.blue, p.alpha});
            }
        return values;
    };
    const std::vector<int> expected = {255, 255, 255, 0, 255, 255, 255, 128, 254, 255, 255, 255, 0, 0, 0, 255};
    MainWorkflow::MakeWhiteTransparent(image);
    EXPECT_EQ(pixels(), expected);
    // The cleared pixel now has alpha 0 and so no longer matches opaque white; repeating the pass
    // changes nothing.
    MainWorkflow::MakeWhiteTransparent(image);
    EXPECT_EQ(pixels(), expected) << "a second pass";

    // A picture that was never allocated has no rows to visit, and must come through the call
    // still empty.
    Image2DRgba empty;
    MainWorkflow::MakeWhiteTransparent(empty);
    EXPECT_FALSE(HasPicture(empty));
}
