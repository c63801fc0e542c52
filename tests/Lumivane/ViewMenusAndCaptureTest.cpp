// The context-menu builders the views share, and the capture of a view's picture into a file: the names it
// proposes through a run, and what a save or a cancel leaves for the next capture.
#include "Support/MenuTexts.h"
#include "TempFolder.h"

#include "ScreenBases/MainWorkflowBase.h"
#include "MainWindow/MainWorkflowMenus.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "MainWorkflow/ViewCapture.h"

#include "Platform/Testing.h"
#include "Tools/Image2DRgba.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Compares the command identifiers and the menus built from them with tables of expected strings,
// then drives ViewCapture::Offer with scripted dialog answers. In the capture cases the answer is
// queued before Offer runs, and the proposed name is read back from the last file dialog. One
// ViewCapture carries its stem, folder and counter from call to call within a test, so each
// expected name depends on the calls before it.
TEST(ViewCommandIdentifiers, EachHasItsNameLabelAndHelpText)
{
    namespace M = Command_MainWorkflow;
    const struct {
        Tessarin::Type::CommandID id;
        const char *name, *label, *help;
    } rows[] = {
        {M::Reset3DView(), "Command_MainWorkflow::Reset3DView", "Reset 3D View", "Reset the 3D view to its default state"},
        {M::ExtractIsoSurface(), "Command_MainWorkflow::ExtractIsoSurface", "ExtractIsoSurface", "ExtractIsoSurface"},
        {M::CaptureImage3D(), "Command_MainWorkflow::CaptureImage3D", "Capture Image (3D)",
         "Capture an image of the 3D window"},
        {M::CaptureImageXY(), "Command_MainWorkflow::CaptureImageXY", "Capture Image (Axial)",
         "Capture an image of the Axial window"},
        {M::CaptureImageXZ(), "Command_MainWorkflow::CaptureImageXZ", "Capture Image (Coronal)",
         "Capture an image of the Coronal window"},
        {M::CaptureImageZY(), "Command_MainWorkflow::CaptureImageZY", "Capture Image (Sagittal)",
         "Capture an image of the Sagittal window"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.id.GetName(), row.name);
        EXPECT_EQ(row.id.GetLabel(), row.label) << row.name;
        EXPECT_EQ(row.id.GetHelp(), row.help) << row.name;
    }
    EXPECT_EQ(SelectionSet_MainWorkflowBase::ActiveConfiguration().GetName(),
              "SelectionSet_MainWorkflowBase::ActiveConfiguration");
}

TEST(ViewMenuBuilders, ThePrimitiveItemsComeInOrderAtTheRoot)
{
    Tessarin::UI::Menu menu;
    ASSERT_TRUE(MainWorkflowMenus::AddPrimitiveMenuItems(menu));
    EXPECT_EQ(LumivaneTest::MenuTexts(menu, 0), (std::vector<std::string>{"Rename Primitive", "Toggle missing data", "Delete Primitive"}));
    Tessarin::UI::IMenu::Item item;
    ASSERT_TRUE(menu.GetItem(menu.GetItems(0)[2], item));
    EXPECT_EQ(item.helpText, "Delete Primitive");
}

TEST(ViewMenuBuilders, TheCaptureSubmenuHoldsOnlyTheCommandOfItsView)
{
    // Views 0 to 2 pick the slice windows; -1 and 7 show that numbers outside that range fall back
    // to the 3D command.
    const struct {
        int view;
        const char* label;
    } cases[] = {{-1, "Capture Image (3D)"},    {0, "Capture Image (Axial)"}, {1, "Capture Image (Coronal)"},
                 {2, "Capture Image (Sagittal)"}, {7, "Capture Image (3D)"}};
    for (const auto& c : cases) {
        Tessarin::UI::Menu menu;
        ASSERT_TRUE(MainWorkflowMenus::AddCaptureSubmenu(menu, c.view)) << c.view;
        // Fatal on a mismatch, because the next line takes the first root item as the parent whose
        // children it lists.
        ASSERT_EQ(LumivaneTest::MenuTexts(menu, 0), std::vector<std::string>{"&Capture"}) << c.view;
        EXPECT_EQ(LumivaneTest::MenuTexts(menu, menu.GetItems(0)[0]), std::vector<std::string>{c.label}) << c.view;
    }
    Tessarin::UI::IMenu::Item item;
    Tessarin::UI::Menu menu;
    MainWorkflowMenus::AddCaptureSubmenu(menu, -1);
    // The inner lookup finds the submenu at the root, the outer one its first child.
    ASSERT_TRUE(menu.GetItem(menu.GetItems(menu.GetItems(0)[0])[0], item));
    EXPECT_EQ(item.helpText, "Capture an image of the 3D window");
}

