// The steps of the main screen's commands, what it does when it gets a new area, and before the application exits.
#include "MainWorkflow/MainWorkflow.h"

#include "App/IApp.h"
#include "App/IWindow.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "LumivaneBuildSettings.h"
#include "Tools/Clock.h"
#include "Tools/MachineInfo.h"
#include "Tools/Process.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "UI/CommonDialogs.h"
#include "GLUI/EditStringWorkflow.h"
#include "Zephrin/Script.h"

#include <algorithm>
#include <chrono>
#include <thread>

using Tessarin::Type::CommandID;

namespace {

// The answers of a message box with Yes, No and Cancel.
constexpr int kYesNoCancel = 14;
constexpr int kOkOnly = 1;
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 4;
constexpr int kAnswerNo = 8;
constexpr int kSpaceKey = 32;
constexpr int kLargestLandmarkSize = 10;
constexpr const char* kSaveQuestion = "Save current changes?";

// How the points of a length, an angle or a plane are picked, for a user who asked for one with too few picked.
constexpr const char* kHowToPick =
    "\r\n\r\nHold Ctrl and click the points one after the other:\r\n"
    "on the landmarks in the 3-D view, on their numbered boxes in its corner,\r\n"
    "or on their rows in the Landmarks list (Single Points).\r\n"
    "The picked points turn red, white, blue and green, in the order picked.\r\n"
    "Then choose the command again.";
struct MeasurementNeeds {
    int points;
    const char* what;
};
constexpr MeasurementNeeds kLengthNeeds{2, "A length is measured between two picked points."};
constexpr MeasurementNeeds kAngleNeeds{
    3, "An angle needs three picked points (the angle at the second), or four\r\n"
       "(the angle between the line from the first to the second and the line from the third to the fourth)."};
constexpr MeasurementNeeds kPlaneNeeds{3, "A plane is laid through three or four picked points."};

// The volume and fusion families: four views side by side, then the same four stacked.
struct Family {
    int first;
    int last;
};
constexpr Family kFamilies[] = {{0, 3}, {4, 7}, {14, 17}, {18, 21}};

}  // namespace

ViewCapture& MainWorkflow::GetViewCapture()
{
    static ViewCapture capture;
    return capture;
}

int MainWorkflow::GetEnlargedConfiguration(int shown, int view)
{
    for (const Family& family : kFamilies)
        if (shown >= family.first && shown <= family.last)
            return family.first + view;
    return -1;
}

int MainWorkflow::GetOrientedConfiguration(int shown, int width, int height)
{
    // The stacked arrangement of each family begins four after its side-by-side one.
    auto turn = [&](int firstStacked) {
        if (width < height && shown < firstStacked)
            return shown + 4;
        if (height < width && shown >= firstStacked)
            return shown - 4;
        return shown;
    };
    if (shown >= 0 && shown <= 7)
        return turn(4);
    if (shown >= 14 && shown <= 21)
        return turn(18);
    return shown;
}

void MainWorkflow::DetachViews()
{
    m_source.SetTextureUploadView(nullptr);
    m_main.SetSource(nullptr);
    for (SliceWindow* slice : {&m_sliceXY, &m_sliceXZ, &m_sliceZY})
        slice->SetSource(nullptr);
}

void MainWorkflow::OnSetRectangle(const Tessarin::Tools::Box2D<int>& rectangle)
{
    const int shown = GetActiveConfiguration();
    const int oriented = GetOrientedConfiguration(shown, rectangle.GetWidth(), rectangle.GetHeight());
    if (oriented != shown)
        SetActiveConfiguration(oriented);
    MainWorkflowBase::OnSetRectangle(rectangle);
}

void MainWorkflow::OnAfterCommand(const CommandID& id)
{
    MainWorkflowBase::OnAfterCommand(id);
}

