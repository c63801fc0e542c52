// The exit's freeing of the scans: it ends while a scan's worker waits for the data source's lock.
#include "MainWorkflowHost.h"
#include "WaitUntil.h"

#include "MainWorkflow/MainWorkflow.h"
#include "Scan/Scan.h"

#include "App/IWindow.h"
#include "Tools/ReaderLock.h"
#include "Tools/ThreadIdentity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;

class ExitFreeing : public LumivaneTest::MainWorkflowSettings {
protected:
    void SetUp() override
    {
        MainWorkflowSettings::SetUp();
        Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
        host = std::make_unique<LumivaneTest::MainWorkflowHost>();
        host->CreateScreenSets();
    }
    void TearDown() override
    {
        host.reset();
        Tessarin::App::IWindow::SetMainThread(0);
        MainWorkflowSettings::TearDown();
    }

    std::unique_ptr<LumivaneTest::MainWorkflowHost> host;
};

}  // namespace

TEST_F(ExitFreeing, EndsWhileAScansWorkerWaitsForTheSourcesLock)
{
    MainWorkflow& main = host->main;
    OrbelleSource& source = main.GetSource();
    const int id = source.AddNewScan();
    main.Select(SelectionSet_OrbelleSource::SelectedScan(), id, false).IsTrue();

    std::promise<void> freed;
    std::future<void> ended = freed.get_future();
    std::thread exiting;
    {
        // The exit raises the busy gate and then waits for this read of the scans map. Meanwhile the scan's
        // worker takes an intersection request, whose first step is the scan's lock (the source's).
        Tessarin::Tools::ReaderLock scans(source.GetScansLock(), "ExitFreeing");
        exiting = std::thread([&] {
            main.FreeScansOnExit();
            freed.set_value();
        });
        ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return source.IsBusy(); }));
        Scan* scan = source.GetSelectedScan(main);
        ASSERT_NE(scan, nullptr);
        const Point3D<float> centre(0.0f, 0.0f, 0.0f);
        scan->QueueIsoSurfaceIntersections(main, Ray3D<float>(centre, Vector3D<float>(0, 0, 1)),
                                           Ray3D<float>(centre, Vector3D<float>(0, 1, 0)),
                                           Ray3D<float>(centre, Vector3D<float>(1, 0, 0)));
        scan->OnTimer();
        ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return scan->HasWorkerTakenItsWork(); }));
    }
    if (ended.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // The exit hangs for good: its thread and the workflow it uses are left behind.
        exiting.detach();
        host.release();
        FAIL() << "the exit still waits for the scan's worker";
    }
    exiting.join();
    EXPECT_EQ(source.GetNumberOfScans(), 0);
}
