// The main screen laid out by its host as the sharing-service workflow lays it out: what the layout build leaves
// in force, the bindings of its controls, the commands it carries out, closing the specimen and the question
// before exit.
#include "../../Support/CtSeriesDatabase.h"
#include "../../Support/SourceTestWorkflow.h"
#include "MainWorkflowHost.h"
#include "MessagePump.h"
#include "RecordingControlFactory.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Platform/Testing.h"
#include "Scan/Scan.h"
#include "Scan/ScanIdentifiers.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "App/IApp.h"
#include "App/IWindow.h"
#include "Tools/MachineInfo.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/Process.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/Dialog.h"
#include "UI/BridgeToWin32/DialogImp.h"
#include "GLUI/IGL/IGLWindow.h"
#include "VR/AcquisitionWorkflow.h"
#include "VR/AcquisitionWorkflowInternal.h"
#include "Workflow/StandardCommands.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <queue>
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

    // Counts a build before handing over to the real one and passes its result on unchanged, so
    // the counting can't alter whether the layout build succeeds.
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
    // Equality of sets leaves the caller out: the same test collects the panel's caller and other
    // callers through this one comparison, so the caller has to be read separately. The name is
    // noted before the base class acts, so the list follows the order in which the changes
    // arrived.
    void OnChange(const SelectionSet& set, unsigned flags) override
    {
        if (set == SelectionSet_OrbelleLandmarkManager::MissingData())
            missingCallers.push_back(set.GetCaller().GetName());
        MainWorkflow::OnChange(set, flags);
    }

    // One Show leaves this at 1; each further UpdateLayout adds one, since the menu is made anew
    // with every build.
    int menuBuilds = 0;
    int toolbarBuilds = 0;
    // Grows for as long as the host lives, so a test that wants only the callers of its next step
    // has to clear it first.
    std::vector<std::string> missingCallers;
};

// The outer workflow that the dialog is given. It owns the main workflow as a member and embeds it
// under index 0; its own layout build is nothing but the main workflow's, so a failed build inside
// is what the dialog gets to see.
class ScreenHost : public LumivaneTest::WithPatientBrowser<LumivaneTest::TestWorkflow> {
public:
    ScreenHost() { Embed(&main, 0).IsTrue(); }
    bool BuildLayout(Tessarin::UI::IWindow* window) override { return main.UpdateLayout(window); }

    // Members are constructed before the constructor body runs, so the workflow passed to Embed is
    // already complete.
    ScreenMain main;
};

// Carries a test through one or more screens: Show makes a host and its dialog, the helpers act on
// the selected scan, and CloseScreen takes both down. The database and the specimen files belong
// to the fixture and not to the host, so they outlast a closed screen. GoogleTest makes a new
// fixture for each test, so the patient count starts at 0 every time.
class MainScreen : public LumivaneTest::MainWorkflowSettings {
protected:
    void SetUp() override
    {
        MainWorkflowSettings::SetUp();
        // Queued answers and input sit behind static functions, outside the fixture. Anything left
        // over from an earlier test would answer the first question of this one.
        Platform::Testing::ClearAnswers();
        Platform::Testing::ResetInput();
        // The capture counter and the last file name are shared by the whole process. Without this
        // reset the first proposal would not be "image01", and the check for a counter of 1 would
        // depend on which tests ran before.
        MainWorkflow::GetViewCapture() = ViewCapture();
    }
    void TearDown() override
    {
        // The screen goes first, while the settings of the base fixture are still in place and
        // before the answers are dropped.
        CloseScreen();
        Platform::Testing::ClearAnswers();
        MainWorkflowSettings::TearDown();
    }

    // The host's dialog with the main screen in it; the window is the application's main window.
    void Show(Tessarin::UI::LayoutControlFactory* factory = nullptr)
    {
        // Replaces the host outright, so an earlier screen has to be closed before the next Show;
        // otherwise the window would still be showing a workflow that is being deleted.
        host = std::make_unique<ScreenHost>();
        if (factory != nullptr)
            host->main.SetControlFactory(factory);
        // The layout is built inside this call, which is why the factory is set before it. The
        // result is kept rather than asserted here, because one test expects the build to fail.
        shown = m_window.ShowModeless(host.get(), "Main screen", nullptr, Tessarin::UI::IWindow::Point(1280, 800),
                                      Tessarin::UI::IWindow::Point(0, 0));
    }
    void CloseScreen()
    {
        // The order matters: the window is destroyed, then the messages still waiting are run
        // while the workflow exists, and only then is the workflow deleted. Deleting it earlier
        // would let a late message reach a dead object. TearDown calls this again after a test has
        // called it by hand.
        m_window.Destroy();
        Platform::Testing::RunUntilIdle();
        host.reset();
    }
    // Valid only between Show and CloseScreen, since it dereferences the host. References taken
    // from it, the source included, end with the host.
    ScreenMain& Main() { return host->main; }
    OrbelleSource& Source() { return Main().GetSource(); }
    void Submit(const CommandID& id) { Main().SubmitCommand(id); }
    int Selected(const SelectionSet& set) { return Main().GetSelection(set); }

