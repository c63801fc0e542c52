/*
 * Drives the image stack screen without a user. Answers for the file dialog and the message box
 * are queued first, then a command is submitted, and the test reads the result from the screen's
 * data, its selection sets and the recorded box. On a save the screen passes the command to its
 * parent, and the parent calls back into the screen for the target path and the stack description.
 * The fixture links screen, parent, window and control factory but builds no layout, so a test has
 * to call BuildLayout before it uses a screen.
 */
#include "PythonPeer.h"
#include "ScreenFixture.h"
#include "TempFolder.h"

#include "Platform/Testing.h"
#include "Tellarion/ImageStackWorkflow.h"
#include "Tellarion/PatientWorkflow.h"
#include "Tools/Image2DRgba.h"
#include "UI/Window.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace ScreenTest;
using Tessarin::Tellarion::IImageStackHost;
using Tessarin::Tellarion::ImageStackInfo;
using Tessarin::Tellarion::ImageStackWorkflow;
using Tessarin::Tools::FileFilter;
using Tessarin::Tools::FilePath;
using Tessarin::Type::BaseID;
using Tessarin::Type::SelectionSet;

namespace {

// The workflow that receives a prepared stack: adds a filter and a format when told to, and on the save command
// takes the target and the description from the screen, as the module workflow does.
class StackHost : public Tessarin::Workflow::IWorkflow, public IImageStackHost {
public:
    bool BuildLayout(IWindow*) override { return true; }
    void AddImageFileFilters(std::vector<FileFilter>& filters) override
    {
        // The flag is read at each call, so a test can switch the extra filter on after the layout
        // is built and still see it in the next file dialog.
        if (extend)
            filters.emplace_back("Bitmaps (*.bmp)", "*.bmp");
    }
    void AddStackSaveFormats(std::vector<FileFilter>& formats) override
    {
        // Save formats are asked for during a layout pass. Setting the flag later adds no format
        // until BuildLayout runs again.
        if (extend)
            formats.emplace_back("Stack Files (*.isi)", "*.isi");
    }
    void OnCommand(const Tessarin::Type::CommandID& id) override
    {
        // Other commands reach this parent too and must not count. With no screen set there is
        // nothing to call back, so the command is dropped before the counter moves.
        if (!(id == Command_ImageStackWorkflow::SaveStackInfo()) || screen == nullptr)
            return;
        ++saves;
        // Each save overwrites path and info, so they describe the latest save, while the counter
        // tells how many there were.
        screen->SaveStackInfo(path, info);
    }

