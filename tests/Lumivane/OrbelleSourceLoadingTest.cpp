// Opening the specimen chosen in the patient browser into the data source, and writing the open specimens' project
// files: selection, undo history, announcements and progress of a load, reopening, failed loads, and the dirty
// state around saving one or all scans.
#include "RecordingListener.h"
#include "Support/CtSeriesDatabase.h"
#include "Support/HistogramChecks.h"
#include "Support/SourceTestWorkflow.h"
#include "WaitUntil.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/TypedLandmarkQueries.h"
#include "ProjectFile/OrbelleFile.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/IsoSurfaceSetting.h"
#include "Scan/Scan.h"

#include "Corlune/Landmark/LandmarkFormats.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ProgressManager.h"
#include "Tools/WriterLock.h"
#include "Workflow/OperationInformation.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using LumivaneTest::SourceTestWorkflow;
using LumivaneTest::SpecimenFiles;
using Tessarin::Tellarion::LocalDatabase;
using Tessarin::Tools::FilePath;

namespace {

// Compared as a whole with what the listener recorded, so an extraction passes when it gives
// exactly these three announcements, once each and in this order.
const std::vector<std::string> kScanDataAnnouncements = {
    "Datum_OrbelleSource::DataBounds", "Datum_OrbelleSource::Surface", "Datum_OrbelleSource::Volume"};

using BrowsingWorkflow = LumivaneTest::WithPatientBrowser<SourceTestWorkflow>;

// Keeps every status text the load reports.
class RecordingProgress : public Tessarin::Tools::ProgressManager {
public:
    RecordingProgress() : ProgressManager(2, false, 1000) {}
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        // Just the first line is kept. An empty list, which clears the status line, is stored as
        // an empty string, so clearing the line leaves a trace of its own; front() on an empty
        // list would be undefined.
        texts.push_back(lines.empty() ? std::string() : lines.front());
    }
    bool SetPosition(int32_t) override { return true; }

    // In the order of reporting. The test reads it after LoadStudy has returned.
    std::vector<std::string> texts;
};

// Each test starts with an empty database and a source without scans, so the ids the tests use
// count from 0 in the order of loading. A patient's index is its place in the order of AddSeries
// calls, not in the order of names: POE, filed after ROE, is patient 2.
class OrbelleSourceLoadingFixture : public ::testing::Test {
public:
    void AddSeries(const Scan::Series& series, const std::string& name)
    {
        LumivaneTest::FileSeriesAsPatient(database, series, name);
    }

    // Takes the first study and first series of the patient, which is the only one AddSeries files
    // for it. A load that succeeds leaves the specimen's scan selected, and tests read its id from
    // the workflow afterwards.
    bool Load(int patient)
    {
        workflow.Choose(patient, 0, 0);
        return source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance());
    }

    // Runs a step on the scan under the id, the selection left as it was.
    void OnScan(int id, const std::function<void(Scan&)>& step)
    {
        // WithSelectedScan works on the selected scan alone, so the id is selected for the length
        // of the step and the former selection put back. Steps hand results out through their
        // captures, since ASSERT_TRUE needs a function that returns void.
        const int selected = workflow.SelectedScan();
        workflow.SelectScan(id);
        ASSERT_TRUE(workflow.WithSelectedScan(source, step));
        workflow.SelectScan(selected);
    }

    // Members are destroyed in reverse order, so the source goes before the workflow that is
    // passed to its calls.
    BrowsingWorkflow workflow;
    OrbelleSource source;
    SpecimenFiles files;
    LocalDatabase database;
};

