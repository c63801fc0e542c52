// The specimen data source: its scans map (ids, deletion, selection, freeing), the busy gate in front of its
// answers, its slicing answers and plane reset, the replay of undo records and the project file path of a series.
#include "MessagePump.h"
#include "RecordingListener.h"
#include "WaitUntil.h"
#include "Support/SourceTestWorkflow.h"

#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"

#include "Tools/BlockPool.h"
#include "Tools/HeldLocks.h"
#include "Tools/HugePages.h"
#include "Tools/ReaderLock.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContextSnapshot.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

using LumivaneTest::SourceTestWorkflow;
using LumivaneTest::SpecimenFiles;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Frame3D;
using Tessarin::Tools::Point3D;

namespace {

// Each test gets a fresh set of these members. C++ destroys them in reverse order of declaration,
// so the source goes first, while the workflow and the specimen files it was given still exist.
// Keep that order when adding members.
class OrbelleSourceFixture : public ::testing::Test {
public:
    // The slicing behaviour joins the workflow as the main workflow's layout makes it join.
    void AttachSlicing()
    {
        // Only the workflow is handed over, and the four other arguments stay null, so slicing can
        // be tested with no window at all.
        source.AttachWindows(&workflow, nullptr, nullptr, nullptr, nullptr);
        source.AttachAvatars();
    }
    // One recorded action, so that the history has something to lose.
    void RecordAction()
    {
        Tessarin::Zephrin::Script* script = source.GetScript();
        ASSERT_NE(script, nullptr);
        // A failed ASSERT returns from this helper only and the calling test runs on, so a broken
        // recording shows up first as a failure here.
        ASSERT_TRUE(script->BeginAction("Recorded"));
        Tessarin::Workflow::OperationInformation operation;
        ASSERT_TRUE(script->AddOperation(operation));
        script->EndAction();
        ASSERT_TRUE(script->CanUndo());
    }
    // The ids that find a scan; the selection is left as it was.
    std::vector<int> Ids()
    {
        const int selected = workflow.SelectedScan();
        std::vector<int> ids;
        // Only ids 0 to 9 are probed, in rising order. A test that adds more than ten scans over
        // its life would not see the later ones here, since ids are not reused.
        for (int id = 0; id < 10; ++id) {
            workflow.SelectScan(id);
            if (workflow.WithSelectedScan(source, [](Scan&) {}))
                ids.push_back(id);
        }
        workflow.SelectScan(selected);
        return ids;
    }

    SpecimenFiles files;
    SourceTestWorkflow workflow;
    OrbelleSource source;
};

bool SameFrame(const Frame3D<float>& a, const Frame3D<float>& b)
{
    // The comparison is exact, without tolerance. It suits frames built from small whole numbers,
    // which a float holds exactly; a frame that went through real rotation arithmetic would need a
    // tolerance.
    return a.origin == b.origin && a.xAxis == b.xAxis && a.yAxis == b.yAxis && a.zAxis == b.zAxis;
}

}  // namespace

// ---- Scans map ----

TEST_F(OrbelleSourceFixture, ScanIdsStartAtZeroAndAreNeverReused)
{
    EXPECT_EQ(source.GetNumberOfScans(), 0);
    EXPECT_EQ(source.AddNewScan(), 0);
    EXPECT_EQ(source.AddNewScan(), 1);
    EXPECT_EQ(source.GetNumberOfScans(), 2);
    for (int id : {0, 1}) {
        workflow.SelectScan(id);
        // The outer EXPECT_TRUE matters: with no scan found the lambda would not run, and the id
        // check inside it would be skipped without a word.
        EXPECT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) { EXPECT_EQ(scan.GetID(), uint32_t(id)); }));
    }
    // Freeing empties the map but does not restart the counter. Ids 0 and 1 were given out, so the
    // next scan gets 2 and an old id still held somewhere cannot come to mean a new scan.
    source.FreeMemory();
    EXPECT_EQ(source.GetNumberOfScans(), 0);
    EXPECT_FALSE(source.IsBusy());
    EXPECT_EQ(source.AddNewScan(), 2);
}