    // Not owned. SetUp points it at the fixture's screen; a test that saves from another screen
    // must redirect it first, or the description is taken from the wrong one.
    ImageStackWorkflow* screen = nullptr;
    bool extend = false;
    int saves = 0;
    FilePath path;
    ImageStackInfo info;
};

// A parent window that notes the requests to close it.
class NotedWindow : public Tessarin::UI::Window {
public:
    // Counts without closing, so the window stays usable and one test can go through several
    // closing commands. The real window goes away through Destroy in TearDown.
    void Close() override { ++closes; }
    int closes = 0;
};

// The screen with its bindings open to the test.
class OpenStackWorkflow : public ImageStackWorkflow {
public:
    // Looks a control up by its member name, so the binding table in the test can be plain text.
    // The map holds pointers to the members and copies no control. An unknown name makes at()
    // throw, which fails the test instead of checking nothing.
    const Tessarin::UI::IControl::ControlFlow& Flow(const std::string& member)
    {
        const std::map<std::string, Tessarin::UI::IControl*> controls = {
            {"m_butSelectImages", &m_butSelectImages}, {"m_butCancel", &m_butCancel},
            {"m_butMoveUp", &m_butMoveUp},             {"m_butSave", &m_butSave},
            {"m_butMoveDown", &m_butMoveDown},         {"m_butReverse", &m_butReverse},
            {"m_listImageFiles", &m_listImageFiles},   {"m_editName", &m_editName},
            {"m_editPixelXSpacing", &m_editPixelXSpacing}, {"m_editPixelYSpacing", &m_editPixelYSpacing},
            {"m_editSliceSpacing", &m_editSliceSpacing},   {"m_comboUnits", &m_comboUnits},
            {"m_comboSaveStackAs", &m_comboSaveStackAs}};
        return controls.at(member)->GetControlFlow();
    }
};

// The screen built with recorded controls in a window of its own, its host as the parent.
class StackPreparation : public UITest::WindowTest {
protected:
    // Links screen and host in both directions: the host needs the screen to fetch the stack, the
    // screen needs the host as its parent to pass the save on. The factory must be in place before
    // a layout is built, as the controls are made through it. Clearing the answers keeps leftovers
    // of an earlier test out of this one.
    void SetUp() override
    {
        UITest::WindowTest::SetUp();
        Platform::Testing::ClearAnswers();
        ASSERT_TRUE(MakeChild(m_window, 0, 0, 228, 400));
        m_receiver.screen = &m_screen;
        m_screen.SetParentWorkflow(&m_receiver);
        m_screen.SetControlFactory(&m_factory);
    }
    // Undoes SetUp in reverse: unused answers are dropped and the window is destroyed before the
    // base fixture takes its own part down.
    void TearDown() override
    {
        Platform::Testing::ClearAnswers();
        m_window.Destroy();
        UITest::WindowTest::TearDown();
    }
    // A picture of one colour in the format its extension names.
    static void WritePicture(const std::string& path, int width, int height)
    {
        // A failed assertion in this helper leaves only the helper; the calling test runs on with
        // the failure recorded.
        Tessarin::Tools::Image2DRgba picture;
        ASSERT_TRUE(picture.Allocate(width, height));
        picture.Fill(Tessarin::Tools::Image2DRgba::Pixel(90, 90, 90, 255));
        ASSERT_TRUE(picture.Save(FilePath(path)));
    }
    // Chooses the files (names in the test's folder, written as 4 x 3 pictures when missing) through the file
    // dialog.
    void Choose(const std::vector<std::string>& names)
    {
        // The answer has to be queued before the command is submitted, because the command opens
        // the dialog and takes the answer while it runs.
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            paths.push_back(m_folder.File(name));
            // A file that already exists is left alone. Tests rely on this to prepare a picture of
            // another size, or a damaged one, under a name and then choose it.
            if (!std::filesystem::exists(paths.back()))
                WritePicture(paths.back(), 4, 3);
        }
        Platform::Testing::QueueFileAnswer(paths);
        m_screen.SubmitCommand(Command_ImageStackWorkflow::SelectImageFiles());
    }
    // Returns the names in stack order, as the list control would get them: without folder and
    // extension, so "a.tif" reads "a". A refused request yields an empty vector, as its result is
    // not looked at.
    std::vector<std::string> Listed()
    {
        OpenStackWorkflow::Items items;
        m_screen.GetSelectionItems(m_screen, SelectionSet_ImageStackWorkflow::ImageFiles(), items);
        std::vector<std::string> names;
        for (const auto& [id, name] : items)
            names.push_back(name);
        return names;
    }
    std::string Text(const BaseID& datum)
    {
        // The preset text tells a refused datum from one that holds an empty string; both would
        // otherwise read "".
        std::string value = "(refused)";
        m_screen.Get(m_screen, datum, value);
        return value;
    }
    // In these tests 1 comes back for a command that can act on the present list and 2 for one
    // that cannot, such as moving in a list of one file.
    int Vote(const Tessarin::Type::CommandID& id) { return m_screen.GetCommandStateHook(id); }

    // Members are destroyed in reverse order of declaration, so the host outlives the screen that
    // has it as its parent, and the folder outlives both.
    LumivaneTest::TempFolder m_folder;
    StackHost m_receiver;
    OpenStackWorkflow m_screen;
    NotedWindow m_window;
    RecordingFactory m_factory;
};

}  // namespace