    // A small CT specimen loaded as Open Specimen loads it, on the worker; its scan id.
    int LoadSpecimen(const std::string& name)
    {
        LumivaneTest::FileSeriesAsPatient(database, files.DicomSeries(3, name), name);
        // Gives the number of patients filed before this one: 0 on the first call, 1 on the
        // second. Patients therefore have to be filed through this helper if the choice is to
        // match, or chosen by hand as one test does.
        host->Choose(++patients - 1, 0, 0);
        // Taken before the command, so that the wait below looks for exactly one more scan. With a
        // specimen already open the selection is not -1 to begin with and could not show by itself
        // that the new one has arrived.
        const int before = Source().GetNumberOfScans();
        // Has to come before the command: without a database, opening a patient queues no job at
        // all, and the wait would run out.
        Main().SetLocalDatabase(&database);
        Submit(Command_Workflow::OpenPatient());
        // Loaded once the new scan is selected and the worker has nothing left to do.
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            // The queue is shared with the worker thread and is its own lock, so it is held while
            // the queue is looked at. The lock ends with each call of the condition, which lets
            // the worker go on between two looks.
            auto& queue = Main().GetWorker().GetWorkQueue();
            Tessarin::Tools::MutexLock lock(&queue, "test");
            return Source().GetNumberOfScans() == before + 1 && !Source().IsBusy() &&
                   Selected(SelectionSet_OrbelleSource::SelectedScan()) != -1 &&
                   static_cast<std::queue<MainWorkflow::Work>&>(queue).empty();
        })) << Source().GetNumberOfScans() << " " << Source().IsBusy() << " "
            << Selected(SelectionSet_OrbelleSource::SelectedScan()) << " "
            << Selected(SelectionSet_MainWorkflow::WorkflowProgress()) << " " << Platform::Testing::LastMessageBox().text;
        // After a wait that ran out this still returns whatever is selected, perhaps -1 or an
        // older scan; the expectation above has marked the test as failed by then.
        return Selected(SelectionSet_OrbelleSource::SelectedScan());
    }
    // Marks the selected scan as changed, as an edit does.
    void Change()
    {
        // Needs a selected scan. The assertion below leaves only this helper, not the test that
        // called it, though the test is still recorded as failed.
        Scan* scan = Source().GetScan(Main());
        ASSERT_NE(scan, nullptr);
        scan->SetDirty(true);
    }

    // Reused by a second Show within one test, after CloseScreen has destroyed its window.
    Tessarin::UI::Dialog m_window;
    std::unique_ptr<ScreenHost> host;
    bool shown = false;
    Tessarin::Tellarion::LocalDatabase database;
    LumivaneTest::SpecimenFiles files;
    // Counts what LoadSpecimen has filed. It gives the index of the next patient, and one test
    // also builds unique patient names from it.
    int patients = 0;
};

// Tells whether this very behavior object, compared by address, is attached to the view. A view
// whose handle leads to no implementation counts as not having it.
bool HasBehavior(Tessarin::UI::IWindow& view, Tessarin::UI::IWindowBehavior* behavior)
{
    auto* implementation = dynamic_cast<Tessarin::UI::BaseImp*>(Tessarin::UI::BaseImp::FromHandle(view.GetHandle()));
    if (implementation == nullptr)
        return false;
    // The vector below is a reference into the list and not a copy, so the lock has to last until
    // the search is over.
    auto& list = implementation->GetBehaviors();
    Tessarin::Tools::MutexLock lock(&list, "test");
    const std::vector<Tessarin::UI::IWindowBehavior*>& behaviors = list;
    return std::find(behaviors.begin(), behaviors.end(), behavior) != behaviors.end();
}

// A modal step run from the message loop of the dialog that is open when it fires.
class WhileModal {
public:
    // A timer without a window is served by whichever message loop runs on this thread, and so by
    // the loop of a modal dialog too. That lets a step work on a dialog while the call that opened
    // it has not returned. The object has to exist before that call, and only one can be in use at
    // a time, since the callback finds it through a single static pointer.
    explicit WhileModal(std::function<bool()> step) : m_step(std::move(step))
    {
        s_running = this;
        m_timer = SetTimer(nullptr, 0, 20, &WhileModal::Tick);
    }
    // The timer is stopped before the pointer is cleared; a tick that still comes afterwards finds
    // null and does nothing.
    ~WhileModal()
    {
        KillTimer(nullptr, m_timer);
        s_running = nullptr;
    }
    // Stays false until the step has returned true, so a test can read it afterwards to see
    // whether the step ever found its dialog.
    bool done = false;

private:
    // Runs the step about every 20 ms until it returns true. Later ticks are ignored, so a
    // finished step is not repeated on a dialog that is still closing.
    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_running != nullptr && !s_running->done)
            s_running->done = s_running->m_step();
    }
    static inline WhileModal* s_running = nullptr;
    std::function<bool()> m_step;
    // With no window given, the system picks the timer's number, and KillTimer needs that number
    // to find it again.
    UINT_PTR m_timer = 0;
};