TEST_F(OrbelleSourceFixture, ListenersOfTheSourceHearItsScans)
{
    LumivaneTest::RecordingListener listener;
    // The listener is attached to the source before any scan exists, so what it hears below must
    // have been passed on from a scan added later.
    ASSERT_TRUE(source.AttachListener(Datum_Scan::LengthUnits(), &listener, false).IsTrue());
    workflow.SelectScan(source.AddNewScan());
    ASSERT_TRUE(workflow.WithSelectedScan(
        source, [](Scan& scan) { EXPECT_TRUE(scan.UpdateListeners(Datum_Scan::LengthUnits()).IsTrue()); }));
    EXPECT_EQ(listener.Ids(), std::vector<std::string>{"Datum_Scan::LengthUnits"});
}

// The blocks a specimen's computations left in the pool for the next one go with the specimen.
TEST_F(OrbelleSourceFixture, ClosingAScanFreesThePoolsKeptBlocks)
{
    const int id = source.AddNewScan();
    size_t bytes = 4 * Tessarin::Tools::kHugePageBytes;
    void* block = Tessarin::Tools::BlockPool::Instance().Take(bytes);
    ASSERT_NE(block, nullptr);
    Tessarin::Tools::BlockPool::Instance().Give(block, bytes);
    // The pool is one instance for the whole process and may already keep blocks from earlier
    // tests, hence "at least" and not "equal".
    ASSERT_GE(Tessarin::Tools::BlockPool::Instance().GetKeptBytes(), bytes);
    source.DeleteScan(id);
    EXPECT_EQ(source.GetNumberOfScans(), 0);
    // The block was never tied to the scan, yet the count must fall to zero: deleting a scan
    // empties the whole pool, not just a share belonging to that scan.
    EXPECT_EQ(Tessarin::Tools::BlockPool::Instance().GetKeptBytes(), 0u);
}

TEST_F(OrbelleSourceFixture, SelectAvailableScanTakesTheSmallestId)
{
    for (int i = 0; i < 3; ++i)
        source.AddNewScan();
    workflow.SelectScan(1);
    source.DeleteScan(1);
    // Deleting the selected scan does not move the selection. It goes on naming the missing id 1
    // until SelectAvailableScan is called.
    EXPECT_EQ(workflow.SelectedScan(), 1);
    {
        // While the source is busy the call leaves the selection alone. The braces end the busy
        // scope, so the same call afterwards can choose between the remaining ids 0 and 2 and
        // takes 0.
        OrbelleSource::BusyScope busy(source);
        source.SelectAvailableScan(&workflow);
        EXPECT_EQ(workflow.SelectedScan(), 1);
    }
    source.SelectAvailableScan(&workflow);
    EXPECT_EQ(workflow.SelectedScan(), 0);

    source.FreeMemory();
    // With an empty map there is nothing to choose, so the selection stays at 2 although no such
    // scan exists; it is not reset to -1.
    workflow.SelectScan(2);
    source.SelectAvailableScan(&workflow);
    EXPECT_EQ(workflow.SelectedScan(), 2);
}

TEST_F(OrbelleSourceFixture, DeletingAnUnknownIdChangesNothing)
{
    source.AddNewScan();
    workflow.SelectScan(0);
    RecordAction();
    // The undo history is dropped only when a scan really leaves the map, so an id that finds
    // nothing must cost the user no recorded work.
    source.DeleteScan(7);
    EXPECT_EQ(Ids(), std::vector<int>{0});
    EXPECT_TRUE(source.GetScript()->CanUndo());
    EXPECT_EQ(workflow.SelectedScan(), 0);
}