TEST_F(StackPreparation, AFreshScreenOffersItsDefaultsAndBindsItsControls)
{
    ASSERT_TRUE(m_screen.BuildLayout(&m_window));
    EXPECT_EQ(Text(Datum_ImageStackWorkflow::ImageName()), "");
    for (const BaseID& spacing : {Datum_ImageStackWorkflow::PixelSpacingX(), Datum_ImageStackWorkflow::PixelSpacingY(),
                                  Datum_ImageStackWorkflow::SliceSpacing()})
        EXPECT_EQ(Text(spacing), "1.000");
    // The list control is bound to this datum, but the datum has no text to read. The files are
    // reached through the selection set instead.
    EXPECT_EQ(Text(Datum_ImageStackWorkflow::ImageList()), "(refused)");
    // With no files there is nothing to select, hence -1. The other two sets start on a default:
    // unit 2 is "mm" and save option 0 is the first format.
    EXPECT_EQ(m_screen.GetSelection(SelectionSet_ImageStackWorkflow::ImageFiles()), -1);
    EXPECT_EQ(m_screen.GetSelection(SelectionSet_ImageStackWorkflow::ImageUnits()), 2);
    EXPECT_EQ(m_screen.GetSelection(SelectionSet_ImageStackWorkflow::StackSaveOptions()), 0);

    // The stale entry shows that a successful request replaces the vector's content. If items were
    // only appended, it would still stand in front of "um" in the units compared below.
    OpenStackWorkflow::Items items{{9, "stale"}};
    EXPECT_FALSE(m_screen.GetSelectionItems(m_screen, SelectionSet_ImageStackWorkflow::ImageFiles(), items));
    ASSERT_TRUE(m_screen.GetSelectionItems(m_screen, SelectionSet_ImageStackWorkflow::ImageUnits(), items));
    EXPECT_EQ(items, (OpenStackWorkflow::Items{{1, "um"}, {2, "mm"}, {3, "cm"}, {4, "dm"}, {5, "m"}, {6, "dam"},
                                               {7, "hm"}, {8, "km"}, {9, "in"}, {10, "ft"}, {11, "yd"}, {12, "mi"}}));
    ASSERT_TRUE(m_screen.GetSelectionItems(m_screen, SelectionSet_ImageStackWorkflow::StackSaveOptions(), items));
    EXPECT_EQ(items, (OpenStackWorkflow::Items{{0, "Quillomere Files (*.qlmr)"}}));
    ASSERT_TRUE(m_screen.GetSelectionItems(m_screen, SelectionSet_ImageStackBase::ActiveConfiguration(), items));
    EXPECT_EQ(items, (OpenStackWorkflow::Items{{0, "Configuration 1"}}));

    // Choosing files and cancelling need no stack, so they vote 1 at once. The other four work on
    // listed files and vote 2 while the list is empty.
    for (const auto& [id, vote] : {std::pair{Command_ImageStackWorkflow::SelectImageFiles(), 1},
                                   std::pair{Command_ImageStackWorkflow::Cancel(), 1},
                                   std::pair{Command_ImageStackWorkflow::MoveUp(), 2},
                                   std::pair{Command_ImageStackWorkflow::MoveDown(), 2},
                                   std::pair{Command_ImageStackWorkflow::ReverseStackOrder(), 2},
                                   std::pair{Command_ImageStackWorkflow::SaveStackInfo(), 2}})
        EXPECT_EQ(Vote(id), vote) << id.GetName();

    // An empty string is an expectation too: the control must have no command, datum or set of
    // that kind. The file list is the one row with both a datum and a set.
    struct Binding {
        const char* member;
        std::string command, datum, set;
    };
    const std::vector<Binding> bindings = {
        {"m_butSelectImages", "Command_ImageStackWorkflow::SelectImageFiles", "", ""},
        {"m_butCancel", "Command_ImageStackWorkflow::Cancel", "", ""},
        {"m_butMoveUp", "Command_ImageStackWorkflow::MoveUp", "", ""},
        {"m_butSave", "Command_ImageStackWorkflow::SaveStackInfo", "", ""},
        {"m_butMoveDown", "Command_ImageStackWorkflow::MoveDown", "", ""},
        {"m_butReverse", "Command_ImageStackWorkflow::ReverseStackOrder", "", ""},
        {"m_listImageFiles", "", "Datum_ImageStackWorkflow::ImageList", "SelectionSet_ImageStackWorkflow::ImageFiles"},
        {"m_editName", "", "Datum_ImageStackWorkflow::ImageName", ""},
        {"m_editPixelXSpacing", "", "Datum_ImageStackWorkflow::PixelSpacingX", ""},
        {"m_editPixelYSpacing", "", "Datum_ImageStackWorkflow::PixelSpacingY", ""},
        {"m_editSliceSpacing", "", "Datum_ImageStackWorkflow::SliceSpacing", ""},
        {"m_comboUnits", "", "", "SelectionSet_ImageStackWorkflow::ImageUnits"},
        {"m_comboSaveStackAs", "", "", "SelectionSet_ImageStackWorkflow::StackSaveOptions"},
    };
    for (const Binding& binding : bindings) {
        // Names the control in a failure message, since the same four checks run for each row.
        SCOPED_TRACE(binding.member);
        const auto& flow = m_screen.Flow(binding.member);
        EXPECT_EQ(flow.GetWorkflow(), &m_screen);
        EXPECT_EQ(flow.GetCommand().GetName(), binding.command);
        EXPECT_EQ(flow.GetDatum().GetName(), binding.datum);
        EXPECT_EQ(flow.GetStateSet().GetName(), binding.set);
    }

    // The host's format joins the list, which every layout pass builds anew.
    m_receiver.extend = true;
    // Two further passes show that the formats do not pile up. Appending would give 1 + 2 + 2 = 5
    // entries after three passes, while rebuilding leaves the screen's own format and the host's,
    // 2 in all.
    m_screen.RemoveAllConfigurations();
    ASSERT_TRUE(m_screen.BuildLayout(&m_window));
    m_screen.RemoveAllConfigurations();
    ASSERT_TRUE(m_screen.BuildLayout(&m_window));
    ASSERT_EQ(m_screen.GetSaveFormats().size(), 2u);
    EXPECT_EQ(m_screen.GetSaveFormats()[1].GetPatterns(), "*.isi");

    // When one control cannot be made, the layout fails as a whole and leaves neither save formats
    // nor a unit set behind. A separate screen is used, since the fixture's one already has both.
    ImageStackWorkflow failing;
    RecordingFactory failAtList;
    failAtList.failAt = "m_listImageFiles";
    failing.SetControlFactory(&failAtList);
    EXPECT_FALSE(failing.BuildLayout(&m_window));
    EXPECT_TRUE(failing.GetSaveFormats().empty());
    EXPECT_FALSE(failing.HasSelectionSet(SelectionSet_ImageStackWorkflow::ImageUnits()));
}