TEST_F(MainScreen, RenamingAsksForTheNameAndRenamesOnlyOnOk)
{
    Show();
    ASSERT_TRUE(shown);
    ASSERT_NE(LoadSpecimen("DOE^JOHN"), -1);
    OrbelleLandmarkManager* manager = Source().GetLandmarkManager(Main());
    ASSERT_NE(manager, nullptr);
    // A primitive is what gets renamed, but the name is read from the landmark it stands on, so
    // the test makes both and ties them together as mark 0 of a single point.
    const int32_t landmark = LumivaneTest::AddLandmarkAt(*manager, 1, 1, 1);
    SinglePoint point;
    point.SetMark(0, landmark);
    const int32_t primitive = manager->AddPrimitive(point);
    ASSERT_NE(landmark, -1);
    ASSERT_NE(primitive, -1);
    ASSERT_NE(dynamic_cast<ScanLandmark*>(manager->GetLandmark3D(landmark)), nullptr);
    Main().Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), primitive, true).IsTrue();
    auto name = [&] {
        auto* mark = dynamic_cast<ScanLandmark*>(manager->GetLandmark3D(landmark));
        return mark != nullptr ? mark->GetName() : std::string("<none>");
    };

    struct Case {
        int key;
        const char* typed;
        std::string after;
    };
    // Any bytes, and a long name, are stored as typed.
    const std::string longName(300, 'q');
    // The cases build on each other, as each leaves its name for the next. Escape must leave the
    // name as it was, then the 11 bytes of the second text are stored, the two bytes of the
    // accented letter among them, and last the 300 letters replace those. The third column is not
    // read for Escape.
    const Case cases[] = {{VK_ESCAPE, "dropped", ""}, {VK_RETURN, "Femur \xc3\xa9 L!", "Femur \xc3\xa9 L!"},
                          {VK_RETURN, longName.c_str(), longName}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        const std::string before = name();
        std::string prefill;
        // Asked of the editing code for each case, because the dialog is recognised as ready when
        // its edit shows exactly this text.
        Source().GetLandmarkEditing().GetNamePrimitive(prefill, primitive, Main());
        // Doubles as the state of the step: null while the text is still to be typed, the dialog's
        // handle once typing is over and the button is due.
        HWND dialog = nullptr;
        // Once the name dialog's edit shows the current name, the text is typed in one tick and the dialog closed
        // with its button in the next.
        int ticks = 0;
        // Counts only the ticks on which the button could be clicked, not the clicks made.
        int clicks = 0;
        // Made before the command is submitted, since the command returns only after the dialog
        // has closed. Each tick does one small part and returns false to be called again; it
        // returns true when the dialog has gone or the wait was given up.
        WhileModal answer([&] {
            // The name dialog, titled with the application's name, and its edit.
            HWND named = FindWindowA(nullptr, Tessarin::App::GetApplicationName().c_str());
            HWND edit = named != nullptr ? FindWindowExA(named, nullptr, "EDIT", nullptr) : nullptr;
            // A dialog that never shows what the test waits for is closed, and the test fails.
            if (++ticks > 1000) {
                // Reached on tick 1001, after some 20 seconds of ticks. Closing the dialog lets
                // the submitted command return, so the test fails instead of hanging.
                if (named != nullptr)
                    PostMessageA(named, WM_CLOSE, 0, 0);
                ADD_FAILURE() << "the name dialog did not show the current name";
                return true;
            }
            if (dialog != nullptr) {
                // A click, as the user's: the edit's pending text is committed when the focus leaves it. The
                // button is clicked once it is where the click lands (the layout may still be placing it), and
                // again now and then until the dialog has gone.
                if (!IsWindow(dialog))
                    return true;
                HWND button = FindWindowExA(dialog, nullptr, "BUTTON", test.key == VK_RETURN ? "OK" : "Cancel");
                RECT area{};
                // Without a button this call fails and the rectangle stays zero; the null test
                // below keeps that false centre from being clicked.
                GetWindowRect(button, &area);
                const POINT centre{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
                // The count goes up only when the conditions before it hold, so the first usable
                // tick clicks at 0 and the next clicks follow at 25 and 50, about half a second
                // apart. Clicking on every tick could leave clicks behind for whatever window lies
                // there next.
                if (button != nullptr && WindowFromPoint(centre) == button && clicks++ % 25 == 0)
                    Platform::Testing::InjectClick(centre);
                return false;
            }
            if (edit == nullptr)
                return false;
            // Hides the fixture's member of the same name. The buffer is larger than the longest
            // name used, 300 bytes, so no text here is cut short and compared as different.
            char shown[512] = {};
            GetWindowTextA(edit, shown, sizeof shown);
            if (prefill != shown)
                return false;
            // The user types where the dialog puts the focus, the edit.
            if (GetFocus() != edit)
                SetFocus(edit);
            // Selects the whole text, so the first character typed replaces the old name instead
            // of being added to it.
            SendMessageA(edit, EM_SETSEL, 0, -1);
            // Sent byte by byte. The cast keeps a byte such as 0xC3 at 195; where char is signed
            // it would otherwise reach the message as a huge sign-extended number.
            for (const char* c = test.typed; *c != '\0'; ++c)
                SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 1);
            // Set after the last character, so the button is first looked for on the next tick.
            dialog = named;
            return false;
        });
        Submit(Command_OrbelleSource::SetNamePrimitive());
        // Both halves are needed: a null handle means the text was never typed, and a handle that
        // is still a window means the command returned with the dialog open.
        ASSERT_TRUE(dialog != nullptr && !IsWindow(dialog)) << "the name dialog was answered and has gone";
        EXPECT_EQ(name(), test.key == VK_RETURN ? test.after : before);
    }
}

TEST_F(MainScreen, TheBuildStartsWithPresetOneAndTheFullProgressRangeAndMakesTheAcquisitionScreenOnce)
{
    Show();
    ASSERT_TRUE(shown);
    ScreenMain& main = Main();
    // Read straight after the build with nothing selected by the test, so these are the values the
    // build itself puts in force.
    EXPECT_EQ(Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth()), 1600);
    EXPECT_EQ(Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel()), 400);
    EXPECT_EQ(Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowPreset()), 1);
    int minimum = 0, maximum = 0;
    ASSERT_TRUE(main.GetSelectionSetRange(SelectionSet_MainWorkflow::WorkflowProgress(), minimum, maximum).IsTrue());
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 1000);
    EXPECT_TRUE(main.GetWorker().IsRunning());

    // Fetched from the workflow so that its address can be looked for in each view: the three
    // slices have to share this one object, not merely have one of the same kind.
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
    // Builds again by hand on the same window. Menu and toolbar are made a second time, while the
    // acquisition screen has to keep its address, so pointers to it stay good across a rebuild.
    ASSERT_TRUE(main.UpdateLayout(&m_window));
    EXPECT_EQ(main.GetAcquisitionWorkflow(), acquisition) << "a second build reuses the acquisition screen";
    EXPECT_EQ(main.menuBuilds, 2);
    EXPECT_EQ(main.toolbarBuilds, 2);
}