TEST_F(OrbelleSourceFixture, DeletingAScanEmptiesTheUndoHistory)
{
    source.AddNewScan();
    source.AddNewScan();
    RecordAction();
    RecordAction();
    // Two actions are recorded and one is taken back, which leaves one to undo and one to redo.
    // The deletion must clear both sides, and with a single action one of the final checks would
    // pass for nothing.
    source.GetScript()->Undo(&workflow, &source);
    ASSERT_TRUE(source.GetScript()->CanDo());
    source.DeleteScan(0);
    EXPECT_EQ(Ids(), std::vector<int>{1});
    EXPECT_EQ(source.GetNumberOfScans(), 1);
    EXPECT_FALSE(source.GetScript()->CanUndo());
    EXPECT_FALSE(source.GetScript()->CanDo());
}

TEST_F(OrbelleSourceFixture, DeletingWaitsForTheScansUsersWithoutHoldingTheMap)
{
    workflow.SelectScan(source.AddNewScan());
    // This thread works as a view or the loading worker does: the scans' lock first, the map's inside it.
    std::unique_ptr<Tessarin::Tools::ReaderLock> scansInUse = std::make_unique<Tessarin::Tools::ReaderLock>(
        static_cast<Tessarin::Workflow::DataContext*>(&source), "OrbelleSourceTest");
    std::atomic<uint32_t> deleterId{0};
    std::atomic<bool> deleted{false};
    std::thread deleter([&] {
        // The id is stored before the deletion starts, because the main thread uses it to tell
        // when this thread has gone to sleep on the lock.
        deleterId = LumivaneTest::ThreadSystemId();
        source.DeleteScan(0);
        deleted = true;
    });
    ASSERT_TRUE(LumivaneTest::WaitUntilAsleep(deleterId));
    EXPECT_FALSE(deleted.load());
    // The map is free again: the scan is already out of it.
    EXPECT_FALSE(source.HasVolume(workflow));
    // The count is already zero although the deletion has not returned. The scan is taken out of
    // the map first and its users are waited for afterwards, so other threads can use the map
    // meanwhile.
    EXPECT_EQ(source.GetNumberOfScans(), 0);
    // The lock sits in a pointer so that it can be given back here, before the join. Joining first
    // would hang: the deleter waits for this lock and this thread would wait for the deleter.
    scansInUse.reset();
    deleter.join();
    EXPECT_TRUE(deleted.load());
}

TEST_F(OrbelleSourceFixture, AScanWithQueuedLandmarkUpdatesIsKept)
{
    const int id = source.AddNewScan();
    EXPECT_FALSE(source.CanDeleteScan(-1));
    EXPECT_FALSE(source.CanDeleteScan(5));
    EXPECT_TRUE(source.CanDeleteScan(id));
    {
        OrbelleSource::BusyScope busy(source);
        // Being busy is enough to refuse, even for a scan that could be deleted a moment ago.
        EXPECT_FALSE(source.CanDeleteScan(id));
    }
    workflow.SelectScan(id);
    OrbelleLandmarkManager* manager = source.GetLandmarkManager(workflow);
    ASSERT_NE(manager, nullptr);
    // A timer far in the future stands for updates queued on the manager.
    manager->Start(3600 * 1000, false);
    EXPECT_FALSE(source.CanDeleteScan(id));
    // DeleteScan applies the same condition itself and keeps the scan without reporting anything,
    // so a caller that needs to know must look at CanDeleteScan or at the number of scans.
    source.DeleteScan(id);
    EXPECT_EQ(source.GetNumberOfScans(), 1);
    manager->Stop();
    EXPECT_TRUE(source.CanDeleteScan(id));
    source.DeleteScan(id);
    EXPECT_EQ(source.GetNumberOfScans(), 0);
}

// ---- Busy gate and slicing answers ----