TEST_F(StackPreparation, ChosenFilesAreSortedByBytesAndReplaceTheListWithNewIds)
{
    ASSERT_TRUE(m_screen.BuildLayout(&m_window));
    // Set after the layout on purpose: the bitmap filter must appear in the dialog, while the save
    // formats stay as they were, so the target further down still ends in .qlmr.
    m_receiver.extend = true;
    // Neither sorted nor of one case. By byte value "B" (0x42) comes before "a" (0x61), so the
    // expected order is B, a, c; an order that ignores case would give a, B, c.
    Choose({"c.tif", "a.tif", "B.tif"});
    const Platform::Testing::FileDialogRecord dialog = Platform::Testing::LastFileDialog();
    EXPECT_TRUE(dialog.open);
    using namespace std::string_literals;
    // The filter is a run of label and pattern pairs, each ended by a null character, with one
    // more null after the last. The s suffix keeps the nulls inside the string; without it the
    // expected text would end after the first label.
    EXPECT_EQ(dialog.filter, "Tag Image File Format (*.tif;*.tiff)\0*.tif;*.tiff\0"
                             "JPEG Files (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0Bitmaps (*.bmp)\0*.bmp\0\0"s);
    EXPECT_FALSE(dialog.hasInitialDir && !dialog.initialDir.empty());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"B", "a", "c"}));
    // A copy, because the next choice replaces the screen's list and the old ids are needed for
    // comparison.
    const std::vector<ImageStackWorkflow::ImageFileEntry> first = m_screen.GetImageFiles();
    // Ids are given after sorting, so they rise by one along the stack, whatever order the dialog
    // returned.
    EXPECT_EQ(first[1].GetID(), first[0].GetID() + 1);
    EXPECT_EQ(first[2].GetID(), first[0].GetID() + 2);
    OpenStackWorkflow::Items items;
    m_screen.GetSelectionItems(m_screen, SelectionSet_ImageStackWorkflow::ImageFiles(), items);
    EXPECT_EQ(items.front().first, first[0].GetID()) << "the id is the item";
    EXPECT_EQ(Vote(Command_ImageStackWorkflow::SaveStackInfo()), 1);
    EXPECT_EQ(Vote(Command_ImageStackWorkflow::MoveUp()), 1);

    // A new choice in another folder: new ids, the stack moves there and a dotted name loses its tail.
    ASSERT_TRUE(m_screen.Set(m_screen, Datum_ImageStackWorkflow::ImageName(), "a.b"));
    EXPECT_EQ(Text(Datum_ImageStackWorkflow::ImageName()), "a.b") << "kept as typed";
    // The folder must exist first, since Choose writes the missing pictures straight into it.
    std::filesystem::create_directories(m_folder.Path() / "other");
    Choose({"other/Slice9.tif", "other/Slice10.tif"});
    // Byte order again, with no sense of numbers: '1' sorts before '9', so Slice10 comes ahead of
    // Slice9.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Slice10", "Slice9"}));
    // Numbering goes on where the last choice ended. If the first three files had n to n + 2, the
    // new ones get n + 3 and n + 4, so an id remembered from the old list cannot hit a new file.
    EXPECT_EQ(m_screen.GetImageFiles()[0].GetID(), first[2].GetID() + 1);
    // The tail after the dot is dropped by the new choice, not by typing: the same name was still
    // "a.b" before it.
    EXPECT_EQ(Text(Datum_ImageStackWorkflow::ImageName()), "a");
    FilePath target;
    ImageStackInfo info;
    m_screen.SaveStackInfo(target, info);
    // The target is put together from the folder of the chosen images, the name, and the extension
    // of the selected save format.
    EXPECT_EQ(target.GetFullPath(), m_folder.File("other/a.qlmr"));

    // A cancelled dialog changes nothing.
    Platform::Testing::QueueCancelAnswer();
    m_screen.SubmitCommand(Command_ImageStackWorkflow::SelectImageFiles());
    // An unchanged id proves that the list was left alone and not rebuilt with the same names.
    EXPECT_EQ(m_screen.GetImageFiles()[0].GetID(), first[2].GetID() + 1);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Slice10", "Slice9"}));
}