TEST_F(OrbelleSourceLoadingFixture, LoadingSelectsTheNewScanAndAnnouncesItsDataAfterTheLoad)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    LumivaneTest::RecordingListener listener;
    // Attached before the load, so that an announcement made too early or twice would be recorded
    // as well.
    for (const auto& id :
         {Datum_OrbelleSource::DataBounds(), Datum_OrbelleSource::Surface(), Datum_OrbelleSource::Volume()})
        ASSERT_TRUE(source.AttachListener(id, &listener, false).IsTrue());
    RecordingProgress progress;
    workflow.Choose(0, 0, 0);

    ASSERT_TRUE(source.LoadStudy(&workflow, database, progress));

    EXPECT_EQ(workflow.SelectedScan(), 0);
    EXPECT_EQ(source.GetNumberOfScans(), 1);
    EXPECT_FALSE(source.IsBusy());
    EXPECT_TRUE(source.HasVolume(workflow));
    // Opening a specimen is not itself a step the user can undo.
    EXPECT_FALSE(source.GetScript()->CanUndo());
    ASSERT_TRUE(workflow.WithSelectedScan(source, [](Scan& scan) {
        EXPECT_EQ(scan.GetHistogram().GetCount(), 48) << "three slices of 4 x 4";
        EXPECT_EQ(scan.GetProjectPath().GetExtension(), ".qlmr");
    }));
    EXPECT_EQ(listener.Ids(), (std::vector<std::string>{"Datum_OrbelleSource::DataBounds",
                                                         "Datum_OrbelleSource::Surface",
                                                         "Datum_OrbelleSource::Volume"}));
    // The one step starts with an empty line and ends with "Done."; the scan's own lines come between. The step
    // after the last clears the source's line, as every finished run does: the status line is empty again.
    ASSERT_GE(progress.texts.size(), 3u);
    // The size check above protects the index size() - 2, which would wrap around for fewer than
    // two texts. With the least number, three, the entries looked at are 0, 1 and 2.
    EXPECT_EQ(progress.texts.front(), "");
    EXPECT_EQ(progress.texts[progress.texts.size() - 2], "Done.");
    EXPECT_EQ(progress.texts.back(), "");
}

TEST_F(OrbelleSourceLoadingFixture, TheLoadedHistogramIsTheOneARefillGives)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(workflow.WithSelectedScan(source, [](Scan& scan) {
        EXPECT_TRUE(scan.IsHistogramFilled());
        // A copy, not a reference: ComputeHistogram refills the scan's own histogram, and a
        // reference could end up being compared with itself.
        const Tessarin::Math::Histogram loaded = scan.GetHistogram();
        scan.ComputeHistogram();
        LumivaneTest::ExpectSameHistogram(loaded, scan.GetHistogram());
        EXPECT_EQ(loaded.GetMean(), scan.GetHistogram().GetMean());
    }));
}

TEST_F(OrbelleSourceLoadingFixture, ReopeningASpecimenOnlySelectsItsScan)
{
    AddSeries(files.DicomSeries(3, "a"), "DOE^JOHN");
    AddSeries(files.DicomSeries(3, "b"), "ROE^JANE");
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(Load(1));
    // One step recorded by hand after both loads. If reopening went through a full load that
    // starts the script anew, CanUndo below would be false.
    ASSERT_TRUE(source.GetScript()->BeginAction("Edit"));
    Tessarin::Workflow::OperationInformation operation;
    ASSERT_TRUE(source.GetScript()->AddOperation(operation));
    source.GetScript()->EndAction();

    // The other scan has to be the selected one here, or the reopening would have no selection to
    // change.
    ASSERT_EQ(workflow.SelectedScan(), 1);
    const int firstId = 0;
    ASSERT_TRUE(Load(0));
    EXPECT_EQ(source.GetNumberOfScans(), 2);
    EXPECT_EQ(workflow.SelectedScan(), firstId);
    EXPECT_TRUE(source.GetScript()->CanUndo()) << "reopening keeps the undo history";

    FilePath path;
    OnScan(firstId, [&](Scan& scan) { path = scan.GetProjectPath(); });
    EXPECT_EQ(source.IsFileOpen(path), firstId);
    std::string other = path.GetFullPath();
    // At least the extension changes, .qlmr to .QLMR, so the two paths differ even where the
    // folder has no lower-case letters. The cast is needed because toupper is undefined for
    // negative char values.
    for (char& c : other)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(source.IsFileOpen(FilePath(other)), -1) << "paths are compared exactly";
}

