// The data source shared by the loading worker and the main thread: scans come and go and the busy gate opens
// and closes on one thread while others move the slice planes and ask the source for its answers. Run under the
// thread sanitizer as well.
#include "SemiLandmarkFixtures.h"
#include "Support/SourceTestWorkflow.h"
#include "WaitUntil.h"

#include "OrbelleSource/OrbelleSource.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Scan/Scan.h"
#include "OrbelleSource/MultiSlicingBehavior.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Tools/NullProgressManager.h"
#include "Tools/WriterLock.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using Tessarin::Tools::Point3D;

TEST(OrbelleSourceThreads, ScansBusyGateAndPlaneMovesShareTheSource)
{
    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    source.AttachWindows(&workflow, nullptr, nullptr, nullptr, nullptr);
    source.AttachAvatars();
    MultiSlicingBehavior& slicing = source.GetSlicingBehavior();
    Point3D<float> centre;
    ASSERT_TRUE(source.GetDefaultSliceAvatar(workflow, centre));

    constexpr int kRounds = 40;
    std::atomic<bool> stop{false};
    // The worker's side: extra scans added and deleted, the gate raised around each change, the records
    // refreshed.
    std::thread worker([&] {
        for (int round = 0; round < kRounds; ++round) {
            int id = -1;
            {
                OrbelleSource::BusyScope busy(source);
                id = source.AddNewScan();
            }
            source.RefreshAvatars();
            source.DeleteScan(id);
            source.RefreshAvatars();
        }
        stop = true;
    });
    // Two threads move scan 0's planes at once, each to points of its own, and ask the source meanwhile.
    auto mover = [&](float offset) {
        int moves = 0;
        while (!stop.load() || moves < kRounds) {
            const float step = float(moves % 4) * 0.25f + offset;
            slicing.SetAvatarPoint(centre + Point3D<float>(step, step, 0.0f));
            OrbelleSource::AvatarPoints points;
            source.GetAvatarData(workflow, points);
            source.HasVolume(workflow);
            source.CanDeleteScan(0);
            source.GetNumberOfScans();
            MultiSlicingBehavior::AvatarData data;
            slicing.GetSelectedActiveData(data);
            ++moves;
        }
    };
    std::thread first(mover, 0.0f);
    std::thread second(mover, 0.125f);
    worker.join();
    first.join();
    second.join();

    EXPECT_EQ(source.GetNumberOfScans(), 1);
    EXPECT_FALSE(source.IsBusy());
    source.RefreshAvatars();
    MultiSlicingBehavior::AvatarData data;
    ASSERT_TRUE(slicing.GetActiveData(0, data));
    // The planes stay where one of the movers left them, over the volume.
    EXPECT_NEAR(data.frame.origin.z, centre.z, 1e-4f);
    EXPECT_GE(data.frame.origin.x, centre.x);
    EXPECT_LE(data.frame.origin.x, centre.x + 1.0f);
}

// The views draw on threads of their own, each setting the palette it draws in (grey, or the atlas and fused
// colours of a fusion), while the main thread's fusion choices reset the blend the fused slices are drawn with.
TEST(OrbelleSourceThreads, DrawingThreadsSetThePaletteWhileTheMainThreadResetsTheFusion)
{
    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    Scan* scan = source.GetSelectedScan(workflow);
    ASSERT_NE(scan, nullptr);

    constexpr int kRounds = 200;
    auto drawer = [&](int32_t type) {
        for (int round = 0; round < kRounds; ++round) {
            scan->SetPaletteType(round % 2 == 0 ? type : 1);
            EXPECT_GE(scan->GetPaletteType(), 1);
            EXPECT_GT(source.GetFusion().GetFusionBlend(), 0.0f);
        }
    };
    std::thread atlas(drawer, 2);
    std::thread fused(drawer, 3);
    for (int round = 0; round < kRounds; ++round)
        source.GetFusion().OnFusionAtlasChanged(&workflow);
    atlas.join();
    fused.join();
    EXPECT_FLOAT_EQ(source.GetFusion().GetFusionBlend(), 0.5f);
}