TEST_F(StackPreparation, MovesSwapNeighboursAndTheSelectionFollowsTheFile)
{
    ASSERT_TRUE(m_screen.BuildLayout(&m_window));
    const SelectionSet files = SelectionSet_ImageStackWorkflow::ImageFiles();
    // One file is enough to save but has no neighbour, so moving and reversing vote 2. The reverse
    // command is submitted regardless, to show that its handler copes with a single entry whatever
    // the vote said.
    Choose({"only.tif"});
    EXPECT_EQ(Vote(Command_ImageStackWorkflow::MoveUp()), 2);
    EXPECT_EQ(Vote(Command_ImageStackWorkflow::ReverseStackOrder()), 2);
    EXPECT_EQ(Vote(Command_ImageStackWorkflow::SaveStackInfo()), 1);
    m_screen.SubmitCommand(Command_ImageStackWorkflow::ReverseStackOrder());
    EXPECT_EQ(Listed(), std::vector<std::string>{"only"});

    Choose({"a.tif", "b.tif", "c.tif"});
    // Nothing chosen, or a file no longer listed: nothing moves.
    m_screen.SubmitCommand(Command_ImageStackWorkflow::MoveDown());
    // One below the first id is the id that "only.tif" had in the previous choice. Select accepts
    // it although the file is gone, so the move has to cope with an id it cannot find in the list.
    ASSERT_TRUE(m_screen.Select(files, m_screen.GetImageFiles()[0].GetID() - 1, false).IsTrue());
    m_screen.SubmitCommand(Command_ImageStackWorkflow::MoveUp());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b", "c"}));

    // The id is fetched once and kept: index 1 belongs to another file after the first move, while
    // the id still means b.
    const int b = m_screen.GetImageFiles()[1].GetID();
    ASSERT_TRUE(m_screen.Select(files, b, false).IsTrue());
    m_screen.SubmitCommand(Command_ImageStackWorkflow::MoveUp());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(m_screen.GetSelection(files), b);
    m_screen.SubmitCommand(Command_ImageStackWorkflow::MoveUp());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"b", "a", "c"})) << "the first stays first";
    // From b, a, c the first step gives a, b, c and the second a, c, b.
    m_screen.SubmitCommand(Command_ImageStackWorkflow::MoveDown());
    m_screen.SubmitCommand(Command_ImageStackWorkflow::MoveDown());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "c", "b"}));
    m_screen.SubmitCommand(Command_ImageStackWorkflow::MoveDown());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "c", "b"})) << "the last stays last";
    EXPECT_EQ(m_screen.GetSelection(files), b);

    // Turns a, c, b around to b, c, a. The order made by the moves is what gets reversed, not the
    // sorted order of the choice.
    m_screen.SubmitCommand(Command_ImageStackWorkflow::ReverseStackOrder());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(StackPreparation, SpacingsShowThreeDecimalsAndOnlyANumberAboveZeroIsKept)
{
    ASSERT_TRUE(m_screen.BuildLayout(&m_window));
    const BaseID slice = Datum_ImageStackWorkflow::SliceSpacing();
    struct Case {
        const char* typed;
        bool kept;
        const char* shown;
    };
    // The rows share one screen and run in order, so a refused entry must show the value of the
    // last kept one, 2.500 from the second row. Blanks around a number are accepted and trailing
    // letters are not; 1e99 is a valid number but far beyond the range of a float.
    for (const Case& row : {Case{"0.12345", true, "0.123"}, Case{" 2.5 ", true, "2.500"}, Case{"abc", false, "2.500"},
                            Case{"0", false, "2.500"}, Case{"-1", false, "2.500"}, Case{"", false, "2.500"},
                            Case{"nan", false, "2.500"}, Case{"inf", false, "2.500"}, Case{"1e99", false, "2.500"},
                            Case{"3mm", false, "2.500"}, Case{"1e-2", true, "0.010"}}) {
        SCOPED_TRACE(row.typed);
        // Set reports whether the text was kept, which lets a refused entry be told from an
        // accepted one without reading the value back.
        EXPECT_EQ(m_screen.Set(m_screen, slice, row.typed), row.kept);
        EXPECT_EQ(Text(slice), row.shown);
    }
    ASSERT_TRUE(m_screen.Set(m_screen, Datum_ImageStackWorkflow::PixelSpacingX(), "0.5"));
    ASSERT_TRUE(m_screen.Set(m_screen, Datum_ImageStackWorkflow::PixelSpacingY(), "0.25"));
    // x and y are set here, while z still holds 1e-2 from the last row of the table: the three
    // spacings do not touch each other.
    EXPECT_EQ(m_screen.GetSpacing().x, 0.5f);
    EXPECT_EQ(m_screen.GetSpacing().y, 0.25f);
    EXPECT_EQ(m_screen.GetSpacing().z, 0.01f);
    // The image list cannot be written as text, and a datum of another owner is refused rather
    // than ignored.
    EXPECT_FALSE(m_screen.Set(m_screen, Datum_ImageStackWorkflow::ImageList(), "x"));
    EXPECT_FALSE(m_screen.Set(m_screen, BaseID("Datum_Other::Thing", "", -1), "x"));
}

