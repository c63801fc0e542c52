// Each scan's cameras on the main screen's four views with their own GL contexts: a scan shown again gets back the
// cameras it was left with, a scan shown for the first time the defaults for its bounds.
#include "../../Support/SourceTestWorkflow.h"
#include "MainWorkflowHost.h"

#include "Platform/Testing.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/ThreadEvent.h"
#include "UI/Dialog.h"
#include "GLUI/IGL/IGLWindow.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

using Tessarin::GL::ViewingState;

class ScanViewsHost : public LumivaneTest::MainWorkflowHost {
public:
    bool BuildLayout(Tessarin::UI::IWindow* window) override { return main.UpdateLayout(window); }
};

// Turns the context's camera as a drag on the trackball would.
struct TurnRequest {
    Tessarin::Tools::ThreadEvent done{false};
    bool ran = false;
};
void TurnCamera(void* record, int32_t, bool skipped)
{
    auto* request = static_cast<TurnRequest*>(record);
    if (!skipped) {
        glMatrixMode(GL_MODELVIEW);
        glRotated(35.0, 0.0, 1.0, 0.0);
        request->ran = true;
    }
    request->done.Set();
}

class MainWorkflowScanViews : public LumivaneTest::MainWorkflowSettings {
protected:
    void SetUp() override
    {
        MainWorkflowSettings::SetUp();
        host = std::make_unique<ScanViewsHost>();
        ASSERT_TRUE(m_window.ShowModeless(host.get(), "Main screen", nullptr,
                                          Tessarin::UI::IWindow::Point(1280, 800), Tessarin::UI::IWindow::Point(0, 0)));
        for (const auto& set : {SelectionSet_LocalDatabase::PatientList(), SelectionSet_LocalDatabase::PatientStudyList(),
                                SelectionSet_LocalDatabase::PatientSeriesList()})
            host->CreateSelectionSet(set, true, -1, false, false).IsTrue();
        Main().SetLocalDatabase(&database);
        // The slice-plane behaviour joins the workflow and the views as the binding of the screen attaches it.
        if (Main().GetSlicingBehavior() == nullptr) {
            const auto views = Main().GetViews();
            auto window = [&](int i) { return dynamic_cast<Tessarin::UI::IWindow*>(views[i]); };
            Main().GetSource().AttachWindows(&Main(), window(1), window(2), window(3), window(0));
        }
        Main().GetWorker().SetTarget(&Main(), &Main().GetSource());
    }
    void TearDown() override
    {
        m_window.Destroy();
        Platform::Testing::RunUntilIdle();
        host.reset();
        MainWorkflowSettings::TearDown();
    }

    MainWorkflow& Main() { return host->main; }
    Tessarin::UI::IGLWindow& View(int i) { return *dynamic_cast<Tessarin::UI::IGLWindow*>(Main().GetViews()[i]); }

    void Load(const Scan::Series& series, const std::string& name, int patient)
    {
        LumivaneTest::FileSeriesAsPatient(database, series, name);
        host->Select(SelectionSet_LocalDatabase::PatientList(), patient, false).IsTrue();
        host->Select(SelectionSet_LocalDatabase::PatientStudyList(), 0, false).IsTrue();
        host->Select(SelectionSet_LocalDatabase::PatientSeriesList(), 0, false).IsTrue();
        MainWorkflow::Work job(&Main(), MainWorkflow::Work::kLoad, &database, false);
        Main().GetWorker().OnWork(&Main().GetProgressLink(), job);
    }
    bool SelectScan(int id) { return Main().Select(SelectionSet_OrbelleSource::SelectedScan(), id, true).IsTrue(); }

    // The four views' cameras as their contexts hold them.
    std::array<ViewingState, 4> Cameras()
    {
        std::array<ViewingState, 4> cameras;
        for (int i = 0; i < 4; ++i) {
            MainWorkflow::ViewStateRequest request;
            request.state = &cameras[i];
            View(i).RunInContext(&request, MainWorkflow::kCaptureViewingState, &MainWorkflow::TransferViewingState,
                                 false, true);
            request.done.Wait();
        }
        return cameras;
    }
    void Turn(int i)
    {
        TurnRequest request;
        View(i).RunInContext(&request, 0, &TurnCamera, false, false);
        request.done.Wait();
        ASSERT_TRUE(request.ran) << "the view has a context";
    }

    std::unique_ptr<ScanViewsHost> host;
    LumivaneTest::SpecimenFiles files;
    Tessarin::Tellarion::LocalDatabase database;
    Tessarin::UI::Dialog m_window;
};

void ExpectSameCamera(const ViewingState& actual, const ViewingState& expected, const char* what)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.GetModelviewArray()[i], expected.GetModelviewArray()[i], 1e-4) << what << " " << i;
        EXPECT_NEAR(actual.GetProjectionArray()[i], expected.GetProjectionArray()[i], 1e-4) << what << " " << i;
    }
}

bool SameModelview(const ViewingState& a, const ViewingState& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::abs(a.GetModelviewArray()[i] - b.GetModelviewArray()[i]) > 1e-4)
            return false;
    return true;
}

}  // namespace

TEST_F(MainWorkflowScanViews, AScanShownAgainGetsBackItsCamerasAndAFirstShowingTheDefaults)
{
    Load(files.DicomSeries(3, "a"), "DOE^JOHN", 0);
    Load(files.DicomSeries(6, "b"), "ROE^JANE", 1);
    ASSERT_EQ(Main().GetSource().GetNumberOfScans(), 2);
    ASSERT_TRUE(SelectScan(0));

    // Scan A's 3-D view and axial view turned by the user.
    Turn(0);
    Turn(1);
    const std::array<ViewingState, 4> leftA = Cameras();

    // B for the first time: the default cameras for its bounds, as a reset gives them.
    ASSERT_TRUE(SelectScan(1));
    const std::array<ViewingState, 4> firstB = Cameras();
    EXPECT_FALSE(SameModelview(firstB[0], leftA[0])) << "B does not inherit A's turned camera";
    for (int i = 0; i < 4; ++i)
        View(i).ResetContext(false);
    const std::array<ViewingState, 4> defaultsB = Cameras();
    for (int i = 0; i < 4; ++i)
        ExpectSameCamera(firstB[i], defaultsB[i], "B's defaults");

    // A again: every view shows what A was left with; B then shows its own again.
    Turn(0);
    const std::array<ViewingState, 4> leftB = Cameras();
    ASSERT_TRUE(SelectScan(0));
    const std::array<ViewingState, 4> backA = Cameras();
    for (int i = 0; i < 4; ++i)
        ExpectSameCamera(backA[i], leftA[i], "A again");
    ASSERT_TRUE(SelectScan(1));
    const std::array<ViewingState, 4> backB = Cameras();
    for (int i = 0; i < 4; ++i)
        ExpectSameCamera(backB[i], leftB[i], "B again");
}