namespace {

// A load holds the source's own lock and then needs the scans map for writing, to add its scan. A thread that
// waits for the source's lock meanwhile must hold nothing of the scans map, or the two would wait for each other:
// every one takes the source's lock first. Runs `waiting` on a thread while the source's lock is held as a load
// holds it, and expects a scan to be added once that thread sleeps.
void ExpectAScanAddedWhileWaitingForALoad(OrbelleSource& source, const std::function<void()>& waiting,
                                          const char* waiter)
{
    std::atomic<uint32_t> waiterId{0};
    std::atomic<bool> added{false};
    std::thread waiterThread;
    std::thread adding;
    {
        Tessarin::Tools::WriterLock loading(static_cast<Tessarin::Workflow::DataContext*>(&source), "test load");
        waiterThread = std::thread([&] {
            waiterId = LumivaneTest::ThreadSystemId();
            waiting();
        });
        EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(waiterId)) << waiter;
        adding = std::thread([&] {
            source.AddNewScan();
            added = true;
        });
        EXPECT_TRUE(LumivaneTest::WaitUntil([&] { return added.load(); }, std::chrono::seconds(20)))
            << "the scan is added while the " << waiter << " waits";
    }
    waiterThread.join();
    adding.join();
}

}  // namespace

TEST(OrbelleSourceThreads, AnExtractionWaitingForTheSourceHoldsNoLockOfTheScansMap)
{
    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    ASSERT_TRUE(workflow.WithSelectedScan(source, [](Scan& scan) { scan.SetIsoHoverValue(499.7f); }));

    ExpectAScanAddedWhileWaitingForALoad(
        source,
        [&] { source.ExtractIsosurface(&workflow, Tessarin::Tools::NullProgressManager::GetInstance(), false, nullptr); },
        "extraction");
    EXPECT_EQ(source.GetNumberOfScans(), 2);
    EXPECT_GE(workflow.GetSelection(SelectionSet_Scan::SelectedSurface()), 0) << "the extraction ran once free";
}

// A pick (and so a drawing, which takes its locks the same way) that found the source idle just before a load took
// the source's lock.
TEST(OrbelleSourceThreads, APickWaitingForALoadHoldsNoLockOfTheScansMap)
{
    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    constexpr int kShowLandmarkPoints = 105;
    ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::ViewOptions(), kShowLandmarkPoints, false).IsTrue());

    ExpectAScanAddedWhileWaitingForALoad(
        source,
        [&] {
            Tessarin::UI::PickRecord3D record;
            Tessarin::UI::PickResults results;
            source.Pick_Main(workflow, record, results);
        },
        "pick");
    EXPECT_EQ(source.GetNumberOfScans(), 2);
}

// The user enters curves with Shift-clicks, releases Shift and deletes with the Delete key while the worker
// extracts isosurfaces of the same scan and the semi-landmark worker projects the curves being edited.
TEST(OrbelleSourceThreads, CurvesAreEditedWhileAnExtractionRunsAndTheirSemiLandmarksAreProjected)
{
    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    Point3D<float> centre;
    ASSERT_TRUE(source.GetDefaultSliceAvatar(workflow, centre));
    LumivaneTest::StubView view;
    view.SetWorkflow(&workflow);
    OrbelleSource::MultipleLandmark3DBehavior& behavior = source.GetLandmarkBehavior();
    behavior.SetWorkflow(&workflow);
    ASSERT_TRUE(workflow.Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2, true).IsTrue());

    size_t surfaces = 0;
    workflow.WithSelectedScan(source, [&](Scan& scan) { surfaces = scan.GetSurfaces().size(); });
    constexpr int kExtractions = 6;
    std::atomic<bool> extracted{false};
    std::thread extraction([&] {
        for (int round = 0; round < kExtractions; ++round) {
            workflow.WithSelectedScan(source, [&](Scan& scan) { scan.SetIsoHoverValue(400.0f + float(round)); });
            source.ExtractIsosurface(&workflow, Tessarin::Tools::NullProgressManager::GetInstance(), false, nullptr);
        }
        extracted = true;
    });
    Tessarin::UI::MouseEvent press;
    press.window = &view;
    press.flags = 0x12;
    Tessarin::UI::MouseEvent release;
    release.window = &view;
    for (int round = 0; !extracted.load() || round < 4; ++round) {
        source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
        for (int click = 0; click < 3; ++click) {
            workflow.UnSelectAll(SelectionSet_LandmarkManager::Landmark(), true, true).IsTrue();
            const Point3D<float> at = centre + Point3D<float>(float(click), float(round % 5), 0.0f);
            const Tessarin::Tools::Ray3D<float> ray(at, Tessarin::Tools::Vector3D<float>(0, 0, 1));
            bool redraw = false;
            if (behavior.WantsDrag(&workflow, press.flags) && behavior.OnStartDrag(press, ray, redraw))
                behavior.OnEndDrag(release, redraw);
            behavior.OnHover(press, Tessarin::Tools::Ray3D<float>(at + Point3D<float>(0.5f, 0, 0), ray.direction),
                             redraw);
        }
        source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
        if (round % 2 == 1)
            source.GetLandmarkEditing().OnKeyDown(&workflow, OrbelleSource::kKeyDelete, 0);
    }
    extraction.join();
    EXPECT_FALSE(source.IsBusy());
    workflow.WithSelectedScan(source, [&](Scan& scan) { EXPECT_EQ(scan.GetSurfaces().size(), surfaces + kExtractions); });
    view.SetWorkflow(nullptr);
}

