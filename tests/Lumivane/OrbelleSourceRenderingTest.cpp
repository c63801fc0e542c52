// What the data source hands the scans' drawing and picking before any GL is touched: the surface layer's
// options, the gates in front of the picks, the status line's text and the histogram panel's actions.
#include "StandInPrimitives.h"
#include "Support/SourceTestWorkflow.h"

#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"

#include "Platform/Testing.h"
#include "Tools/NullProgressManager.h"
#include "UI/CommonDialogs.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

using LumivaneTest::SourceTestWorkflow;
using LumivaneTest::SpecimenFiles;

namespace {

// Items of the view options selection set. The tests select them by number, so these values have
// to match the ones the drawing and picking code looks up.
constexpr int kShowLandmarkPoints = 105;
constexpr int kUseNaturalColor = 109;

// The ray starts at z = 10 and runs along negative z, so it can only meet geometry at (x, y) lying
// below that height. The other fields of the record keep their defaults.
Tessarin::UI::PickRecord3D DownwardPick(float x, float y)
{
    Tessarin::UI::PickRecord3D record;
    record.ray = Tessarin::Tools::Ray3D<float>(Tessarin::Tools::Point3D<float>(x, y, 10),
                                               Tessarin::Tools::Vector3D<float>(0, 0, -1));
    return record;
}

}  // namespace

TEST(OrbelleSourceSurfaceOptions, OpacityAndNaturalColourChooseHowTheSurfaceIsDrawn)
{
    // An opacity of -1 means "select nothing", which tests the workflow's own default and expects
    // an opaque surface. Natural colour takes both the option and a scan that has such colour: of
    // the three rows where either is set, only the one with both gives colour mode 1.
    const struct {
        int opacity;
        bool naturalOption;
        bool hasNaturalColor;
        bool transparent;
        int colorMode;
    } cases[] = {
        {0, false, false, false, 0}, {1, false, false, true, 0}, {3, false, false, true, 0},
        {-1, false, false, false, 0}, {0, true, true, false, 1}, {0, true, false, false, 0},
        {0, false, true, false, 0},
    };
    for (const auto& c : cases) {
        // A new workflow for each row, so that a selection made for one row cannot carry over into
        // the next.
        SourceTestWorkflow workflow;
        if (c.opacity != -1) {
            ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::Opacity(), c.opacity, false).IsTrue());
        }
        if (c.naturalOption) {
            ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::ViewOptions(), kUseNaturalColor, false).IsTrue());
        }
        const auto params = OrbelleSource::MakeSurfaceRenderParams(workflow, c.hasNaturalColor, nullptr, nullptr);
        SCOPED_TRACE(testing::Message() << "opacity " << c.opacity << " natural " << c.naturalOption << "/"
                                        << c.hasNaturalColor);
        EXPECT_EQ(params.transparent, c.transparent);
        EXPECT_EQ(params.colorMode, c.colorMode);
        // Priority, worker upload and caching are expected to be the same in every row, whatever
        // the opacity and colour.
        EXPECT_FLOAT_EQ(params.priority, 0.5f);
        EXPECT_TRUE(params.uploadOnWorker);
        EXPECT_EQ(params.noCache, 0u);
    }
}

TEST(OrbelleSourcePicks, NothingIsPickedWithoutAScanWhileBusyOrWithLandmarkPointsHidden)
{
    SourceTestWorkflow workflow;
    OrbelleSource source;
    // The same results object serves all the picks below and is never cleared, so each emptiness
    // check also covers the picks before it.
    Tessarin::UI::PickResults results;
    source.Pick_Main(workflow, DownwardPick(0.5f, 1.5f), results);
    source.Pick_Slice(workflow, 0, nullptr, DownwardPick(0.5f, 1.5f), results);
    EXPECT_TRUE(results.GetHits().empty()) << "no scan";

    SpecimenFiles files;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("skull.stl", 2, 2, 2)), 0);
    ASSERT_TRUE(source.HasSurface(workflow));
    // The ray meets the surface, but the 3-D view picks nothing at all while landmark points are hidden.
    source.Pick_Main(workflow, DownwardPick(0.5f, 1.5f), results);
    EXPECT_TRUE(results.GetHits().empty());

    // With the points shown, the gate tested above can no longer be the reason for an empty
    // result, which leaves the busy state to account for it.
    ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::ViewOptions(), kShowLandmarkPoints, false).IsTrue());
    {
        // The source counts as busy for as long as this object lives. The inner block ends it
        // before IsBusy is checked.
        OrbelleSource::BusyScope busy(source);
        source.Pick_Main(workflow, DownwardPick(0.5f, 1.5f), results);
        source.Pick_Slice(workflow, 0, nullptr, DownwardPick(0.5f, 1.5f), results);
    }
    EXPECT_TRUE(results.GetHits().empty()) << "busy";
    EXPECT_FALSE(source.IsBusy());
}