TEST_F(OrbelleSourceLoadingFixture, NothingChosenOrABusySourceLoadsNothing)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    // Nothing chosen, then a patient without a study, then a study without a series, and last a
    // series index of 3 where the patient has one series, index 0.
    for (const auto& [patient, study, series] : std::vector<std::tuple<int, int, int>>{{-1, -1, -1}, {0, -1, -1},
                                                                                        {0, 0, -1}, {0, 0, 3}}) {
        workflow.Choose(patient, study, series);
        EXPECT_FALSE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()))
            << patient << " " << study << " " << series;
    }
    EXPECT_EQ(source.GetNumberOfScans(), 0);
    EXPECT_EQ(workflow.SelectedScan(), -1);

    // A busy source answers at once, before asking the database: with nothing chosen as with a series chosen.
    source.BeginBusy();
    for (const int chosen : {-1, 0}) {
        workflow.Choose(chosen, chosen, chosen);
        EXPECT_TRUE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()));
    }
    source.EndBusy();
    EXPECT_EQ(source.GetNumberOfScans(), 0);
}

TEST_F(OrbelleSourceLoadingFixture, AFailedLoadDropsOnlyTheNewScan)
{
    AddSeries(files.DicomSeries(3, "a"), "DOE^JOHN");
    AddSeries(files.DicomSeries(3, "b"), "ROE^JANE");
    // The file is filed like the others, so the choice is valid and the failure comes from reading
    // the image.
    files.folder.Write("broken.dcm", "not an image at all");
    AddSeries(files.SeriesOf({"broken.dcm"}), "POE^EDGAR");
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(Load(1));
    const int selected = workflow.SelectedScan();
    // The surface goes to scan 0 while scan 1 stays selected. IsDirty looks at every open scan,
    // unlike IsSelectedScanDirty, and so still finds this work after the failed load.
    OnScan(0, [](Scan& scan) { scan.AddSurface(Scan::Surface(100, -1)); });

    workflow.Choose(2, 0, 0);
    ASSERT_FALSE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()));

    EXPECT_EQ(source.GetNumberOfScans(), 2) << "the other specimens stay open";
    // The failed load must give the selection back to the scan that had it, not leave it on the
    // dropped one or on none.
    EXPECT_EQ(workflow.SelectedScan(), selected);
    EXPECT_TRUE(source.IsDirty(workflow)) << "their unsaved work stays";
    EXPECT_FALSE(source.IsBusy());
}

TEST_F(OrbelleSourceLoadingFixture, WithoutScansThereIsNothingToSave)
{
    EXPECT_FALSE(source.IsDirty(workflow));
    EXPECT_FALSE(source.IsSelectedScanDirty(workflow));
    // The two differ without scans: SaveAll succeeds because no scan failed to be written, while
    // Save fails because there is no selected scan to write.
    EXPECT_TRUE(source.SaveAll(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));
    EXPECT_FALSE(source.Save(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));
    EXPECT_FALSE(source.IsBusy()) << "the views go on drawing";
    EXPECT_EQ(source.GetScan(workflow), nullptr);
}

TEST_F(OrbelleSourceLoadingFixture, ASurfaceMakesTheScanDirtyUntilItIsSaved)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    ASSERT_FALSE(source.IsSelectedScanDirty(workflow));
    ASSERT_NE(source.GetScan(workflow), nullptr);

    // Points at the surface inside the scan, not at the one passed to AddSurface. The renaming
    // below goes through it after the save, so the scan must keep the surface at its address until
    // then.
    Scan::Surface* added = nullptr;
    OnScan(0, [&](Scan& scan) { added = &scan.AddSurface(Scan::Surface(100, -1)); });
    EXPECT_TRUE(source.IsDirty(workflow));
    EXPECT_TRUE(source.IsSelectedScanDirty(workflow));

    ASSERT_TRUE(source.Save(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));
    EXPECT_FALSE(source.IsDirty(workflow));
    FilePath path;
    // The project path comes from the scan, which sets it at the load.
    OnScan(0, [&](Scan& scan) { path = scan.GetProjectPath(); });
    EXPECT_TRUE(std::filesystem::exists(path.GetFullPath()));

    // Nothing but the surface is told of the new name, yet the scan has to count as dirty: its
    // state includes changes made directly to its surfaces, also after a save has cleared it.
    OnScan(0, [&](Scan&) { added->SetName("Bone"); });
    EXPECT_TRUE(source.IsSelectedScanDirty(workflow)) << "renaming after the save";
    EXPECT_FALSE(source.IsBusy());
}

