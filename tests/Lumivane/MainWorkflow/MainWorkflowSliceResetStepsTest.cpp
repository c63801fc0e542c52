// What a slice view's reset command does besides the view's camera: the slice planes and the window width and level
// of the loaded scan go back to their defaults.
#include "../Support/SourceTestWorkflow.h"
#include "MainWorkflowHost.h"

#include "MainWorkflow/MainWorkflow.h"

#include "App/IWindow.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/ThreadIdentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A namespace of its own: the program's sources are compiled together.
namespace SliceResetStepsTest {

using Tessarin::Tools::Frame3D;
using Tessarin::Tools::Point3D;

// Fixture that gives each test a fresh host with one loaded scan. The base class's settings come
// up first and go down last, around everything done here.
class SliceResetSteps : public LumivaneTest::MainWorkflowSettings {
protected:
    // A small CT loaded by the worker's load job, with the slice-plane behaviour joined as the layout joins it.
    void SetUp() override
    {
        MainWorkflowSettings::SetUp();
        // The test's own thread is named the main thread before the host is built; TearDown puts 0
        // back, so the id does not outlive the test.
        Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
        host = std::make_unique<LumivaneTest::MainWorkflowHost>();
        host->CreateScreenSets();
        for (const auto& set : {SelectionSet_LocalDatabase::PatientList(), SelectionSet_LocalDatabase::PatientStudyList(),
                                SelectionSet_LocalDatabase::PatientSeriesList()}) {
            host->CreateSelectionSet(set, true, -1, false, false).IsTrue();
            host->Select(set, 0, false).IsTrue();
        }
        // The slice views' window-level sets, as the window-level behaviour has them.
        for (const auto& set : {SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(),
                                SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel()})
            if (!Main().HasSelectionSet(set))
                Main().CreateSelectionSet(set, true, -1, true, true).IsTrue();
        Main().SetLocalDatabase(&database);
        Main().GetSource().AttachWindows(&Main(), nullptr, nullptr, nullptr, nullptr);
        Main().GetWorker().SetTarget(&Main(), &Main().GetSource());
        LumivaneTest::FileSeriesAsPatient(database, files.DicomSeries(5), "DOE^JOHN");
        MainWorkflow::Work load(&Main(), MainWorkflow::Work::kLoad, &database, false);
        // OnWork is called directly instead of starting the worker, so the load runs on this
        // thread and the scan count can be checked right after it. The database, the windows and
        // the worker's target have to be set before this call.
        Main().GetWorker().OnWork(&Main().GetProgressLink(), load);
        ASSERT_EQ(Main().GetSource().GetNumberOfScans(), 1);
    }
    void TearDown() override
    {
        // The host goes first, while the database and the sample files are still alive.
        host.reset();
        Tessarin::App::IWindow::SetMainThread(0);
        MainWorkflowSettings::TearDown();
    }
    MainWorkflow& Main() { return host->main; }
    Frame3D<float> Planes()
    {
        // The check below is an EXPECT because ASSERT needs a function returning void. A failed
        // read is reported and the frame is returned all the same; the step is not used.
        Frame3D<float> frame;
        Point3D<float> step;
        EXPECT_TRUE(Main().GetSource().GetSlicingBehavior().GetAvatarFrame(frame, step));
        return frame;
    }
    int Selected(const Tessarin::Type::SelectionSet& set) { return Main().GetSelection(set); }

    LumivaneTest::SpecimenFiles files;
    Tessarin::Tellarion::LocalDatabase database;
    std::unique_ptr<LumivaneTest::MainWorkflowHost> host;
};

TEST_F(SliceResetSteps, TheSlicePlanesTurnBackAboutTheirCrossingAndTheWindowGoesBackToTheScansDefaults)
{
    const Tessarin::Type::SelectionSet width = SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth();
    const Tessarin::Type::SelectionSet level = SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel();
    // The defaults are learned by running the reset once and reading the sets, so no numbers of
    // the sample scan are written down here.
    Main().GetSource().ResetDefaultWidthAndLevel(&Main());
    const int defaultWidth = Selected(width), defaultLevel = Selected(level);
    ASSERT_NE(defaultWidth, -1);

    // A turn of 0.5 radians about z: c is about 0.878 and s about 0.479, so x becomes (0.878,
    // 0.479, 0) and y (-0.479, 0.878, 0), still of unit length and at right angles. The origin is
    // kept, so only the axes have to go back.
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    const Frame3D<float> before = Planes();
    const Frame3D<float> turned(before.origin, Point3D<float>(c, s, 0), Point3D<float>(-s, c, 0), Point3D<float>(0, 0, 1));
    ASSERT_TRUE(Main().GetSource().GetSlicingBehavior().SetAvatarFrame(turned));
    // Both values are moved off the defaults first; otherwise a reset that left the window alone
    // would pass as well.
    Main().Select(width, defaultWidth + 7, true).IsTrue();
    Main().Select(level, defaultLevel + 3, true).IsTrue();
    ASSERT_NE(Selected(width), defaultWidth);

    EXPECT_TRUE(Main().ResetSliceView(Command_MainWorkflow::ResetZYView()));
    const Frame3D<float> after = Planes();
    // The origin must be the one from before the turn, not a new centre.
    EXPECT_EQ(after.origin, before.origin);
    EXPECT_EQ(after.xAxis, Point3D<float>(1, 0, 0));
    EXPECT_EQ(after.yAxis, Point3D<float>(0, 1, 0));
    EXPECT_EQ(after.zAxis, Point3D<float>(0, 0, 1));
    EXPECT_EQ(Selected(width), defaultWidth);
    EXPECT_EQ(Selected(level), defaultLevel);
}

}  // namespace SliceResetStepsTest