TEST(OrbelleSourceFusion, FusionNeedsTwoVolumes)
{
    SourceTestWorkflow workflow;
    OrbelleSource source;
    SpecimenFiles files;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3, "a")), 0);
    // The mesh takes the next scan id, 1, but does not count towards the two volumes that fusion
    // needs.
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("skull.stl", 2, 2, 2)), 1);
    EXPECT_FALSE(source.CanFuse()) << "one volume and a surface";
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3, "b")), 2);
    EXPECT_TRUE(source.CanFuse());
}

TEST(OrbelleSourceBottomLine, TriangleCountsUseThousandsUpToAMillionItself)
{
    // The limits belong to the smaller unit: exactly 1000 is still written in full, and exactly a
    // million still as 1000.0K. The last row does not fit in 32 bits, so the count must stay
    // 64-bit all the way. The trailing space is part of the text, because the next piece of the
    // status line is appended directly.
    const struct {
        int64_t triangles;
        const char* text;
    } cases[] = {{0, "Tris: 0 "},          {999, "Tris: 999 "},         {1000, "Tris: 1000 "},
                 {2500, "Tris: 2.5K "},    {1000000, "Tris: 1000.0K "}, {1500000, "Tris: 1.5M "},
                 {3000000000, "Tris: 3000.0M "}};
    for (const auto& c : cases)
        EXPECT_EQ(OrbelleSource::FormatTriangleCount(c.triangles), c.text) << c.triangles;
}

TEST(OrbelleSourceBottomLine, TheLineNamesTheScanOnceAndEndsWithTheBuildMemoryAndFrameRate)
{
    SourceTestWorkflow workflow;
    OrbelleSource source;
    // Without a scan the whole line is empty; even the version, memory and frame rate are left
    // out.
    EXPECT_EQ(source.GetBottomLineText(workflow, 0.0f, 0), "") << "no scan";

    SpecimenFiles files;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("skull.stl", 2, 2, 2)), 0);
    const std::string tail = "Version: 2012.07.12.1335 x64  VRAM: 1536MB  FPS: 12.5 ";
    // One byte short of 1537 MB. The expected 1536MB shows that the size is cut down to whole
    // megabytes, not rounded.
    const int64_t vram = int64_t(1536) * 1048576 + 1048575;
    EXPECT_EQ(source.GetBottomLineText(workflow, 12.5f, vram), " \"skull\" Tris: 1 " + tail);

    // This option replaces the scan's name with "Anon" and its id. The space then falls inside the
    // closing quote, unlike the plain name above. The option stays on, so the volume opened
    // further down appears as "Anon 1".
    ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::ViewOptions(), 110, false).IsTrue());
    EXPECT_EQ(source.GetBottomLineText(workflow, 12.5f, vram), " \"Anon 0 \"Tris: 1 " + tail);
    {
        // While busy, the part about the scan is dropped but the tail stays, unlike the fully
        // empty line when there is no scan.
        OrbelleSource::BusyScope busy(source);
        EXPECT_EQ(source.GetBottomLineText(workflow, 12.5f, vram), tail);
    }

    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 1);
    const std::string line = source.GetBottomLineText(workflow, 0.0f, 0);
    // Searching backwards from position 0 can only match at the very start, so this is a "begins
    // with" check.
    EXPECT_EQ(line.rfind(" \"Anon 1 \" [4 x 4 x 3] [0.50 x 0.50 x 1.00] ", 0), 0u) << line;
    // The first "Anon" begins at index 2, after a space and a quote. Searching from 4 skips it and
    // finds only a repeat.
    EXPECT_EQ(line.find("Anon", 4), std::string::npos) << "named once: " << line;
    EXPECT_NE(line.find("Version: 2012.07.12.1335 x64  VRAM: 0MB  FPS: 0.0 "), std::string::npos) << line;
}