TEST_F(OrbelleSourceLoadingFixture, SavingAllStopsAtTheFirstScanThatCannotBeWritten)
{
    // Each specimen gets a folder of its own, since its project file is written there. Removing
    // one folder then spoils the save of one scan and leaves its neighbours writable. The loop
    // variable is a std::string so that + joins text instead of adding to a char pointer.
    for (const std::string name : {"a", "b", "c"}) {
        std::filesystem::create_directories(files.folder.File(name));
        Scan::Series series = files.DicomSeries(3, name + "/ct");
        AddSeries(series, "P" + name + "^X");
    }
    std::vector<FilePath> paths;
    for (int patient = 0; patient < 3; ++patient) {
        ASSERT_TRUE(Load(patient));
        // Ids run 0, 1, 2 with the loads, so paths and the dirty list below can be indexed by id.
        const int id = workflow.SelectedScan();
        OnScan(id, [&](Scan& scan) {
            scan.AddSurface(Scan::Surface(100, -1));
            paths.push_back(scan.GetProjectPath());
        });
    }
    // The second scan's folder goes away.
    std::filesystem::remove_all(paths[1].GetFolder().GetFullPath());

    EXPECT_FALSE(source.SaveAll(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));

    EXPECT_TRUE(std::filesystem::exists(paths[0].GetFullPath()));
    EXPECT_FALSE(std::filesystem::exists(paths[2].GetFullPath())) << "the third is not attempted";
    // The first scan was written and is clean, the second failed and keeps its changes, the third
    // was never reached. A failed save must not clear the dirty state, or the work would be lost
    // on closing.
    const std::vector<bool> dirty = {false, true, true};
    for (int id = 0; id < 3; ++id) {
        workflow.SelectScan(id);
        EXPECT_EQ(source.IsSelectedScanDirty(workflow), dirty[size_t(id)]) << id;
    }
    EXPECT_FALSE(source.IsBusy());
}

TEST_F(OrbelleSourceLoadingFixture, ExtractingWithoutAValueUnderTheMouseDoesNothing)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    // Counted before the call and compared after it, so the check does not depend on how many
    // surfaces a load creates.
    size_t surfaces = 0;
    OnScan(0, [&](Scan& scan) { surfaces = scan.GetSurfaces().size(); });
    // Attached after the load, so the load's own announcements are not counted.
    LumivaneTest::RecordingListener listener;
    ASSERT_TRUE(source.AttachListener(Datum_OrbelleSource::Surface(), &listener, false).IsTrue());

    // No value is passed and none was set by hovering, so there is nothing to extract at: no
    // surface, no undo step, no announcement.
    source.ExtractIsosurface(&workflow, Tessarin::Tools::NullProgressManager::GetInstance(), false, nullptr);

    OnScan(0, [&](Scan& scan) { EXPECT_EQ(scan.GetSurfaces().size(), surfaces); });
    EXPECT_FALSE(source.GetScript()->CanUndo());
    EXPECT_EQ(listener.Count(), 0u);
}

// A frame drawn between the click and the worker's turn may find the mouse gone from the panel: the value the
// user clicked at still makes the surface, as one undo step.
TEST_F(OrbelleSourceLoadingFixture, AnExtractionAskedAtAValueTakesItWhenTheMouseHasLeftThePanelSince)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    // Makes sure that the scan has no hover value to fall back on; the surface below can then come
    // from the passed value alone.
    OnScan(0, [](Scan& scan) { ASSERT_FALSE(scan.IsHoveringOverNewIsoSurface()); });

    // The value is rounded to the nearest whole number: 499.7 gives a surface at 500, where
    // cutting off the fraction would give 499.
    source.ExtractIsosurface(&workflow, Tessarin::Tools::NullProgressManager::GetInstance(), false, nullptr, 499.7f);

    // An extraction selects the surface it made, so the selection holds the new id. The count is
    // asserted before at(), which throws for an id that is not there.
    const int made = workflow.GetSelection(SelectionSet_Scan::SelectedSurface());
    OnScan(0, [&](Scan& scan) {
        ASSERT_EQ(scan.GetSurfaces().count(made), 1u);
        EXPECT_EQ(scan.GetSurfaces().at(made).GetIsoValue(), 500);
    });
    EXPECT_TRUE(source.GetScript()->CanUndo());
}