// A close that comes while a save the person asked for is still to run or running would ask about changes that
// are being saved: it waits for those saves (serving the worker, which may ask this thread for a box) and asks
// only about what is still unsaved then.
bool MainWorkflow::QuerySaveBeforeExit()
{
    while (m_worker.HasSavesToRun() && m_worker.IsRunning()) {
        Tessarin::App::IWindow::ServeWaitingThreads();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!m_source.IsDirty(*this))
        return true;
    switch (Tessarin::UI::ShowMessageBox(kSaveQuestion, nullptr, kYesNoCancel)) {
    case kAnswerYes:
        // The source has told the user why a save failed; the changes stay and so does the application.
        return m_source.SaveAll(this, Tessarin::Tools::NullProgressManager::GetInstance());
    case kAnswerNo:
        return true;
    default:
        return false;
    }
}

void MainWorkflow::FreeScansOnExit()
{
    // A job of the worker that holds the source may be waiting for this thread's windows: the lock would never be
    // granted. The scans are then freed with the source, once the worker has stopped.
    if (m_source.IsBusy())
        return;
    m_source.FreeMemory();
}

void MainWorkflow::OpenUserManual()
{
    const Tessarin::Tools::FilePath manual(Tessarin::App::IApp::GetExecutableFolder(), LumivaneBuild::kManualFile);
    // The shell is asked to show no box of its own: a manual that is missing or that nothing opens is told here,
    // or the menu would seem to do nothing.
    if (!manual.Exists()) {
        Tessarin::UI::ShowMessageBox(Tessarin::Tools::FormatToString("The user manual is missing: %s was not found.",
                                                                     manual.GetFullPath().c_str()),
                                     nullptr, kOkOnly);
        return;
    }
    if (!Tessarin::Tools::ShellOpen(manual, 0, {}, true))
        Tessarin::UI::ShowMessageBox(Tessarin::Tools::FormatToString("The user manual %s could not be opened.",
                                                                     manual.GetFullPath().c_str()),
                                     nullptr, kOkOnly);
}

void MainWorkflow::ShowSystemResources()
{
    std::string vendor, renderer, version;
    m_main.GetOpenGLInfo(vendor, renderer, version);
    Tessarin::UI::ShowMessageBox(
        Tessarin::Tools::FormatToString(
            "Number of processors: %d\r\n\r\nOpenGL Vendor:\t%s\r\nOpenGL Renderer:\t%s\r\nOpenGL Version:\t%s",
            Tessarin::Tools::GetProcessorCount(), vendor.c_str(), renderer.c_str(), version.c_str()),
        nullptr, kOkOnly);
}

void MainWorkflow::OpenSelectedPatient()
{
    if (m_localDatabase == nullptr)
        return;
    m_worker.AddWork(Work(this, Work::kLoad, m_localDatabase, false));
}

void MainWorkflow::ExtractIsosurfaceAtHover()
{
    bool asked = false;
    const std::optional<float> value = m_source.TakeIsoRequestValue(this, &asked);
    if (!value)
        return;
    Work job(this, Work::kExtractIsosurface, m_localDatabase, false);
    job.m_isoValue = value;
    // A Ctrl+click's own value waits its turn; a repeat of the command at the panel's offer is the last of a burst.
    SubmitIsosurfaceJob(job, true, asked);
}

void MainWorkflow::RenameSelectedLandmark()
{
    const int landmark = GetSelection(SelectionSet_LandmarkManager::Landmark());
    std::string name;
    m_source.GetLandmarkEditing().GetNameLandmark(name, landmark, *this);
    if (AskForName(name))
        m_source.GetLandmarkEditing().SetNameLandmark(landmark, name, *this);
}

void MainWorkflow::RenameSelectedPrimitive()
{
    std::string name;
    m_source.GetLandmarkEditing().GetNamePrimitive(
        name, GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), *this);
    if (AskForName(name))
        m_source.GetLandmarkEditing().SetNamePrimitive(*this, name);
}

