// The main screen laid out by its host as the sharing-service workflow lays it out: what the layout build leaves
// in force, the bindings of its controls, the commands it carries out, closing the specimen and the question
// before exit.
#include "../../Support/CtSeriesDatabase.h"
#include "../../Support/SourceTestWorkflow.h"
#include "MainWorkflowHost.h"
#include "MessagePump.h"
#include "RecordingControlFactory.h"

#include "Corlune/LandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "MainWorkflow/InterimBind127.h"
#include "Medical/WindowWidthLevel.h"
#include "Platform/Testing.h"
#include "Scan/Scan.h"
#include "Scan/ScanIdentifiers.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/MachineInfo.h"
#include "Tools/Process.h"
#include "UI/BaseImp.h"
#include "UI/Dialog.h"
#include "UI/DialogImp.h"
#include "UI/IGLWindow.h"
#include "VR/AcquisitionWorkflow.h"
#include "VR/AcquisitionWorkflowInternal.h"
#include "Workflow/StandardCommands.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;

// The main workflow with the controls of its generated base open to the test, counting its menu and toolbar builds
// and noting who changed the landmark panel's sets.
class ScreenMain : public MainWorkflow {
public:
    using MainWorkflowBase::m_butFusionSave;
    using MainWorkflowBase::m_checkLandmarkIsMissing;
    using MainWorkflowBase::m_comboDensityX;
    using MainWorkflowBase::m_comboDensityY;
    using MainWorkflowBase::m_comboFusionType;
    using MainWorkflowBase::m_editLandmarkName;
    using MainWorkflowBase::m_editLengthOrAngleValue;
    using MainWorkflowBase::m_main;
    using MainWorkflowBase::m_sliceXY;
    using MainWorkflowBase::m_sliceXZ;
    using MainWorkflowBase::m_sliceZY;
    using MainWorkflowBase::m_staticStatus;

    bool BuildMenuBar() override
    {
        ++menuBuilds;
        return MainWorkflow::BuildMenuBar();
    }
    bool BuildToolbar() override
    {
        ++toolbarBuilds;
        return MainWorkflow::BuildToolbar();
    }
    void OnChange(const SelectionSet& set, unsigned flags) override
    {
        if (set == SelectionSet_OrbelleLandmarkManager::MissingData())
            missingCallers.push_back(set.GetCaller().GetName());
        MainWorkflow::OnChange(set, flags);
    }

    int menuBuilds = 0;
    int toolbarBuilds = 0;
    std::vector<std::string> missingCallers;
};

class ScreenHost : public LumivaneTest::WithPatientBrowser<LumivaneTest::TestWorkflow> {
public:
    ScreenHost() { Embed(&main, 0).IsTrue(); }
    bool BuildLayout(Tessarin::UI::IWindow* window) override { return main.UpdateLayout(window); }

    ScreenMain main;
};

class MainScreen : public LumivaneTest::MainWorkflowSettings {
protected:
    void SetUp() override
    {
        MainWorkflowSettings::SetUp();
        Platform::Testing::ClearAnswers();
        MainWorkflow::GetCaptureNaming() = MainWorkflow::CaptureNaming();
    }
    void TearDown() override
    {
        CloseScreen();
        Platform::Testing::ClearAnswers();
        MainWorkflowSettings::TearDown();
    }

    // The host's dialog with the main screen in it; the window is the application's main window.
    void Show(Tessarin::UI::LayoutControlFactory* factory = nullptr)
    {
        host = std::make_unique<ScreenHost>();
        if (factory != nullptr)
            host->main.SetControlFactory(factory);
        shown = m_window.ShowModeless(host.get(), "Main screen", nullptr, Tessarin::UI::IWindow::Point(1280, 800),
                                      Tessarin::UI::IWindow::Point(0, 0));
    }
    void CloseScreen()
    {
        m_window.Destroy();
        Platform::Testing::RunUntilIdle();
        host.reset();
    }
    ScreenMain& Main() { return host->main; }
    OrbelleSource& Source() { return Main().GetSource(); }
    void Submit(const CommandID& id) { Main().SubmitCommand(id); }
    int Selected(const SelectionSet& set) { return Main().GetSelection(set); }