TEST_F(OrbelleSourceLoadingFixture, DisplayUnitsReachTheLengthsAndMarkThemModified)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    OnScan(0, [](Scan& scan) {
        scan.GetOrbelleLandmarkManager()->AddPrimitive(Tessarin::Corlune::LengthPrimitive());
        // Adding the primitive changed the scan. Clearing the state leaves the change of units as
        // the one thing that can make it dirty again.
        scan.SetDirty(false);
    });
    ASSERT_FALSE(source.IsSelectedScanDirty(workflow));

    // The display units (1) and the specimen units (2) get different values, so a mix-up of the
    // two would show below.
    workflow.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 1, false).IsTrue();
    workflow.Select(SelectionSet_Scan::LengthUnits(), 2, false).IsTrue();
    // One call carries both choices: the manager takes the specimen units, and each length's theme
    // takes the display units.
    source.UpdateSpecimenLengthUnits(workflow);

    EXPECT_TRUE(source.IsSelectedScanDirty(workflow));
    OnScan(0, [](Scan& scan) {
        OrbelleLandmarkManager* manager = scan.GetOrbelleLandmarkManager();
        EXPECT_EQ(manager->GetLengthUnits(), 2);
        std::vector<Tessarin::Corlune::LandmarkPrimitive*> lengths;
        manager->GetPrimitivesOfClass(lengths, Tessarin::Corlune::ClassID_LengthPrimitive());
        ASSERT_EQ(lengths.size(), 1u);
        // The cast is sound because the list was filtered by the class id of LengthPrimitive.
        EXPECT_EQ(static_cast<Tessarin::Corlune::LengthPrimitive*>(lengths.front())->GetTheme().preferredUnits, 1);
    });
}

}  // namespace

namespace {

TEST_F(OrbelleSourceLoadingFixture, AUserExtractionIsOneUndoStepAndAReplayRecordsNone)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    LumivaneTest::RecordingListener listener;
    for (const auto& id :
         {Datum_OrbelleSource::DataBounds(), Datum_OrbelleSource::Surface(), Datum_OrbelleSource::Volume()})
        ASSERT_TRUE(source.AttachListener(id, &listener, false).IsTrue());
    Tessarin::Zephrin::Script& script = *source.GetScript();

    // Here the value comes from the hover state; the call below passes none.
    OnScan(0, [](Scan& scan) { scan.SetIsoHoverValue(499.7f); });
    source.ExtractIsosurface(&workflow, Tessarin::Tools::NullProgressManager::GetInstance(), false, nullptr);

    std::vector<std::string> actions;
    script.GetActionList(actions);
    // Making the surface, selecting it and announcing it must come together as one entry, so that
    // a single undo takes the whole extraction back.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_NE(actions[0].find("Extract Surface"), std::string::npos) << actions[0];
    const int user = workflow.GetSelection(SelectionSet_Scan::SelectedSurface());
    OnScan(0, [&](Scan& scan) {
        ASSERT_EQ(scan.GetSurfaces().count(user), 1u);
        EXPECT_EQ(scan.GetSurfaces().at(user).GetIsoValue(), 500);
        EXPECT_GT(scan.GetSurfaces().at(user).GetNumberOfTriangles(), 0);
    });
    EXPECT_EQ(listener.Ids(), kScanDataAnnouncements);
    EXPECT_FALSE(source.IsBusy());

    // A replay, as undo and redo make it: the recorded surface comes back with its settings, and no new step.
    IsoSurfaceSetting setting;
    // An id that the scan would not hand out next. Finding the surface under 7 shows that the
    // recorded id is used, which later steps that refer to the surface by id depend on.
    setting.id = 7;
    setting.isoValue = 300;
    setting.name = "Bone";
    setting.red = 10;
    setting.green = 20;
    setting.blue = 30;
    // Drops the announcements of the user's extraction, so that the comparison at the end sees
    // those of the replay alone.
    listener.Clear();
    OnScan(0, [](Scan& scan) { scan.SetIsoHoverValue(300.0f); });
    source.ExtractIsosurface(&workflow, Tessarin::Tools::NullProgressManager::GetInstance(), true, &setting);

