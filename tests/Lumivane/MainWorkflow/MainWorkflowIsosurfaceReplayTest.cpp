// Undo and redo of isosurface edits through the main workflow: a scan reading back its recorded settings
// deletes the surfaces they lack and queues the missing ones on the main workflow's worker, which makes them
// with their former id, name and colour. The queued jobs are run here on the test's thread, one by one, as the
// worker runs them.
#include "../Support/SourceTestWorkflow.h"
#include "MainWorkflowHost.h"
#include "MemoryStream.h"

#include "MainWorkflow/MainWorkflow.h"
#include "Scan/Scan.h"
#include "Scan/ScanIdentifiers.h"

#include "App/IWindow.h"
#include "Platform/Testing.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/MutexLock.h"
#include "Tools/ThreadIdentity.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace {

using LumivaneTest::MainWorkflowHost;
using Work = MainWorkflow::Work;

// The running program as the scan finds it: an application with windows whose main workflow is ours.
class ReplayApplication : public Tessarin::App::IWindow {
public:
    Tessarin::Workflow::IWorkflow* GetMainWorkflow() override { return main; }
    Tessarin::Workflow::IWorkflow* main = nullptr;
};

struct Stored {
    int32_t id;
    int32_t isoValue;
    std::string name;
    uint8_t red, green, blue;
};

class MainWorkflowIsosurfaceReplay : public LumivaneTest::MainWorkflowSettings {
protected:
    void SetUp() override
    {
        MainWorkflowSettings::SetUp();
        Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
        Platform::Testing::ClearAnswers();
        host = std::make_unique<MainWorkflowHost>();
        host->CreateScreenSets();
        for (const auto& set : {SelectionSet_LocalDatabase::PatientList(), SelectionSet_LocalDatabase::PatientStudyList(),
                                SelectionSet_LocalDatabase::PatientSeriesList()})
            host->CreateSelectionSet(set, true, -1, false, false).IsTrue();
        // The selected surface's set, as the screen's histogram panel binds it.
        host->CreateSelectionSet(SelectionSet_Scan::SelectedSurface(), true, -1, true, true).IsTrue();
        Main().SetLocalDatabase(&database);
        Main().GetSource().AttachWindows(&Main(), nullptr, nullptr, nullptr, nullptr);
        Main().GetWorker().SetTarget(&Main(), &Main().GetSource());

        // Three slices of 4 x 4: the second holds 1000, so every iso value between gives a closed surface. The
        // load makes the surface at 1000 with id 0.
        LumivaneTest::FileSeriesAsPatient(database, files.DicomSeries(3), "DOE^JOHN");
        host->Select(SelectionSet_LocalDatabase::PatientList(), 0, false).IsTrue();
        host->Select(SelectionSet_LocalDatabase::PatientStudyList(), 0, false).IsTrue();
        host->Select(SelectionSet_LocalDatabase::PatientSeriesList(), 0, false).IsTrue();
        Run(Work(&Main(), Work::kLoad, &database, false));
        scan = Main().GetSource().GetScan(Main());
        ASSERT_NE(scan, nullptr);
        ASSERT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}}));

        application.main = &Main();
        Tessarin::App::IApp::SetApplication(&application);
    }
    void TearDown() override
    {
        Tessarin::App::IApp::SetApplication(nullptr);
        host.reset();
        Tessarin::App::IWindow::SetMainThread(0);
        Platform::Testing::ClearAnswers();
        MainWorkflowSettings::TearDown();
    }

    MainWorkflow& Main() { return host->main; }
    Tessarin::Zephrin::Script& History() { return *Main().GetSource().GetScript(); }

    void Run(Work job) { Main().GetWorker().OnWork(&Main().GetProgressLink(), job); }
    // The user's extraction at the value under the histogram's mouse, recorded for undo.
    void ExtractAsUser(float isoValue)
    {
        Main().GetSource().SetIsoHoverValue(isoValue, Main());
        Run(Work(&Main(), Work::kExtractIsosurface, &database, false));
    }
    // The jobs queued so far, taken off the worker's queue.
    std::vector<Work> TakeQueued()
    {
        auto& queue = Main().GetWorker().GetWorkQueue();
        Tessarin::Tools::MutexLock lock(&queue, "test");
        std::vector<Work> jobs;
        for (auto& pending = static_cast<std::queue<Work>&>(queue); !pending.empty(); pending.pop())
            jobs.push_back(pending.front());
        return jobs;
    }
    std::map<int32_t, int> IsoValuesById()
    {
        std::map<int32_t, int> values;
        std::vector<int32_t> ids;
        scan->GetSurfaceIDs(ids);
        for (int32_t id : ids)
            EXPECT_TRUE(scan->GetSurfaceIsoValue(id, values[id]));
        return values;
    }
    int SelectedSurface() { return Main().GetSelection(SelectionSet_Scan::SelectedSurface()); }
    bool ReadSettings(const std::vector<Stored>& entries)
    {
        auto file = LumivaneTest::Stream();
        Tessarin::Tools::MemoryFile& stream = *file;
        EXPECT_TRUE(stream.WriteInt(int32_t(entries.size()), "Count"));
        for (const Stored& e : entries)
            EXPECT_TRUE(stream.WriteInt(e.id, "ID") && stream.WriteInt(e.isoValue, "IsoValue") &&
                        stream.WriteString(e.name, "Name") && stream.WriteUChar(e.red, "Red") &&
                        stream.WriteUChar(e.green, "Green") && stream.WriteUChar(e.blue, "Blue"));
        stream.Rewind();
        return scan->ReadIsoSurfaceSettings(stream);
    }

    std::unique_ptr<MainWorkflowHost> host;
    LumivaneTest::SpecimenFiles files;
    Tessarin::Tellarion::LocalDatabase database;
    ReplayApplication application;
    Scan* scan = nullptr;
};

