#pragma once

// The main workflow as the sharing-service workflow holds it, with the landmark panel's and the scans' sets beside
// the screen's, its worker started, and specimens loaded into it from small files in the states the main
// screen's tests look at: no specimen, a volume-only specimen, a surface-only one, the source busy with a load,
// and the worker busy with an export while the source is idle.
//
//     class MainScreenState : public LumivaneTest::MainScreenFixture {};
//     TEST_F(MainScreenState, ...) { InState(kBusy, [&] { ... Vote(App::FileSave()) ... }); }
//
#include "../Support/SourceTestWorkflow.h"
#include "Gate.h"
#include "MainWorkflowHost.h"
#include "MessagePump.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/SinglePoint.h"
#include "MainWorkflow/MainWorkflow.h"

#include "App/IWindow.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/WriterLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LumivaneTest {

// The states of the tables' columns.
enum State { kNoSpecimen, kVolume, kSurface, kBusy, kExporting, kStates };
const char* const kStateNames[kStates] = {"no specimen", "volume only", "surface only", "source busy",
                                           "exporting"};

// The program's settings stores and timer window stay for the whole suite: no test here reads a stored default.
class MainScreenFixture : public testing::Test {
protected:
    using CommandID = Tessarin::Type::CommandID;
    using SelectionSet = Tessarin::Type::SelectionSet;
    using Work = MainWorkflow::Work;

    void SetUp() override
    {
        Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
        host = std::make_unique<LumivaneTest::MainWorkflowHost>();
        Main().CreateSelectionSets(&Main(), Tessarin::Type::BaseID());
        for (const auto& set :
             {SelectionSet_LocalDatabase::PatientList(), SelectionSet_LocalDatabase::PatientStudyList(),
              SelectionSet_LocalDatabase::PatientSeriesList()})
            host->CreateSelectionSet(set, true, -1, false, false).IsTrue();
        // The landmark panel's and the scan's sets, as the landmark managers and scans create them.
        OrbelleLandmarkManager::CreateSelectionSets(*host, Tessarin::Type::CallerID());
        Scan::CreateSelectionSets(*host, Tessarin::Type::CallerID());
        host->onCommand = [this](const CommandID& id) {
            if (id == Command_Workflow::RefreshPatientFolder() && holdExport) {
                exporting = true;
                exportGate.Wait();
            }
        };
        Main().SetLocalDatabase(&database);
        Main().GetSource().AttachWindows(&Main(), nullptr, nullptr, nullptr, nullptr);
        Main().GetWorker().SetTarget(&Main(), &Main().GetSource());
        ASSERT_TRUE(Main().GetWorker().Start(&Main().GetProgressLink()).IsTrue());
    }
    void TearDown() override
    {
        host.reset();
        Tessarin::App::IWindow::SetMainThread(0);
    }

    MainWorkflow& Main() { return host->main; }
    OrbelleSource& Source() { return Main().GetSource(); }

    // Files the series as the next patient and loads it as the worker does, on this thread, so that the scan's
    // landmark timers belong to it; the new scan is selected.
    void Load(const Scan::Series& series)
    {
        LumivaneTest::FileSeriesAsPatient(database, series, "PATIENT^" + std::to_string(patients));
        Choose(patients++);
        const int before = Source().GetNumberOfScans();
        Work job(&Main(), Work::kLoad, &database, false);
        Main().GetWorker().OnWork(&Main().GetProgressLink(), job);
        ASSERT_EQ(Source().GetNumberOfScans(), before + 1);
    }
    void LoadVolume() { Load(files.DicomSeries(3)); }
    void LoadSurface(float width = 4, float height = 5, float depth = 6)
    {
        Load(files.MeshFile("mesh" + std::to_string(patients) + ".stl", width, height, depth));
    }
    void Choose(int patient)
    {
        host->Select(SelectionSet_LocalDatabase::PatientList(), patient, false).IsTrue();
        host->Select(SelectionSet_LocalDatabase::PatientStudyList(), 0, false).IsTrue();
        host->Select(SelectionSet_LocalDatabase::PatientSeriesList(), 0, false).IsTrue();
    }
    bool Idle() { return !Main().GetWorker().IsBusy() && Main().GetWorker().GetWorkQueue().empty(); }

    // Runs the check in the state: the specimen loaded first, and for the two busy states a job held on the
    // worker until the check is done.
    void InState(State state, const std::function<void()>& check)
    {
        if (state == kVolume || state == kBusy || state == kExporting)
            LoadVolume();
        if (state == kSurface)
            LoadSurface();
        if (state == kBusy) {
            // A second load waits, busy, for the data source's lock that the test holds.
            LumivaneTest::FileSeriesAsPatient(database, files.DicomSeries(4, "b"), "SECOND^LOAD");
            Choose(patients++);
            Tessarin::Tools::WriterLock gate(static_cast<Tessarin::Workflow::DataContext*>(&Source()), "test");
            Main().GetWorker().AddWork(Work(&Main(), Work::kLoad, &database, false));
            ASSERT_TRUE(PumpMessagesUntil([&] { return Source().IsBusy() && Main().GetWorker().IsBusy(); }));
            check();
        } else if (state == kExporting) {
            holdExport = true;
            Main().GetWorker().AddWork(Work(&Main(), Work::kFusionExport, &database, false));
            ASSERT_TRUE(PumpMessagesUntil([&] { return exporting.load() && Main().GetWorker().IsBusy(); }));
            ASSERT_FALSE(Source().IsBusy());
            check();
            exportGate.Open();
        } else {
            check();
        }
        ASSERT_TRUE(PumpMessagesUntil([&] { return Idle(); }));
    }

    int Vote(const CommandID& id) { return Main().GetCommandState(id); }
    int Vote(const SelectionSet& set, int item, bool* flag = nullptr)
    {
        bool ignored = false;
        return Main().GetSelectionState(set, item, flag != nullptr ? flag : &ignored);
    }
    // Selecting the item already selected answers false and changes nothing.
    void Select(const SelectionSet& set, int item)
    {
        Main().Select(set, item, true).IsTrue();
        ASSERT_TRUE(Main().IsSelected(set, item).IsTrue()) << set.GetName();
    }
    void Clear(const SelectionSet& set) { Main().UnSelectAll(set, true, true).IsTrue(); }

    OrbelleLandmarkManager& Manager()
    {
        OrbelleLandmarkManager* manager = Source().GetLandmarkManager(Main());
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    int32_t AddLandmark(float x = 0) { return LumivaneTest::AddLandmarkAt(Manager(), x, 0, 0); }
    int32_t AddCurve(const std::vector<int32_t>& marks)
    {
        Curve curve;
        for (int32_t mark : marks)
            curve.AppendMark(mark);
        return Manager().AddPrimitive(curve);
    }
    int32_t AddSinglePoint(int32_t landmark)
    {
        SinglePoint point;
        point.SetMark(0, landmark);
        return Manager().AddPrimitive(point);
    }

    std::unique_ptr<LumivaneTest::MainWorkflowHost> host;
    LumivaneTest::SpecimenFiles files;
    Tessarin::Tellarion::LocalDatabase database;
    int patients = 0;
    std::atomic<bool> holdExport{false};
    std::atomic<bool> exporting{false};
    LumivaneTest::Gate exportGate;
};

}  // namespace LumivaneTest