TEST_F(MainScreen, AViewOptionSavedByThePreviousRunIsInForceAfterTheBuild)
{
    Show();
    ASSERT_TRUE(shown);
    // Checked first because the option has to be on by default; otherwise finding it off at the
    // end would say nothing about saving.
    ASSERT_TRUE(Main().IsSelected(SelectionSet_ViewOptions::ViewOptions(), 2).IsTrue()) << "shown by default";
    Main().UnSelect(SelectionSet_ViewOptions::ViewOptions(), 2).IsTrue();
    // The second Show makes a new host with a new main workflow, so the option can be off there
    // only if it was kept somewhere outside the first one.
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
    // Two scans without files are enough, as only values kept per scan are compared.
    const int first = Source().AddNewScan();
    const int second = Source().AddNewScan();
    const SelectionSet scans = SelectionSet_OrbelleSource::SelectedScan();
    Main().Select(scans, first, true).IsTrue();
    // The setters name the workflow and not a scan, so the values go to whichever scan is selected
    // at that moment. That is why each scan is selected before its values are set.
    Tessarin::Medical::DicomWindowWidthLevelBehavior::SetWindowWidthLevel(
        &Main(), Tessarin::Medical::WindowWidthLevel(700, 90));
    Main().Select(SelectionSet_LandmarkManager::LandmarkSize(), 7, true).IsTrue();
    Main().Select(scans, second, true).IsTrue();
    Tessarin::Medical::DicomWindowWidthLevelBehavior::SetWindowWidthLevel(
        &Main(), Tessarin::Medical::WindowWidthLevel(2500, -300));
    Main().Select(SelectionSet_LandmarkManager::LandmarkSize(), 2, true).IsTrue();

    // Going back must bring 700, 90 and size 7 in place of the 2500, -300 and 2 set last, and
    // going forward again must show that this return did not overwrite the second scan's values.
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
    // The caller travels inside the set that the control is bound to, so it can be read from the
    // binding without touching the control.
    EXPECT_EQ(Main().m_comboDensityX.GetControlFlow().GetStateSet().GetCaller().GetName(), edit);
    EXPECT_EQ(Main().m_comboDensityY.GetControlFlow().GetStateSet().GetCaller().GetName(), edit);

    // The missing-data box ticked as the user ticks it, then set by the source from the selected primitive.
    Main().Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 8, true).IsTrue();
    // The change of configuration has to be worked off first; the box's window handle is taken
    // only after that.
    Platform::Testing::RunUntilIdle();
    HWND box = Main().m_checkLandmarkIsMissing.GetHandle();
    ASSERT_NE(box, nullptr);
    // Clicks through the control's own window instead of setting the selection, because only that
    // way does the change pass through the binding that adds the caller.
    SendMessageA(box, BM_CLICK, 0, 0);
    Platform::Testing::RunUntilIdle();
    ASSERT_FALSE(Main().missingCallers.empty()) << "the click reached the set";
    EXPECT_EQ(Main().missingCallers.back(), edit);
    // Drops the callers of the click, so the check at the end sees just the changes that come from
    // loading and from the source.
    Main().missingCallers.clear();
    // Without a primitive the source clears the box again.
    ASSERT_NE(LoadSpecimen("DOE^JOHN"), -1);
    Source().GetLandmarkEditing().UpdateLandmarkMissingToUI(&Main());
    ASSERT_FALSE(Main().missingCallers.empty());
    // Checks every entry and not just the last, since loading the specimen may have changed the
    // set as well.
    for (const std::string& caller : Main().missingCallers)
        EXPECT_NE(caller, edit);
}

TEST_F(MainScreen, AControlThatCannotBeMadeFailsTheBuildYetEveryControlIsBoundAndTheWorkerRuns)
{
    LumivaneTest::RecordingControlFactory controls;
    controls.makeControls = true;
    controls.failAt = "m_staticStatus";
    // The result is not asserted, as this build is meant to fail. The next line builds once more
    // to read the failure directly.
    Show(&controls);
    ASSERT_FALSE(Main().UpdateLayout(&m_window));
    // The control that could not be made is itself looked at here: its datum and data source have
    // to be bound although it has no window. The combo and the button after it show that the
    // failure does not cut the binding short.
    EXPECT_EQ(Main().m_staticStatus.GetControlFlow().GetDatum(), Datum_ProgressLink::StatusText());
    // The cast turns the progress link into the interface the control holds, so that two pointers
    // of the same type are compared.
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
        // Entries without a selection request add nothing to the list. Comparing the whole list
        // therefore checks the order of the toggles too, and that there are no others.
        for (const Tessarin::Workflow::SelectionRequest& request : item.selectionRequests) {
            EXPECT_EQ(request.GetSet(), SelectionSet_ViewOptions::ViewOptions()) << item.text;
            toggles.emplace_back(item.text, request.GetItem());
        }
    }
    const std::vector<std::pair<std::string, int>> expected = {{"Black Background", 3}, {"Render Bounds", 2}};
    EXPECT_EQ(toggles, expected);
}


TEST_F(MainScreen, ACommandNoRowNamesChangesNothing)
{
    Show();
    ASSERT_TRUE(shown);
    const int configuration = Selected(SelectionSet_MainWorkflowBase::ActiveConfiguration());
    const int size = Selected(SelectionSet_LandmarkManager::LandmarkSize());
    // The state is noted before the command and compared after it. For the capture counter no note
    // is needed, as SetUp has put it back to its start, 1.
    const std::string lastBox = Platform::Testing::LastMessageBox().text;
    Submit(Command_MainWorkflow::HelpCheckForUpdates());
    EXPECT_EQ(Selected(SelectionSet_MainWorkflowBase::ActiveConfiguration()), configuration);
    EXPECT_EQ(Selected(SelectionSet_LandmarkManager::LandmarkSize()), size);
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, lastBox);
    EXPECT_EQ(MainWorkflow::GetViewCapture().GetCounter(), 1);
}

