// What the main screen enables, checks and calls things, asked as the window asks: through the tallies at the root
// of the workflow tree that holds the main workflow. The states: no specimen, a volume-only specimen, a
// surface-only specimen, the source busy with a load, and the worker busy with an export while the source is idle.
#include "MainScreenFixture.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "MainWorkflow/MainWorkflow.h"
#include "Scan/ScanIdentifiers.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Tools/NullProgressManager.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/StandardCommands.h"
#include "Zephrin/Script.h"

#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::MenuInformation;
namespace LM = SelectionSet_OrbelleLandmarkManager;
namespace MW = Command_MainWorkflow;
namespace OS = Command_OrbelleSource;
namespace App = Command_Workflow::AppWorkflow;

// An embedded workflow that checks every item it is asked about and votes nothing.
class CheckingChild : public LumivaneTest::TestWorkflow {
public:
    // Sets the flag whichever set and item are asked, and returns 0, the vote of no opinion. A
    // test can then tell who wrote the flag last without this child changing the vote. A query may
    // also come without a flag, so the pointer is tested first.
    int GetSelectionStateHook(const SelectionSet&, int, bool* flag) override
    {
        if (flag != nullptr)
            *flag = true;
        return 0;
    }
};

using LumivaneTest::State;
using LumivaneTest::kStates;
using LumivaneTest::kStateNames;
using LumivaneTest::kNoSpecimen;
using LumivaneTest::kVolume;
using LumivaneTest::kSurface;
using LumivaneTest::kBusy;
using LumivaneTest::kExporting;

// The votes compared in these tests are 1 for enabled, 2 for disabled and 0 for no opinion, which
// leaves the answer to other workflows.
class MainScreenState : public LumivaneTest::MainScreenFixture {
protected:
    // Only compares: the state picks the column and the name in the failure text, and does not put
    // the screen into that state. Call it inside InState with the same state.
    void ExpectCommandVotes(State state);
    // Works as ExpectCommandVotes does, but its table has no column for kExporting, so only the
    // other four states may be passed.
    void ExpectSelectionVotes(State state);
};

// One command with its expected vote in each state, indexed by State. A new state needs a value in
// every row: C++ fills missing trailing values with 0, which here would read as a deliberate "no
// opinion".
struct CommandVoteRow {
    CommandID id;
    int votes[kStates];
};