    script.GetActionList(actions);
    // Still the one step from before. A replay that recorded a step of its own would make the list
    // grow with every undo and redo.
    EXPECT_EQ(actions.size(), 1u);
    EXPECT_EQ(workflow.GetSelection(SelectionSet_Scan::SelectedSurface()), 7);
    OnScan(0, [](Scan& scan) {
        ASSERT_EQ(scan.GetSurfaces().count(7), 1u);
        const Scan::Surface& surface = scan.GetSurfaces().at(7);
        EXPECT_EQ(surface.name, "Bone");
        EXPECT_EQ(surface.GetIsoValue(), 300);
        EXPECT_EQ(int(surface.color.red), 10);
        EXPECT_EQ(int(surface.color.blue), 30);
    });
    EXPECT_EQ(listener.Ids(), kScanDataAnnouncements);
}

TEST_F(OrbelleSourceLoadingFixture, TheScanIsHiddenWhileItIsSaved)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    // Kept to compare with after the save: the same scan object must come back into view, not a
    // new one.
    Scan* scan = source.GetScan(workflow);
    ASSERT_NE(scan, nullptr);
    OnScan(0, [](Scan& s) { s.AddSurface(Scan::Surface(100, -1)); });

    // Written by the saver thread and read by the test thread, hence atomic.
    std::atomic<bool> saved{false};
    std::thread saver;
    {
        // The save clears the scan's dirty state under the scan's own lock, so it waits there, busy, meanwhile.
        Tessarin::Tools::WriterLock hold(static_cast<Tessarin::Workflow::DataContext*>(scan), "test");
        // The thread object lives outside the block, because the lock has to be released before
        // join. Joining while still holding it would wait forever for a save that itself waits for
        // the lock.
        saver = std::thread([&] {
            saved = source.Save(&workflow, Tessarin::Tools::NullProgressManager::GetInstance());
        });
        // The save begins at some moment after the thread starts. Waiting for the busy state makes
        // sure that GetScan is asked while the save is under way, when it answers null.
        EXPECT_TRUE(LumivaneTest::WaitUntil([&] { return source.IsBusy(); }));
        EXPECT_EQ(source.GetScan(workflow), nullptr);
    }
    saver.join();
    EXPECT_TRUE(saved.load());
    EXPECT_FALSE(source.IsBusy());
    EXPECT_EQ(source.GetScan(workflow), scan);
    EXPECT_FALSE(source.IsDirty(workflow));
}

// Holds the load at its last step, inside the load, until released.
class HeldProgress : public Tessarin::Tools::ProgressManager {
public:
    HeldProgress() : ProgressManager(2, false, 1000) {}
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        // The order of the tests matters: front() is reached only for a non-empty list, and
        // exchange only for "Done.". The first "Done." finds held false, sets it and goes on to
        // wait; a later one finds it true and returns at once.
        if (lines.empty() || lines.front() != "Done." || held.exchange(true))
            return;
        // Runs on the thread that loads, so LoadStudy cannot return while this waits.
        LumivaneTest::WaitUntil([&] { return released.load(); });
    }
    bool SetPosition(int32_t) override { return true; }

    // The two flags are a handshake between threads: the load sets held to say that it has
    // stopped, and the test sets released to let it go on.
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
};

TEST_F(OrbelleSourceLoadingFixture, SpecimenUnitsChosenDuringALoadApplyOnceItEnds)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    workflow.Choose(0, 0, 0);
    HeldProgress progress;
    std::thread loader([&] { EXPECT_TRUE(source.LoadStudy(&workflow, database, progress)); });
    // Past this point the load stands still near its end, so the change of units below falls
    // inside it on every run instead of depending on timing.
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return progress.held.load(); }));
    // The user picks micrometres while the load still runs, as the main screen passes the change on.
    workflow.Select(SelectionSet_Scan::LengthUnits(), 1, true).IsTrue();
    source.UpdateSpecimenLengthUnits(workflow);
    // Comes after the update, or the load could end first and the units would be applied in the
    // ordinary way.
    progress.released = true;
    loader.join();
    OnScan(0, [](Scan& scan) { EXPECT_EQ(scan.GetOrbelleLandmarkManager()->GetLengthUnits(), 1); });
    // The load must not put the selection back to the units it started with.
    EXPECT_EQ(workflow.GetSelection(SelectionSet_Scan::LengthUnits()), 1);
}