void MainWorkflow::StepHistory(bool undo)
{
    Tessarin::Zephrin::Script* script = m_source.GetScript();
    if (script == nullptr)
        return;
    if (undo)
        script->Undo(this, &m_source).IsTrue();
    else
        script->Do(this, &m_source).IsTrue();
    // The panel's density fields show what the step left, as they do when the primitive is selected.
    m_source.GetLandmarkEditing().UpdatePrimitiveToUI(this);
}

void MainWorkflow::EnlargeView(Tessarin::UI::IGLWindow& view, int column)
{
    const int configuration = GetEnlargedConfiguration(GetActiveConfiguration(), column);
    if (configuration != -1)
        Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), configuration, true).IsTrue();
    view.SetFocus();
}

void MainWorkflow::AddMeasurement(Measurement kind)
{
    namespace LM = SelectionSet_OrbelleLandmarkManager;
    const MeasurementNeeds& needs =
        kind == Measurement::kLength ? kLengthNeeds : (kind == Measurement::kAngle ? kAngleNeeds : kPlaneNeeds);
    const Tessarin::Type::SelectionSet picks[] = {LM::LandmarkRed(), LM::LandmarkWhite(), LM::LandmarkBlue()};
    for (int i = 0; i < needs.points; ++i)
        if (GetSelection(picks[i]) == -1) {
            Tessarin::UI::ShowMessageBox(std::string(needs.what) + kHowToPick, nullptr, kOkOnly);
            return;
        }
    if (kind == Measurement::kLength)
        m_source.GetLandmarkEditing().AddLengthPrimitive(this);
    else if (kind == Measurement::kAngle)
        m_source.GetLandmarkEditing().AddAnglePrimitive(this);
    else
        m_source.GetLandmarkEditing().AddPlanePrimitive(this);
}

void MainWorkflow::StepLandmarkSize(int step)
{
    const int size =
        std::clamp(GetSelection(SelectionSet_LandmarkManager::LandmarkSize()) + step, 0, kLargestLandmarkSize);
    Select(SelectionSet_LandmarkManager::LandmarkSize(), size, true).IsTrue();
}

void MainWorkflow::QueueExport(int32_t kind)
{
    m_worker.AddWork(Work(nullptr, kind, nullptr, false));
}

bool MainWorkflow::AskForName(std::string& name)
{
    return Tessarin::UI::EditString(name, "Enter Name:", Tessarin::Tools::Vector2D<int>(0, 0),
                                    Tessarin::Tools::Vector2D<int>(0, 0), Tessarin::App::GetApplicationName(), 0) ==
           kAnswerOk;
}

bool MainWorkflow::CaptureView(Tessarin::UI::IWindow& view)
{
    return GetViewCapture().Capture(view);
}

void MainWorkflow::CloseSpecimen()
{
    m_source.GetLandmarkEditing().OnKeyDown(this, kSpaceKey, 0);
    if (m_source.IsSelectedScanDirty(*this)) {
        const int answer = Tessarin::UI::ShowMessageBox(kSaveQuestion, nullptr, kYesNoCancel);
        if (answer == kAnswerCancel)
            return;
        // A save that failed keeps the scan open, so that its changes are not lost with it.
        if (answer == kAnswerYes && !m_source.Save(this, m_progressLink))
            return;
    } else if (Tessarin::UI::ShowMessageBox("Close the current scan?", nullptr, kYesNoCancel) != kAnswerYes) {
        return;
    }
    if (m_source.GetNumberOfScans() == 0)
        return;
    const int scan = GetSelection(SelectionSet_OrbelleSource::SelectedScan());
    UnSelect(SelectionSet_OrbelleSource::SelectedScan(), scan, true, true).IsTrue();
    ClearPersistedSelection(SelectionSet_OrbelleSource::SelectedScan(), scan);
    m_source.DeleteScan(scan);
    m_source.SelectAvailableScan(this);
}