// Every row of the main workflow's table, with the screen's first selections (the single-point tool, the
// single-points class, landmark size 4) and nothing picked.
void MainScreenState::ExpectCommandVotes(State state)
{
    // The columns are no specimen, volume, surface, load, export. CloseSpecimen with {2, 1, 1, 2,
    // 1} is thus disabled without a specimen and during a load, but stays enabled while the worker
    // exports. Note the difference between 2 and 0 under load: FileExit is refused, while
    // OpenPatient and the sorted-list and export commands just get no vote.
    const CommandVoteRow rows[] = {
        {MW::HelpUserManual(), {1, 1, 1, 1, 1}},
        {App::FileExit(), {1, 1, 1, 2, 1}},
        {App::HelpAbout(), {1, 1, 1, 1, 1}},
        {MW::SystemResources(), {1, 1, 1, 1, 1}},
        {Command_Workflow::OpenPatient(), {1, 1, 1, 0, 0}},
        {OS::ToggleMissing(), {2, 2, 2, 2, 2}},
        {OS::DeleteLandmark(), {2, 2, 2, 2, 2}},
        {OS::DeletePrimitive(), {2, 2, 2, 2, 2}},
        {OS::SetNameLandmark(), {2, 2, 2, 2, 2}},
        {OS::SetNamePrimitive(), {2, 2, 2, 2, 2}},
        {OS::FusionMoveLeft(), {2, 2, 2, 2, 2}},
        {OS::FusionMoveRight(), {2, 2, 2, 2, 2}},
        {OS::FusionExport(), {2, 2, 2, 2, 2}},
        {MW::Reset3DView(), {1, 1, 1, 1, 1}},
        {MW::ResetXYView(), {1, 1, 1, 1, 1}},
        {MW::ResetXZView(), {1, 1, 1, 1, 1}},
        {MW::ResetZYView(), {1, 1, 1, 1, 1}},
        {MW::ButtonMain(), {1, 1, 1, 1, 1}},
        {MW::ButtonXY(), {1, 1, 1, 1, 1}},
        {MW::ButtonXZ(), {1, 1, 1, 1, 1}},
        {MW::ButtonZY(), {1, 1, 1, 1, 1}},
        {OS::MoveUpSortedPrimitive(), {1, 1, 1, 0, 1}},
        {OS::MoveDownSortedPrimitive(), {1, 1, 1, 0, 1}},
        {OS::ExportLandmarks(), {1, 1, 1, 0, 1}},
        {OS::ExportSurface(), {1, 1, 1, 0, 1}},
        {OS::BrowseLandmarkExportFilename(), {1, 1, 1, 0, 1}},
        {OS::BrowseSurfaceExportFilename(), {1, 1, 1, 0, 1}},
        {MW::CombineLandmarks(), {2, 2, 2, 2, 2}},
        {MW::SplitPrimitives(), {2, 2, 2, 2, 2}},
        {MW::UnPinLandmark(), {2, 2, 2, 2, 2}},
        // Asked for without picks, the measuring tools say how to pick.
        {MW::AddLength(), {2, 1, 1, 2, 1}},
        {MW::AddAngle(), {2, 1, 1, 2, 1}},
        {MW::AddPlane(), {2, 1, 1, 2, 1}},
        // A specimen just opened has nothing to save.
        {App::FileSave(), {2, 2, 2, 2, 2}},
        {App::FileSaveAll(), {2, 2, 2, 2, 2}},
        {MW::CaptureImage3D(), {1, 1, 1, 1, 1}},
        {MW::CaptureImageXY(), {1, 1, 1, 1, 1}},
        {MW::CaptureImageXZ(), {1, 1, 1, 1, 1}},
        {MW::CaptureImageZY(), {1, 1, 1, 1, 1}},
        {App::EditUndo(), {2, 2, 2, 2, 2}},
        {App::EditRedo(), {2, 2, 2, 2, 2}},
        {MW::FlipPrimitive(), {2, 2, 2, 2, 2}},
        {MW::RotatePrimitiveLeft(), {2, 2, 2, 2, 2}},
        {MW::RotatePrimitiveRight(), {2, 2, 2, 2, 2}},
        {MW::DecreaseLandmarkSize(), {2, 1, 1, 2, 1}},
        {MW::IncreaseLandmarkSize(), {2, 1, 1, 2, 1}},
        {OS::CloseSpecimen(), {2, 1, 1, 2, 1}},
        // Named by no row: the isosurface request is submitted without asking, the update check is the host's.
        {MW::ExtractIsoSurface(), {0, 0, 0, 0, 0}},
        {MW::HelpCheckForUpdates(), {0, 0, 0, 0, 0}},
        {Command_IWindow::OnExit(), {0, 0, 0, 0, 0}},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the text names
    // the command and the state, which the line number alone would not tell.
    for (const CommandVoteRow& row : rows)
        EXPECT_EQ(Vote(row.id), row.votes[state]) << row.id.GetName() << ", " << kStateNames[state];
}

// Items of one set that share the same votes in every column stand in one row; each of them is
// asked for separately.
struct SelectionVoteRow {
    SelectionSet set;
    std::vector<int> items;
    // One column fewer than the command rows, since the export state is not tabulated for
    // selections.
    int votes[kStates - 1];
};

// The tabs, tools, view options and units with the sets' first selections; the busy column is the load.
void MainScreenState::ExpectSelectionVotes(State state)
{
    namespace V = SelectionSet_ViewOptions;
    // Tab 2 and view option 101 have {2, 1, 2, 2}: they want a volume and an idle source. Tabs 3
    // to 5 have {2, 1, 1, 2}: either kind of specimen will do. Tab 6 is disabled throughout
    // because no state here holds two volumes. For ActiveConfiguration the ends 0 and 21 are
    // accepted, and the values just outside them, 22 and -1, are disabled.
    const SelectionVoteRow rows[] = {
        {SelectionSet_MainWorkflow::Tab(), {0}, {1, 1, 1, 2}},
        {SelectionSet_MainWorkflow::Tab(), {1}, {1, 1, 1, 1}},
        {SelectionSet_MainWorkflow::Tab(), {2}, {2, 1, 2, 2}},
        {SelectionSet_MainWorkflow::Tab(), {3, 4, 5}, {2, 1, 1, 2}},
        {SelectionSet_MainWorkflow::Tab(), {6}, {2, 2, 2, 2}},
        {SelectionSet_MainWorkflow::LandmarkEditMode(), {1, 2, 3, 4}, {2, 1, 1, 2}},
        {V::ViewOptions(), {104, 1, 112}, {1, 1, 1, 1}},
        {V::ViewOptions(), {101}, {2, 1, 2, 2}},
        {V::ViewOptions(), {103}, {2, 1, 1, 2}},
        {V::ViewOptions(), {102, 109}, {2, 2, 2, 2}},
        {V::ViewOptions(), {2, 3, 105, 106, 107, 108, 110, 111}, {2, 1, 1, 2}},
        {V::Opacity(), {0, 1, 2, 3}, {2, 2, 2, 2}},
        {SelectionSet_Scan::LengthUnits(), {1, 2, 3}, {2, 2, 1, 2}},
        {V::PreferredLengthUnits(), {1, 3, 12}, {1, 1, 1, 1}},
        {V::ResampleCutoff(), {256, 32768}, {1, 1, 1, 1}},
        {SelectionSet_MainWorkflowBase::ActiveConfiguration(), {0, 21}, {1, 1, 1, 1}},
        {SelectionSet_MainWorkflowBase::ActiveConfiguration(), {22, -1}, {2, 2, 2, 2}},
        {SelectionSet_OrbelleSource::SelectedScan(), {0}, {1, 1, 1, 1}},
        {SelectionSet_Scan::SurfaceExportUnits(), {0}, {1, 1, 1, 1}},
        {SelectionSet_OrbelleSource::FusionAtlas(), {0}, {2, 2, 2, 2}},
        {LM::MissingData(), {1}, {2, 2, 2, 2}},
        {LM::DensityX(), {1}, {2, 2, 2, 2}},
        {LM::DensityY(), {1}, {2, 2, 2, 2}},
        // A set that no row names gets no vote.
        {SelectionSet_Workflow::ApplicationTabs(), {0}, {0, 0, 0, 0}},
    };
    // The item goes into the failure text as well, because a row such as {2, 3, 105, ...} covers
    // several items and the set's name would not tell which one failed.
    for (const SelectionVoteRow& row : rows)
        for (int item : row.items)
            EXPECT_EQ(Vote(row.set, item), row.votes[state])
                << row.set.GetName() << " " << item << ", " << kStateNames[state];
}

}  // namespace

// ---- command state ----

TEST_F(MainScreenState, CommandVotesWithNoSpecimen)
{
    // The state is given twice, to InState for the screen and to the helper for the column. The
    // two must agree, or a correct screen is compared with another state's votes.
    InState(kNoSpecimen, [&] { ExpectCommandVotes(kNoSpecimen); });
}

TEST_F(MainScreenState, CommandVotesWithAVolumeOnlySpecimen)
{
    // Against the column without a specimen, this one turns the measuring tools, the landmark size
    // steps and CloseSpecimen from 2 to 1; the other rows stay the same.
    InState(kVolume, [&] { ExpectCommandVotes(kVolume); });
}

TEST_F(MainScreenState, CommandVotesWithASurfaceOnlySpecimen)
{
    // In every command row the surface column equals the volume column, so none of these commands
    // depends on the kind of specimen. The selection table is where the two kinds differ.
    InState(kSurface, [&] { ExpectCommandVotes(kSurface); });
}

TEST_F(MainScreenState, CommandVotesWhileTheSourceIsBusyLoading)
{
    // The load takes away both what needs an idle specimen and some commands that work with no
    // specimen at all, such as FileExit, which goes from 1 to 2.
    InState(kBusy, [&] { ExpectCommandVotes(kBusy); });
}

TEST_F(MainScreenState, CommandVotesWhileTheWorkerExportsAndTheSourceIsIdle)
{
    // This column differs from the volume column in OpenPatient alone, which drops from 1 to 0.
    // The other commands look at the source, not at the worker, and so stay as they were.
    InState(kExporting, [&] { ExpectCommandVotes(kExporting); });
}