TEST_F(OrbelleSourceFixture, WhileBusyTheSourceAnswersNothing)
{
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    // Id 4 belongs to no scan here, so this entry tells an untouched list from one the source has
    // filled.
    const OrbelleSource::AvatarPoints kept = {{4, Point3D<float>(1, 2, 3)}};

    // Gathering the answers in one value lets a single comparison cover them all. The defaulted
    // operator compares member by member, so a new field is checked without further code, but the
    // braced lists below must follow the declaration order.
    struct Answers {
        bool volume;
        int32_t sections;
        bool defaultPoint;
        bool bounds;
        bool sectionBox;
        size_t validBoxes;
        OrbelleSource::AvatarPoints points;
        bool operator==(const Answers&) const = default;
    };
    // Each call starts from new output variables, so nothing answered while idle can pass for an
    // answer given while busy.
    auto ask = [&] {
        Answers answers;
        Point3D<float> point;
        Box3D<float> box;
        std::vector<Box3D<float>> boxes;
        answers.volume = source.HasVolume(workflow);
        answers.sections = source.GetNumberOfSlicingSections(workflow);
        answers.defaultPoint = source.GetDefaultSliceAvatar(workflow, point);
        answers.bounds = source.GetDataBounds(box, workflow);
        answers.sectionBox = source.GetSectionBoundingBox(workflow, 0, box);
        source.GetValidAvatarBounds(workflow, Frame3D<float>(), boxes);
        answers.validBoxes = boxes.size();
        answers.points = kept;
        source.GetAvatarData(workflow, answers.points);
        return answers;
    };

    Point3D<float> centre;
    ASSERT_TRUE(source.GetDefaultSliceAvatar(workflow, centre));
    // When idle, the entry for id 4 is gone and only scan 0 with its centre remains: the source
    // replaces the list handed in and does not append to it.
    EXPECT_TRUE(ask() == (Answers{true, 1, true, true, true, 1, {{0, centre}}}));
    source.BeginBusy();
    // The list handed in is left as it was.
    EXPECT_TRUE(ask() == (Answers{false, 0, false, false, false, 0, kept}));
    source.EndBusy();
    // Index and handle are the same number, even for 5, which no scan in the map has.
    EXPECT_EQ(source.MapIndexToHandle(workflow, 5), 5);
    EXPECT_EQ(source.MapHandleToIndex(workflow, 5), 5);
}

// Nothing is opened, so each call meets an empty map and must say so through its return value:
// false, 0 or null.
TEST_F(OrbelleSourceFixture, WithoutAScanEveryAnswerIsEmpty)
{
    Point3D<float> point;
    Box3D<float> box;
    Tessarin::Medical::AnatomicalOrientation orientation;
    EXPECT_FALSE(source.HasVolume(workflow));
    EXPECT_FALSE(source.HasSurface(workflow));
    EXPECT_FALSE(source.GetDefaultSliceAvatar(workflow, point));
    EXPECT_EQ(source.GetNumberOfSlicingSections(workflow), 0);
    EXPECT_FALSE(source.GetDataBounds(box, workflow));
    EXPECT_EQ(source.GetLandmarkManager(workflow), nullptr);
    EXPECT_FALSE(source.IsHoveringOverDeleteIsoSurface(&workflow));
    EXPECT_FALSE(source.GetOrientation(workflow, orientation));
    MultiSlicingBehavior::AvatarData data;
    EXPECT_FALSE(source.GetAvatarData(workflow, data));
}

TEST_F(OrbelleSourceFixture, OnlyScansWithASlicePointGiveAvatarData)
{
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    // The second scan gets id 1 and holds no data, so it has no slice point. It must be left out
    // of the list, not entered with a made-up point.
    source.AddNewScan();
    OrbelleSource::AvatarPoints points;
    source.GetAvatarData(workflow, points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].first, 0);
    Point3D<float> centre;
    ASSERT_TRUE(source.GetDefaultSliceAvatar(workflow, centre));
    EXPECT_EQ(points[0].second, centre);
    // Two scans are in the map, but that alone does not make a fusion possible.
    EXPECT_FALSE(source.CanFuse());
}