TEST_F(MainScreen, TheLandmarkSizeStepsStayWithinZeroAndTen)
{
    Show();
    ASSERT_TRUE(shown);
    struct Case {
        int before;
        CommandID command;
        int after;
    };
    // The size set falls back to its default step when emptied, so "no size" cannot be shown here.
    const Case cases[] = {
        {0, Command_MainWorkflow::DecreaseLandmarkSize(), 0}, {10, Command_MainWorkflow::IncreaseLandmarkSize(), 10},
        {4, Command_MainWorkflow::IncreaseLandmarkSize(), 5}, {4, Command_MainWorkflow::DecreaseLandmarkSize(), 3},
        {1, Command_MainWorkflow::DecreaseLandmarkSize(), 0}, {9, Command_MainWorkflow::IncreaseLandmarkSize(), 10},
    };
    const SelectionSet sizes = SelectionSet_LandmarkManager::LandmarkSize();
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.before) + " " + test.command.GetName());
        // Every case selects its own starting size, so none depends on what the case before it
        // left.
        Main().Select(sizes, test.before, true).IsTrue();
        Submit(test.command);
        EXPECT_EQ(Selected(sizes), test.after);
    }
}

TEST_F(MainScreen, TheEnlargeButtonsKeepTheFamilyAndArrangementAndFocusTheirView)
{
    Show();
    ASSERT_TRUE(shown);
    const SelectionSet configurations = SelectionSet_MainWorkflowBase::ActiveConfiguration();
    struct Case {
        int shown;
        CommandID command;
        int selected;
    };
    // The result depends on the configuration shown as well as on the button: the same XY button
    // turns 6 into 5 but leaves 12 and 19 as they are.
    const Case cases[] = {{12, Command_MainWorkflow::ButtonXY(), 12}, {6, Command_MainWorkflow::ButtonXY(), 5},
                          {19, Command_MainWorkflow::ButtonXY(), 19}, {1, Command_MainWorkflow::ButtonMain(), 0},
                          {16, Command_MainWorkflow::ButtonZY(), 17}, {0, Command_MainWorkflow::ButtonXZ(), 2}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.shown);
        Main().Select(configurations, test.shown, true).IsTrue();
        // The configuration has to be in force before the button is pressed, and its change worked
        // off again before the result is read.
        Platform::Testing::RunUntilIdle();
        Submit(test.command);
        Platform::Testing::RunUntilIdle();
        EXPECT_EQ(Selected(configurations), test.selected);
        // The selection and the configuration really laid out are two separate values; here they
        // have to agree.
        EXPECT_EQ(Main().GetActiveConfiguration(), test.selected);
    }
    // Goes from 6 to 5 once more, this time to see where the focus ends up. It is read after the
    // messages have run.
    Main().Select(configurations, 6, true).IsTrue();
    Platform::Testing::RunUntilIdle();
    Submit(Command_MainWorkflow::ButtonXY());
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(GetFocus(), Main().m_sliceXY.GetHandle());
}

TEST_F(MainScreen, APortraitAreaStacksTheViewsALandscapeOneSetsThemSideBySide)
{
    // Needs no screen, so it is tried before Show. Width comes before height: 600 by 1000 turns 2
    // into 6 and 15 into 19, 1000 by 600 turns them back, and 9 has no partner and stays.
    EXPECT_EQ(MainWorkflow::GetOrientedConfiguration(2, 600, 1000), 6);
    EXPECT_EQ(MainWorkflow::GetOrientedConfiguration(6, 1000, 600), 2);
    EXPECT_EQ(MainWorkflow::GetOrientedConfiguration(2, 1000, 600), 2);
    EXPECT_EQ(MainWorkflow::GetOrientedConfiguration(6, 800, 800), 6) << "a square keeps it";
    EXPECT_EQ(MainWorkflow::GetOrientedConfiguration(9, 600, 1000), 9);
    EXPECT_EQ(MainWorkflow::GetOrientedConfiguration(15, 600, 1000), 19);
    EXPECT_EQ(MainWorkflow::GetOrientedConfiguration(19, 1000, 600), 15);

    Show();
    ASSERT_TRUE(shown);
    Main().Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 2, true).IsTrue();
    // Only the layout in force follows the rectangle. The selection keeps the 2 that was chosen,
    // so a later landscape rectangle can bring that layout back.
    Main().OnSetRectangle(Tessarin::Tools::Box2D<int>(0, 0, 600, 1000));
    EXPECT_EQ(Main().GetActiveConfiguration(), 6);
    EXPECT_EQ(Selected(SelectionSet_MainWorkflowBase::ActiveConfiguration()), 2) << "the set is not touched";
    Main().OnSetRectangle(Tessarin::Tools::Box2D<int>(0, 0, 1000, 600));
    EXPECT_EQ(Main().GetActiveConfiguration(), 2);
}