namespace {

class ViewCaptureRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The answers are shared by the whole process, so one left over from another test would
        // answer this test's first dialog.
        Platform::Testing::ClearAnswers();
        ASSERT_TRUE(picture.Allocate(4, 3));
    }
    void TearDown() override { Platform::Testing::ClearAnswers(); }

    // Saves the next capture as the file of the folder; answers the name the dialog proposed.
    std::string SaveAs(const std::string& file)
    {
        Platform::Testing::QueueFileAnswer({folder.File(file)});
        // EXPECT rather than ASSERT: GoogleTest's fatal checks return without a value, which a
        // function returning a string can't do.
        EXPECT_TRUE(capture.Offer(picture)) << file;
        EXPECT_TRUE(std::filesystem::exists(folder.File(file))) << file;
        // The name was proposed before the answer came, so it reflects the state left by earlier
        // captures, not by this save.
        return Platform::Testing::LastFileDialog().name;
    }
    std::string Cancel()
    {
        Platform::Testing::QueueCancelAnswer();
        EXPECT_FALSE(capture.Offer(picture));
        return Platform::Testing::LastFileDialog().name;
    }

    LumivaneTest::TempFolder folder;
    Tessarin::Tools::Image2DRgba picture;
    // GoogleTest builds a new fixture for each test, so the counter starts at 1 in each.
    ViewCapture capture;
};

}  // namespace

TEST_F(ViewCaptureRun, ARunProposesImage01ThenImage02AndACancelMovesOnlyTheCounter)
{
    EXPECT_EQ(Cancel(), "image01");
    EXPECT_FALSE(Platform::Testing::LastFileDialog().hasInitialDir) << "no folder before the first save";
    EXPECT_EQ(Cancel(), "image02");
    EXPECT_EQ(capture.GetStem(), "image");
    EXPECT_TRUE(capture.GetFolder().IsEmpty());
    // The counter holds the next number to propose: two cancels take it from 1 to 3.
    EXPECT_EQ(capture.GetCounter(), 3);
}

TEST_F(ViewCaptureRun, ASaveMakesTheChosenNameWithoutDigitsTheStemInItsFolder)
{
    EXPECT_EQ(SaveAs("Front.jpg"), "image01");
    EXPECT_EQ(Cancel(), "Front02");
    EXPECT_EQ(Platform::Testing::LastFileDialog().initialDir, folder.Text());
    // A name of digits only leaves an empty stem.
    EXPECT_EQ(SaveAs("2012.png"), "Front03");
    EXPECT_EQ(Cancel(), "04");
    // The chosen name's digits are dropped and never feed the counter: after 05 is proposed,
    // saving scan12 leads to scan06, not scan13.
    EXPECT_EQ(SaveAs("scan12.png"), "05");
    EXPECT_EQ(Cancel(), "scan06");
    const std::string filter = Platform::Testing::LastFileDialog().filter;
    EXPECT_NE(filter.find("*.png"), std::string::npos);
    // The length is explicit because the text holds NULs: without it the string would end after
    // the 15 characters of the label. The closing double NUL ends the list, which makes this
    // filter the last.
    EXPECT_NE(filter.find(std::string("All Files (*.*)\0*.*\0\0", 21)), std::string::npos) << "the last filter";
}

TEST_F(ViewCaptureRun, AnEmptyPictureAsksNothingAndKeepsTheCounter)
{
    Tessarin::Tools::Image2DRgba empty;
    // This answer is a probe: a dialog would use it up, so finding it still queued shows that none
    // opened. TearDown discards it.
    Platform::Testing::QueueCancelAnswer();
    EXPECT_FALSE(capture.Offer(empty));
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "no dialog";
    EXPECT_EQ(capture.GetCounter(), 1);
}

TEST_F(ViewCaptureRun, AFolderThatWentAwayLeavesTheDialogItsOwnStart)
{
    const std::filesystem::path gone = folder.Path() / "gone";
    std::filesystem::create_directory(gone);
    EXPECT_EQ(SaveAs("gone/Front.png"), "image01");
    // Removed only after the save, so the capture remembers a folder that no longer exists. Stem
    // and counter survive, hence Front02.
    std::filesystem::remove_all(gone);
    EXPECT_EQ(Cancel(), "Front02");
    EXPECT_FALSE(Platform::Testing::LastFileDialog().hasInitialDir);
}

TEST(ViewCaptureStem, TrailingDigitsGoAndInnerOnesStay)
{
    // Stripping stops at the last character that is not a digit: a1b2 loses the 2 but keeps the 1.
    const struct {
        const char* name;
        const char* stem;
    } cases[] = {{"scan12", "scan"}, {"2012", ""}, {"a1b2", "a1b"}, {"image", "image"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ViewCapture::MakeStem(c.name), c.stem) << c.name;
}
