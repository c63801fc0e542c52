// The main workflow's loading worker: loads of the specimen chosen in the patient browser, their framing of the
// views and slice planes, failed loads, the order of queued jobs, dropped jobs, and the throttle of isosurface
// requests.
#include "../NiftiFixtures.h"
#include "../Support/SourceTestWorkflow.h"
#include "MainWorkflowHost.h"
#include "MessagePump.h"

#include "MainWorkflow/MainWorkflow.h"
#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/SinglePoint.h"
#include "Scan/Scan.h"

#include "App/IWindow.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Platform/Testing.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/WriterLock.h"
#include "UI/CommonDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace {

using LumivaneTest::MainWorkflowHost;
using LumivaneTest::PumpMessagesUntil;
using Tessarin::Tellarion::LocalDatabase;
using Tessarin::Tools::Box3D;
using Work = MainWorkflow::Work;

std::atomic<int32_t> g_now{100000};
int32_t FakeClock()
{
    return g_now.load();
}

const Tessarin::Type::SelectionSet kPlaneSets[3] = {SelectionSet_ISlicingAvatarBehavior::XYSlicePlane(),
                                                    SelectionSet_ISlicingAvatarBehavior::XZSlicePlane(),
                                                    SelectionSet_ISlicingAvatarBehavior::ZYSlicePlane()};

class MainWorkflowWorkerJobs : public LumivaneTest::MainWorkflowSettings {
protected:
    void SetUp() override
    {
        MainWorkflowSettings::SetUp();
        Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
        Platform::Testing::ClearAnswers();
        m_previousClock = MainWorkflow::SetClock(&FakeClock);
        host = std::make_unique<MainWorkflowHost>();
        host->CreateScreenSets();
        for (const auto& set : {SelectionSet_LocalDatabase::PatientList(), SelectionSet_LocalDatabase::PatientStudyList(),
                                SelectionSet_LocalDatabase::PatientSeriesList()})
            host->CreateSelectionSet(set, true, -1, false, false).IsTrue();
        host->onCommand = [this](const Tessarin::Type::CommandID& id) {
            if (id == Command_Workflow::RefreshPatientFolder())
                ++refreshes;
        };
        Main().SetLocalDatabase(&database);
        // The slice-plane behaviour joins the workflow as the layout build attaches it, without views.
        Main().GetSource().AttachWindows(&Main(), nullptr, nullptr, nullptr, nullptr);
        Main().GetWorker().SetTarget(&Main(), &Main().GetSource());
    }
    void TearDown() override
    {
        host.reset();
        MainWorkflow::SetClock(m_previousClock);
        Tessarin::App::IWindow::SetMainThread(0);
        Platform::Testing::ClearAnswers();
        MainWorkflowSettings::TearDown();
    }

    MainWorkflow& Main() { return host->main; }
    OrbelleSource& Source() { return Main().GetSource(); }

    void AddSeries(const Scan::Series& series, const std::string& name)
    {
        LumivaneTest::FileSeriesAsPatient(database, series, name);
    }
    void Choose(int patient)
    {
        host->Select(SelectionSet_LocalDatabase::PatientList(), patient, false).IsTrue();
        host->Select(SelectionSet_LocalDatabase::PatientStudyList(), 0, false).IsTrue();
        host->Select(SelectionSet_LocalDatabase::PatientSeriesList(), 0, false).IsTrue();
    }

    // A job run on the calling thread, as the worker runs it.
    void Run(int32_t kind, LocalDatabase* db)
    {
        Work job(&Main(), kind, db, false);
        Main().GetWorker().OnWork(&Main().GetProgressLink(), job);
    }
    void Start() { ASSERT_TRUE(Main().GetWorker().Start(&Main().GetProgressLink()).IsTrue()); }
    void Queue(int32_t kind) { Main().GetWorker().AddWork(Work(&Main(), kind, &database, false)); }
    // Every job queued so far has run once the fusion export queued behind them has asked for the refresh.
    bool Drain()
    {
        const int before = refreshes.load();
        Queue(Work::kFusionExport);
        return PumpMessagesUntil([&] { return refreshes.load() > before; });
    }
    std::vector<int32_t> QueuedKinds()
    {
        auto& queue = Main().GetWorker().GetWorkQueue();
        Tessarin::Tools::MutexLock lock(&queue, "test");
        std::vector<int32_t> kinds;
        for (auto copy = static_cast<std::queue<Work>&>(queue); !copy.empty(); copy.pop())
            kinds.push_back(copy.front().m_kind);
        return kinds;
    }
    Box3D<float> Bounds()
    {
        Box3D<float> box;
        EXPECT_TRUE(Source().GetDataBounds(box, Main()));
        return box;
    }
    // The slice planes must sit in the middle of the ranges their sets now have.
    void ExpectPlanesInTheMiddle()
    {
        for (const auto& set : kPlaneSets) {
            int minimum = 0, maximum = 0;
            ASSERT_TRUE(Main().GetSelectionSetRange(set, minimum, maximum).IsTrue());
            ASSERT_GT(maximum, 0) << set.GetName();
            EXPECT_EQ(Main().GetSelection(set), maximum / 2) << set.GetName();
        }
    }
    void ExpectViewsFramedOn(const Box3D<float>& box)
    {
        for (Tessarin::UI::IGL* view : Main().GetViews()) {
            Box3D<float> region;
            view->GetRegion(region);
            EXPECT_EQ(region.position, box.position);
            EXPECT_EQ(region.size, box.size);
        }
    }
    int SelectedScan() { return Main().GetSelection(SelectionSet_OrbelleSource::SelectedScan()); }

    std::unique_ptr<MainWorkflowHost> host;
    LumivaneTest::SpecimenFiles files;
    LocalDatabase database;
    std::atomic<int> refreshes{0};

private:
    MainWorkflow::ClockFunction m_previousClock = nullptr;
};