TEST_F(MainScreenState, LandmarkSizeStepsStopAtTheirEnds)
{
    // Without a specimen both steps are disabled at the default size, so the limits could not be
    // told apart from that.
    LoadVolume();
    // Size 2 can still step down to 1, and at 1 the step is disabled. Size 0, already below the
    // end, must be disabled too, so a test for equality with 1 would not be enough.
    const std::pair<int, int> decrease[] = {{1, 2}, {2, 1}, {0, 2}};
    for (const auto& [size, vote] : decrease) {
        Select(SelectionSet_LandmarkManager::LandmarkSize(), size);
        EXPECT_EQ(Vote(MW::DecreaseLandmarkSize()), vote) << size;
    }
    // The upper end is 9: 8 may still grow, 9 may not, and 10, past the end, is disabled as well.
    const std::pair<int, int> increase[] = {{8, 1}, {9, 2}, {10, 2}};
    for (const auto& [size, vote] : increase) {
        Select(SelectionSet_LandmarkManager::LandmarkSize(), size);
        EXPECT_EQ(Vote(MW::IncreaseLandmarkSize()), vote) << size;
    }
}

TEST_F(MainScreenState, CombiningCountsPicksOnlyInEditLandmarksModeAndMeasuringNeedsOnlyAnIdleSpecimen)
{
    LoadVolume();
    const int32_t red = AddLandmark(0), white = AddLandmark(1);
    // The tool is chosen before the picks because a change of tool empties them. Mode 2 is the
    // add-curves tool.
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    Select(LM::LandmarkRed(), red);
    Select(LM::LandmarkWhite(), white);
    EXPECT_EQ(Vote(MW::CombineLandmarks()), 2) << "in the add-curves mode";
    // The measuring commands are enabled here although the mode is not Edit Landmarks: unlike
    // combining, they do not look at the mode.
    for (const CommandID& id : {MW::AddLength(), MW::AddAngle(), MW::AddPlane()})
        EXPECT_EQ(Vote(id), 1) << id.GetName() << " in the add-curves mode";

    // Edit Landmarks mode (a change of mode empties the picks): red and white make a combination.
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 4);
    // Still disabled in the right mode, because the red and white picks made earlier went with the
    // change of mode. They have to be made again before the vote becomes 1.
    EXPECT_EQ(Vote(MW::CombineLandmarks()), 2);
    Select(LM::LandmarkRed(), red);
    Select(LM::LandmarkWhite(), white);
    EXPECT_EQ(Vote(MW::CombineLandmarks()), 1);
    {
        // Both picks and the mode are still in place, so the 2 can only come from the busy source.
        // The braces end the scope, and with it the busy state, before the next check.
        OrbelleSource::BusyScope busy(Source());
        for (const CommandID& id : {MW::CombineLandmarks(), MW::AddLength(), MW::AddAngle(), MW::AddPlane()})
            EXPECT_EQ(Vote(id), 2) << id.GetName() << " while busy";
    }
    // With white cleared, red alone is left, and one landmark cannot be combined with anything.
    Clear(LM::LandmarkWhite());
    EXPECT_EQ(Vote(MW::CombineLandmarks()), 2);
}

// A tool left from the last specimen (Edit Landmarks, where a patch leaves it) would make Shift-clicks on the next
// one place nothing: each specimen opens with the tool that places single points.
TEST_F(MainScreenState, EachSpecimenOpensWithTheToolThatPlacesPoints)
{
    LoadVolume();
    // This choice is what gives the test its force: the screen starts with tool 1, so without
    // moving away from it the final check would pass even if opening a specimen changed nothing.
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 4);
    LoadSurface();
    EXPECT_TRUE(Main().IsSelected(SelectionSet_MainWorkflow::LandmarkEditMode(), 1).IsTrue());
}

// Too few picks: the user is told how to pick the points, and nothing is added; enough picks make the primitive
// in whatever tool is chosen.
TEST_F(MainScreenState, MeasuringWithTooFewPicksSaysHowToPickAndAddsNothing)
{
    LoadVolume();
    const int32_t a = AddLandmark(0), b = AddLandmark(1), c = AddLandmark(2);
    // Counted before and after each command, so that a case sees only its own effect and not the
    // primitives added by the cases before it.
    auto primitives = [&] { return Manager().GetNumberOfPrimitives(); };
    // One command with the picks it gets. A null text in says stands for "no message expected";
    // otherwise it is a part of the message that must appear.
    struct Case {
        CommandID command;
        std::vector<int32_t> picks;
        const char* says;
        bool adds;
    };
    // The first four cases are short of points: a length with none and with one, an angle and a
    // plane with two. The last three have just enough: two for a length, three for an angle, three
    // for a plane.
    const Case cases[] = {
        {MW::AddLength(), {}, "two picked points", false},
        {MW::AddLength(), {a}, "two picked points", false},
        {MW::AddAngle(), {a, b}, "three picked points", false},
        {MW::AddPlane(), {a, b}, "three or four picked points", false},
        {MW::AddLength(), {a, b}, nullptr, true},
        {MW::AddAngle(), {a, b, c}, nullptr, true},
        {MW::AddPlane(), {a, b, c}, nullptr, true},
    };
    // Picks fill the slots in this order, so {a, b} puts a in red and b in white. There are three
    // slots; a case with four picks would need a fourth here, as the index is not checked.
    const SelectionSet slots[] = {LM::LandmarkRed(), LM::LandmarkWhite(), LM::LandmarkBlue()};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command.GetName() + " with " + std::to_string(test.picks.size()) + " picks");
        // Made through the selection sets, as the command finds its points there and takes no
        // arguments.
        for (size_t i = 0; i < test.picks.size(); ++i)
            Select(slots[i], test.picks[i]);
        Platform::Testing::ClearAnswers();
        const size_t before = primitives();
        // The last message box may still be the one from an earlier case. Success is therefore
        // recognised by a text that has not changed, not by an empty one.
        const std::string previous = Platform::Testing::LastMessageBox().text;
        Main().SubmitCommand(test.command);
        const std::string said = Platform::Testing::LastMessageBox().text;
        EXPECT_EQ(primitives(), before + (test.adds ? 1 : 0));
        if (test.says == nullptr) {
            EXPECT_EQ(said, previous) << "nothing asked";
        } else {
            // Two parts are looked for: how many points this command needs, and the gesture that
            // picks them. The whole wording is not fixed here, and the text actually shown is
            // printed on failure.
            EXPECT_NE(said.find(test.says), std::string::npos) << said;
            EXPECT_NE(said.find("Hold Ctrl and click"), std::string::npos) << said;
        }
        // Empties all three slots, not just those used, so that the next case starts with exactly
        // its own picks and the order of the cases does not matter.
        for (const SelectionSet& slot : slots)
            Clear(slot);
    }
}