    // A small CT specimen loaded as Open Specimen loads it, on the worker; its scan id.
    int LoadSpecimen(const std::string& name)
    {
        LumivaneTest::FileSeriesAsPatient(database, files.DicomSeries(3, name), name);
        host->Choose(++patients - 1, 0, 0);
        const int before = Source().GetNumberOfScans();
        Main().SetLocalDatabase(&database);
        Submit(Command_Workflow::OpenPatient());
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            return Source().GetNumberOfScans() == before + 1 && Selected(SelectionSet_MainWorkflow::WorkflowProgress()) <= 0;
        }));
        return Selected(SelectionSet_OrbelleSource::SelectedScan());
    }
    // Marks the selected scan as changed, as an edit does.
    void Change()
    {
        Scan* scan = Source().GetScan(Main());
        ASSERT_NE(scan, nullptr);
        scan->SetDirty(true);
    }

    Tessarin::UI::Dialog m_window;
    std::unique_ptr<ScreenHost> host;
    bool shown = false;
    Tessarin::Tellarion::LocalDatabase database;
    LumivaneTest::SpecimenFiles files;
    int patients = 0;
};

bool HasBehavior(Tessarin::UI::IWindow& view, Tessarin::UI::IWindowBehavior* behavior)
{
    auto* implementation = dynamic_cast<Tessarin::UI::BaseImp*>(Tessarin::UI::BaseImp::FromHandle(view.GetHandle()));
    if (implementation == nullptr)
        return false;
    auto& list = implementation->GetBehaviors();
    Tessarin::Tools::MutexLock lock(&list, "test");
    const std::vector<Tessarin::UI::IWindowBehavior*>& behaviors = list;
    return std::find(behaviors.begin(), behaviors.end(), behavior) != behaviors.end();
}

TEST_F(MainScreen, TheBuildStartsWithPresetOneAndTheFullProgressRangeAndMakesTheAcquisitionScreenOnce)
{
    Show();
    ASSERT_TRUE(shown);
    ScreenMain& main = Main();
    EXPECT_EQ(Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth()), 1600);
    EXPECT_EQ(Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel()), 400);
    EXPECT_EQ(Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowPreset()), 1);
    int minimum = 0, maximum = 0;
    ASSERT_TRUE(main.GetSelectionSetRange(SelectionSet_MainWorkflow::WorkflowProgress(), minimum, maximum).IsTrue());
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 1000);
    EXPECT_TRUE(main.GetWorker().IsRunning());

    Tessarin::Medical::DicomWindowWidthLevelBehavior* behavior = nullptr;
    ASSERT_TRUE(Tessarin::Medical::GetWindowWidthLevelBehavior(&main, ClassID_DicomWindowWidthLevelBehavior(), behavior));
    for (Tessarin::UI::IWindow* slice : {static_cast<Tessarin::UI::IWindow*>(&main.m_sliceXY),
                                         static_cast<Tessarin::UI::IWindow*>(&main.m_sliceXZ),
                                         static_cast<Tessarin::UI::IWindow*>(&main.m_sliceZY)})
        EXPECT_TRUE(HasBehavior(*slice, behavior));
    EXPECT_FALSE(HasBehavior(main.m_main, behavior)) << "the 3-D view has no window width and level";

    EXPECT_EQ(main.m_editLengthOrAngleValue.GetControlFlow().GetDatum(), Datum_OrbelleSource::LandmarkName());
    EXPECT_EQ(main.m_editLandmarkName.GetControlFlow().GetDatum(), Datum_OrbelleSource::LandmarkName());

    Tessarin::Workflow::IWorkflow* acquisition = main.GetAcquisitionWorkflow();
    ASSERT_NE(acquisition, nullptr);
    EXPECT_EQ(main.menuBuilds, 1);
    EXPECT_EQ(main.toolbarBuilds, 1);
    ASSERT_TRUE(main.UpdateLayout(&m_window));
    EXPECT_EQ(main.GetAcquisitionWorkflow(), acquisition) << "a second build reuses the acquisition screen";
    EXPECT_EQ(main.menuBuilds, 2);
    EXPECT_EQ(main.toolbarBuilds, 2);
}

TEST_F(MainScreen, AViewOptionSavedByThePreviousRunIsInForceAfterTheBuild)
{
    Show();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(Main().IsSelected(SelectionSet_ViewOptions::ViewOptions(), 2).IsTrue()) << "shown by default";
    Main().UnSelect(SelectionSet_ViewOptions::ViewOptions(), 2).IsTrue();
    CloseScreen();
    EndRun();

    Show();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(Main().IsSelected(SelectionSet_ViewOptions::ViewOptions(), 2).IsTrue());
}

