#include "MainWorkflow/MainWorkflow.h"

#include "App/IApp.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/Box3D.h"
#include "Tools/Clock.h"
#include "Tools/ProgressManager.h"
#include "Tools/StringUtilities.h"
#include "UI/CommonDialogs.h"
#include "Type/Tessarin_Internal_ClassIDString.h"
#include "VR/AcquisitionWorkflow.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

using Tessarin::Type::BaseID;
using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::MenuInformation;

namespace {

// The resolution limits of surface extraction, 32768 standing for full resolution.
constexpr int kResampleCutoffs[] = {256, 512, 768, 1024, 1280, 1536, 32768};
// The view options: the bounding box and the black background, then 101 to 111.
constexpr int kFirstViewOption = 101;
constexpr int kLastViewOption = 111;
constexpr int kLastLengthUnit = 13;

bool InRange(int item, int first, int last)
{
    return item >= first && item <= last;
}

// A menu builder that adds nothing: the menu is emptied and nothing was built.
bool BuildEmptyMenu(Tessarin::UI::Menu& menu)
{
    menu.Clear();
    return false;
}

// A throttled isosurface request is taken only this long after the last one taken.
constexpr uint32_t kIsoRequestIntervalMilliseconds = 2000;

MainWorkflow::ClockFunction g_clock = &Tessarin::Tools::GetClockMilliseconds;

}  // namespace

MainWorkflow::ClockFunction MainWorkflow::SetClock(ClockFunction clock)
{
    const ClockFunction previous = g_clock;
    g_clock = clock != nullptr ? clock : &Tessarin::Tools::GetClockMilliseconds;
    return previous;
}

// ---- the loading worker ----

void MainWorkflow::MyWorkerThread::OnWork(void* data, Work& job)
{
    if (m_source == nullptr || m_workflow == nullptr || data == nullptr)
        return;
    auto& progress = *static_cast<Tessarin::Tools::ProgressManager*>(data);
    switch (job.m_kind) {
    case Work::kLoad:
        if (job.m_localDatabase == nullptr)
            return;
        if (!m_source->LoadStudy(m_workflow, *job.m_localDatabase, progress)) {
            // Asked for here, shown by the main thread while this thread waits.
            Tessarin::UI::ShowMessageBox("Unable to load data.", nullptr, 1);
            m_workflow->Select(SelectionSet_MainWorkflow::Tab(), 0, true).IsTrue();
            return;
        }
        FrameLoadedScan(progress);
        return;
    case Work::kExtractIsosurface:
        m_source->ExtractIsosurface(m_workflow, progress, job.m_fromSetting,
                                    job.m_fromSetting ? &job.m_setting : nullptr);
        return;
    case Work::kSave:
        m_source->Save(m_workflow, progress);
        return;
    case Work::kSaveAll:
        m_source->SaveAll(m_workflow, progress);
        return;
    case Work::kFusionExport:
        // The specimen browser looks at its folder again, so that an exported stack is listed.
        m_workflow->SubmitCommand(Command_Workflow::RefreshPatientFolder());
        return;
    default:
        return;
    }
}

