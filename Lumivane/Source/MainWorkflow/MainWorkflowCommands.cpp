// What the main screen does when a command reaches it, when it gets a new area, and before the application exits.
#include "MainWorkflow/MainWorkflow.h"

#include "App/IApp.h"
#include "App/IWindow.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "LumivaneBuildSettings.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/Clock.h"
#include "Tools/MachineInfo.h"
#include "Tools/Process.h"
#include "Tools/NullProgressManager.h"
#include "Tools/WriterLock.h"
#include "Tools/StringUtilities.h"
#include "UI/CommonDialogs.h"
#include "GLUI/EditStringWorkflow.h"
#include "Workflow/StandardCommands.h"
#include "Zephrin/Script.h"

#include <algorithm>
#include <cctype>

using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;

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

// The volume and fusion families: four views side by side, then the same four stacked.
struct Family {
    int first;
    int last;
};
constexpr Family kFamilies[] = {{0, 3}, {4, 7}, {14, 17}, {18, 21}};

}  // namespace

MainWorkflow::CaptureNaming& MainWorkflow::GetCaptureNaming()
{
    static CaptureNaming naming;
    return naming;
}

std::string MainWorkflow::MakeCaptureName(const CaptureNaming& naming)
{
    return Tessarin::Tools::FormatToString("%s%02d", naming.baseName.c_str(), naming.counter);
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

bool MainWorkflow::QuerySaveBeforeExit()
{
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

void MainWorkflow::OnCommand(const CommandID& id)
{
    using Tessarin::UI::IGL;
    struct ViewCommand {
        CommandID command;
        Tessarin::UI::IGLWindow* view;
        int column;
    };
    const ViewCommand enlarge[] = {{Command_MainWorkflow::ButtonXY(), &m_sliceXY, 1},
                                   {Command_MainWorkflow::ButtonXZ(), &m_sliceXZ, 2},
                                   {Command_MainWorkflow::ButtonZY(), &m_sliceZY, 3},
                                   {Command_MainWorkflow::ButtonMain(), &m_main, 0}};
    const ViewCommand captures[] = {{Command_MainWorkflow::CaptureImage3D(), &m_main, 0},
                                    {Command_MainWorkflow::CaptureImageXY(), &m_sliceXY, 0},
                                    {Command_MainWorkflow::CaptureImageXZ(), &m_sliceXZ, 0},
                                    {Command_MainWorkflow::CaptureImageZY(), &m_sliceZY, 0}};
    auto queueKind = [this](int32_t kind) { m_worker.AddWork(Work(nullptr, kind, nullptr, false)); };
    auto selected = [this](const SelectionSet& set) { return GetSelection(set); };

    if (id == Command_IWindow::OnExit()) {
        // A job of the worker that holds the source may be waiting for this thread's windows: the lock would
        // never be granted. The scans are then freed with the source, once the worker has stopped.
        if (m_source.IsBusy())
            return;
        // The data source's own lock: the scans map's is the one FreeMemory takes.
        Tessarin::Tools::WriterLock lock(static_cast<Tessarin::Workflow::DataContext*>(&m_source),
                                         "MainWorkflow::OnCommand");
        m_source.FreeMemory();
        return;
    }
    if (id == Command_MainWorkflow::HelpUserManual()) {
        const Tessarin::Tools::FilePath manual(Tessarin::App::IApp::GetExecutableFolder(), LumivaneBuild::kManualFile);
        Tessarin::Tools::ShellOpen(manual, 0, {}, true);
        return;
    }
    if (id == Command_Workflow::AppWorkflow::FileExit()) {
        if (Tessarin::UI::IWindow* window = Tessarin::App::GetMainWindow())
            window->Close();
        return;
    }
    if (id == Command_Workflow::AppWorkflow::HelpAbout()) {
        m_about.ShowModal(nullptr);
        return;
    }
    if (id == Command_MainWorkflow::SystemResources()) {
        std::string vendor, renderer, version;
        m_main.GetOpenGLInfo(vendor, renderer, version);
        Tessarin::UI::ShowMessageBox(
            Tessarin::Tools::FormatToString(
                "Number of processors: %d\r\n\r\nOpenGL Vendor:\t%s\r\nOpenGL Renderer:\t%s\r\nOpenGL Version:\t%s",
                Tessarin::Tools::GetProcessorCount(), vendor.c_str(), renderer.c_str(), version.c_str()),
            nullptr, kOkOnly);
        return;
    }
    if (id == Command_Workflow::OpenPatient() && m_localDatabase != nullptr) {
        for (int tip : m_startupTipIds)
            ResetTutorialTip(tip);
        m_worker.AddWork(Work(this, Work::kLoad, m_localDatabase, false));
        return;
    }
    if (id == Command_MainWorkflow::ExtractIsoSurface()) {
        const std::optional<float> value = m_source.GetIsoHoverValue(this);
        if (!value || !AcceptIsosurfaceRequest(true))
            return;
        Work job(this, Work::kExtractIsosurface, m_localDatabase, false);
        job.m_isoValue = value;
        m_worker.AddWork(job);
        return;
    }
    if (id == Command_OrbelleSource::DeleteLandmark()) {
        m_source.DeleteLandmark(selected(SelectionSet_LandmarkManager::Landmark()), this);
        return;
    }
    if (id == Command_OrbelleSource::DeletePrimitive()) {
        m_source.DeletePrimitive(selected(SelectionSet_LandmarkManager::LandmarkPrimitive()), this);
        return;
    }
    if (id == Command_OrbelleSource::SetNameLandmark()) {
        const int landmark = selected(SelectionSet_LandmarkManager::Landmark());
        std::string name;
        m_source.GetNameLandmark(name, landmark, *this);
        if (AskForName(name))
            m_source.SetNameLandmark(landmark, name, *this);
        return;
    }
    if (id == Command_OrbelleSource::SetNamePrimitive()) {
        std::string name;
        m_source.GetNamePrimitive(name, selected(SelectionSet_LandmarkManager::LandmarkPrimitive()), *this);
        if (AskForName(name))
            m_source.SetNamePrimitive(*this, name);
        return;
    }
    if (id == Command_MainWorkflow::Reset3DView()) {
        m_main.ResetContext(false);
        return;
    }
    if (ResetSliceView(id))
        return;
    if (id == Command_OrbelleSource::FusionMoveLeft()) {
        m_source.FusionMoveLeft(this);
        return;
    }
    if (id == Command_OrbelleSource::FusionMoveRight()) {
        m_source.FusionMoveRight(this);
        return;
    }
    if (id == Command_OrbelleSource::FusionExport()) {
        queueKind(Work::kFusionExport);
        return;
    }
    if (id == Command_OrbelleSource::ExportLandmarks()) {
        queueKind(Work::kExportLandmarks);
        return;
    }
    if (id == Command_OrbelleSource::ExportSurface()) {
        queueKind(Work::kExportSurface);
        return;
    }
    if (id == Command_OrbelleSource::BrowseLandmarkExportFilename()) {
        m_source.BrowseLandmarkExportFilename(this);
        return;
    }
    if (id == Command_OrbelleSource::BrowseSurfaceExportFilename()) {
        m_source.BrowseSurfaceExportFilename(this);
        return;
    }
    for (const ViewCommand& button : enlarge)
        if (id == button.command) {
            const int configuration = GetEnlargedConfiguration(GetActiveConfiguration(), button.column);
            if (configuration != -1)
                Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), configuration, true).IsTrue();
            button.view->SetFocus();
            return;
        }
    if (id == Command_OrbelleSource::MoveUpSortedPrimitive()) {
        m_source.MoveSortedPrimitiveUp(this);
        return;
    }
    if (id == Command_OrbelleSource::MoveDownSortedPrimitive()) {
        m_source.MoveSortedPrimitiveDown(this);
        return;
    }
    if (id == Command_OrbelleSource::ToggleMissing()) {
        m_source.ToggleLandmarkMissing(this);
        return;
    }
    if (id == Command_Workflow::AppWorkflow::FileSave()) {
        Save();
        return;
    }
    if (id == Command_Workflow::AppWorkflow::FileSaveAll()) {
        SaveAll();
        return;
    }
    if (id == Command_MainWorkflow::AddLength()) {
        m_source.AddLengthPrimitive(this);
        return;
    }
    if (id == Command_MainWorkflow::AddAngle()) {
        m_source.AddAnglePrimitive(this);
        return;
    }
    if (id == Command_MainWorkflow::AddPlane()) {
        m_source.AddPlanePrimitive(this);
        return;
    }
    if (id == Command_MainWorkflow::CombineLandmarks()) {
        m_source.CombineLandmarks(this);
        return;
    }
    if (id == Command_MainWorkflow::SplitPrimitives()) {
        m_source.SplitPrimitives(this);
        return;
    }
    for (const ViewCommand& capture : captures)
        if (id == capture.command && CaptureView(*capture.view))
            return;
    if (id == Command_Workflow::AppWorkflow::EditUndo()) {
        if (Tessarin::Zephrin::Script* script = m_source.GetScript())
            script->Undo(this, &m_source).IsTrue();
        return;
    }
    if (id == Command_Workflow::AppWorkflow::EditRedo()) {
        if (Tessarin::Zephrin::Script* script = m_source.GetScript())
            script->Do(this, &m_source).IsTrue();
        return;
    }
    if (id == Command_MainWorkflow::FlipPrimitive()) {
        m_source.Flip(*this);
        return;
    }
    if (id == Command_MainWorkflow::RotatePrimitiveLeft()) {
        m_source.RotatePrimitive(true, *this);
        return;
    }
    if (id == Command_MainWorkflow::RotatePrimitiveRight()) {
        m_source.RotatePrimitive(false, *this);
        return;
    }
    if (id == Command_MainWorkflow::DecreaseLandmarkSize() || id == Command_MainWorkflow::IncreaseLandmarkSize()) {
        const int step = id == Command_MainWorkflow::IncreaseLandmarkSize() ? 1 : -1;
        const int size =
            std::clamp(selected(SelectionSet_LandmarkManager::LandmarkSize()) + step, 0, kLargestLandmarkSize);
        Select(SelectionSet_LandmarkManager::LandmarkSize(), size, true).IsTrue();
        return;
    }
    if (id == Command_MainWorkflow::UnPinLandmark()) {
        m_source.Unpin(*this);
        return;
    }
    if (id == Command_OrbelleSource::CloseSpecimen()) {
        CloseSpecimen();
        return;
    }
    MainWorkflowBase::OnCommand(id);
}