// A series with a gap opens as two sections; the line gives the size of the one the slice planes stand in, never
// the sections' sizes added up.
TEST(OrbelleSourceBottomLine, ATwoSectionSeriesShowsTheSizeOfOneSection)
{
    SourceTestWorkflow workflow;
    OrbelleSource source;
    SpecimenFiles files;
    std::vector<std::string> names;
    // Slices at 0, 1 and 2 lie one apart, then the jump to 10 splits the series into sections of
    // three and two slices.
    for (int z : {0, 1, 2, 10, 11}) {
        names.push_back("gap" + std::to_string(z) + ".dcm");
        files.folder.Write(names.back(), LumivaneTest::MakeSlice(LumivaneTest::CtTags(4, 4, double(z), z + 1),
                                                                 LumivaneTest::Words(std::vector<int>(16, 100))));
    }
    ASSERT_EQ(workflow.OpenSpecimen(source, files.SeriesOf(names)), 0);
    int sections = 0;
    ASSERT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) { sections = scan.GetNumberOfSections(); }));
    ASSERT_EQ(sections, 2);
    const std::string line = source.GetBottomLineText(workflow, 0.0f, 0);
    // Either section is accepted, since the test does not fix which one the slice planes start in.
    const bool first = line.find(" [4 x 4 x 3] [0.50 x 0.50 x 1.00] ") != std::string::npos;
    const bool second = line.find(" [4 x 4 x 2] [0.50 x 0.50 x 1.00] ") != std::string::npos;
    EXPECT_TRUE(first || second) << line;
    // What adding the sections up would give: 4 + 4 by 4 + 4 by 3 + 2.
    EXPECT_EQ(line.find("[8 x 8 x 5]"), std::string::npos) << line;
}

// ---- Histogram panel actions ----

namespace {

// A volume scan (id 0, selected) with its default isosurface and a second one at 500, the second selected.
class PanelActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Queued answers are shared by the whole process. Clearing them before and after each test
        // keeps a leftover answer from replying to another test's question.
        Platform::Testing::ClearAnswers();
        ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
        // An ASSERT inside the lambda returns from the lambda only; it does not itself end SetUp.
        ASSERT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
            ASSERT_EQ(scan.GetNumberOfSurfaces(), 1);
            first = scan.GetSurfaces().begin()->first;
            second = scan.ExtractIsoSurfaces(500, &workflow, Tessarin::Tools::NullProgressManager::GetInstance(),
                                             nullptr);
            ASSERT_NE(second, -1);
            // The undo test compares the complete action list, so nothing recorded while building
            // the surfaces may remain in the script.
            scan.GetScript()->FreeMemory();
        }));
        ASSERT_TRUE(workflow.Select(SelectionSet_Scan::SelectedSurface(), second, false).IsTrue());
    }
    void TearDown() override { Platform::Testing::ClearAnswers(); }

    // Looks up the current selection on every call, so the result changes once another scan is
    // opened or selected. A scan must be selected, as the pointer is dereferenced unchecked. The
    // lock covers only the lookup, not the use of the returned reference.
    Scan& TheScan()
    {
        Tessarin::Tools::ReaderLock lock(source.GetScansLock(), "PanelActions");
        return *source.GetSelectedScan(workflow);
    }
    std::vector<int32_t> SurfaceIds()
    {
        std::vector<int32_t> ids;
        TheScan().GetSurfaceIDs(ids);
        return ids;
    }

    // Members are destroyed in reverse order, so the source goes first, then the workflow, and the
    // specimen files outlast both.
    SpecimenFiles files;
    SourceTestWorkflow workflow;
    OrbelleSource source;
    int32_t first = -1;
    int32_t second = -1;
};

}  // namespace

TEST_F(PanelActions, DeletingTheSelectedIsoSurfaceIsOneUndoStep)
{
    source.DeleteIsoSurface(&workflow);
    EXPECT_EQ(SurfaceIds(), std::vector<int32_t>{first});
    // The selection moves to the remaining surface instead of pointing at the deleted id.
    EXPECT_EQ(workflow.GetSelection(SelectionSet_Scan::SelectedSurface()), first);

    Tessarin::Zephrin::Script& script = *TheScan().GetScript();
    std::vector<std::string> actions;
    ASSERT_TRUE(script.GetActionList(actions));
    EXPECT_EQ(actions, std::vector<std::string>{"Delete Iso Surface"});
    // The step holds the surfaces' settings before and after the deletion.
    struct Replayed : Tessarin::Workflow::DataContext {
        // Notes the command ids of scan operations in the order they arrive and lets operations of
        // other classes pass unrecorded. Returning True lets the undo go on.
        Tessarin::Type::Result OnOperation(Tessarin::Workflow::SelectionContext*, int,
                                           const Tessarin::Workflow::OperationInformation& operation) override
        {
            if (operation.GetClassID() == ClassID_Scan())
                commands.push_back(operation.GetCommandID());
            return Tessarin::Type::True();
        }
        std::vector<int32_t> commands;
    } replayed;
    ASSERT_TRUE(script.Undo(&workflow, &replayed).IsTrue());
    EXPECT_EQ(replayed.commands, (std::vector<int32_t>{2, 1}));
}