TEST_F(MainWorkflowWorkerJobs, ALoadSelectsTheScanFramesTheViewsAndCentresThePlanesAgainOnASecondLoad)
{
    AddSeries(files.DicomSeries(5), "DOE^JOHN");
    Choose(0);
    Run(Work::kLoad, &database);
    ASSERT_EQ(Source().GetNumberOfScans(), 1);
    EXPECT_EQ(SelectedScan(), 0);
    const Box3D<float> bounds = Bounds();
    EXPECT_GT(bounds.size.z, 0.0f);
    ExpectViewsFramedOn(bounds);
    ExpectPlanesInTheMiddle();

    // The same series again: the open scan is selected and still framed and centred.
    for (const auto& set : kPlaneSets)
        Main().Select(set, 0, true).IsTrue();
    for (Tessarin::UI::IGL* view : Main().GetViews())
        view->SetRegion(Box3D<float>(1, 2, 3, 4, 5, 6));
    Run(Work::kLoad, &database);
    EXPECT_EQ(Source().GetNumberOfScans(), 1);
    EXPECT_EQ(SelectedScan(), 0);
    ExpectViewsFramedOn(bounds);
    ExpectPlanesInTheMiddle();
}

// What a listener of the three slice planes finds them at each time one of them is announced.
class PlaneAnnouncements : public Tessarin::Workflow::SelectionContextListener {
public:
    explicit PlaneAnnouncements(MainWorkflow& workflow) : m_workflow(workflow)
    {
        SetContext(&workflow);
        for (const auto& set : kPlaneSets)
            ListenTo(set).IsTrue();
    }
    void OnSelectionChange(const Tessarin::Type::SelectionSet&, int) override
    {
        std::vector<int> planes;
        for (const auto& set : kPlaneSets)
            planes.push_back(m_workflow.GetSelection(set));
        seen.push_back(planes);
    }
    std::vector<std::vector<int>> seen;

private:
    MainWorkflow& m_workflow;
};

// The framing moves all three planes before any of them is announced: a view told of the first plane would
// otherwise be drawn, and the toolbars refreshed, for a position the other two planes leave at once.
TEST_F(MainWorkflowWorkerJobs, AFramingAnnouncesThePlanesOnceAllThreeStandInTheMiddle)
{
    AddSeries(files.DicomSeries(5), "DOE^JOHN");
    Choose(0);
    Run(Work::kLoad, &database);
    ASSERT_EQ(Source().GetNumberOfScans(), 1);
    for (const auto& set : kPlaneSets)
        Main().Select(set, 0, true).IsTrue();

    PlaneAnnouncements announcements(Main());
    Run(Work::kLoad, &database);
    ExpectPlanesInTheMiddle();
    std::vector<int> middle;
    for (const auto& set : kPlaneSets)
        middle.push_back(Main().GetSelection(set));
    ASSERT_FALSE(announcements.seen.empty());
    for (const std::vector<int>& planes : announcements.seen)
        EXPECT_EQ(planes, middle);
}

// A series with a gap (slices 0 to 2 and 10 to 13, 1 mm apart) is two sections whose middle plane would fall
// in the gap and show nothing: the axial plane opens in a section, the other planes in the middle.
TEST_F(MainWorkflowWorkerJobs, ASeriesWithAGapOpensWithItsAxialSliceInASection)
{
    std::vector<std::string> names;
    for (int z : {0, 1, 2, 10, 11, 12, 13}) {
        names.push_back("gap" + std::to_string(z) + ".dcm");
        files.folder.Write(names.back(), LumivaneTest::MakeSlice(LumivaneTest::CtTags(4, 4, double(z), z + 1),
                                                                 LumivaneTest::Words(std::vector<int>(16, 500))));
    }
    AddSeries(files.SeriesOf(names), "GAP^SERIES");
    Choose(0);
    Run(Work::kLoad, &database);
    ASSERT_EQ(Source().GetNumberOfScans(), 1);
    int minimum = -1, maximum = -1;
    ASSERT_TRUE(Main().GetSelectionSetRange(kPlaneSets[0], minimum, maximum).IsTrue());
    ASSERT_EQ(maximum, 13);
    const int axial = Main().GetSelection(kPlaneSets[0]);
    EXPECT_TRUE(axial <= 2 || axial >= 10) << "axial slice " << axial << " lies in the gap";
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(Main().GetSelectionSetRange(kPlaneSets[i], minimum, maximum).IsTrue());
        EXPECT_EQ(Main().GetSelection(kPlaneSets[i]), maximum / 2) << kPlaneSets[i].GetName();
    }
}

TEST_F(MainWorkflowWorkerJobs, ALoadThatEndsLeavesTheProgressBarEmpty)
{
    Main().GetProgressLink().SetWorkflow(&Main(), SelectionSet_MainWorkflow::WorkflowProgress());
    AddSeries(files.DicomSeries(5), "DOE^JOHN");
    Choose(0);
    Run(Work::kLoad, &database);
    ASSERT_EQ(Source().GetNumberOfScans(), 1);
    EXPECT_EQ(Main().GetSelection(SelectionSet_MainWorkflow::WorkflowProgress()), 0);
}