TEST_F(OrbelleSourceLoadingFixture, DisplayUnitsReachCurvesAndPatchesAndLabelsFollowTheSpecimenUnits)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    // Read from the manager below instead of being assumed, because a later step needs units that
    // equal the manager's.
    int32_t specimenUnits = 0;
    OnScan(0, [&](Scan& scan) {
        OrbelleLandmarkManager& manager = *scan.GetOrbelleLandmarkManager();
        std::vector<int32_t> marks;
        // A 3 x 3 grid with steps of 5 at z = 1, row by row: i = 5 gives x = 2 * 5 = 10 and y = 1
        // * 5 = 5. The curve takes the first row, the patch all nine marks in this order.
        for (int i = 0; i < 9; ++i)
            marks.push_back(LumivaneTest::AddLandmarkAt(manager, float(i % 3) * 5, float(i / 3) * 5, 1));
        Curve curve;
        for (int i = 0; i < 3; ++i)
            curve.AppendMark(marks[size_t(i)]);
        EXPECT_EQ(curve.GetPreferredLengthUnits(), 3) << "a new curve shows centimetres";
        manager.AddPrimitive(curve);
        Patch patch;
        ASSERT_TRUE(patch.SetMarkInfo(3, 3, marks, manager));
        EXPECT_EQ(patch.GetPreferredLengthUnits(), 3);
        manager.AddPrimitive(patch);
        specimenUnits = manager.GetLengthUnits();
        // The added curve and patch made the scan dirty; cleared here so that the check after the
        // update means something.
        scan.SetDirty(false);
    });

    // Differs from the 3 that new curves and patches start with, so the update has something to
    // change.
    workflow.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 1, false).IsTrue();
    source.UpdatePreferredLengthUnits(workflow);
    OnScan(0, [](Scan& scan) {
        OrbelleLandmarkManager& manager = *scan.GetOrbelleLandmarkManager();
        std::vector<Curve*> curves;
        TypedLandmarkQueries::GetPrimitives(manager, curves, ClassID_Curve());
        std::vector<Patch*> patches;
        TypedLandmarkQueries::GetPrimitives(manager, patches, ClassID_Patch());
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_EQ(patches.size(), 1u);
        EXPECT_EQ(curves[0]->GetPreferredLengthUnits(), 1);
        EXPECT_EQ(patches[0]->GetPreferredLengthUnits(), 1);
    });
    EXPECT_FALSE(source.IsSelectedScanDirty(workflow)) << "curves and patches are not marked modified";

    // A length of 10 between two landmarks, shown in millimetres.
    OnScan(0, [](Scan& scan) {
        OrbelleLandmarkManager& manager = *scan.GetOrbelleLandmarkManager();
        // The semi-landmark worker may still project the curve: an edit holds the manager for writing.
        Tessarin::Tools::WriterLock lock(&manager, "test");
        Tessarin::Corlune::LengthPrimitive length;
        // From (0, 0, 2) to (10, 0, 2), a distance of 10. The order in which the two landmarks are
        // added is not fixed by the language, but the length is the same either way.
        length.SetMarks(LumivaneTest::AddLandmarkAt(manager, 0, 0, 2), LumivaneTest::AddLandmarkAt(manager, 10, 0, 2));
        manager.AddPrimitive(length);
    });
    // Gives null unless there is exactly one length. It looks the length up again on every call,
    // so no check relies on a pointer taken before an update.
    const auto lengthOf = [&]() {
        Tessarin::Corlune::LengthPrimitive* found = nullptr;
        OnScan(0, [&](Scan& scan) {
            std::vector<Tessarin::Corlune::LengthPrimitive*> lengths;
            TypedLandmarkQueries::GetPrimitives(*scan.GetOrbelleLandmarkManager(), lengths,
                                                Tessarin::Corlune::ClassID_LengthPrimitive());
            found = lengths.size() == 1 ? lengths.front() : nullptr;
        });
        return found;
    };
    ASSERT_NE(lengthOf(), nullptr);
    // Selected without a call to UpdatePreferredLengthUnits, so that the update of the specimen
    // units has to bring it to the length.
    workflow.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 2, false).IsTrue();

    // Specimen units equal to the manager's: the manager keeps them, the display units are applied again.
    workflow.Select(SelectionSet_Scan::LengthUnits(), specimenUnits, false).IsTrue();
    source.UpdateSpecimenLengthUnits(workflow);
    OnScan(0, [&](Scan& scan) { EXPECT_EQ(scan.GetOrbelleLandmarkManager()->GetLengthUnits(), specimenUnits); });
    EXPECT_EQ(lengthOf()->GetTheme().preferredUnits, 2);
    // Taken from the length's own theme, so that the expected texts are rounded like the label.
    const int digits = lengthOf()->GetTheme().digits;
    EXPECT_EQ(lengthOf()->GetAnnotationString(), Tessarin::Corlune::FormatLength(10, specimenUnits, 2, digits));

    // New specimen units: the label is formatted again, converted into the unchanged display units.
    workflow.Select(SelectionSet_Scan::LengthUnits(), 3, false).IsTrue();
    source.UpdateSpecimenLengthUnits(workflow);
    OnScan(0, [](Scan& scan) { EXPECT_EQ(scan.GetOrbelleLandmarkManager()->GetLengthUnits(), 3); });
    // The number 10 is not converted, it is read in other units: 10 centimetres now show as 100
    // millimetres.
    EXPECT_EQ(lengthOf()->GetAnnotationString(), Tessarin::Corlune::FormatLength(10, 3, 2, digits));
    // Shows that the label really changed. If both units gave the same text, the check before
    // would pass with an old label too.
    EXPECT_NE(lengthOf()->GetAnnotationString(), Tessarin::Corlune::FormatLength(10, specimenUnits, 2, digits));
    EXPECT_TRUE(source.IsSelectedScanDirty(workflow)) << "the length's theme was replaced";
}