TEST_F(MainScreen, CapturesProposeTheCounterAfterTheStemOfTheImageSavedLast)
{
    Show();
    ASSERT_TRUE(shown);
    // The captures below form one chain: each proposal depends on the counter and on the file name
    // saved before it, so a step can't be moved or left out without changing the names that
    // follow.
    LumivaneTest::TempFolder elsewhere;
    auto proposal = [] { return Platform::Testing::LastFileDialog().name; };
    // Answers are queued before the command, because the file dialog opens and is answered while
    // the command runs.
    Platform::Testing::QueueCancelAnswer();
    Submit(Command_MainWorkflow::CaptureImage3D());
    EXPECT_EQ(proposal(), "image01");
    Platform::Testing::QueueFileAnswer({elsewhere.File("femur07.png")});
    Submit(Command_MainWorkflow::CaptureImageXY());
    EXPECT_EQ(proposal(), "image02") << "a cancel uses a number";
    EXPECT_TRUE(std::filesystem::exists(elsewhere.File("femur07.png")));
    Platform::Testing::QueueFileAnswer({elsewhere.File("2012.png")});
    Submit(Command_MainWorkflow::CaptureImageXZ());
    // The saved name femur07 gives up its trailing digits and takes the counter's, which stands at
    // 3, so the result is femur03 and not femur08.
    EXPECT_EQ(proposal(), "femur03");
    // Both sides are made into folders before comparing, so the two texts need not be spelled
    // alike.
    EXPECT_EQ(Tessarin::Tools::Folder(Platform::Testing::LastFileDialog().initialDir), Tessarin::Tools::Folder(elsewhere.Text()));
    Platform::Testing::QueueCancelAnswer();
    // Of 2012 nothing is left once the trailing digits are gone, so the proposal is the two-digit
    // counter by itself.
    Submit(Command_MainWorkflow::CaptureImageZY());
    EXPECT_EQ(proposal(), "04") << "after 2012.png the counter alone";

    // A stem holding a dot is proposed whole; a folder that went away since leaves the dialog its own start.
    const std::filesystem::path gone = elsewhere.Path() / "gone";
    std::filesystem::create_directory(gone);
    Platform::Testing::QueueFileAnswer({elsewhere.File("gone/knee.v2.png")});
    Submit(Command_MainWorkflow::CaptureImage3D());
    EXPECT_EQ(proposal(), "05");
    // Removed after the capture was saved into it, so the remembered folder no longer exists when
    // the next dialog is prepared.
    std::filesystem::remove_all(gone);
    Platform::Testing::QueueCancelAnswer();
    Submit(Command_MainWorkflow::CaptureImageXY());
    // Only the digit at the end of knee.v2 is dropped, and the counter's 06 follows the v that
    // remains.
    EXPECT_EQ(proposal(), "knee.v06");
    EXPECT_TRUE(Platform::Testing::LastFileDialog().initialDir.empty()) << Platform::Testing::LastFileDialog().initialDir;

    // An image without pixels asks nothing and keeps the counter.
    Tessarin::UI::IWindow none;
    const size_t queued = Platform::Testing::QueuedAnswerCount();
    EXPECT_FALSE(Main().CaptureView(none));
    // Six captures have been proposed, numbers 1 to 6, two of the six cancelled before this
    // point's last one, and each used a number; the view without pixels leaves the counter at 7.
    EXPECT_EQ(MainWorkflow::GetViewCapture().GetCounter(), 7);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), queued);
}

TEST_F(MainScreen, SystemResourcesShowsTheProcessorsAndTheOpenGLStringsOfTheThreeDView)
{
    Show();
    ASSERT_TRUE(shown);
    // The box is modal and is answered from the queue, so the command can return.
    Platform::Testing::QueueButtonAnswer(IDOK);
    Submit(Command_MainWorkflow::SystemResources());
    std::string vendor, renderer, version;
    // The expected strings come from the same 3-D view on the machine running the test, so no
    // particular driver is assumed. The vendor must not be empty, or a view without OpenGL could
    // pass by matching empty text.
    Main().m_main.GetOpenGLInfo(vendor, renderer, version);
    ASSERT_FALSE(vendor.empty());
    EXPECT_EQ(Platform::Testing::LastMessageBox().text,
              Tessarin::Tools::FormatToString(
                  "Number of processors: %d\r\n\r\nOpenGL Vendor:\t%s\r\nOpenGL Renderer:\t%s\r\nOpenGL Version:\t%s",
                  Tessarin::Tools::GetProcessorCount(), vendor.c_str(), renderer.c_str(), version.c_str()));
}

TEST_F(MainScreen, OpenSpecimenBeforeTheDatabaseIsHandedOverDoesNothing)
{
    Show();
    ASSERT_TRUE(shown);
    // A patient is on file and chosen, so the one thing lacking is the call that hands the
    // database to the main workflow.
    LumivaneTest::FileSeriesAsPatient(database, files.DicomSeries(3), "DOE^JOHN");
    host->Choose(0, 0, 0);
    // The worker stopped, so that a queued job would stay in its queue.
    Main().GetWorker().Stop();
    Submit(Command_Workflow::OpenPatient());
    auto& queue = Main().GetWorker().GetWorkQueue();
    // Held until the end of the test, which covers the look into the queue below.
    Tessarin::Tools::MutexLock lock(&queue, "test");
    EXPECT_TRUE(static_cast<std::queue<MainWorkflow::Work>&>(queue).empty());
}

TEST_F(MainScreen, UndoAndRedoReachTheDataSourcesHistory)
{
    Show();
    ASSERT_TRUE(shown);
    ASSERT_NE(LoadSpecimen("DOE^JOHN"), -1);
    OrbelleLandmarkManager* manager = Source().GetLandmarkManager(Main());
    ASSERT_NE(manager, nullptr);
    Tessarin::Zephrin::Script* script = Source().GetScript();
    ASSERT_NE(script, nullptr);
    // What is done between BeginEdit and EndEdit goes into the history as one step, so a single
    // undo takes the landmark away again.
    manager->BeginEdit("Add Landmark", &Main());
    const int32_t landmark = LumivaneTest::AddLandmarkAt(*manager, 1, 1, 1);
    manager->EndEdit(&Main());
    ASSERT_TRUE(script->CanUndo()) << "the edit is in the source's history";

    Submit(Command_Workflow::AppWorkflow::EditUndo());
    EXPECT_EQ(manager->GetLandmark3D(landmark), nullptr);
    // CanDo tells whether a step is waiting to be redone: true after the undo, false once the redo
    // has used it up.
    EXPECT_TRUE(script->CanDo());
    Submit(Command_Workflow::AppWorkflow::EditRedo());
    // The redo has to bring the landmark back under its old number, as the test looks it up by the
    // same one.
    EXPECT_NE(manager->GetLandmark3D(landmark), nullptr);
    EXPECT_FALSE(script->CanDo());
}