void MainWorkflow::MyWorkerThread::FrameLoadedScan(Tessarin::Tools::ProgressManager&)
{
    MainWorkflow& workflow = *m_workflow;
    Tessarin::Tools::Box3D<float> bounds(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    m_source->GetDataBounds(bounds, workflow);
    m_source->UpdateIsosurfaceSliceIntersections(workflow, workflow.GetSlicingBehavior());
    if (OrbelleLandmarkManager* manager = m_source->GetLandmarkManager(workflow))
        manager->UpdateAllPrimitives(&workflow);

    Tessarin::UI::IGL* views[] = {&workflow.m_sliceXY, &workflow.m_sliceXZ, &workflow.m_sliceZY, &workflow.m_main};
    for (Tessarin::UI::IGL* view : views)
        view->SetRegion(bounds);

    const SelectionSet planes[] = {SelectionSet_ISlicingAvatarBehavior::XYSlicePlane(),
                                   SelectionSet_ISlicingAvatarBehavior::XZSlicePlane(),
                                   SelectionSet_ISlicingAvatarBehavior::ZYSlicePlane()};
    int maxima[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        int minimum = -1;
        if (!workflow.GetSelectionSetRange(planes[i], minimum, maxima[i]).IsTrue())
            maxima[i] = -1;
    }
    for (int i = 0; i < 3; ++i)
        if (maxima[i] != -1)
            workflow.Select(planes[i], maxima[i] / 2, true).IsTrue();

    for (Tessarin::UI::IGL* view : views)
        view->ResetContext(false);

    // Automation is the application's own; an application without any ignores the call.
    if (Tessarin::App::IApp* application = Tessarin::App::IApp::GetApplication())
        application->ContinueAutomation(0);
}

MainWorkflow::MainWorkflow()
    : m_progressLink(kProgressDepth, true, kProgressSeparator, kProgressTimeInFront), m_lastIsoRequestTime(g_clock())
{
}

MainWorkflow::~MainWorkflow()
{
    SaveViewOptionDefaults();
    m_acquisitionWorkflow.reset();
    m_worker.Stop();
}

void MainWorkflow::SaveViewOptionDefaults()
{
    Tessarin::Type::Selection selection;
    if (GetSelection(SelectionSet_ViewOptions::ViewOptions(), selection).IsTrue())
        Tessarin::Type::SaveDefaultUserSettings(SelectionSet_ViewOptions::ViewOptions(), selection,
                                                kRememberedOptionsFirst, kRememberedOptionsLast);
    for (const SelectionSet& whole :
         {SelectionSet_ViewOptions::PreferredLengthUnits(), SelectionSet_ViewOptions::ResampleCutoff()}) {
        if (GetSelection(whole, selection).IsTrue())
            Tessarin::Type::SaveDefaultUserSettings(whole, selection, -1, -1);
    }
}

// ---- the operations of the workflow and of the generated base ----

void MainWorkflow::OnBeforeChange(const SelectionSet& set, unsigned flags)
{
    MainWorkflowBase::OnBeforeChange(set, flags);
}

void MainWorkflow::OnChange(const SelectionSet& set, unsigned flags)
{
    MainWorkflowBase::OnChange(set, flags);
}

void MainWorkflow::OnAfterChange(const SelectionSet& set, unsigned flags)
{
    MainWorkflowBase::OnAfterChange(set, flags);
}

Tessarin::UI::Menu* MainWorkflow::GetMenu()
{
    return MainWorkflowBase::GetMenu();
}

Tessarin::UI::ToolbarItems* MainWorkflow::GetToolbar()
{
    return MainWorkflowBase::GetToolbar();
}

bool MainWorkflow::BuildLayout(Tessarin::UI::IWindow* parent)
{
    return MainWorkflowBase::BuildLayout(parent);
}

bool MainWorkflow::GetSelectionMenuInformation(const SelectionSet& set, int item, MenuInformation& information)
{
    return MainWorkflowBase::GetSelectionMenuInformation(set, item, information);
}

bool MainWorkflow::GetCommandMenuInformation(const CommandID& id, MenuInformation& information)
{
    return MainWorkflowBase::GetCommandMenuInformation(id, information);
}

int MainWorkflow::GetCommandStateHook(const CommandID& id)
{
    return MainWorkflowBase::GetCommandStateHook(id);
}

void MainWorkflow::OnCommand(const CommandID& id)
{
    MainWorkflowBase::OnCommand(id);
}

void MainWorkflow::OnAfterCommand(const CommandID& id)
{
    MainWorkflowBase::OnAfterCommand(id);
}

int MainWorkflow::GetSelectionStateHook(const SelectionSet& set, int item, bool* flag)
{
    return MainWorkflowBase::GetSelectionStateHook(set, item, flag);
}

void MainWorkflow::ApplySelection(const SelectionSet& set, int item)
{
    IWorkflow::ApplySelection(set, item);
}

bool MainWorkflow::CreateSelectionSets(Tessarin::Workflow::SelectionContext* target, const BaseID& dependency)
{
    if (target == nullptr)
        return true;
    MainWorkflowBase::CreateSelectionSets(target, dependency);
    target->CreateSelectionSet(SelectionSet_MainWorkflow::Tab(), true, -1, true, true).IsTrue();
    target->CreateSelectionSet(SelectionSet_MainWorkflow::WorkflowProgress(), true, -1, true, true).IsTrue();
    target->CreateSelectionSet(SelectionSet_MainWorkflow::LandmarkEditMode(), true, 1, true, true).IsTrue();
    OrbelleSource::CreateSelectionSets(target, dependency);
    ViewOptions::CreateSelectionSets(target, dependency);
    return true;
}

void MainWorkflow::OnControlsCreated()
{
    MainWorkflowBase::OnControlsCreated();
    Tessarin::Workflow::DataContextListener::SetContext(&m_source);
    std::string vendor, renderer, version;
    m_main.GetOpenGLInfo(vendor, renderer, version);
    RegisterStartupTips(vendor, renderer, version);
}

// ---- start-up checks and tips ----

bool MainWorkflow::NeedsVideoCardWarning(const std::string& vendor, const std::string& version)
{
    bool warn = !(Tessarin::Tools::EqualsIgnoreCase(vendor, "NVIDIA Corporation") ||
                  Tessarin::Tools::EqualsIgnoreCase(vendor, "ATI Technologies Inc."));
    std::vector<std::string> parts;
    Tessarin::Tools::Split(version, parts, '.', ' ', ' ');
    // Read as atoi reads it, leading digits only, but without its overflow: a huge number is simply large.
    if (!parts.empty() && std::strtol(parts.front().c_str(), nullptr, 10) < 3)
        warn = true;
    return warn;
}

std::string MainWorkflow::MakeVideoCardWarning(const std::string& vendor, const std::string& renderer,
                                               const std::string& version)
{
    std::string address = StringUser_MainWorkflow::SupportAddress().Get();
    if (address.empty())
        address = kDefaultSupportAddress;
    return std::string("The video card on your computer system does not meet our minimum requirements.") +
           "\r\nWe recommend a higher performance nVidia or ATI video card for optimal performance." +
           "\r\nYou may experience slower rendering performance and possibly rendering errors with your current "
           "hardware:" +
           Tessarin::Tools::FormatToString("\r\nOpenGL Vendor: %s\r\nOpenGL Renderer: %s\r\nOpenGL Version: %s",
                                           vendor.c_str(), renderer.c_str(), version.c_str()) +
           "\r\nContact customer support for more information: " + address;
}

void MainWorkflow::RegisterStartupTips(const std::string& vendor, const std::string& renderer,
                                       const std::string& version)
{
    using Tip = Tessarin::Workflow::IWorkflow::TutorialTip;
    enum class Idle { kAny, kOnlyWhile, kHiddenWhile };
    auto add = [this](Tessarin::UI::IWindow* target, float x, float y, int delay, int limit, Idle idle,
                      std::string text) {
        Tip tip;
        tip.m_window = target;
        tip.m_anchor = Tessarin::Tools::Vector2D<float>(x, y);
        tip.m_idleSeconds = delay;
        tip.m_maxShowCount = limit;
        tip.m_text = std::move(text);
        if (idle == Idle::kOnlyWhile) {
            tip.m_selectionInSet = SelectionSet_MainWorkflow::WorkflowProgress();
            tip.m_selectionInItems = {-1, 0};
        } else if (idle == Idle::kHiddenWhile) {
            tip.m_selectionNotInSet = SelectionSet_MainWorkflow::WorkflowProgress();
            tip.m_selectionNotInItems = {-1, 0};
        }
        return AddTutorialTip(tip);
    };
    if (NeedsVideoCardWarning(vendor, version))
        m_startupTipIds.push_back(
            add(&m_main, 0.05f, 0.05f, 1, 3, Idle::kAny, MakeVideoCardWarning(vendor, renderer, version)));
    add(&m_progress, 0.33f, 0.66f, 5, 10, Idle::kHiddenWhile, "Please wait while your data loads.");
    add(&m_main, 0.33f, 0.33f, 1, 3, Idle::kOnlyWhile,
        "Left-drag to rotate this view.\r\nRight-drag to translate this view.\r\nMiddle-drag (left to right) to "
        "rotate in screen plane.\r\nMouse wheel (or Ctrl-left-drag) to zoom.");
    add(&m_butXY, 0.66f, 0.33f, 1, 2, Idle::kOnlyWhile,
        "Pressing the 'Axial' button will enlarge the axial slice window.");
    add(&m_sliceXY, 0.33f, 0.33f, 1, 3, Idle::kOnlyWhile,
        "Left-drag changes brightness/contrast for volume data.\r\nRight-drag to translate the slice view."
        "\r\nCtrl-left-drag to zoom.\r\nMouse wheel to advance slice.");
    add(&m_sliceXY, 0.33f, 0.33f, 1, 3, Idle::kOnlyWhile,
        "Left-drag the cross hairs to change slice position.\r\nRotate the cross hairs by grabbing the small "
        "boxes.");
    add(&m_sliceXZ, 0.33f, 0.33f, 1, 3, Idle::kOnlyWhile,
        "Place landmarks on the slice or 3D views by shift-left-click.");
    add(&m_but3D, 0.66f, 0.33f, 1, 2, Idle::kOnlyWhile, "Pressing the '3D' button will enlarge the 3D window.");
}

Tessarin::Workflow::IWorkflow* MainWorkflow::GetAcquisitionWorkflow()
{
    return m_acquisitionWorkflow.get();
}

// ---- its own ----

bool MainWorkflow::ResetSlicePlanes(bool apply)
{
    return m_source.ResetSliceAvatar(this, apply);
}

bool MainWorkflow::BuildMenuBar()
{
    return BuildEmptyMenu(m_menu);
}

bool MainWorkflow::BuildWindowMenu(Tessarin::UI::Menu& menu)
{
    return BuildEmptyMenu(menu);
}

bool MainWorkflow::BuildFileMenu(Tessarin::UI::Menu& menu)
{
    return BuildEmptyMenu(menu);
}

bool MainWorkflow::BuildEditMenu(Tessarin::UI::Menu& menu)
{
    return BuildEmptyMenu(menu);
}

bool MainWorkflow::BuildViewMenu(Tessarin::UI::Menu& menu)
{
    return BuildEmptyMenu(menu);
}

bool MainWorkflow::BuildSpecimenMenu(Tessarin::UI::Menu& menu)
{
    return BuildEmptyMenu(menu);
}

bool MainWorkflow::BuildResetMenu(Tessarin::UI::Menu& menu)
{
    return BuildEmptyMenu(menu);
}

bool MainWorkflow::BuildHelpMenu(Tessarin::UI::Menu& menu)
{
    return BuildEmptyMenu(menu);
}

bool MainWorkflow::BuildToolbar()
{
    m_toolbarItems.clear();
    return false;
}

void MainWorkflow::Save()
{
    m_worker.AddWork(Work(nullptr, Work::kSave, nullptr, false));
}

void MainWorkflow::SaveAll()
{
    m_worker.AddWork(Work(nullptr, Work::kSaveAll, nullptr, false));
}

void MainWorkflow::QueueIsosurfaceExtraction(float isoValue, bool throttled, const IsoSurfaceSetting& setting)
{
    const int32_t now = g_clock();
    if (!m_source.HasVolume(*this))
        return;
    if (throttled &&
        static_cast<uint32_t>(now) - static_cast<uint32_t>(m_lastIsoRequestTime) <= kIsoRequestIntervalMilliseconds)
        return;
    m_lastIsoRequestTime = now;
    Work job(this, Work::kExtractIsosurface, m_localDatabase, true);
    job.m_setting = setting;
    m_source.SetIsoHoverValue(isoValue, *this);
    m_worker.AddWork(job);
}

MultiSlicingBehavior* MainWorkflow::GetSlicingBehavior()
{
    return dynamic_cast<MultiSlicingBehavior*>(GetBehavior(ClassID_MultiSlicingBehavior()));
}

// ---- the secondary interfaces ----

void MainWorkflow::OnDataChange(const BaseID& identifier)
{
    MainWorkflowBase::OnDataChange(identifier);
}

void MainWorkflow::OnSetRectangle(const Tessarin::Tools::Box2D<int>& rectangle)
{
    MainWorkflowBase::OnSetRectangle(rectangle);
}

bool MainWorkflow::GetSelectionItems(Tessarin::Workflow::SelectionContextState& state, const SelectionSet& set,
                                     Items& items)
{
    if (IWorkflow* parent = GetParentWorkflow())
        if (parent->GetSelectionItems(state, set, items))
            return true;
    return m_source.GetSelectionItems(state, set, items);
}

void MainWorkflow::SelectDefaultItem(const SelectionSet& set, int32_t item)
{
    if (IsKnownItem(set, item))
        MainWorkflowBase::SelectDefaultItem(set, item);
}

bool MainWorkflow::IsKnownItem(const SelectionSet& set, int item)
{
    if (set == SelectionSet_MainWorkflowBase::ActiveConfiguration())
        return InRange(item, 0, kNumberOfConfigurations - 1);
    if (set == SelectionSet_MainWorkflow::Tab())
        return InRange(item, 0, 6);
    if (set == SelectionSet_MainWorkflow::LandmarkEditMode())
        return InRange(item, 1, 4);
    if (set == SelectionSet_OrbelleSource::FusionType())
        return InRange(item, 0, 1);
    if (set == SelectionSet_ViewOptions::ViewOptions())
        return item == 2 || item == 3 || InRange(item, kFirstViewOption, kLastViewOption);
    if (set == SelectionSet_ViewOptions::PreferredLengthUnits())
        return InRange(item, 1, kLastLengthUnit);
    if (set == SelectionSet_ViewOptions::Opacity())
        return InRange(item, 0, 3);
    if (set == SelectionSet_ViewOptions::ResampleCutoff())
        return std::find(std::begin(kResampleCutoffs), std::end(kResampleCutoffs), item) != std::end(kResampleCutoffs);
    return true;
}