// The user renames, changes the density, ticks the missing box and takes edits back and forth from the panel
// while the list's update thread reads the primitives of the class shown and their names, and the semi-landmark
// worker projects the curve every density change asks for.
TEST(OrbelleSourceThreads, PanelEditsAndUndoRunWhileTheListReadsAndTheCurveIsProjected)
{
    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    Point3D<float> centre;
    ASSERT_TRUE(source.GetDefaultSliceAvatar(workflow, centre));
    OrbelleLandmarkManager* manager = source.GetLandmarkManager(workflow);
    ASSERT_NE(manager, nullptr);
    int32_t curve = -1;
    int32_t first = -1;
    {
        Tessarin::Tools::WriterLock lock(manager, "test");
        std::vector<int32_t> marks;
        for (int i = 0; i < 4; ++i)
            marks.push_back(LumivaneTest::AddLandmarkAt(*manager, centre.x + float(i), centre.y, centre.z));
        curve = LumivaneTest::AddCurveThrough(*manager, marks);
        LumivaneTest::AddLengthBetween(*manager, marks[0], marks[3]);
        first = marks[0];
    }
    ASSERT_NE(curve, -1);
    workflow.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve, true).IsTrue();

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread list([&] {
        while (!done.load()) {
            std::vector<std::pair<int, std::string>> items;
            source.GetSelectionItems(workflow, SelectionSet_LandmarkManager::LandmarkPrimitive(), items);
            source.GetSelectionItems(workflow, SelectionSet_OrbelleLandmarkManager::DensityX(), items);
            for (const auto& [id, text] : items) {
                std::string name;
                source.GetLandmarkEditing().GetNamePrimitive(name, id, workflow);
            }
            source.GetLandmarkEditing().IsMissing(workflow);
            ++reads;
        }
    });
    const int64_t projected = SemiLandmarkFixtures::CurveWorker().GetNumberOfItemsRun();
    Tessarin::Zephrin::Script& script = *source.GetScript();
    for (int round = 0; round < 40; ++round) {
        // Curves, then lengths, whose list is the manager's own look-up by class.
        workflow.Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), round % 2 == 0 ? 2 : 4, true).IsTrue();
        workflow.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve, true).IsTrue();
        source.GetLandmarkEditing().SetNamePrimitive(workflow, "curve " + std::to_string(round));
        source.GetLandmarkEditing().SetNameLandmark(first, "first " + std::to_string(round), workflow);
        workflow.Select(SelectionSet_OrbelleLandmarkManager::DensityX(), 2 + round % 3, true).IsTrue();
        source.GetLandmarkEditing().UpdateUIToPrimitive(workflow);
        source.GetLandmarkEditing().ToggleLandmarkMissing(&workflow);
        for (int step = 0; step < 4; ++step)
            (step < 2 ? script.Undo(&workflow, &source) : script.Do(&workflow, &source)).IsTrue();
    }
    EXPECT_TRUE(LumivaneTest::WaitUntil([&] { return reads.load() > 40; }));
    done = true;
    list.join();
    EXPECT_GT(SemiLandmarkFixtures::CurveWorker().GetNumberOfItemsRun(), projected) << "the worker projected";
    std::string name;
    source.GetLandmarkEditing().GetNameLandmark(name, first, workflow);
    EXPECT_EQ(name, "first 39") << "both renames were taken back and made again";
}

// A drag enters the edit gate on the thread that handles its press and may end on another: its end leaves the
// entry the press made, and a leave on a thread without an entry changes nothing. A scan change afterwards finds
// the gate empty and goes ahead.
TEST(OrbelleSourceThreads, ADragThatEndsOnAnotherThreadLeavesTheGateItEntered)
{
    OrbelleSource source;
    std::thread::id pressThread;
    std::thread press([&] {
        EXPECT_TRUE(source.EnterEdit());
        pressThread = std::this_thread::get_id();
    });
    press.join();
    source.LeaveEdit();
    source.LeaveEdit(pressThread);
    std::atomic<bool> changed{false};
    std::thread change([&] {
        const OrbelleSource::ScanChangeScope scope(source);
        changed = true;
    });
    const bool went = LumivaneTest::WaitUntil([&] { return changed.load(); }, std::chrono::seconds(10));
    EXPECT_TRUE(went) << "the scan change waits for an edit that has ended";
    if (went)
        change.join();
    else
        change.detach();
}