// The sample specimen that `make run` opens, made by scripts/make-sample-series.py: 96 axial slices 1 mm apart of
// 128 x 128 samples at 0.75 mm, a 96 mm cube, so each of the three planes steps through 96 positions.
TEST_F(MainWorkflowWorkerJobs, TheSampleSpecimenLoadsWithAPlanePerMillimetre)
{
    std::vector<std::string> slices;
    for (const auto& entry : std::filesystem::directory_iterator(LUMIVANE_SAMPLE_DIR "/ct"))
        slices.push_back(entry.path().string());
    ASSERT_EQ(slices.size(), 96u);
    std::sort(slices.begin(), slices.end());
    AddSeries(LumivaneTest::SeriesOfFiles(slices), "SAMPLE^SPECIMEN");
    Choose(0);
    Run(Work::kLoad, &database);
    ASSERT_EQ(Source().GetNumberOfScans(), 1);
    EXPECT_EQ(SelectedScan(), 0);
    const Box3D<float> bounds = Bounds();
    EXPECT_NEAR(bounds.size.x, 96.0f, 1.0f);
    EXPECT_NEAR(bounds.size.y, 96.0f, 1.0f);
    EXPECT_NEAR(bounds.size.z, 96.0f, 1.0f);
    ExpectViewsFramedOn(bounds);
    for (const auto& set : kPlaneSets) {
        int minimum = -1, maximum = -1;
        ASSERT_TRUE(Main().GetSelectionSetRange(set, minimum, maximum).IsTrue());
        EXPECT_EQ(minimum, 0) << set.GetName();
        EXPECT_EQ(maximum, 95) << set.GetName();
    }
    ExpectPlanesInTheMiddle();
}

TEST_F(MainWorkflowWorkerJobs, AScanWithoutVolumeLeavesThePlaneSetsUnselected)
{
    AddSeries(files.MeshFile("t.stl", 4, 5, 6), "MESH^ONLY");
    Choose(0);
    Run(Work::kLoad, &database);
    ASSERT_EQ(Source().GetNumberOfScans(), 1);
    for (const auto& set : kPlaneSets)
        EXPECT_EQ(Main().GetSelection(set), -1) << set.GetName();
}

TEST_F(MainWorkflowWorkerJobs, UntargetedJobsLoadsWithoutDatabaseAndExportsDoNothing)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    Choose(0);
    Main().Select(SelectionSet_MainWorkflow::Tab(), 3, true).IsTrue();
    Run(Work::kLoad, nullptr);
    Run(Work::kExportLandmarks, &database);
    Run(Work::kExportSurface, &database);
    Run(99, &database);
    MainWorkflow::MyWorkerThread untargeted;
    for (int32_t kind = Work::kLoad; kind <= Work::kFusionExport; ++kind) {
        Work job(&Main(), kind, &database, false);
        untargeted.OnWork(&Main().GetProgressLink(), job);
    }
    EXPECT_EQ(Source().GetNumberOfScans(), 0);
    EXPECT_EQ(refreshes.load(), 0);
    EXPECT_EQ(Main().GetSelection(SelectionSet_MainWorkflow::Tab()), 3);

    Run(Work::kFusionExport, nullptr);
    EXPECT_EQ(refreshes.load(), 1) << "the fusion export asks the browser to look at its folder once";
}

// The series' files went away after the browser listed them (moved to another folder): the one box says so, and
// the browser is asked once to read its folder again.
TEST_F(MainWorkflowWorkerJobs, AFailedLoadSaysSoWithoutOwnerAndGoesBackToTheFirstTab)
{
    const Scan::Series series = files.DicomSeries(3);
    AddSeries(series, "DOE^JOHN");
    for (const auto& file : series.GetSortedFiles())
        std::filesystem::remove(file.GetFullPath());
    Choose(0);
    Main().Select(SelectionSet_MainWorkflow::Tab(), 3, true).IsTrue();
    Platform::Testing::QueueButtonAnswer(IDOK);
    Start();
    const int before = refreshes.load();
    Queue(Work::kLoad);
    Queue(Work::kFusionExport);
    // The load's refresh, then the export's behind it.
    ASSERT_TRUE(PumpMessagesUntil([&] { return refreshes.load() == before + 2; }));

    EXPECT_EQ(Source().GetNumberOfScans(), 0);
    EXPECT_EQ(Main().GetSelection(SelectionSet_MainWorkflow::Tab()), 0);
    // Nothing of the load stays in the status line.
    std::string status = "unread";
    Tessarin::Workflow::SelectionContextState state;
    EXPECT_TRUE(Main().GetProgressLink().Get(state, Datum_ProgressLink::StatusText(), status));
    EXPECT_EQ(status, "");
    // One box, the reader's reason; no second one after it.
    const auto box = Platform::Testing::LastMessageBox();
    EXPECT_EQ(box.text, "The 3 files of the series, the first of them " +
                            series.GetSortedFiles().front().GetFullPath() +
                            ", are no longer there: they were moved or deleted after the specimen folder was read. "
                            "The folder is read again.");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.type & 0xF, Tessarin::UI::MessageBoxStyleOf(1) & 0xF);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
}

// A time series refused by its reader while another specimen is open: the reader's reason, then the failure, and
// the open specimen stays the one shown, with nothing of the refused load left in the status line.
TEST_F(MainWorkflowWorkerJobs, ARefusedVolumeSaysWhyAndLeavesTheOpenSpecimenShown)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    NiftiFixtures::NiftiFile timeSeries;
    timeSeries.dims[0] = 4;
    timeSeries.magic = "ni1";
    timeSeries.Counting(0);
    files.folder.Write("series.hdr", timeSeries.Header());
    files.folder.Write("series.img", timeSeries.Voxels());
    AddSeries(files.SeriesOf({"series.hdr"}), "SERIES^TIME");
    Choose(0);
    Run(Work::kLoad, &database);
    ASSERT_EQ(Source().GetNumberOfScans(), 1);
    const int open = SelectedScan();

    Choose(1);
    Main().Select(SelectionSet_MainWorkflow::Tab(), 3, true).IsTrue();
    Platform::Testing::QueueButtonAnswer(IDOK);
    Platform::Testing::QueueButtonAnswer(IDOK);
    Run(Work::kLoad, &database);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "one box: the reader's, no second one for the failure";
    EXPECT_EQ(refreshes.load(), 0) << "the refused file is still there: the browser's list stands";
    Platform::Testing::ClearAnswers();
    EXPECT_EQ(Platform::Testing::LastMessageBox().text.rfind("NiFTI/Analyze dimensions are (4).", 0), 0u);
    EXPECT_EQ(Source().GetNumberOfScans(), 1);
    EXPECT_EQ(SelectedScan(), open);
    std::string status = "unread";
    Tessarin::Workflow::SelectionContextState state;
    EXPECT_TRUE(Main().GetProgressLink().Get(state, Datum_ProgressLink::StatusText(), status));
    EXPECT_EQ(status, "");
}