TEST_F(MainScreenState, SplittingWantsALandmarkSharedByTwoPrimitives)
{
    LoadVolume();
    const int32_t a = AddLandmark(0), b = AddLandmark(1), c = AddLandmark(2);
    // The curve makes one primitive that uses a, b and c. The helper returns -1 on failure, and
    // going on then would test landmarks with no user at all.
    ASSERT_NE(AddCurve({a, b, c}), -1);
    // Landmark a is selected once here, and the votes up to the change to b are all about it;
    // between them only the mode and the number of primitives using it change.
    Select(SelectionSet_LandmarkManager::Landmark(), a);
    EXPECT_EQ(Vote(MW::SplitPrimitives()), 2) << "not in Edit Landmarks mode";
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 4);
    EXPECT_EQ(Vote(MW::SplitPrimitives()), 2) << "one user";
    // A second primitive on the same landmark takes a from one user to two, which is what turns
    // the vote from 2 to 1.
    ASSERT_NE(AddSinglePoint(a), -1);
    EXPECT_EQ(Vote(MW::SplitPrimitives()), 1) << "two users";
    // Landmark b belongs to the curve alone. The vote follows the selected landmark, so a shared
    // landmark elsewhere in the specimen is not enough.
    Select(SelectionSet_LandmarkManager::Landmark(), b);
    EXPECT_EQ(Vote(MW::SplitPrimitives()), 2) << "the other landmark has one";
}

TEST_F(MainScreenState, FlipAndRotateFollowTheSelectedPrimitiveKindEvenWhileBusy)
{
    LoadVolume();
    const int32_t a = AddLandmark(0), b = AddLandmark(1), c = AddLandmark(2);
    const int32_t curve = AddCurve({a, b, c});
    const int32_t point = AddSinglePoint(a);
    ASSERT_NE(curve, -1);
    ASSERT_NE(point, -1);
    // For a curve, flipping and the X density are enabled, while rotating and the Y density are
    // not.
    Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve);
    {
        // Most editing commands are disabled while the source is busy; here the flip and the X
        // density must still answer 1, since they look only at the kind of primitive selected.
        OrbelleSource::BusyScope busy(Source());
        EXPECT_EQ(Vote(MW::FlipPrimitive()), 1);
        EXPECT_EQ(Vote(MW::RotatePrimitiveLeft()), 2);
        EXPECT_EQ(Vote(LM::DensityX(), 1), 1);
        EXPECT_EQ(Vote(LM::DensityY(), 1), 2);
    }
    // Asked after the busy scope has ended, so the change from 1 to 2 comes from the kind of
    // primitive alone.
    Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), point);
    EXPECT_EQ(Vote(MW::FlipPrimitive()), 2);
    EXPECT_EQ(Vote(LM::DensityX(), 1), 2);
}

TEST_F(MainScreenState, SelectionsOfLandmarksPrimitivesAndFusionListsEnableTheirCommands)
{
    LoadVolume();
    // The selected landmark enables the landmark commands only; ToggleMissing below stays disabled
    // until a primitive is selected.
    Select(SelectionSet_LandmarkManager::Landmark(), AddLandmark());
    EXPECT_EQ(Vote(OS::DeleteLandmark()), 1);
    EXPECT_EQ(Vote(OS::SetNameLandmark()), 1);
    EXPECT_EQ(Vote(OS::ToggleMissing()), 2) << "a landmark is no primitive";
    // Item 5 is put straight into the set without a primitive being added for it first: these
    // votes follow the selection and do not look the primitive up.
    Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), 5);
    for (const CommandID& id : {OS::ToggleMissing(), OS::DeletePrimitive(), OS::SetNamePrimitive()})
        EXPECT_EQ(Vote(id), 1) << id.GetName();

    // Selecting the atlas is not enough for the export, which also wants something fused onto it.
    Select(SelectionSet_OrbelleSource::FusionAtlas(), 0);
    EXPECT_EQ(Vote(OS::FusionExport()), 2) << "an atlas with nothing fused";
    // Each list enables the move out of it: an item selected in the open list allows the move
    // right, and the move left waits for one in the fused list.
    Select(SelectionSet_OrbelleSource::FusionOpen(), 3);
    EXPECT_EQ(Vote(OS::FusionMoveRight()), 1);
    EXPECT_EQ(Vote(OS::FusionMoveLeft()), 2);
    Select(SelectionSet_OrbelleSource::FusionFused(), 4);
    EXPECT_EQ(Vote(OS::FusionMoveLeft()), 1);
}

TEST_F(MainScreenState, TheFusionExportsOnceAScanIsFusedOntoTheAtlas)
{
    LoadVolume();
    // The second series gives the source another volume, so scan 0 can be the atlas and scan 1 the
    // one fused onto it.
    Load(files.DicomSeries(4, "second"));
    Select(SelectionSet_OrbelleSource::FusionAtlas(), 0);
    EXPECT_EQ(Vote(OS::FusionExport()), 2);
    Select(SelectionSet_OrbelleSource::FusionOpen(), 1);
    // The move is called on the fusion itself instead of being submitted as a command. It comes
    // after both selections, and it is what changes the export's vote from 2 to 1.
    Source().GetFusion().FusionMoveRight(&Main());
    EXPECT_EQ(Vote(OS::FusionExport()), 1);
    // Busy until the end of the test; the export keeps its 1, unlike the source's landmark and
    // surface exports, which get no vote during a load.
    OrbelleSource::BusyScope busy(Source());
    EXPECT_EQ(Vote(OS::FusionExport()), 1) << "no busy test";
}