TEST_F(StackPreparation, SaveChecksTheListAndTheNameThenHandsTheStackToItsHostAndCloses)
{
    ASSERT_TRUE(m_screen.BuildLayout(&m_window));
    // List and name are both empty here, and the box complains about the images, so the list is
    // checked before the name.
    Platform::Testing::QueueButtonAnswer(IDOK);
    m_screen.SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, "Error: No images in stack");
    EXPECT_EQ(Platform::Testing::LastMessageBox().owner, m_window.GetHandle());

    Choose({"s2.tif", "s1.tif"});
    // Names that would leave the images' folder, or hide in it, are no names.
    for (const char* name : {"", "../up", "a/b", "a\\b", "x..y", "..", "tab\tname", "line\nbreak"}) {
        SCOPED_TRACE(name);
        // Setting the name succeeds even for these texts; they are turned down when the stack is
        // saved. A double dot is refused inside a name as well, as in "x..y".
        ASSERT_TRUE(m_screen.Set(m_screen, Datum_ImageStackWorkflow::ImageName(), name));
        Platform::Testing::QueueButtonAnswer(IDOK);
        m_screen.SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
        EXPECT_EQ(Platform::Testing::LastMessageBox().text, "Enter a name in \"Stack Properties\"");
    }
    EXPECT_EQ(m_receiver.saves, 0);
    EXPECT_EQ(m_window.closes, 0) << "the screen stays open";

    ASSERT_TRUE(m_screen.Set(m_screen, Datum_ImageStackWorkflow::ImageName(), "stack1"));
    ASSERT_TRUE(m_screen.Set(m_screen, Datum_ImageStackWorkflow::SliceSpacing(), "2"));
    // Unit 9 is "in" in the list of units, which is the text the description must carry.
    ASSERT_TRUE(m_screen.Select(SelectionSet_ImageStackWorkflow::ImageUnits(), 9, false).IsTrue());
    // No button answer is queued, since a valid stack is saved without a question.
    m_screen.SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
    EXPECT_EQ(m_receiver.saves, 1);
    EXPECT_EQ(m_window.closes, 1);
    EXPECT_EQ(m_receiver.path.GetFullPath(), m_folder.File("stack1.qlmr"));
    ASSERT_EQ(m_receiver.info.GetFiles().size(), 2u);
    // The files were chosen as s2, s1 and arrive sorted; the first one is also the image whose
    // size the others are measured against.
    EXPECT_EQ(m_receiver.info.GetFiles()[0].GetFullPath(), m_folder.File("s1.tif"));
    EXPECT_EQ(m_receiver.info.GetFiles()[1].GetFullPath(), m_folder.File("s2.tif"));
    EXPECT_EQ(m_receiver.info.GetSpacing().z, 2.0f);
    EXPECT_EQ(m_receiver.info.GetUnits(), "in");

    // No format chosen gives the information file's extension, no unit "?".
    m_screen.Select(SelectionSet_ImageStackWorkflow::StackSaveOptions(), 5, false).IsTrue();
    // A single-selection set falls back to its default when emptied: only a missing set selects nothing.
    ASSERT_TRUE(m_screen.DeleteSelectionSet(SelectionSet_ImageStackWorkflow::ImageUnits()).IsTrue());
    ASSERT_EQ(m_screen.GetSelection(SelectionSet_ImageStackWorkflow::ImageUnits()), -1);
    FilePath target;
    ImageStackInfo info;
    // Called directly and not through the command, so neither the save counter nor the close
    // counter moves.
    m_screen.SaveStackInfo(target, info);
    // The host's own .isi format is switched off in this test, so this extension is the screen's
    // fallback for an option number that matches no format.
    EXPECT_EQ(target.GetFullPath(), m_folder.File("stack1.isi"));
    EXPECT_EQ(info.GetUnits(), "?");

    // Without a host the screen closes without writing.
    m_screen.SetParentWorkflow(nullptr);
    // The parent is gone, so the save count stays at 1, yet the window is asked to close a second
    // time. Cancel then makes it three.
    m_screen.SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
    EXPECT_EQ(m_receiver.saves, 1);
    EXPECT_EQ(m_window.closes, 2);
    m_screen.SubmitCommand(Command_ImageStackWorkflow::Cancel());
    EXPECT_EQ(m_window.closes, 3);
}