TEST_F(MainWorkflowWorkerJobs, JobsQueuedDuringALoadRunAfterItInTheirOrder)
{
    AddSeries(files.DicomSeries(3, "a"), "DOE^JOHN");
    AddSeries(files.DicomSeries(4, "b"), "ROE^JANE");
    Choose(0);
    Start();
    {
        // The load waits for the data source's lock, busy, until the test lets it go.
        Tessarin::Tools::WriterLock gate(static_cast<Tessarin::Workflow::DataContext*>(&Source()), "test");
        Queue(Work::kLoad);
        ASSERT_TRUE(PumpMessagesUntil([&] { return Source().IsBusy() && Main().GetWorker().IsBusy(); }));
        Choose(1);
        Queue(Work::kLoad);
        Main().Save();
        Main().SaveAll();
        EXPECT_EQ(QueuedKinds(), (std::vector<int32_t>{Work::kLoad, Work::kSave, Work::kSaveAll}));
    }
    ASSERT_TRUE(Drain());

    // The second load read the browser's choice when it ran: both specimens are open, the second selected, and
    // the saves found both.
    ASSERT_EQ(Source().GetNumberOfScans(), 2);
    EXPECT_EQ(SelectedScan(), 1);
    EXPECT_FALSE(Source().IsDirty(Main()));
    Scan* scan = Source().GetScan(Main());
    ASSERT_NE(scan, nullptr);
    EXPECT_TRUE(std::filesystem::exists(scan->GetProjectPath().GetFullPath()));
    ExpectViewsFramedOn(Bounds());
}

TEST_F(MainWorkflowWorkerJobs, IsosurfaceRequestsAreThrottledFromConstructionOnAndCarryTheirSetting)
{
    const int32_t made = g_now.load();
    IsoSurfaceSetting setting;
    setting.id = 7;
    setting.isoValue = 500;
    setting.name = "bone";
    setting.red = 200;

    // Without a volume nothing is queued and the time stays.
    g_now = made + 5000;
    Main().QueueIsosurfaceExtraction(400.0f, false, setting);
    EXPECT_TRUE(QueuedKinds().empty());
    EXPECT_EQ(Main().GetLastIsoRequestTime(), made);

    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    Choose(0);
    Run(Work::kLoad, &database);
    ASSERT_TRUE(Source().HasVolume(Main()));

    struct Step {
        int32_t after;
        bool taken;
        // What the main screen tells of the wait just before the request.
        int32_t wait;
    };
    // Milliseconds after construction: the first queued request starts the next 2000 ms; one within them waits,
    // and a request once they are over is queued at once in place of the one waiting: without a value of its
    // own, a request stands for those of its burst.
    const Step steps[] = {{1000, false, 1001}, {2000, false, 1}, {2001, true, 0},
                          {3001, false, 1001}, {4001, false, 1}, {4501, true, 0}};
    size_t expected = 0;
    for (const Step& step : steps) {
        g_now = made + step.after;
        EXPECT_EQ(Main().GetIsoRequestWait(), step.wait) << step.after;
        Main().QueueIsosurfaceExtraction(300.0f, true, setting);
        expected += step.taken ? 1 : 0;
        EXPECT_EQ(QueuedKinds().size(), expected) << step.after;
        EXPECT_EQ(Main().GetPostponedIsoRequestCount(), step.taken ? 0u : 1u) << step.after;
    }
    EXPECT_EQ(Main().GetLastIsoRequestTime(), made + 4501);

    // A burst within the wait: the last of it is queued once the throttle's clock says the wait is over, and only
    // then.
    for (const int32_t id : {8, 9}) {
        g_now = made + 4501 + 100 * id;
        setting.id = id;
        Main().QueueIsosurfaceExtraction(300.0f, true, setting);
    }
    EXPECT_EQ(QueuedKinds().size(), expected);
    g_now = made + 4501 + 2001;
    ASSERT_TRUE(PumpMessagesUntil([&] { return QueuedKinds().size() == expected + 1; }))
        << "the burst's last is never queued";
    EXPECT_EQ(Main().GetPostponedIsoRequestCount(), 0u);
    EXPECT_EQ(Main().GetLastIsoRequestTime(), made + 4501 + 2001);
    {
        auto& queue = Main().GetWorker().GetWorkQueue();
        Tessarin::Tools::MutexLock lock(&queue, "test");
        EXPECT_EQ(queue.back().m_setting.id, 9);
    }
    ++expected;
    setting.id = 7;

    // Unthrottled: always queued, straight after the last.
    Main().QueueIsosurfaceExtraction(650.0f, false, setting);
    EXPECT_EQ(QueuedKinds().size(), expected + 1);
    Work last;
    {
        auto& queue = Main().GetWorker().GetWorkQueue();
        Tessarin::Tools::MutexLock lock(&queue, "test");
        last = queue.back();
    }
    EXPECT_EQ(last.m_kind, Work::kExtractIsosurface);
    EXPECT_EQ(last.m_target, &Main());
    EXPECT_EQ(last.m_localDatabase, &database);
    EXPECT_TRUE(last.m_fromSetting);
    EXPECT_EQ(last.m_setting.id, 7);
    EXPECT_EQ(last.m_setting.name, "bone");
    EXPECT_EQ(last.m_setting.red, 200);
    Scan* scan = Source().GetScan(Main());
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->GetIsoHoverValue(), 650.0f);

    // The queued extractions run on the worker and make surfaces.
    Start();
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(Source().HasSurface(Main()));
}