TEST_F(MainScreenState, TheSortedListMovesOnlyForClassesThatKeepAList)
{
    // No specimen is loaded, as these votes depend on the class and on the busy state only.
    // Classes 1 to 3 give 1; classes 4 to 6 give 0 and not 2, so another workflow may still answer
    // for them.
    for (int primitiveClass : {1, 2, 3, 4, 5, 6}) {
        Select(LM::PrimitiveClass(), primitiveClass);
        const int vote = primitiveClass <= 3 ? 1 : 0;
        EXPECT_EQ(Vote(OS::MoveUpSortedPrimitive()), vote) << primitiveClass;
        EXPECT_EQ(Vote(OS::MoveDownSortedPrimitive()), vote) << primitiveClass;
        // The source's own answer must draw the same line as the vote, or the button would be
        // enabled for a move that the source does not allow.
        EXPECT_EQ(Source().CanMoveSortedPrimitive(Main()), primitiveClass <= 3);
    }
    OrbelleSource::BusyScope busy(Source());
    // Class 1 gives 1 when the source is idle, so the 0 below is the effect of the busy scope.
    Select(LM::PrimitiveClass(), 1);
    EXPECT_EQ(Vote(OS::MoveUpSortedPrimitive()), 0) << "busy";
}

TEST_F(MainScreenState, UndoAndRedoFollowTheSourcesHistory)
{
    LoadVolume();
    Tessarin::Zephrin::Script* script = Source().GetScript();
    ASSERT_NE(script, nullptr);
    // One operation between BeginAction and EndAction is the smallest step that can be undone; its
    // content does not matter to the votes. The action must be ended before the history is asked
    // about.
    ASSERT_TRUE(script->BeginAction("edit"));
    script->AddOperation(Tessarin::Workflow::OperationInformation());
    script->EndAction();
    // Checked at the script first, so that a failure in the next lines points at the vote and not
    // at the history.
    ASSERT_TRUE(script->CanUndo());
    EXPECT_EQ(Vote(App::EditUndo()), 1);
    // Nothing has been undone yet, so there is nothing to redo.
    EXPECT_EQ(Vote(App::EditRedo()), 2);
    // The step is still in the history; the busy source alone disables the undo.
    OrbelleSource::BusyScope busy(Source());
    EXPECT_EQ(Vote(App::EditUndo()), 2);
}

TEST_F(MainScreenState, ASpecimenWhoseLandmarksStillUpdateCannotBeClosed)
{
    LoadVolume();
    EXPECT_EQ(Vote(OS::CloseSpecimen()), 1);
    // A timer far in the future stands for updates queued on the manager.
    Manager().Start(3600 * 1000, false);
    // The timer does not have to fire: that it is running is enough to turn the vote from 1 to 2.
    EXPECT_EQ(Vote(OS::CloseSpecimen()), 2);
    // Stopping the timer must bring the vote back to 1, which shows that the refusal lasts only as
    // long as the updates do.
    Manager().Stop();
    EXPECT_EQ(Vote(OS::CloseSpecimen()), 1);
}

TEST_F(MainScreenState, SaveIsEnabledOnlyWithUnsavedChanges)
{
    LoadVolume();
    // The starting point of the whole test: if loading left the specimen changed, the 2 expected
    // below could not hold.
    ASSERT_FALSE(Source().IsDirty(Main()));
    EXPECT_EQ(Vote(App::FileSave()), 2) << "nothing to save";
    EXPECT_EQ(Vote(App::FileSaveAll()), 2);
    // The added landmark is the unsaved change, and it enables both save commands.
    AddLandmark();
    EXPECT_EQ(Vote(App::FileSave()), 1);
    EXPECT_EQ(Vote(App::FileSaveAll()), 1);
    // Asserted because a failed save would leave the changes in place, and the last two checks
    // would then fail for the wrong reason.
    ASSERT_TRUE(Source().Save(&Main(), Tessarin::Tools::NullProgressManager::GetInstance()));
    EXPECT_EQ(Vote(App::FileSave()), 2);
    EXPECT_EQ(Vote(App::FileSaveAll()), 2);
}

TEST_F(MainScreenState, TheMainWorkflowsDisablingIsNeverOutvoted)
{
    // The host now votes 1 on commands. With no specimen the main workflow votes 2 on FileSave,
    // and the 2 must win in the tally; on ExtractIsoSurface it votes 0, so the host's 1 comes
    // through.
    host->commandVote = 1;
    EXPECT_EQ(Vote(App::FileSave()), 2);
    EXPECT_EQ(Vote(MW::ExtractIsoSurface()), 1) << "where the main workflow has no opinion, the host decides";
    // The same rule for selections: tab 2 wants a volume, none is loaded, and the host's 1 must
    // not enable it.
    host->selectionVote = 1;
    EXPECT_EQ(Vote(SelectionSet_MainWorkflow::Tab(), 2), 2);
}

// ---- selection state ----

TEST_F(MainScreenState, SelectionVotesWithNoSpecimen)
{
    // Even without a specimen some items keep a 1, among them tabs 0 and 1, the preferred units
    // and the resample cutoffs.
    InState(kNoSpecimen, [&] { ExpectSelectionVotes(kNoSpecimen); });
}

TEST_F(MainScreenState, SelectionVotesWithAVolumeOnlySpecimen)
{
    // The only one of the four columns in which tab 2 and view option 101 are enabled.
    InState(kVolume, [&] { ExpectSelectionVotes(kVolume); });
}

TEST_F(MainScreenState, SelectionVotesWithASurfaceOnlySpecimen)
{
    // Here tab 2 and option 101 fall back to 2, while the LengthUnits items become 1, which they
    // are in no other column.
    InState(kSurface, [&] { ExpectSelectionVotes(kSurface); });
}

TEST_F(MainScreenState, SelectionVotesWhileTheSourceIsBusyLoading)
{
    // Of the tabs only tab 1 keeps its 1 during a load; tab 0, enabled in the three other columns,
    // is disabled too.
    InState(kBusy, [&] { ExpectSelectionVotes(kBusy); });
}