TEST_F(MainScreen, EachScanGetsItsWindowAndLandmarkSizeBackWhenSelectedAgain)
{
    Show();
    ASSERT_TRUE(shown);
    const int first = Source().AddNewScan();
    const int second = Source().AddNewScan();
    const SelectionSet scans = SelectionSet_OrbelleSource::SelectedScan();
    Main().Select(scans, first, true).IsTrue();
    Tessarin::Medical::DicomWindowWidthLevelBehavior::SetWindowWidthLevel(
        &Main(), Tessarin::Medical::WindowWidthLevel(700, 90));
    Main().Select(SelectionSet_LandmarkManager::LandmarkSize(), 7, true).IsTrue();
    Main().Select(scans, second, true).IsTrue();
    Tessarin::Medical::DicomWindowWidthLevelBehavior::SetWindowWidthLevel(
        &Main(), Tessarin::Medical::WindowWidthLevel(2500, -300));
    Main().Select(SelectionSet_LandmarkManager::LandmarkSize(), 2, true).IsTrue();

    Main().Select(scans, first, true).IsTrue();
    EXPECT_EQ(Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth()), 700);
    EXPECT_EQ(Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel()), 90);
    EXPECT_EQ(Selected(SelectionSet_LandmarkManager::LandmarkSize()), 7);
    Main().Select(scans, second, true).IsTrue();
    EXPECT_EQ(Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth()), 2500);
    EXPECT_EQ(Selected(SelectionSet_LandmarkManager::LandmarkSize()), 2);
}

TEST_F(MainScreen, ThePanelsOwnChangesCarryTheEditCallerAndTheSourcesDoNot)
{
    Show();
    ASSERT_TRUE(shown);
    const std::string edit = CallerID_MainWorkflow::FromEditUI().GetName();
    EXPECT_EQ(Main().m_comboDensityX.GetControlFlow().GetStateSet().GetCaller().GetName(), edit);
    EXPECT_EQ(Main().m_comboDensityY.GetControlFlow().GetStateSet().GetCaller().GetName(), edit);

    // The missing-data box ticked as the user ticks it, then set by the source from the selected primitive.
    Main().Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 8, true).IsTrue();
    Platform::Testing::RunUntilIdle();
    HWND box = Main().m_checkLandmarkIsMissing.GetHandle();
    ASSERT_NE(box, nullptr);
    SendMessageA(box, BM_CLICK, 0, 0);
    Platform::Testing::RunUntilIdle();
    ASSERT_FALSE(Main().missingCallers.empty()) << "the click reached the set";
    EXPECT_EQ(Main().missingCallers.back(), edit);
    Main().missingCallers.clear();
    // Without a primitive the source clears the box again.
    ASSERT_NE(LoadSpecimen("DOE^JOHN"), -1);
    Source().UpdateLandmarkMissingToUI(&Main());
    ASSERT_FALSE(Main().missingCallers.empty());
    for (const std::string& caller : Main().missingCallers)
        EXPECT_NE(caller, edit);
}

TEST_F(MainScreen, AControlThatCannotBeMadeFailsTheBuildYetEveryControlIsBoundAndTheWorkerRuns)
{
    LumivaneTest::RecordingControlFactory controls;
    controls.makeControls = true;
    controls.failAt = "m_staticStatus";
    Show(&controls);
    ASSERT_FALSE(Main().UpdateLayout(&m_window));
    EXPECT_EQ(Main().m_staticStatus.GetControlFlow().GetDatum(), Datum_ProgressLink::StatusText());
    EXPECT_EQ(Main().m_staticStatus.GetControlFlow().GetDataSource(),
              static_cast<Tessarin::Workflow::IDataAccess<std::string>*>(&Main().GetProgressLink()));
    EXPECT_EQ(Main().m_comboFusionType.GetControlFlow().GetStateSet(), SelectionSet_OrbelleSource::FusionType());
    EXPECT_EQ(Main().m_butFusionSave.GetControlFlow().GetCommand(), Command_OrbelleSource::FusionExport());
    EXPECT_TRUE(Main().GetWorker().IsRunning());
}

TEST_F(MainScreen, TheKinectPreviewsMenuTogglesTheBlackBackgroundAndRenderBoundsOptions)
{
    Show();
    ASSERT_TRUE(shown);
    auto* acquisition = dynamic_cast<Tessarin::VR::AcquisitionWorkflow*>(Main().GetAcquisitionWorkflow());
    ASSERT_NE(acquisition, nullptr);
    ASSERT_NE(acquisition->GetInternal(), nullptr);
    Tessarin::UI::Menu& menu = acquisition->GetInternal()->GetPreview().GetPopupMenu();
    std::vector<std::pair<std::string, int>> toggles;
    for (int id : menu.GetItems(0)) {
        Tessarin::UI::MenuItem item;
        ASSERT_TRUE(menu.GetItem(id, item));
        for (const Tessarin::Workflow::SelectionRequest& request : item.selectionRequests) {
            EXPECT_EQ(request.GetSet(), SelectionSet_ViewOptions::ViewOptions()) << item.text;
            toggles.emplace_back(item.text, request.GetItem());
        }
    }
    const std::vector<std::pair<std::string, int>> expected = {{"Black Background", 3}, {"Render Bounds", 2}};
    EXPECT_EQ(toggles, expected);
}

}  // namespace