TEST_F(MainScreen, TheUserManualMissingFromTheProgramFolderOpensNothingAndSaysSo)
{
    Show();
    ASSERT_TRUE(shown);
    const Tessarin::Tools::FilePath manual(Tessarin::App::IApp::GetExecutableFolder(), "Quillomere Manual.pdf");
    // The test means something only if the file is really absent from the folder the program runs
    // from.
    ASSERT_FALSE(manual.Exists());
    std::vector<std::vector<std::string>> opened;
    // Puts a recorder in place of the opener for the whole process and keeps the one before it.
    // The recorder refers to a local list, so it has to be taken out again before this function
    // ends; that happens right after the command, ahead of the checks.
    const Tessarin::Tools::ShellOpener previous = Tessarin::Tools::SetShellOpener(
        [&](const std::vector<std::string>& arguments, bool) {
            opened.push_back(arguments);
            return true;
        });
    Submit(Command_MainWorkflow::HelpUserManual());
    Tessarin::Tools::SetShellOpener(previous);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Platform::Testing::LastMessageBox().text,
              "The user manual is missing: " + manual.GetFullPath() + " was not found.");
}

TEST_F(MainScreen, ExitFreesEveryScan)
{
    Show();
    ASSERT_TRUE(shown);
    // Two scans, so that freeing only the selected one would leave a count of 1.
    ASSERT_NE(LoadSpecimen("DOE^JOHN"), -1);
    ASSERT_NE(LoadSpecimen("ROE^JANE"), -1);
    Submit(Command_IWindow::OnExit());
    // The command frees the scans but not the workflow, so its source can still be asked.
    EXPECT_EQ(Source().GetNumberOfScans(), 0);
}


TEST_F(MainScreen, ClosingTheSpecimenAsksFirstAndSavesOrDropsItsChangesAsAnswered)
{
    struct Case {
        const char* name;
        bool changed;
        int answer;
        bool closed;
        bool saved;
    };
    // The same answer means different things for the two questions: No drops the changes and
    // closes a changed scan, but keeps an unchanged one open. Only Yes on a changed scan writes
    // the project.
    const Case cases[] = {
        {"changed, Cancel", true, IDCANCEL, false, false}, {"changed, No", true, IDNO, true, false},
        {"changed, Yes", true, IDYES, true, true},         {"unchanged, No", false, IDNO, false, false},
        {"unchanged, Cancel", false, IDCANCEL, false, false}, {"unchanged, Yes", false, IDYES, true, false},
    };
    Show();
    ASSERT_TRUE(shown);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The count is read before LoadSpecimen raises it, so the names run P^0, P^1 and so on,
        // and no two cases share a patient.
        const int scan = LoadSpecimen(std::string("P^") + std::to_string(patients));
        ASSERT_NE(scan, -1);
        const std::string project = Source().GetScan(Main())->GetProjectPath().GetFullPath();
        // Deleted beforehand, so that the file's presence after the command can only come from a
        // save made by it. Removing a file that isn't there is no error.
        std::filesystem::remove(project);
        if (test.changed)
            Change();
        // Something has to be selected for the clearing to show; the command must bring this 0 to
        // -1 whatever the answer is.
        Main().Select(SelectionSet_LandmarkManager::Landmark(), 0, false).IsTrue();
        Platform::Testing::QueueButtonAnswer(test.answer);
        Submit(Command_OrbelleSource::CloseSpecimen());
        EXPECT_EQ(Platform::Testing::LastMessageBox().text,
                  test.changed ? "Save current changes?" : "Close the current scan?");
        EXPECT_EQ(Selected(SelectionSet_LandmarkManager::Landmark()), -1) << "the selections are cleared first";
        EXPECT_EQ(Source().GetNumberOfScans(), test.closed ? 0 : 1);
        EXPECT_EQ(std::filesystem::exists(project), test.saved);
        // The count checked above assumes that each case starts without scans, so one left open is
        // freed here before the next is loaded.
        if (!test.closed)
            Source().FreeMemory();
    }

    // Without a scan the question still comes, and nothing is deleted.
    Platform::Testing::QueueButtonAnswer(IDYES);
    Submit(Command_OrbelleSource::CloseSpecimen());
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, "Close the current scan?");
    EXPECT_EQ(Source().GetNumberOfScans(), 0);
}

TEST_F(MainScreen, AScanWhoseSaveFailsIsNotClosedNorIsTheApplicationLeft)
{
    Show();
    ASSERT_TRUE(shown);
    // A scan with no project file to write.
    const int scan = Source().AddNewScan();
    // Both the change and the closing work on the selected scan, so the new one is selected first.
    Main().Select(SelectionSet_OrbelleSource::SelectedScan(), scan, true).IsTrue();
    Change();
    // Yes to the question, then OK to the box that says the save failed.
    Platform::Testing::QueueButtonAnswer(IDYES);
    Platform::Testing::QueueButtonAnswer(IDOK);
    Submit(Command_OrbelleSource::CloseSpecimen());
    EXPECT_EQ(Source().GetNumberOfScans(), 1);
    // Only the beginning of the message is compared, as the rest varies with the path.
    EXPECT_EQ(Platform::Testing::LastMessageBox().text.rfind("Could not open file: ", 0), 0u)
        << Platform::Testing::LastMessageBox().text;
    // An empty queue shows that both boxes came up, the question and the report of the failure.
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    Platform::Testing::QueueButtonAnswer(IDYES);
    Platform::Testing::QueueButtonAnswer(IDOK);
    EXPECT_FALSE(Main().QuerySaveBeforeExit()) << "the changes of a failed save are not given up";
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    EXPECT_EQ(Source().GetNumberOfScans(), 1);
}