// Ctrl+clicks on the histogram panel, each at its own value, as the 3-D view sends them: the value, then the
// command.
TEST_F(MainWorkflowWorkerJobs, EveryCtrlClickOfItsOwnValueIsServedInItsTurnAndMakesItsSurface)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    Choose(0);
    Run(Work::kLoad, &database);
    ASSERT_TRUE(Source().HasVolume(Main()));
    std::vector<int32_t> before;
    Source().GetScan(Main())->GetSurfaceIDs(before);
    const auto ctrlClick = [&](float value) {
        Source().AskIsoSurfaceAt(value);
        Main().OnCommand(Command_MainWorkflow::ExtractIsoSurface());
    };
    const auto queuedValues = [&] {
        auto& queue = Main().GetWorker().GetWorkQueue();
        Tessarin::Tools::MutexLock lock(&queue, "test");
        std::vector<float> values;
        for (auto copy = static_cast<std::queue<Work>&>(queue); !copy.empty(); copy.pop())
            values.push_back(copy.front().m_isoValue.value_or(-1.0f));
        return values;
    };

    // Three values clicked within 2000 ms, each a double click: the first is queued at once, the others wait in
    // their order, and a double click's second click merges with its first, queued or waiting. The second comes
    // while the worker extracts the first surface, which holds the source busy.
    const int32_t start = Main().GetLastIsoRequestTime() + 2001;
    g_now = start;
    ctrlClick(300.0f);
    ctrlClick(300.0f);
    g_now = start + 300;
    {
        const OrbelleSource::BusyScope extracting(Source());
        ctrlClick(400.0f);
        ctrlClick(400.0f);
    }
    g_now = start + 600;
    ctrlClick(500.0f);
    ctrlClick(500.0f);
    EXPECT_EQ(queuedValues(), (std::vector<float>{300.0f}));
    EXPECT_EQ(Main().GetPostponedIsoRequestCount(), 2u);

    // Each waits its own 2000 ms after the one before it, by the throttle's clock.
    g_now = start + 2001;
    ASSERT_TRUE(PumpMessagesUntil([&] { return queuedValues().size() == 2; })) << "the second click is never queued";
    EXPECT_EQ(queuedValues(), (std::vector<float>{300.0f, 400.0f}));
    EXPECT_EQ(Main().GetLastIsoRequestTime(), start + 2001);
    EXPECT_EQ(Main().GetPostponedIsoRequestCount(), 1u) << "the third value waits its own turn";
    g_now = start + 4002;
    ASSERT_TRUE(PumpMessagesUntil([&] { return queuedValues().size() == 3; })) << "the third click is never queued";
    EXPECT_EQ(queuedValues(), (std::vector<float>{300.0f, 400.0f, 500.0f}));
    EXPECT_EQ(Main().GetPostponedIsoRequestCount(), 0u);

    // The worker makes the three surfaces, in the order clicked, after those the load made.
    Start();
    ASSERT_TRUE(Drain());
    Tessarin::Tools::ReaderLock lock(Source().GetScansLock(), "test");
    Scan* scan = Source().GetScan(Main());
    ASSERT_NE(scan, nullptr);
    std::vector<int32_t> ids;
    scan->GetSurfaceIDs(ids);
    ASSERT_GE(ids.size(), before.size() + 3);
    std::vector<int> values;
    for (size_t i = before.size(); i < ids.size(); ++i) {
        int value = 0;
        EXPECT_TRUE(scan->GetSurfaceIsoValue(ids[i], value));
        values.push_back(value);
    }
    EXPECT_EQ(values, (std::vector<int>{300, 400, 500}));
}


TEST_F(MainWorkflowWorkerJobs, ExportJobsWriteTheChosenFilesAndTheFusionExportRefreshesTheBrowserAfterIt)
{
    // The surface export writes the selected surface.
    Scan::CreateSelectionSets(*host, Tessarin::Type::CallerID());
    AddSeries(files.DicomSeries(3, "a"), "DOE^JOHN");
    AddSeries(files.DicomSeries(3, "b"), "ROE^JANE");
    AddSeries(files.MeshFile("t.stl", 4, 5, 6), "MESH^ONLY");
    for (int patient : {0, 1, 2}) {
        Choose(patient);
        Run(Work::kLoad, &database);
    }
    ASSERT_EQ(Source().GetNumberOfScans(), 3);
    Main().Select(SelectionSet_OrbelleSource::SelectedScan(), 0, true).IsTrue();
    OrbelleLandmarkManager* manager = Source().GetLandmarkManager(Main());
    ASSERT_NE(manager, nullptr);
    SinglePoint point;
    point.SetMark(0, LumivaneTest::AddLandmarkAt(*manager, 1.0f, 1.0f, 1.0f));
    manager->AddPrimitive(point);
    // The stack of the fusion export is complete when the browser is asked to look at its folder.
    LumivaneTest::TempFolder out;
    std::atomic<bool> stackBeforeRefresh{false};
    host->onCommand = [&](const Tessarin::Type::CommandID& id) {
        if (id != Command_Workflow::RefreshPatientFolder())
            return;
        if (std::filesystem::exists(out.File("fused.tif")))
            stackBeforeRefresh = true;
        ++refreshes;
    };
    Start();

    Platform::Testing::QueueFileAnswer({out.File("marks.csv")});
    Queue(Work::kExportLandmarks);
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(std::filesystem::exists(out.File("marks.csv")));

    Main().Select(SelectionSet_OrbelleSource::SelectedScan(), 2, true).IsTrue();
    Platform::Testing::QueueFileAnswer({out.File("mesh.ply")});
    Queue(Work::kExportSurface);
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(std::filesystem::exists(out.File("mesh.ply")));

    Main().Select(SelectionSet_OrbelleSource::FusionAtlas(), 0, true).IsTrue();
    Main().Select(SelectionSet_OrbelleSource::FusionOpen(), 1, true).IsTrue();
    Source().GetFusion().FusionMoveRight(&Main());
    ASSERT_TRUE(Source().GetFusion().CanFusionExport(&Main()));
    Platform::Testing::QueueFileAnswer({out.File("fused.tif")});
    const int before = refreshes.load();
    Queue(Work::kFusionExport);
    ASSERT_TRUE(PumpMessagesUntil([&] { return refreshes.load() > before; }));
    EXPECT_EQ(refreshes.load(), before + 1);
    EXPECT_TRUE(stackBeforeRefresh.load());
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u) << "each job asked for its file";
}

}  // namespace