TEST_F(OrbelleSourceFixture, OrientationIsKnownOnlyForDicomFiles)
{
    Tessarin::Medical::AnatomicalOrientation orientation;
    // The 5 is a marker: it must survive the failed call for the mesh, which shows that the output
    // is left untouched, and be overwritten by the successful call for the series.
    orientation.SetX(5);
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("skull.stl", 2, 2, 2)), 0);
    EXPECT_FALSE(source.GetOrientation(workflow, orientation));
    EXPECT_EQ(orientation.GetPositiveX(), 5);

    // The mesh stays loaded as 0 and the series comes in beside it as 1; the answer then follows
    // the series.
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3), true), 1);
    ASSERT_TRUE(source.GetOrientation(workflow, orientation));
    EXPECT_NE(orientation.GetPositiveX(), 5);
}

// ---- Plane reset ----

TEST_F(OrbelleSourceFixture, ResetSliceAvatarUnturnsThePlanesAboutTheirCrossing)
{
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    AttachSlicing();
    MultiSlicingBehavior& slicing = source.GetSlicingBehavior();
    const Point3D<float> crossing(-9.0f, -19.0f, 1.0f);
    // The planes are turned a quarter about z: the x axis points along y and the y axis along
    // negative x. The step of 2 also differs from the 1 expected after the reset, so both changes
    // can be seen.
    const Frame3D<float> turned(crossing, Point3D<float>(0, 1, 0), Point3D<float>(-1, 0, 0), Point3D<float>(0, 0, 1));
    ASSERT_TRUE(slicing.SetAvatarFrame(turned, Point3D<float>(2, 2, 2)));

    // With false, planes that are already set keep their frame and step, and the return value
    // reports that nothing changed.
    EXPECT_FALSE(source.ResetSliceAvatar(&workflow, false));
    Frame3D<float> frame;
    Point3D<float> step;
    ASSERT_TRUE(slicing.GetAvatarFrame(frame, step));
    EXPECT_TRUE(SameFrame(frame, turned));
    EXPECT_EQ(step, Point3D<float>(2, 2, 2));

    EXPECT_TRUE(source.ResetSliceAvatar(&workflow, true));
    ASSERT_TRUE(slicing.GetAvatarFrame(frame, step));
    // Only the axes and the step are reset. The crossing stays at (-9, -19, 1), so the user does
    // not lose the place being looked at.
    EXPECT_TRUE(SameFrame(frame, Frame3D<float>(crossing, Point3D<float>(1, 0, 0), Point3D<float>(0, 1, 0),
                                                Point3D<float>(0, 0, 1))));
    EXPECT_EQ(step, Point3D<float>(1, 1, 1));
    // Nothing left to change.
    EXPECT_FALSE(source.ResetSliceAvatar(&workflow, true));
}

TEST_F(OrbelleSourceFixture, ResetSliceAvatarStepsASurfaceByAThousandthOfItsBounds)
{
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("box.stl", 200, 100, 50)), 0);
    AttachSlicing();
    EXPECT_TRUE(source.ResetSliceAvatar(&workflow, true));
    Frame3D<float> frame;
    Point3D<float> step;
    ASSERT_TRUE(source.GetSlicingBehavior().GetAvatarFrame(frame, step));
    // The box measures 200 by 100 by 50, and a thousandth of each side gives 0.2, 0.1 and 0.05.
    // Each axis has its own step, not one taken from the longest side.
    EXPECT_NEAR(step.x, 0.2f, 1e-6f);
    EXPECT_NEAR(step.y, 0.1f, 1e-6f);
    EXPECT_NEAR(step.z, 0.05f, 1e-6f);
}

// ---- Slice intersections ----