TEST_F(StackPreparation, ADamagedVanishedOrMismatchedImageIsNamedAndNothingIsHandedOver)
{
    ASSERT_TRUE(m_screen.BuildLayout(&m_window));
    ASSERT_TRUE(m_screen.Set(m_screen, Datum_ImageStackWorkflow::ImageName(), "stack"));
    // Written ahead of the choice, since Choose creates 4 x 3 pictures only for names that do not
    // exist yet.
    WritePicture(m_folder.File("wide.tif"), 5, 3);
    WritePicture(m_folder.File("tall.jpg"), 4, 6);
    // The temporary streams close at the end of their statements, so the bytes are on disk before
    // the first row is chosen.
    std::ofstream(m_folder.File("damaged.tif")) << "II*\0not a picture";
    std::ofstream(m_folder.File("cut.jpg")) << "\xFF\xD8\xFF";
    struct Case {
        std::vector<std::string> files;
        std::string message;
    };
    // In each row a.tif sorts first and sets the expected size, 4 x 3. Width and height are each
    // off in one row: wide.tif has 5 x 3, tall.jpg 4 x 6.
    const std::vector<Case> cases = {
        {{"a.tif", "damaged.tif"}, "Could not read image file: " + m_folder.File("damaged.tif")},
        {{"a.tif", "cut.jpg"}, "Could not read image file: " + m_folder.File("cut.jpg")},
        {{"a.tif", "pipe.tif"}, "Could not read image file: " + m_folder.File("pipe.tif")},
        {{"a.tif", "folder.tif"}, "Could not read image file: " + m_folder.File("folder.tif")},
        {{"a.tif", "wide.tif"}, "Image file " + m_folder.File("wide.tif") + " is 5 x 3 pixels, the first image 4 x 3"},
        {{"a.tif", "tall.jpg"}, "Image file " + m_folder.File("tall.jpg") + " is 4 x 6 pixels, the first image 4 x 3"},
        {{"a.tif", "b.jpg", "gone.tif"}, "Could not read image file: " + m_folder.File("gone.tif")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.message);
        // At this moment pipe.tif, folder.tif and gone.tif are proper pictures, so the choice
        // succeeds and the trouble shows up only on saving.
        Choose(row.files);
        // Chosen as pictures, then gone or replaced by what is no picture file.
        for (const char* name : {"gone.tif", "pipe.tif", "folder.tif"})
            std::filesystem::remove(m_folder.File(name));
        // mkfifo fails if the name exists, hence the removal before it. Opening a pipe for reading
        // normally waits for a writer, and there is none here, so a save that simply opened the
        // file would hang the test.
        ASSERT_EQ(mkfifo(m_folder.File("pipe.tif").c_str(), 0600), 0);
        std::filesystem::create_directory(m_folder.Path() / "folder.tif");
        Platform::Testing::QueueButtonAnswer(IDOK);
        m_screen.SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
        EXPECT_EQ(Platform::Testing::LastMessageBox().text, row.message);
        // Cleared so that the next row starts fresh: Choose would take a leftover pipe or folder
        // for an existing file and write no picture in its place.
        std::filesystem::remove(m_folder.File("pipe.tif"));
        std::filesystem::remove(m_folder.File("folder.tif"));
    }
    // Counted over all rows together: not one of the refusals reached the host or closed the
    // window.
    EXPECT_EQ(m_receiver.saves, 0);
    EXPECT_EQ(m_window.closes, 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("stack.qlmr")));

    // The name set at the start is still in force, so replacing the files is enough to make the
    // same screen save.
    Choose({"a.tif", "b.jpg"});
    m_screen.SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
    EXPECT_EQ(m_receiver.saves, 1) << "JPEG and TIFF slices of one size";
}