// ---- reactions to selection changes ----

namespace {

namespace LM = SelectionSet_OrbelleLandmarkManager;

// The landmark panel's sets and the application's tabs beside the screen's, as the landmark managers and the
// sharing-service workflow create them.
class MainWorkflowReactions : public MainWorkflowWorkerJobs {
protected:
    void SetUp() override
    {
        MainWorkflowWorkerJobs::SetUp();
        OrbelleLandmarkManager::CreateSelectionSets(*host, Tessarin::Type::CallerID());
        Scan::CreateSelectionSets(*host, Tessarin::Type::CallerID());
        host->CreateSelectionSet(SelectionSet_Workflow::ApplicationTabs(), true, -1, true, true).IsTrue();
    }

    // The selected scan's manager; the tests that use it run no job meanwhile.
    OrbelleLandmarkManager& Manager()
    {
        OrbelleLandmarkManager* manager = Source().GetLandmarkManager(Main());
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    template <typename Kind>
    Kind& PrimitiveOf(int32_t id)
    {
        auto* primitive = dynamic_cast<Kind*>(Manager().GetPrimitive(id));
        EXPECT_NE(primitive, nullptr);
        return *primitive;
    }

    std::vector<int> Picks()
    {
        std::vector<int> picks;
        for (const auto& set : {LM::LandmarkRed(), LM::LandmarkWhite(), LM::LandmarkBlue(), LM::LandmarkGreen()})
            picks.push_back(Main().GetSelection(set));
        return picks;
    }
    void SelectLandmark(int landmark)
    {
        if (landmark == -1)
            Main().UnSelectAll(SelectionSet_LandmarkManager::Landmark(), true, true).IsTrue();
        else
            Main().Select(SelectionSet_LandmarkManager::Landmark(), landmark, true).IsTrue();
    }
    int Configuration() { return Main().GetSelection(SelectionSet_MainWorkflowBase::ActiveConfiguration()); }
    void LoadTwoScans()
    {
        AddSeries(files.DicomSeries(3, "a"), "DOE^JOHN");
        AddSeries(files.DicomSeries(6, "b"), "ROE^JANE");
        Choose(0);
        Run(Work::kLoad, &database);
        Choose(1);
        Run(Work::kLoad, &database);
        ASSERT_EQ(Source().GetNumberOfScans(), 2);
    }
    bool SelectScan(int id) { return Main().Select(SelectionSet_OrbelleSource::SelectedScan(), id, true).IsTrue(); }
    MultiSlicingBehavior::AvatarData Planes()
    {
        MultiSlicingBehavior::AvatarData data;
        EXPECT_NE(Main().GetSlicingBehavior(), nullptr);
        if (Main().GetSlicingBehavior() != nullptr) {
            EXPECT_TRUE(Main().GetSlicingBehavior()->GetSelectedActiveData(data));
        }
        return data;
    }
};

}  // namespace

TEST_F(MainWorkflowReactions, EditLandmarksQueuesPicksInColourOrderAndOtherModesLeaveThem)
{
    Main().Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 4, true).IsTrue();
    struct Step {
        int landmark;
        std::vector<int> picks;
    };
    const Step steps[] = {
        {10, {10, -1, -1, -1}}, {11, {10, 11, -1, -1}}, {12, {10, 11, 12, -1}}, {13, {10, 11, 12, 13}},
        {14, {11, 12, 13, 14}}, {-1, {11, 12, 13, 14}}, {15, {12, 13, 14, 15}},
    };
    for (const Step& step : steps) {
        SelectLandmark(step.landmark);
        EXPECT_EQ(Picks(), step.picks) << step.landmark;
    }
    // An emptied selection fills no empty pick either.
    Main().UnSelectAll(LM::LandmarkWhite(), true, true).IsTrue();
    SelectLandmark(-1);
    EXPECT_EQ(Picks(), (std::vector<int>{12, -1, 14, 15}));

    // Another mode empties the picks and shows the landmark points; in "Add Curve" a landmark takes no pick.
    Main().UnSelect(SelectionSet_ViewOptions::ViewOptions(), 105, true).IsTrue();
    Main().Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2, true).IsTrue();
    EXPECT_EQ(Picks(), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_TRUE(Main().IsSelected(SelectionSet_ViewOptions::ViewOptions(), 105).IsTrue());
    Main().Select(LM::LandmarkToBeAdded(), 1, true).IsTrue();
    SelectLandmark(20);
    EXPECT_EQ(Picks(), (std::vector<int>{-1, -1, -1, -1}));
}