TEST_F(MainScreenState, LightingFollowsShowVolumeAndOpacityShowSurface)
{
    namespace V = SelectionSet_ViewOptions;
    // No specimen is loaded in this first half, so the change of item 102 from 2 to 1 is due to
    // option 101 alone.
    EXPECT_EQ(Vote(V::ViewOptions(), 102), 2);
    Select(V::ViewOptions(), 101);
    EXPECT_EQ(Vote(V::ViewOptions(), 102), 1) << "whatever the specimen holds";

    LoadSurface();
    // A loaded surface does not enable the opacities by itself; option 103 has to be selected as
    // well.
    EXPECT_EQ(Vote(V::Opacity(), 1), 2);
    Select(V::ViewOptions(), 103);
    for (int item : {0, 1, 2, 3})
        EXPECT_EQ(Vote(V::Opacity(), item), 1) << item;
}

TEST_F(MainScreenState, TheFusionTabAndListsWantTwoVolumes)
{
    LoadVolume();
    // One volume is not enough: the tab goes from 2 to 1 only with the second series.
    EXPECT_EQ(Vote(SelectionSet_MainWorkflow::Tab(), 6), 2);
    Load(files.DicomSeries(4, "second"));
    EXPECT_EQ(Vote(SelectionSet_MainWorkflow::Tab(), 6), 1);
    for (const auto& set : {SelectionSet_OrbelleSource::FusionAtlas(), SelectionSet_OrbelleSource::FusionOpen(),
                            SelectionSet_OrbelleSource::FusionFused(), SelectionSet_OrbelleSource::FusionType()})
        EXPECT_EQ(Vote(set, 0), 1) << set.GetName();
}

TEST_F(MainScreenState, CheckFlagsShowTheSelectionOrAreLeftToOthers)
{
    namespace V = SelectionSet_ViewOptions;
    bool flag = false;
    // The vote is 2 for want of a specimen, yet the flag is written: whether an item is checked
    // and whether it is enabled are answered separately.
    EXPECT_EQ(Vote(V::ViewOptions(), 2, &flag), 2);
    EXPECT_TRUE(flag) << "the bounding box is on after creation";
    // Set to the opposite of the expected answer, as a flag that nobody wrote would otherwise
    // pass. The tab checks below get the same effect from the value the previous call left behind.
    flag = true;
    Vote(V::ViewOptions(), 3, &flag);
    EXPECT_FALSE(flag);
    Select(SelectionSet_MainWorkflow::Tab(), 1);
    Vote(SelectionSet_MainWorkflow::Tab(), 1, &flag);
    EXPECT_TRUE(flag);
    Vote(SelectionSet_MainWorkflow::Tab(), 0, &flag);
    EXPECT_FALSE(flag);

    // Without a primitive the missing-data box is disabled and its flag untouched.
    flag = true;
    // Asked twice, with the flag first true and then false. Only a flag that is really left alone
    // keeps both values.
    EXPECT_EQ(Vote(LM::MissingData(), 1, &flag), 2);
    EXPECT_TRUE(flag);
    flag = false;
    EXPECT_EQ(Vote(LM::MissingData(), 1, &flag), 2);
    EXPECT_FALSE(flag);

    // The opposite of whether item -1 counts as selected, whichever item is asked.
    for (int chosen : {-1, 1}) {
        // Here -1 stands for an empty set, while 1 is really selected, so both kinds of content
        // are covered.
        if (chosen == -1)
            Clear(SelectionSet_Scan::AllowDuplicates());
        else
            Select(SelectionSet_Scan::AllowDuplicates(), chosen);
        // Computed from the main workflow's own answer for item -1, so the test fixes the relation
        // between the two and not what an empty set replies.
        const bool expected = !Main().IsSelected(SelectionSet_Scan::AllowDuplicates(), -1).IsTrue();
        for (int item : {0, 1, 7}) {
            // Starts from the wrong value, so the query has to write the flag for each of the
            // items 0, 1 and 7, including those that are not selected.
            flag = !expected;
            EXPECT_EQ(Vote(SelectionSet_Scan::AllowDuplicates(), item, &flag), 1);
            EXPECT_EQ(flag, expected) << chosen << " " << item;
        }
    }

    // The configuration shown is the checked one.
    Vote(SelectionSet_MainWorkflowBase::ActiveConfiguration(), Main().GetActiveConfiguration(), &flag);
    EXPECT_TRUE(flag);
}

TEST_F(MainScreenState, TheMissingDataBoxShowsTheSelectedLandmarksState)
{
    LoadVolume();
    const int32_t landmark = AddLandmark();
    const int32_t point = AddSinglePoint(landmark);
    // Both selections are needed: without a primitive the box is disabled, and the state it shows
    // is read from the selected landmark.
    Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), point);
    Select(SelectionSet_LandmarkManager::Landmark(), landmark);
    for (bool missing : {true, false}) {
        Manager().GetLandmark(landmark)->SetMissing(missing);
        // Begins as the opposite of the landmark's state, so an unwritten flag fails in both
        // passes.
        bool flag = !missing;
        EXPECT_EQ(Vote(LM::MissingData(), 1, &flag), 1);
        EXPECT_EQ(flag, missing);
    }
}

TEST_F(MainScreenState, AFlagWrittenByAnEmbeddedWorkflowSurvivesTheRowsThatLeaveIt)
{
    CheckingChild child;
    // The child sets the flag to true for whatever it is asked. Where that true is still there
    // after the vote, the main workflow's row has not written.
    ASSERT_TRUE(Main().Embed(&child).IsTrue());
    // These rows give a vote at most and leave the check mark to the embedded workflows; a row
    // that began to write the flag would wipe out their answer.
    const std::pair<SelectionSet, int> kept[] = {
        {SelectionSet_OrbelleSource::SelectedScan(), 0},    {LM::PrimitiveClass(), 2},
        {SelectionSet_LandmarkManager::LandmarkPrimitive(), 1}, {SelectionSet_Scan::LandmarkExportFormat(), 1},
        {SelectionSet_Scan::SurfaceExportFormat(), 1},      {SelectionSet_Scan::SurfaceExportUnits(), 1},
        {SelectionSet_Scan::SelectedSurface(), 1},          {SelectionSet_OrbelleSource::FusionAtlas(), 0},
        {SelectionSet_OrbelleSource::FusionOpen(), 0},      {SelectionSet_OrbelleSource::FusionFused(), 0},
        {SelectionSet_OrbelleSource::FusionType(), 1},      {LM::DensityX(), 2},
        {LM::DensityY(), 2},
    };
    // Each flag starts as false, so a true can only have come from the child.
    for (const auto& [set, item] : kept) {
        bool flag = false;
        Vote(set, item, &flag);
        EXPECT_TRUE(flag) << set.GetName();
    }
    // A row that shows the selection writes over it.
    bool flag = false;
    // Option 3 is not selected, so the main workflow writes false over the child's true. This
    // works only because its row comes after the child's answer.
    Vote(SelectionSet_ViewOptions::ViewOptions(), 3, &flag);
    EXPECT_FALSE(flag);
    // The child is a local object and ends with this test body, before the fixture's main workflow
    // does, so it must be taken out first.
    Main().Remove(&child);
}