bool MainWorkflow::AskForName(std::string& name)
{
    return Tessarin::UI::EditString(name, "Enter Name:", Tessarin::Tools::Vector2D<int>(0, 0),
                                    Tessarin::Tools::Vector2D<int>(0, 0), Tessarin::App::GetApplicationName(), 0) ==
           kAnswerOk;
}

bool MainWorkflow::CaptureView(Tessarin::UI::IWindow& view)
{
    Tessarin::Tools::Image2DRgba image;
    view.CaptureImage(image);
    if (image.GetWidth() < 1 || image.GetHeight() < 1)
        return false;
    CaptureNaming& naming = GetCaptureNaming();
    const std::string proposal = MakeCaptureName(naming);
    ++naming.counter;
    // A folder that went away since the last save leaves the dialog to start where it starts by itself.
    const Tessarin::Tools::Folder start = naming.folder.Exists() ? naming.folder : Tessarin::Tools::Folder(std::string());
    Tessarin::Tools::FilePath path(start, proposal);
    if (!image.BrowseAndSave(path))
        return true;
    naming.folder = path.GetFolder();
    std::string base = path.GetName();
    while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back())))
        base.pop_back();
    naming.baseName = base;
    return true;
}

void MainWorkflow::CloseSpecimen()
{
    m_source.OnKeyDown(this, kSpaceKey, 0);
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