TEST_F(MainWorkflowReactions, ThePrimitiveClassAndTheLandmarksTabShowTheLandmarkPanelsConfiguration)
{
    const std::pair<int, int> classes[] = {{2, 9}, {3, 10}, {4, 11}, {5, 11}, {6, 11}, {1, 8}, {-1, 8}};
    for (const auto& [primitiveClass, configuration] : classes) {
        Main().Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 0, true).IsTrue();
        Main().Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), 7, true).IsTrue();
        if (primitiveClass == -1)
            Main().UnSelectAll(LM::PrimitiveClass(), true, true).IsTrue();
        else
            Main().Select(LM::PrimitiveClass(), primitiveClass, true).IsTrue();
        EXPECT_EQ(Configuration(), configuration) << primitiveClass;
        EXPECT_EQ(Main().GetEditConfiguration(), configuration) << primitiveClass;
        EXPECT_EQ(Main().GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), -1) << primitiveClass;
    }

    Main().Select(LM::PrimitiveClass(), 3, true).IsTrue();
    Main().Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 0, true).IsTrue();
    Main().Select(SelectionSet_MainWorkflow::Tab(), 3, true).IsTrue();
    EXPECT_EQ(Configuration(), 0) << "another tab leaves the configuration";
    Main().Select(SelectionSet_MainWorkflow::Tab(), 4, true).IsTrue();
    EXPECT_EQ(Configuration(), 10);
}

TEST_F(MainWorkflowReactions, TheFusionTabAndANewAtlasSelectTheAtlasScan)
{
    LoadTwoScans();
    SelectScan(0);
    Main().Select(SelectionSet_MainWorkflow::Tab(), 6, true).IsTrue();
    EXPECT_EQ(SelectedScan(), 0) << "no atlas, no change";

    Main().Select(SelectionSet_OrbelleSource::FusionAtlas(), 1, true).IsTrue();
    EXPECT_EQ(SelectedScan(), 1);
    SelectScan(0);
    Main().Select(SelectionSet_MainWorkflow::Tab(), 2, true).IsTrue();
    Main().Select(SelectionSet_MainWorkflow::Tab(), 6, true).IsTrue();
    EXPECT_EQ(SelectedScan(), 1);
}

TEST_F(MainWorkflowReactions, EachScanComesBackWithItsOwnSlicePlanesAndAFirstSelectionWithTheDefaults)
{
    LoadTwoScans();
    MultiSlicingBehavior* slicing = Main().GetSlicingBehavior();
    ASSERT_NE(slicing, nullptr);
    ASSERT_TRUE(SelectScan(0));
    const Box3D<float> boundsA = Bounds();
    ExpectViewsFramedOn(boundsA);

    // Scan A's planes turned and moved, then B is shown: B's defaults for its own bounds.
    Tessarin::Tools::Frame3D<float> turned({1.0f, 0.5f, 0.25f}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(slicing->SetAvatarFrame(turned, Tessarin::Tools::Point3D<float>(0.5f, 0.5f, 1.0f)));
    ASSERT_TRUE(SelectScan(1));
    const Box3D<float> boundsB = Bounds();
    ExpectViewsFramedOn(boundsB);
    EXPECT_EQ(Planes().frame.xAxis, (Tessarin::Tools::Point3D<float>(1, 0, 0))) << "B starts on the axes";
    EXPECT_EQ(Main().GetScanViewStates().count(0), 1u);

    // A again: its turned planes come back over the defaults of its bounds.
    ASSERT_TRUE(SelectScan(0));
    ExpectViewsFramedOn(boundsA);
    const auto planes = Planes();
    EXPECT_EQ(planes.frame.origin, turned.origin);
    EXPECT_EQ(planes.frame.xAxis, turned.xAxis);
    EXPECT_EQ(planes.frame.yAxis, turned.yAxis);

    // A change that validation refuses keeps the selection; the departing scan's view was kept, harmlessly.
    host->approve = false;
    EXPECT_FALSE(SelectScan(1));
    host->approve = true;
    EXPECT_EQ(SelectedScan(), 0);
    EXPECT_EQ(Main().GetScanViewStates().size(), 2u);
}

TEST_F(MainWorkflowReactions, WithNoScanLeftTheApplicationGoesBackToItsSpecimenBrowser)
{
    LoadTwoScans();
    Main().Select(SelectionSet_Workflow::ApplicationTabs(), 3, true).IsTrue();
    for (Tessarin::UI::IGL* view : Main().GetViews())
        view->SetRegion(Box3D<float>(1, 2, 3, 4, 5, 6));
    Source().FreeMemory();
    Main().UnSelectAll(SelectionSet_OrbelleSource::SelectedScan(), true, true).IsTrue();
    EXPECT_EQ(Main().GetSelection(SelectionSet_Workflow::ApplicationTabs()), 0);
    ExpectViewsFramedOn(Box3D<float>(1, 2, 3, 4, 5, 6));
    EXPECT_TRUE(Main().GetScanViewStates().empty()) << "the closed scans' views are forgotten";
}

TEST_F(MainWorkflowReactions, LandmarkAndPrimitiveChoicesReachTheSourceAndOnlyThePanelsEditsReachThePrimitive)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    Choose(0);
    Run(Work::kLoad, &database);
    const Box3D<float> bounds = Bounds();
    const Tessarin::Tools::Point3D<float> inside(bounds.position.x + bounds.size.x / 4,
                                                 bounds.position.y + bounds.size.y / 4,
                                                 bounds.position.z + bounds.size.z / 2);
    const int32_t alone = LumivaneTest::AddLandmarkAt(Manager(), inside.x, inside.y, inside.z);
    SinglePoint single;
    single.SetMark(0, alone);
    const int32_t point = Manager().AddPrimitive(single);
    Curve made;
    for (float x : {1.0f, 2.0f, 3.0f})
        made.AppendMark(LumivaneTest::AddLandmarkAt(Manager(), x, 1.0f, 0.0f));
    const int32_t curve = Manager().AddPrimitive(made);
    PrimitiveOf<Curve>(curve).SetDensityPerSegment(7);

    // A chosen landmark: the planes cross at it and the smallest primitive on it is selected.
    Main().Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 1, true).IsTrue();
    SelectLandmark(alone);
    EXPECT_EQ(Planes().frame.origin, inside);
    EXPECT_EQ(Main().GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), point);
    // A moved landmark: the planes follow it again.
    Main().GetSlicingBehavior()->SetAvatarPoint(bounds.position);
    Main().OnDataChange(Datum_LandmarkManager::Landmark());
    EXPECT_EQ(Planes().frame.origin, inside);

    // A chosen curve shows its density; the "Landmarks" tab shows the panel of its class.
    Main().Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve, true).IsTrue();
    EXPECT_EQ(Main().GetSelection(LM::DensityX()), 7);
    Main().Select(SelectionSet_MainWorkflow::Tab(), 4, true).IsTrue();
    EXPECT_EQ(Main().GetSelection(LM::PrimitiveClass()), 2);
    EXPECT_EQ(Configuration(), 9);

    // Values written without the panel's caller stay out of the primitive; the panel's own reach it.
    Main().Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve, true).IsTrue();
    Main().Select(LM::DensityX(), 4, true).IsTrue();
    Main().Select(LM::MissingData(), 1, true).IsTrue();
    EXPECT_EQ(PrimitiveOf<Curve>(curve).GetDensityPerSegment(), 7);
    EXPECT_FALSE(PrimitiveOf<Curve>(curve).IsAnyLandmarkMissing(Manager()));
    Main().UnSelectAll(LM::MissingData(), true, true).IsTrue();
    const auto panel = CallerID_MainWorkflow::FromEditUI();
    Main().Select(LM::DensityX(panel), 5, true).IsTrue();
    Main().Select(LM::MissingData(panel), 1, true).IsTrue();
    EXPECT_EQ(PrimitiveOf<Curve>(curve).GetDensityPerSegment(), 5);
    EXPECT_TRUE(PrimitiveOf<Curve>(curve).IsAnyLandmarkMissing(Manager()));

    // The size step reaches the selected scan's landmarks.
    Main().Select(SelectionSet_LandmarkManager::LandmarkSize(), 10, true).IsTrue();
    EXPECT_EQ(Manager().GetLandmarkSizeFactor(), Tessarin::Corlune::LandmarkManager::SizeFactorOfStep(10));
}