// ---- menu texts ----

namespace {

// Fills all three texts with known words, so a test can tell a text that was replaced from one
// that was emptied and one that was not touched.
MenuInformation Prepared()
{
    MenuInformation information;
    information.label = "label";
    information.helpText = "help";
    information.thirdText = "third";
    return information;
}

// The expected texts of one entry. Commands have no item and carry 0 there; the third text is
// checked apart, as its rule is the same for a whole table.
struct TextRow {
    int item;
    const char* label;
    const char* help;
};

}  // namespace

TEST_F(MainScreenState, CommandTextsReplaceTheIdentifiersOwn)
{
    const std::pair<CommandID, TextRow> rows[] = {
        {MW::AddLength(), {0, "Add length", "Add a length primitive between the two selected points"}},
        {MW::AddAngle(),
         {0, "Add angle", "Add an angle primitive between the three selected points (or two selected planes)"}},
        {MW::AddPlane(), {0, "Add plane", "Add a plane primitive defined by the three (or four) selected points"}},
        {MW::CombineLandmarks(),
         {0, "Combine Landmarks", "Combine Red and White landmarks to the Red mark's position"}},
        {MW::SplitPrimitives(), {0, "Split Primitives", "Split primitives sharing a landmark"}},
        {MW::DecreaseLandmarkSize(), {0, "Decrease Landmark Size", "Decrease Landmark Size"}},
        {MW::IncreaseLandmarkSize(), {0, "Increase Landmark Size", "Increase Landmark Size"}},
        {MW::UnPinLandmark(),
         {0, "Unpin Patch Control Point",
          "Unpin the selected patch control point so it can be determined automatically"}},
    };
    // Asked through the host at the root, so the query has to reach the main workflow. The third
    // text must come back empty, not as the "third" it went in with.
    for (const auto& [id, texts] : rows) {
        MenuInformation information = Prepared();
        ASSERT_TRUE(host->GetMenuInformation(id, information)) << id.GetName();
        EXPECT_EQ(information.label, texts.label);
        EXPECT_EQ(information.helpText, texts.help);
        EXPECT_EQ(information.thirdText, "");
    }
    // Put to the main workflow directly, to see its own refusal: for a command without a text of
    // its own it returns false and leaves the caller's label alone.
    MenuInformation information = Prepared();
    EXPECT_FALSE(Main().GetCommandMenuInformation(MW::FlipPrimitive(), information));
    EXPECT_EQ(information.label, "label");
}

TEST_F(MainScreenState, SelectionTextsOfTheToolsViewOptionsAndOpacities)
{
    namespace V = SelectionSet_ViewOptions;
    const std::pair<SelectionSet, TextRow> rows[] = {
        {SelectionSet_MainWorkflow::LandmarkEditMode(),
         {1, "Add Single Landmark Point", "Add a single landmark point by shift-left-click"}},
        {SelectionSet_MainWorkflow::LandmarkEditMode(), {2, "Add Curve", "Adds a curve from three landmark points"}},
        {SelectionSet_MainWorkflow::LandmarkEditMode(),
         {3, "Add Patch", "Adds a 3x3 grid around the point when you shift-left-click on the surface; then drag its points into place"}},
        {SelectionSet_MainWorkflow::LandmarkEditMode(),
         {4, "Edit Landmarks", "Select landmark points, delete them, or add length, angle, or plane primitives: click the landmarks or "
     "their numbered badges in order, and each badge takes the colour of its place, red, white, blue, green"}},
        {V::ViewOptions(), {2, "Show bounding box", "Show the bounding box in the 3D view"}},
        {V::ViewOptions(), {3, "Use black background", "Use a black background"}},
        {V::ViewOptions(), {101, "Show Volume", "Renders the semi-transparent volume in the 3D view"}},
        {V::ViewOptions(),
         {102, "Use Lighting", "Uses lighting when rendering the semi-transparent volume in the 3D view"}},
        {V::ViewOptions(), {103, "Show Surface", "Renders the surface in the 3D view"}},
        {V::ViewOptions(),
         {104, "Show Crop Lines", "Enables cropping in the slice windows and show the cropped data in the 3D view"}},
        {V::ViewOptions(), {105, "Show Landmark Points", "Shows the landmark points"}},
        {V::ViewOptions(), {106, "Show Semi-landmark Points", "Shows the semi-landmark points in the 3D view"}},
        {V::ViewOptions(), {107, "Show Semi-landmark Labels", "Shows the semi-landmark labels in the 3D view"}},
        {V::ViewOptions(),
         {108, "Show Curve/Patch Direction Arrows", "Shows the direction arrows for curves/patches in the 3D view"}},
        {V::ViewOptions(), {109, "Use Natural Color", "Render using the natural color stored in the specimen file"}},
        {V::ViewOptions(), {110, "Anonymous", "Remove patient name from user interface to make it anonymous"}},
        {V::ViewOptions(), {111, "Show primitives from other surfaces", "Show primitives from other surfaces"}},
        {V::PreferredLengthUnits(), {3, "Centimeters (cm)", "Show length labels in Centimeters (cm)"}},
        {V::PreferredLengthUnits(), {12, "Miles (mi)", "Show length labels in Miles (mi)"}},
        {V::PreferredLengthUnits(), {14, "Unknown (?)", "Show length labels in Unknown (?)"}},
    };
    // Every row must empty the third text, as for the commands; the opacities follow another rule
    // and have their own loop.
    for (const auto& [set, texts] : rows) {
        MenuInformation information = Prepared();
        ASSERT_TRUE(host->GetMenuInformation(set, texts.item, information)) << set.GetName() << " " << texts.item;
        EXPECT_EQ(information.label, texts.label);
        EXPECT_EQ(information.helpText, texts.help);
        EXPECT_EQ(information.thirdText, "") << texts.label;
    }

    // Each step takes off 25 points from 100, so item 2 gives 100 - 50 = 50%.
    const TextRow opacities[] = {{0, "100%", "Render the surface at 100% opacity"},
                                 {1, "75%", "Render the surface at 75% opacity"},
                                 {2, "50%", "Render the surface at 50% opacity"},
                                 {3, "25%", "Render the surface at 25% opacity"}};
    for (const TextRow& texts : opacities) {
        MenuInformation information = Prepared();
        ASSERT_TRUE(host->GetMenuInformation(V::Opacity(), texts.item, information));
        EXPECT_EQ(information.label, texts.label);
        // Unlike the other sets, the opacities repeat the label in the third text.
        EXPECT_EQ(information.thirdText, texts.label);
        EXPECT_EQ(information.helpText, texts.help);
    }

    // Items outside the tables are answered, with the caller's texts left as they were.
    for (const auto& [set, item] : {std::pair{V::Opacity(), 5}, std::pair{V::ViewOptions(), 50},
                                    std::pair{SelectionSet_MainWorkflow::LandmarkEditMode(), 0}}) {
        // The answer is true although no text is written, so true means that the set is known
        // here, not that the item has a text.
        MenuInformation information = Prepared();
        EXPECT_TRUE(Main().GetSelectionMenuInformation(set, item, information)) << set.GetName();
        EXPECT_EQ(information.label, "label");
        EXPECT_EQ(information.helpText, "help");
        EXPECT_EQ(information.thirdText, "third");
    }
    // A set of no step is left to others.
    MenuInformation information = Prepared();
    // False is the answer for a whole set that has no texts here, which is different from a known
    // set with an unknown item.
    EXPECT_FALSE(Main().GetSelectionMenuInformation(SelectionSet_MainWorkflow::Tab(), 1, information));
    EXPECT_EQ(information.label, "label");
}