TEST_F(MainWorkflowIsosurfaceReplay, UndoDeletesTheNewSurfaceAndRedoQueuesItWithItsFormerSetting)
{
    ExtractAsUser(299.6f);
    ExtractAsUser(500.2f);
    ASSERT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}, {1, 300}, {2, 500}}));
    const int64_t triangles = scan->GetSurfaceTriangleCount(2);
    ASSERT_GT(triangles, 0);
    std::vector<std::string> steps;
    ASSERT_TRUE(History().GetActionList(steps));
    const size_t recorded = steps.size();
    ASSERT_GE(recorded, 2u);

    ASSERT_TRUE(History().Undo(&Main(), &Main().GetSource()).IsTrue());
    EXPECT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}, {1, 300}}));
    EXPECT_EQ(SelectedSurface(), 0) << "the lowest remaining surface is selected";
    EXPECT_TRUE(TakeQueued().empty()) << "undo extracts nothing";

    // The mouse has moved on from the histogram: the value it showed then is not the one redone.
    Main().GetSource().SetIsoHoverValue(850.0f, Main());
    ASSERT_TRUE(History().Do(&Main(), &Main().GetSource()).IsTrue());
    EXPECT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}, {1, 300}})) << "redo extracts on the worker only";
    std::vector<Work> jobs = TakeQueued();
    ASSERT_EQ(jobs.size(), 1u);
    const Work& job = jobs.front();
    EXPECT_EQ(job.m_kind, Work::kExtractIsosurface);
    EXPECT_TRUE(job.m_fromSetting);
    EXPECT_EQ(job.m_setting.id, 2);
    EXPECT_EQ(job.m_setting.isoValue, 500);
    EXPECT_EQ(job.m_setting.name, "500");
    EXPECT_EQ((std::vector<int>{job.m_setting.red, job.m_setting.green, job.m_setting.blue}),
              (std::vector<int>{200, 200, 200}));
    EXPECT_EQ(scan->GetIsoHoverValue(), 500.0f);

    // By the time the worker takes the job the mouse is over the histogram at a value above every voxel, which
    // would give an empty surface: the job keeps its own value.
    Main().GetSource().SetIsoHoverValue(5000.0f, Main());
    Run(job);
    EXPECT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}, {1, 300}, {2, 500}}));
    EXPECT_EQ(scan->GetSurfaceTriangleCount(2), triangles) << "the same surface again";
    std::string name;
    EXPECT_TRUE(scan->GetSurfaceName(2, name));
    EXPECT_EQ(name, "500");
    EXPECT_EQ(SelectedSurface(), 2);
    ASSERT_TRUE(History().GetActionList(steps));
    EXPECT_EQ(steps.size(), recorded) << "the replayed extraction recorded no step of its own";
    EXPECT_FALSE(History().CanDo());
}