// TIFF files of floating-point samples as tifffile writes them (a stack of three pages, single pages) are refused
// as they are chosen, in words, and the list keeps what it held; unsigned 16-bit pages are taken.
TEST_F(StackPreparation, FloatingPointTiffsAreRefusedWhenChosen)
{
    if (!LumivaneTest::HasPythonModule("tifffile"))
        GTEST_SKIP() << "python3-tifffile is not installed";
    // The array is three pages of 3 rows and 4 columns, 36 values. The largest, 35 * 1000 = 35000,
    // fits an unsigned 16-bit sample. The printed types confirm that the files really hold what
    // the cases below assume.
    ASSERT_EQ(LumivaneTest::RunPythonScript(m_folder, R"(
import numpy as np, tifffile
values = np.arange(36).reshape((3, 3, 4))
tifffile.imwrite('floats.tif', values.astype(np.float32))
tifffile.imwrite('f1.tif', values[0].astype(np.float32))
tifffile.imwrite('f2.tif', values[1].astype(np.float64))
tifffile.imwrite('words.tif', (values * 1000).astype(np.uint16))
print(' '.join(str(tifffile.TiffFile(n).pages[0].dtype) for n in ('floats.tif', 'f2.tif', 'words.tif')))
)"),
              "float32 float64 uint16\n");
    ASSERT_TRUE(m_screen.BuildLayout(&m_window));
    // Gives the list something to keep, so that a refused choice can be told from one that empties
    // it.
    Choose({"a.tif", "b.jpg"});
    const std::string notRead = " floating-point samples, which are not read: an image stack takes TIFF images of "
                                "8-bit or 16-bit integer samples or of 8-bit colour.";
    // One refused file is named in the singular; for several, the message gives their number and
    // names the first. The good a.tif in the second row does not save the choice: it is refused as
    // a whole.
    const struct {
        std::vector<std::string> files;
        std::string message;
    } cases[] = {
        {{"floats.tif"}, "The TIFF file " + m_folder.File("floats.tif") + " holds" + notRead},
        {{"a.tif", "f1.tif", "f2.tif"},
         "2 of the chosen TIFF files, the first " + m_folder.File("f1.tif") + ", hold" + notRead},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.message);
        std::vector<std::string> paths;
        for (const std::string& name : row.files)
            paths.push_back(m_folder.File(name));
        // Two answers are needed here, the files for the dialog and then a button for the box that
        // reports the refusal.
        Platform::Testing::QueueFileAnswer(paths);
        Platform::Testing::QueueButtonAnswer(IDOK);
        m_screen.SubmitCommand(Command_ImageStackWorkflow::SelectImageFiles());
        EXPECT_EQ(Platform::Testing::LastMessageBox().text, row.message);
        EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b"}));
    }
    // The last box stays on record, so an accepted choice is recognised by the text not changing.
    const std::string before = Platform::Testing::LastMessageBox().text;
    Choose({"words.tif"});
    EXPECT_EQ(Listed(), std::vector<std::string>{"words"});
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, before) << "taken without a word";
}

TEST_F(StackPreparation, ThePatientBrowsersOwnScreenSavesThroughTheModuleWorkflow)
{
    // The browser gets the recording host as its module workflow. The test never sets a parent on
    // the browser's own screen, so a save that arrives at the host proves that the browser passes
    // it on.
    Tessarin::Tellarion::PatientWorkflow browser(nullptr, &m_receiver);
    EXPECT_EQ(browser.GetCommandStateHook(Command_Workflow::PrepareImageStack()), 1);
    ImageStackWorkflow& own = browser.GetOwnImageStackWorkflow();
    // The host must now fetch the stack from the browser's screen; the fixture's own screen has no
    // files and no name.
    m_receiver.screen = &own;
    own.SetControlFactory(&m_factory);
    ASSERT_TRUE(own.BuildLayout(&m_window));
    // One picture is a complete stack, and its size is free as long as the slices agree.
    WritePicture(m_folder.File("one.jpg"), 8, 8);
    Platform::Testing::QueueFileAnswer({m_folder.File("one.jpg")});
    own.SubmitCommand(Command_ImageStackWorkflow::SelectImageFiles());
    ASSERT_TRUE(own.Set(own, Datum_ImageStackWorkflow::ImageName(), "jpegs"));
    own.SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
    EXPECT_EQ(m_receiver.saves, 1);
    EXPECT_EQ(m_receiver.path.GetFullPath(), m_folder.File("jpegs.qlmr"));
}