// A manager that writes project files without deferred updates of its own.
class LoadingFileManager : public OrbelleLandmarkManager {
public:
    LoadingFileManager() { DisableProcessing(); }
    // Stops the manager here, while the object is still whole, before the base class is taken
    // apart.
    ~LoadingFileManager() override { Stop(); }
};

TEST_F(OrbelleSourceLoadingFixture, AFailedMeshLoadDropsItsScanAfterItsProjectWasRead)
{
    AddSeries(files.DicomSeries(3, "a"), "DOE^JOHN");
    ASSERT_TRUE(Load(0));
    // A mesh file that cannot be read, whose project file is read first: its length queues the manager's deferred
    // update, which may still wait when the scan is deleted.
    files.folder.Write("broken.stl", "not a mesh at all");
    const Scan::Series broken = files.SeriesOf({"broken.stl"});
    {
        // Lives in a block of its own, so it is gone before the first load reads the file it
        // wrote.
        LoadingFileManager manager;
        Tessarin::Corlune::LengthPrimitive length;
        length.SetMarks(LumivaneTest::AddLandmarkAt(manager, 0, 0, 0), LumivaneTest::AddLandmarkAt(manager, 1, 0, 0));
        manager.AddPrimitive(length);
        std::string error;
        // The path is made from the same series that is filed below, so the load finds this
        // project for the broken mesh.
        ASSERT_TRUE(OrbelleFile::Write(nullptr, OrbelleSource::MakeProjectFilePath({}, {}, broken), &manager,
                                       Tessarin::Tellarion::PatientRecord(), error))
            << error;
    }
    AddSeries(broken, "ROE^JANE");

    // Whether the deferred update still waits at the moment of deletion varies from run to run.
    // Several attempts make it likelier that the two meet, and each must leave the first scan open
    // and selected.
    for (int attempt = 0; attempt < 5; ++attempt) {
        workflow.Choose(1, 0, 0);
        ASSERT_FALSE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()));
        EXPECT_EQ(source.GetNumberOfScans(), 1) << "attempt " << attempt;
        EXPECT_EQ(workflow.SelectedScan(), 0);
    }
}

}  // namespace