// The product's application workflow is the account's, which holds the main screen's workflow: the replay finds
// the extraction queue in the workflow that undoes the step.
TEST_F(MainWorkflowIsosurfaceReplay, UndoOfADeletionBringsTheSurfaceBackThroughTheWorkflowThatUndoesIt)
{
    application.main = nullptr;
    ExtractAsUser(500.2f);
    ASSERT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}, {1, 500}}));
    const int64_t triangles = scan->GetSurfaceTriangleCount(1);
    ASSERT_EQ(SelectedSurface(), 1);
    Main().GetSource().DeleteIsoSurface(&Main());
    ASSERT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}}));

    ASSERT_TRUE(History().Undo(&Main(), &Main().GetSource()).IsTrue());
    std::vector<Work> jobs = TakeQueued();
    ASSERT_EQ(jobs.size(), 1u) << "undo queues the deleted surface again";
    Run(jobs.front());
    EXPECT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}, {1, 500}}));
    EXPECT_EQ(scan->GetSurfaceTriangleCount(1), triangles);
    EXPECT_EQ(SelectedSurface(), 1);

    // Redo deletes it again, and undo brings it back once more.
    ASSERT_TRUE(History().Do(&Main(), &Main().GetSource()).IsTrue());
    EXPECT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}}));
    ASSERT_TRUE(History().Undo(&Main(), &Main().GetSource()).IsTrue());
    jobs = TakeQueued();
    ASSERT_EQ(jobs.size(), 1u);
    Run(jobs.front());
    EXPECT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}, {1, 500}}));
}

TEST_F(MainWorkflowIsosurfaceReplay, StoredSettingsQueueOnlyIsoValuesTheScanLacksAndDeleteTheOthers)
{
    ExtractAsUser(500.0f);
    const std::map<int32_t, int> both{{0, 1000}, {1, 500}};
    ASSERT_EQ(IsoValuesById(), both);

    // As many entries as surfaces: nothing changes, whatever the entries hold.
    EXPECT_TRUE(ReadSettings({{5, 900, "x", 1, 2, 3}, {6, 100, "y", 4, 5, 6}}));
    EXPECT_EQ(IsoValuesById(), both);
    EXPECT_TRUE(TakeQueued().empty());

    // An entry at an existing iso value is not extracted again, whatever its name or colour.
    std::string loadedName;
    ASSERT_TRUE(scan->GetSurfaceName(0, loadedName));
    EXPECT_TRUE(ReadSettings({{0, 1000, "renamed", 9, 9, 9}, {1, 500, "500", 200, 200, 200}, {4, 800, "new", 10, 20, 30}}));
    std::vector<Work> jobs = TakeQueued();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].m_setting.id, 4);
    EXPECT_EQ(jobs[0].m_setting.isoValue, 800);
    EXPECT_EQ(jobs[0].m_setting.name, "new");
    EXPECT_EQ((std::vector<int>{jobs[0].m_setting.red, jobs[0].m_setting.green, jobs[0].m_setting.blue}),
              (std::vector<int>{10, 20, 30}));
    std::string name;
    EXPECT_TRUE(scan->GetSurfaceName(0, name));
    EXPECT_EQ(name, loadedName);
    Run(jobs[0]);
    EXPECT_EQ(IsoValuesById(), (std::map<int32_t, int>{{0, 1000}, {1, 500}, {4, 800}}));

    // Entries lacking two iso values: those surfaces go, without a question, and the first remaining is selected.
    Main().Select(SelectionSet_Scan::SelectedSurface(), 0, true).IsTrue();
    EXPECT_TRUE(ReadSettings({{4, 800, "new", 10, 20, 30}}));
    EXPECT_EQ(IsoValuesById(), (std::map<int32_t, int>{{4, 800}}));
    EXPECT_EQ(SelectedSurface(), 4);
    EXPECT_TRUE(TakeQueued().empty());
}

}  // namespace