TEST_F(OrbelleSourceFixture, SliceIntersectionsAreQueuedOnTheSelectedScan)
{
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("box.stl", 20, 10, 5)), 0);
    LumivaneTest::RecordingListener listener;
    ASSERT_TRUE(source.AttachListener(Datum_Scan::IsoSurfaceIntersection(), &listener, false).IsTrue());
    // A request starts the scan's timer at once; these calls must make none.
    auto queued = [&] {
        // Starting from false means that a missing scan counts as nothing queued.
        bool running = false;
        // The qualified name calls the Timer's own IsRunning, whatever Scan or its other bases may
        // declare under that name.
        workflow.WithSelectedScan(source, [&](Scan& scan) { running = scan.Tessarin::Tools::Timer::IsRunning(); });
        return running;
    };
    source.UpdateIsosurfaceSliceIntersections(workflow, &source.GetSlicingBehavior());
    EXPECT_FALSE(queued()) << "no record without an attached behaviour";
    AttachSlicing();
    {
        // The scope must close before the last request below, which would otherwise be turned away
        // as well.
        OrbelleSource::BusyScope busy(source);
        source.UpdateIsosurfaceSliceIntersections(workflow, &source.GetSlicingBehavior());
    }
    EXPECT_FALSE(queued());
    source.UpdateIsosurfaceSliceIntersections(workflow, nullptr);
    EXPECT_FALSE(queued());
    EXPECT_EQ(listener.Count(), 0u);

    // This is the same call as the first one. Now that the behaviour is attached and the source
    // idle, it must lead to an announcement, which proves that the earlier calls were refused for
    // their own reasons.
    source.UpdateIsosurfaceSliceIntersections(workflow, &source.GetSlicingBehavior());
    // The scan's timer ticks through this thread's message loop.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return listener.Count() >= 1; }));
}

// ---- Undo and redo ----

TEST_F(OrbelleSourceFixture, ReplayWithoutARecordedScanFails)
{
    Tessarin::Workflow::OperationInformation operation;
    // Scan 0 exists and is selected next, so the failure can come only from the operation, which
    // carries no recorded selection.
    source.AddNewScan();
    // The live selection does not count, only the one recorded with the operation.
    workflow.SelectScan(0);
    Tessarin::Type::Result failed = source.OnOperation(&workflow, 0, operation);
    EXPECT_FALSE(failed.IsTrue());
    EXPECT_EQ(failed.GetLastCode(), -3);
    EXPECT_NE(failed.GetDetails().find("[OrbelleSource::OnOperation](-3) pscan = NULL"), std::string::npos)
        << failed.GetDetails();
}

TEST_F(OrbelleSourceFixture, UndoReplaysOnTheScanSelectedWhenRecorded)
{
    workflow.SelectScan(source.AddNewScan());
    // The scan's edit records its surfaces before and after, with the selection of the moment.
    ASSERT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
        scan.BeginEdit("Edit", &workflow);
        scan.EndEdit(&workflow);
    }));
    ASSERT_TRUE(source.GetScript()->CanUndo());
    // Clearing the selection forces the replay to find its scan through the recorded one; with the
    // scan still selected, a replay that used the live selection would pass too.
    workflow.SelectScan(-1);

    // A replayed scan announces its data items again, once the replay has given back every lock it took.
    LumivaneTest::RecordingListener listener;
    std::vector<int> locked;
    listener.onUpdate = [&](int, int, const Tessarin::Type::BaseID&) {
        locked.push_back(Tessarin::Tools::GetNumberOfLocksHeldByThisThread());
    };
    // Attached only after the edit, the listener cannot count announcements made by the edit
    // itself.
    ASSERT_TRUE(source.AttachListener(Datum_Scan::LengthUnits(), &listener, false).IsTrue());
    EXPECT_TRUE(source.GetScript()->Undo(&workflow, &source).IsTrue());
    // One announcement of all the scan's items.
    EXPECT_EQ(listener.Count(), 1u);
    // One entry of 0 means one announcement, made with no lock held. A listener may take locks of
    // its own, and doing that inside the replay's locks could end in a deadlock.
    EXPECT_EQ(locked, std::vector<int>{0});
    EXPECT_TRUE(source.GetScript()->CanDo());
}

// ---- Project file path ----