TEST_F(MainScreen, FileSaveThatFailsHalfWayTellsWhyAndKeepsTheOldProjectAndTheChanges)
{
    Show();
    ASSERT_TRUE(shown);
    ASSERT_NE(LoadSpecimen("DOE^JOHN"), -1);
    const std::string project = Source().GetScan(Main())->GetProjectPath().GetFullPath();
    // An empty queue alone is not enough, since a job already taken out of it may still be
    // running; the worker and the source have to be at rest as well.
    const auto idle = [&] {
        auto& queue = Main().GetWorker().GetWorkQueue();
        Tessarin::Tools::MutexLock lock(&queue, "test");
        return !Source().IsBusy() && !Main().GetWorker().IsBusy() &&
               static_cast<std::queue<MainWorkflow::Work>&>(queue).empty();
    };
    // The first save is meant to succeed and gives the project that the failed one must leave
    // untouched. Waiting for the scan to be no longer dirty makes sure that the save was carried
    // out.
    Change();
    Submit(Command_Workflow::AppWorkflow::FileSave());
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return idle() && !Source().IsDirty(Main()); }));
    const auto read = [&] {
        std::ifstream in(project, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string saved = read();
    ASSERT_FALSE(saved.empty());

    // The disk fills once 64 bytes of the new file are written; the worker's save fails half-way.
    Change();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered and the hard one stays, so the process may raise it back
    // without special rights.
    rlimit small = old;
    small.rlim_cur = 64;
    // By default this signal ends the process when a write goes past the limit. Ignored, it lets
    // the write fail with EFBIG instead, whose text is the "File too large" expected below.
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Platform::Testing::QueueButtonAnswer(IDOK);
    Submit(Command_Workflow::AppWorkflow::FileSave());
    // The limit applies to the whole process, the worker's thread included, so it has to stay
    // until the box has used up the answer. The outcome is kept in a variable so that the limit
    // and the signal are restored before an assertion can leave the test.
    const bool told = LumivaneTest::PumpMessagesUntil([&] { return Platform::Testing::QueuedAnswerCount() == 0; });
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    ASSERT_TRUE(told) << "no box after the failed save";
    // The old project and the dirty flag are looked at only when the worker has finished with the
    // failed save.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil(idle));
    EXPECT_EQ(Platform::Testing::LastMessageBox().text,
              "Could not write file: " + project + "\r\n\r\nFile too large.");
    EXPECT_EQ(read(), saved) << "the previous project stays whole";
    EXPECT_TRUE(Source().IsDirty(Main()));
    Platform::Testing::QueueButtonAnswer(IDCANCEL);
    EXPECT_FALSE(Main().QuerySaveBeforeExit());
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, "Save current changes?") << "closing still asks";
}

TEST_F(MainScreen, TheQuestionBeforeExitKeepsRunningOnCancelAndSavesEveryScanOnYes)
{
    Show();
    ASSERT_TRUE(shown);
    // No answer is queued here, since with nothing changed the call has to return true by itself.
    EXPECT_TRUE(Main().QuerySaveBeforeExit()) << "nothing to save, nothing asked";
    ASSERT_NE(LoadSpecimen("DOE^JOHN"), -1);
    const std::string first = Source().GetScan(Main())->GetProjectPath().GetFullPath();
    Change();
    ASSERT_NE(LoadSpecimen("ROE^JANE"), -1);
    const std::string second = Source().GetScan(Main())->GetProjectPath().GetFullPath();
    Change();
    // Both projects are removed so that the files found later were written by the answer under
    // test. The second scan is the selected one at this point, so the first can come back only if
    // Yes saves every changed scan.
    for (const std::string& project : {first, second})
        std::filesystem::remove(project);

    Platform::Testing::QueueButtonAnswer(IDCANCEL);
    EXPECT_FALSE(Main().QuerySaveBeforeExit());
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, "Save current changes?");
    // No allows the exit without writing and leaves the scans changed, which is why the question
    // comes once more for Yes.
    Platform::Testing::QueueButtonAnswer(IDNO);
    EXPECT_TRUE(Main().QuerySaveBeforeExit());
    EXPECT_FALSE(std::filesystem::exists(first));
    Platform::Testing::QueueButtonAnswer(IDYES);
    EXPECT_TRUE(Main().QuerySaveBeforeExit());
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_FALSE(Source().IsDirty(Main()));
}

TEST_F(MainScreen, HelpAboutShowsTheAboutBoxInAFourHundredByThreeHundredDialog)
{
    Show();
    ASSERT_TRUE(shown);
    RECT window{};
    // Set up ahead of the command, which does not return while the About dialog is open.
    WhileModal close([&] {
        HWND dialog = FindWindowExA(nullptr, nullptr, Tessarin::UI::DialogImp::kClassName, About::GetTitle().c_str());
        if (dialog == nullptr)
            return false;
        // Measured before the close is asked for, while the window still exists. The rectangle is
        // that of the whole window, frame and title included, and that is what has to be 400 by
        // 300.
        GetWindowRect(dialog, &window);
        // Posted rather than sent, so this tick returns to the dialog's loop before the dialog
        // starts to close.
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        return true;
    });
    Submit(Command_Workflow::AppWorkflow::HelpAbout());
    ASSERT_TRUE(close.done);
    EXPECT_EQ(window.right - window.left, 400);
    EXPECT_EQ(window.bottom - window.top, 300);
}

}  // namespace