// The landmarks placed on the surface would go with it: the user is asked, and only Yes deletes both.
TEST_F(PanelActions, TheQuestionDecidesWhetherTheSurfaceGoesWithItsLandmarks)
{
    OrbelleLandmarkManager& manager = *TheScan().GetOrbelleLandmarkManager();
    const int32_t landmark = StandIns::AddScanLandmark(manager, 1.0f);
    // Ties the landmark to the second surface, the selected one, so deleting that surface concerns
    // the landmark too. The primitive added next is the one point the question counts.
    static_cast<ScanLandmark*>(manager.GetLandmark(landmark))->SetSurfaceID(second);
    ASSERT_NE(manager.AddPrimitive(StandIns::StandInSinglePoint(landmark)), -1);

    for (const int answer : {IDNO, IDCANCEL}) {
        Platform::Testing::QueueButtonAnswer(answer);
        source.DeleteIsoSurface(&workflow);
        // An empty queue proves that the question was really shown and used up the answer.
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u) << "asked";
        EXPECT_NE(Platform::Testing::LastMessageBox().text.find("You have [1] points"), std::string::npos);
        EXPECT_EQ(SurfaceIds(), (std::vector<int32_t>{first, second}));
        EXPECT_NE(manager.GetLandmark(landmark), nullptr);
        EXPECT_EQ(manager.GetNumberOfPrimitives(), 1u);
        EXPECT_EQ(workflow.GetSelection(SelectionSet_Scan::SelectedSurface()), second);
    }
    Platform::Testing::QueueButtonAnswer(IDYES);
    source.DeleteIsoSurface(&workflow);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    EXPECT_EQ(SurfaceIds(), (std::vector<int32_t>{first}));
    EXPECT_EQ(manager.GetNumberOfPrimitives(), 0u);
    EXPECT_EQ(manager.GetLandmark(landmark), nullptr);
}

TEST_F(PanelActions, ActionsNeedASelectedScanAndDeletionAndResetAVolume)
{
    const auto width = SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth();
    const auto level = SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel();
    // Read straight after the volume was opened, before anything changes them, so these are the
    // values a reset must bring back.
    const int defaultWidth = workflow.GetSelection(width), defaultLevel = workflow.GetSelection(level);
    ASSERT_TRUE(workflow.Select(width, defaultWidth / 2, false).IsTrue());
    ASSERT_TRUE(workflow.Select(level, defaultLevel + 10, false).IsTrue());
    source.ResetDefaultWidthAndLevel(&workflow);
    EXPECT_EQ(workflow.GetSelection(width), defaultWidth);
    EXPECT_EQ(workflow.GetSelection(level), defaultLevel);

    source.SetIsoHoverValue(417.5f, workflow);
    EXPECT_FLOAT_EQ(TheScan().GetIsoHoverValue(), 417.5f);

    // A surface-only scan keeps its surface and the workflow its window.
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("skull.stl", 2, 2, 2)), 1);
    // Moves the width off its default again, so that a reset wrongly acting on the surface-only
    // scan would show.
    ASSERT_TRUE(workflow.Select(width, defaultWidth / 2, false).IsTrue());
    source.ResetDefaultWidthAndLevel(&workflow);
    EXPECT_EQ(workflow.GetSelection(width), defaultWidth / 2);
    const std::vector<int32_t> meshIds = SurfaceIds();
    ASSERT_EQ(meshIds.size(), 1u);
    // The mesh's surface is selected, so the deletion below cannot be refused merely for want of a
    // selected surface.
    ASSERT_EQ(workflow.GetSelection(SelectionSet_Scan::SelectedSurface()), meshIds[0]);
    source.DeleteIsoSurface(&workflow);
    EXPECT_EQ(SurfaceIds(), meshIds);

    // With no scan selected, each action must return without effect, and deletion must also accept
    // a null workflow.
    workflow.SelectScan(-1);
    source.DeleteIsoSurface(&workflow);
    source.ResetDefaultWidthAndLevel(&workflow);
    source.SetIsoHoverValue(1.0f, workflow);
    source.ComputeHistogram(workflow);
    source.DeleteIsoSurface(nullptr);
    // Selects the volume again, since the helpers read the selected scan. Both its surfaces and
    // the hover value of 417.5 must have survived, so the 1.0 set in between was dropped.
    workflow.SelectScan(0);
    EXPECT_EQ(SurfaceIds(), (std::vector<int32_t>{first, second}));
    EXPECT_FLOAT_EQ(TheScan().GetIsoHoverValue(), 417.5f);
}