TEST_F(MainScreenState, TheSpecimensOwnUnitCarriesItsSizeOnlyWhileItCanBeShown)
{
    // Returns label and help together, so that each check compares both at once; the third text
    // must be empty in every case and is checked on the way.
    const auto texts = [&](int item) {
        MenuInformation information = Prepared();
        EXPECT_TRUE(host->GetMenuInformation(SelectionSet_Scan::LengthUnits(), item, information));
        EXPECT_EQ(information.thirdText, "");
        return std::pair{information.label, information.helpText};
    };
    const std::pair<std::string, std::string> shortMillimetres{"Millimeters (mm)",
                                                               "Show length labels in Millimeters (mm)"};
    EXPECT_EQ(texts(2), shortMillimetres) << "no scan";

    LoadSurface(10, 20, 30);
    // The size is attached to the unit the scan is in, so the next check needs unit 2 to be the
    // selected one after loading.
    ASSERT_EQ(Main().GetSelection(SelectionSet_Scan::LengthUnits()), 2);
    EXPECT_EQ(texts(2), (std::pair<std::string, std::string>{
                            "Millimeters (mm)\t[10.00 20.00 30.00]",
                            "Show length labels in Millimeters (mm)\t[10.00 20.00 30.00]"}));
    // The size is not converted for other units: micrometres and centimetres keep their short
    // texts with the same surface loaded.
    EXPECT_EQ(texts(1), (std::pair<std::string, std::string>{"Micrometers (um)",
                                                             "Show length labels in Micrometers (um)"}));
    EXPECT_EQ(texts(3).first, "Centimeters (cm)");
    // The surface is still loaded, but while the source is busy the text falls back to the short
    // one, the same as with no scan.
    OrbelleSource::BusyScope busy(Source());
    EXPECT_EQ(texts(2), shortMillimetres) << "busy";
}

TEST(MainScreenWithoutItsSets, EveryQueryGivesItsUnavailableAnswer)
{
    // Built on its own, without the fixture and its setup, so every query has to cope with
    // selection sets that do not exist.
    MainWorkflow workflow;
    // Most answers are 2, as nothing can be selected or loaded. The sorted list keeps its 0, and
    // OpenPatient is still enabled because it needs none of the sets.
    const std::pair<CommandID, int> commands[] = {
        {OS::ToggleMissing(), 2},        {OS::DeleteLandmark(), 2},    {OS::FusionExport(), 2},
        {OS::MoveUpSortedPrimitive(), 0}, {MW::CombineLandmarks(), 2}, {MW::SplitPrimitives(), 2},
        {MW::UnPinLandmark(), 2},        {MW::FlipPrimitive(), 2},     {MW::DecreaseLandmarkSize(), 2},
        {OS::CloseSpecimen(), 2},        {App::FileSave(), 2},         {Command_Workflow::OpenPatient(), 1},
    };
    // Asked of the workflow itself, not through a tally, so these are its own votes.
    for (const auto& [id, vote] : commands)
        EXPECT_EQ(workflow.GetCommandState(id), vote) << id.GetName();

    // The flag goes in as true and is not reset between the calls: MissingData must leave it, and
    // the ViewOptions query after it must turn it to false.
    bool flag = true;
    EXPECT_EQ(workflow.GetSelectionState(LM::MissingData(), 1, &flag), 2);
    EXPECT_TRUE(flag) << "left alone";
    EXPECT_EQ(workflow.GetSelectionState(SelectionSet_ViewOptions::ViewOptions(), 102, &flag), 2);
    EXPECT_FALSE(flag) << "a set that does not exist holds nothing";
    // Tab 0 needs no specimen and stays enabled even here; item 99 is outside the tabs and is
    // disabled.
    EXPECT_EQ(workflow.GetSelectionState(SelectionSet_MainWorkflow::Tab(), 0, &flag), 1);
    EXPECT_EQ(workflow.GetSelectionState(SelectionSet_MainWorkflow::Tab(), 99, &flag), 2);

    MenuInformation information;
    // The unit's text needs neither the set nor a scan; with no scan it comes without a size.
    EXPECT_TRUE(workflow.GetSelectionMenuInformation(SelectionSet_Scan::LengthUnits(), 2, information));
    EXPECT_EQ(information.label, "Millimeters (mm)");
}