TEST(OrbelleSourcePaths, ASingleFileKeepsItsProjectBesideIt)
{
    // A file that already has the project extension, in either case, is its own project. For
    // others the extension is added after the existing one, so head.stl and a head.ply beside it
    // would get different projects.
    const struct {
        const char* file;
        const char* project;
    } cases[] = {
        {"/data/head.QLMR", "/data/head.QLMR"},
        {"/data/head.qlmr", "/data/head.qlmr"},
        {"/data/head.stl", "/data/head.stl.qlmr"},
        {"/data/skull.ply", "/data/skull.ply.qlmr"},
    };
    for (const auto& c : cases) {
        Scan::Series series;
        series.MergeFiles({{"k", FilePath(c.file)}});
        EXPECT_EQ(OrbelleSource::MakeProjectFilePath(Scan::Patient(), Scan::Study(), series).GetFullPath(),
                  c.project);
    }
}

TEST(OrbelleSourcePaths, ASeriesIsNamedFromItsRecordsInItsFirstFilesFolder)
{
    Tessarin::Tellarion::PersonName name;
    name.Parse("Doe^John");
    Scan::Patient patient;
    patient.Set(name, "12/34", "19700101", "M");
    Scan::Study study;
    study.Set("S1", "1.2.3", "20200102", "101010", "", {}, {});
    Scan::Series series;
    series.SetTexts("", "3", "", "", "CT", "", "", "");
    // Sorted by key: the folder is that of the "a" file.
    series.MergeFiles({{"b", FilePath("/second/ct2.dcm")}, {"a", FilePath("/first/ct1.dcm")}});
    // Dashes part the patient, study and series, and underscores join the fields within each.
    // "Doe^John" becomes DOE_JOHN and "12/34" becomes 12_34, while the study's "1.2.3" and the
    // series' "CT" do not appear.
    EXPECT_EQ(OrbelleSource::MakeProjectFilePath(patient, study, series).GetFullPath(),
              "/first/DOE_JOHN_M_19700101_12_34-S1_20200102_101010-3.qlmr");

    Scan::Series empty;
    const FilePath unnamed = OrbelleSource::MakeSeriesProjectFileName(Scan::Patient(), Scan::Study(), empty);
    // Empty fields leave their separators behind, and a run of underscores shrinks to one: "_" for
    // the patient, "_" for the study and nothing for the series, with a dash after each of the
    // first two.
    EXPECT_EQ(unnamed.GetNameAndExtension(), "_-_-.qlmr");
}

TEST(OrbelleSourcePaths, CleaningKeepsOnlySafeCharacters)
{
    // Each character outside the permitted set becomes an underscore, and a run of underscores
    // shrinks to one. In "A^B^^^ " the last four characters give a single "_", and so do the two
    // UTF-8 bytes of the accented letter. Dots stay, so "../up" loses only its slash.
    const struct {
        std::string text;
        std::string cleaned;
    } cases[] = {
        {"$-.=[]{}_azAZ09", "$-.=[]{}_azAZ09"},
        {"a/b:c\\d", "a_b_c_d"},
        {"A^B^^^ ", "A_B_"},
        {"__x__", "_x_"},
        {"caf\xC3\xA9", "caf_"},
        {"../up", ".._up"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrbelleSource::SanitizeFileName(c.text), c.cleaned) << c.text;
}

TEST(OrbelleSourcePaths, ALongNameIsCutToWhatAFolderCanHold)
{
    Tessarin::Tellarion::PersonName name;
    name.Parse(std::string(300, 'X'));
    Scan::Patient patient;
    patient.Set(name, "ID", "", "");
    const std::string file = OrbelleSource::MakeSeriesProjectFileName(patient, Scan::Study(), Scan::Series())
                                 .GetNameAndExtension();
    // The limit of 255 includes the extension. Its five characters leave 250 for the name, so the
    // cut must be made before the extension is added, or the file would no longer be recognised as
    // a project.
    EXPECT_EQ(file.size(), 255u);
    EXPECT_EQ(file.substr(file.size() - 5), ".qlmr");
    EXPECT_EQ(file.substr(0, 10), std::string(10, 'X'));
}