// A suite of its own, which also runs under ThreadSanitizer.
TEST_F(MainWorkflowReactions, InAddCurveAPickedLandmarkJoinsTheCurveOnlyWhileOneIsToBeAdded)
{
    AddSeries(files.DicomSeries(3), "DOE^JOHN");
    Choose(0);
    Run(Work::kLoad, &database);
    const int32_t first = LumivaneTest::AddLandmarkAt(Manager(), 1.0f, 1.0f, 0.0f);
    const int32_t moving = LumivaneTest::AddLandmarkAt(Manager(), 2.0f, 1.0f, 0.0f);
    const int32_t picked = LumivaneTest::AddLandmarkAt(Manager(), 3.0f, 2.0f, 0.0f);
    const int32_t other = LumivaneTest::AddLandmarkAt(Manager(), 4.0f, 2.0f, 0.0f);
    Curve entered;
    entered.AppendMark(first);
    entered.AppendMark(moving);
    const int32_t curve = Manager().AddPrimitive(entered);
    Main().Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2, true).IsTrue();
    Main().Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve, true).IsTrue();

    Main().Select(LM::LandmarkToBeAdded(), moving, true).IsTrue();
    SelectLandmark(picked);
    EXPECT_EQ(PrimitiveOf<Curve>(curve).GetMarks(), (std::vector<int32_t>{first, picked, moving}));
    Main().UnSelectAll(LM::LandmarkToBeAdded(), true, true).IsTrue();
    Main().Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve, true).IsTrue();
    SelectLandmark(other);
    EXPECT_EQ(PrimitiveOf<Curve>(curve).GetMarks(), (std::vector<int32_t>{first, picked, moving}));
    EXPECT_EQ(Picks(), (std::vector<int>{-1, -1, -1, -1}));
}

namespace {
class MainWorkflowWorkerBesideReactions : public MainWorkflowReactions {};
}  // namespace

TEST_F(MainWorkflowWorkerBesideReactions, LoadsRunBesideSelectionChangesOnTheMainThread)
{
    AddSeries(files.DicomSeries(4, "a"), "DOE^JOHN");
    AddSeries(files.DicomSeries(5, "b"), "ROE^JANE");
    Start();
    for (int patient : {0, 1, 0}) {
        Choose(patient);
        Queue(Work::kLoad);
        // The unit, size and landmark changes reach the selected scan's landmark manager, which a load replaces
        // while it fills a new scan.
        for (int i = 0; i < 20; ++i) {
            Main().Select(SelectionSet_MainWorkflow::Tab(), i % 2 == 0 ? 4 : 1, true).IsTrue();
            Main().Select(SelectionSet_ViewOptions::Opacity(), i % 4, true).IsTrue();
            Main().Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), i % 8, true).IsTrue();
            Main().Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 1 + i % 3, true).IsTrue();
            Main().Select(SelectionSet_Scan::LengthUnits(), 1 + i % 2, true).IsTrue();
            Main().Select(SelectionSet_LandmarkManager::LandmarkSize(), i % 10, true).IsTrue();
            SelectLandmark(i % 3 == 0 ? -1 : i);
        }
        ASSERT_TRUE(Drain());
    }
    EXPECT_EQ(Source().GetNumberOfScans(), 2);
    EXPECT_EQ(SelectedScan(), 0) << "the first specimen, open already, is selected again";
    ExpectViewsFramedOn(Bounds());
}

TEST(MainWorkflowViewingState, ASkippedTransferOnlyWakesTheCallerAndLeavesTheStateAlone)
{
    for (int32_t mode : {MainWorkflow::kCaptureViewingState, MainWorkflow::kApplyViewingState}) {
        Tessarin::GL::ViewingState state;
        const Tessarin::GL::ViewingState before = state;
        MainWorkflow::ViewStateRequest request;
        request.state = &state;
        MainWorkflow::TransferViewingState(&request, mode, true);
        EXPECT_TRUE(request.done.IsSet()) << mode;
        EXPECT_TRUE(state == before) << mode;
    }
}
