#include "MainWorkflow/MainWorkflow.h"

#include "App/IApp.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Platform/User.h"
#include "Platform/Wgl.h"
#include "Landmark/LandmarkSelectionCache.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Scan/LoadNotice.h"
#include "Scan/Scan.h"
#include "Scan/ScanIdentifiers.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/Box3D.h"
#include "Tools/Clock.h"
#include "Tools/ProgressManager.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"
#include "Type/Tessarin_Internal_ClassIDString.h"
#include "VR/AcquisitionWorkflow.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Zephrin/Script.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

using Tessarin::Type::BaseID;
using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;

namespace {

// The resolution limits of surface extraction, 32768 standing for full resolution.
constexpr int kResampleCutoffs[] = {256, 512, 768, 1024, 1280, 1536, 32768};
// The view options: the bounding box and the black background, then 101 to 111.
constexpr int kFirstViewOption = 101;
constexpr int kLastViewOption = 111;
constexpr int kLastLengthUnit = 13;

constexpr unsigned kHoverChange = 1;
constexpr unsigned kSelectionChange = 4;

// The layout configurations of the landmark panel.
constexpr int kEditLandmark = 8;
constexpr int kEditCurve = 9;
constexpr int kEditPatch = 10;
constexpr int kEditLengthOrAngle = 11;
constexpr int kLandmarksTab = 4;
constexpr int kFusionTab = 6;
constexpr int kAddSinglePointMode = 1;
constexpr int kAddCurveMode = 2;
constexpr int kEditLandmarksMode = 4;
constexpr int kShowLandmarkPoints = 105;

bool InRange(int item, int first, int last)
{
    return item >= first && item <= last;
}

// A throttled isosurface request is taken only this long after the last one taken.
constexpr uint32_t kIsoRequestIntervalMilliseconds = 2000;

MainWorkflow::ClockFunction g_clock = &Tessarin::Tools::GetClockMilliseconds;

// Whether a point lies in one of the selected scan's sections (their lower faces included).
bool InAnySection(OrbelleSource& source, Tessarin::Workflow::SelectionContextState& state,
                  const Tessarin::Tools::Point3D<float>& point)
{
    const int flags = Tessarin::Tools::IncludeMinX | Tessarin::Tools::IncludeMinY | Tessarin::Tools::IncludeMinZ;
    for (int32_t i = 0; i < source.GetNumberOfSlicingSections(state); ++i) {
        Tessarin::Tools::Box3D<float> box;
        if (source.GetSectionBoundingBox(state, i, box) && box.Contains(point, flags))
            return true;
    }
    return false;
}

// The slice planes open in the middle of their ranges. A series with a gap has sections apart, and the middle
// may fall between them, where the slices show nothing: there the planes go through the point the scan opens
// its slices at instead, which lies in a section.
void ChooseOpeningSlices(OrbelleSource& source, MultiSlicingBehavior* slicing,
                         Tessarin::Workflow::SelectionContextState& state, int (&slices)[3])
{
    if (slicing == nullptr || source.GetNumberOfSlicingSections(state) < 2)
        return;
    Tessarin::Tools::Point3D<float> middle, start;
    int32_t xy = 0, xz = 0, zy = 0;
    if (slicing->FromAvatar(slices[0], slices[1], slices[2], middle) && !InAnySection(source, state, middle) &&
        source.GetDefaultSliceAvatar(state, start) && slicing->ToAvatar(start, xy, xz, zy)) {
        slices[0] = xy;
        slices[1] = xz;
        slices[2] = zy;
    }
}

}  // namespace

MainWorkflow::ClockFunction MainWorkflow::SetClock(ClockFunction clock)
{
    const ClockFunction previous = g_clock;
    g_clock = clock != nullptr ? clock : &Tessarin::Tools::GetClockMilliseconds;
    return previous;
}

// ---- the loading worker ----

void MainWorkflow::MyWorkerThread::AddSave(const Work& job)
{
    ++m_savesToRun;
    AddWork(job);
}

void MainWorkflow::MyWorkerThread::OnWork(void* data, Work& job)
{
    struct SaveRunAtEnd {
        std::atomic<int>* savesToRun;
        ~SaveRunAtEnd()
        {
            if (savesToRun != nullptr)
                --*savesToRun;
        }
    } saveRun{job.m_kind == Work::kSave || job.m_kind == Work::kSaveAll ? &m_savesToRun : nullptr};
    if (m_source == nullptr || m_workflow == nullptr || data == nullptr)
        return;
    auto& progress = *static_cast<Tessarin::Tools::ProgressManager*>(data);
    // Whatever the job did or however it ended, the bar is empty again once it is over: the link clears itself
    // when finished, and an idle screen shows no progress.
    struct FinishedAtEnd {
        Tessarin::Tools::ProgressManager& progress;
        ~FinishedAtEnd() { progress.Finish(); }
    } finished{progress};
    switch (job.m_kind) {
    case Work::kLoad: {
        if (job.m_localDatabase == nullptr)
            return;
        const int applicationTab = m_workflow->GetSelection(SelectionSet_Workflow::ApplicationTabs());
        m_workflow->KeepSelectedScanViewState();
        const uint64_t noticesBefore = GetLoadNoticeCount();
        bool loaded = false;
        {
            const Tessarin::Tools::TraceTime timed("open: the source's load");
            loaded = m_source->LoadStudy(m_workflow, *job.m_localDatabase, progress);
        }
        if (!loaded) {
            ReturnFromFailedLoad(applicationTab, GetLoadNoticeCount() != noticesBefore);
            // A specimen whose files went away while the program ran is listed afresh, wherever they are now.
            Tessarin::Tellarion::LocalDatabase::Series series;
            if (job.m_localDatabase->GetSeries(m_workflow, series) && AreAllFilesGone(series.GetSortedFiles()))
                m_workflow->SubmitCommand(Command_Workflow::RefreshPatientFolder());
            return;
        }
        const Tessarin::Tools::TraceTime timed("open: framing");
        FrameLoadedScan(progress);
        return;
    }
    case Work::kExtractIsosurface:
        m_source->ExtractIsosurface(m_workflow, progress, job.m_fromSetting,
                                    job.m_fromSetting ? &job.m_setting : nullptr, job.m_isoValue);
        return;
    case Work::kSave:
        m_source->Save(m_workflow, progress);
        RedrawScreen();
        return;
    case Work::kSaveAll:
        m_source->SaveAll(m_workflow, progress);
        RedrawScreen();
        return;
    case Work::kExportLandmarks:
        m_source->ExportLandmarks(*m_workflow, progress);
        return;
    case Work::kExportSurface:
        m_source->ExportSurface(*m_workflow, progress);
        return;
    case Work::kFusionExport:
        m_source->GetFusion().FusionExport(m_workflow, progress);
        // The specimen browser looks at its folder again, so that an exported stack is listed.
        m_workflow->SubmitCommand(Command_Workflow::RefreshPatientFolder());
        return;
    default:
        return;
    }
}

void MainWorkflow::MyWorkerThread::ReturnFromFailedLoad(int applicationTab, bool reasonShown)
{
    // The reader's own reason is the one message of a refusal; a load that ended without one is still told.
    // Asked for here, shown by the main thread while this thread waits.
    if (!reasonShown)
        ShowLoadNotice("Unable to load data.");
    const int tab = std::max(applicationTab, 0);
    m_workflow->Select(SelectionSet_Workflow::ApplicationTabs(), tab, true).IsTrue();
    m_workflow->Select(SelectionSet_MainWorkflow::Tab(), tab, true).IsTrue();
    if (Tessarin::App::IApp* application = Tessarin::App::IApp::GetApplication())
        application->ContinueAutomation(kAutomationLoadFailed);
}

void MainWorkflow::MyWorkerThread::RedrawScreen()
{
    const HWND view = m_workflow->m_main.GetHandle();
    if (const HWND screen = view != nullptr ? GetAncestor(view, GA_ROOT) : nullptr)
        RedrawWindow(screen, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void MainWorkflow::MyWorkerThread::FrameLoadedScan(Tessarin::Tools::ProgressManager&)
{
    MainWorkflow& workflow = *m_workflow;
    Tessarin::Tools::Box3D<float> bounds(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    m_source->GetDataBounds(bounds, workflow);
    m_source->UpdateIsosurfaceSliceIntersections(workflow, workflow.GetSlicingBehavior());
    {
        // The loaded primitives' derived geometry is remade under the source's lock, which the semi-landmark
        // worker and the main thread's edits take too. What the remaking announces is held until the lock is
        // given back: a control told of it asks the main thread, which may be waiting for the lock.
        const Tessarin::Workflow::UpdateConsolidationManager announcements(
            static_cast<Tessarin::Workflow::DataContext*>(m_source));
        const OrbelleSource::LandmarkEdit edit(*m_source, workflow, "MainWorkflow::FrameLoadedScan");
        if (OrbelleLandmarkManager* manager = edit.Manager())
            manager->UpdateAllPrimitives(&workflow);
    }

    Tessarin::UI::IGL* views[] = {&workflow.m_sliceXY, &workflow.m_sliceXZ, &workflow.m_sliceZY, &workflow.m_main};
    {
        const Tessarin::Tools::TraceTime timed("open: framing's regions");
        for (Tessarin::UI::IGL* view : views)
            view->SetRegion(bounds);
    }

    const SelectionSet planes[] = {SelectionSet_ISlicingAvatarBehavior::XYSlicePlane(),
                                   SelectionSet_ISlicingAvatarBehavior::XZSlicePlane(),
                                   SelectionSet_ISlicingAvatarBehavior::ZYSlicePlane()};
    int maxima[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        int minimum = -1;
        if (!workflow.GetSelectionSetRange(planes[i], minimum, maxima[i]).IsTrue())
            maxima[i] = -1;
    }
    int slices[3] = {maxima[0] / 2, maxima[1] / 2, maxima[2] / 2};
    if (maxima[0] != -1 && maxima[1] != -1 && maxima[2] != -1)
        ChooseOpeningSlices(*m_source, workflow.GetSlicingBehavior(), workflow, slices);
    {
        // The three planes are announced together: each plane's own announcement would refresh the screen's
        // toolbars and redraw the views for a state that the next plane changes again at once.
        const Tessarin::Workflow::UpdateConsolidationManager planeAnnouncements(
            static_cast<Tessarin::Workflow::SelectionContext*>(&workflow));
        for (int i = 0; i < 3; ++i)
            if (maxima[i] != -1)
                workflow.Select(planes[i], slices[i], true).IsTrue();
    }

    {
        const Tessarin::Tools::TraceTime timed("open: framing's view resets");
        for (Tessarin::UI::IGL* view : views)
            view->ResetContext(false);
    }

    // Automation is the application's own; an application without any ignores the call.
    if (Tessarin::App::IApp* application = Tessarin::App::IApp::GetApplication())
        application->ContinueAutomation(kAutomationLoaded);
}

MainWorkflow::MainWorkflow()
    : m_progressLink(kProgressDepth, true, kProgressSeparator, kProgressTimeInFront), m_lastIsoRequestTime(g_clock())
{
}

MainWorkflow::~MainWorkflow()
{
    // The screen's controls ask the data source from their update threads: none may reach it once it goes.
    CloseBoundControlUpdates();
    SaveViewOptionDefaults();
    // A load's last step selects across the whole screen, the acquisition screen among its children: the worker
    // ends before any part of the screen goes, and no postponed request reaches it.
    m_isoRequestTimer.Stop();
    m_worker.Stop();
    m_acquisitionWorkflow.reset();
    DetachViews();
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

// Before the selected scan changes (and before the change is validated): the scan that is still selected keeps
// its views. A load selects its new scan while it holds the source's lock for writing, which the views' GL
// threads may be waiting for: the worker kept that state before the load began.
void MainWorkflow::OnBeforeChange(const SelectionSet& set, unsigned flags)
{
    MainWorkflowBase::OnBeforeChange(set, flags);
    if (!(set == SelectionSet_OrbelleSource::SelectedScan()) || (flags & kSelectionChange) == 0 ||
        m_source.IsLoadingOnThisThread())
        return;
    KeepSelectedScanViewState();
}

void MainWorkflow::KeepSelectedScanViewState()
{
    const int key = GetSelection(SelectionSet_OrbelleSource::SelectedScan());
    MultiSlicingBehavior* slicing = GetSlicingBehavior();
    MultiSlicingBehavior::AvatarData data;
    if (slicing == nullptr || key == -1 || !slicing->GetSelectedActiveData(data))
        return;
    ScanViewState entry;
    {
        std::lock_guard<std::mutex> lock(m_scanViewStatesMutex);
        auto found = m_scanViewStates.find(key);
        if (found != m_scanViewStates.end())
            entry = found->second;
    }
    entry.frame = data.frame;
    entry.point = Tessarin::Tools::Point3D<float>(data.step.x, data.step.y, data.step.z);
    TransferViewingStates(entry, kCaptureViewingState);
    std::lock_guard<std::mutex> lock(m_scanViewStatesMutex);
    m_scanViewStates[key] = entry;
}

std::map<int, MainWorkflow::ScanViewState> MainWorkflow::GetScanViewStates()
{
    std::lock_guard<std::mutex> lock(m_scanViewStatesMutex);
    return m_scanViewStates;
}

void MainWorkflow::OnChange(const SelectionSet& set, unsigned flags)
{
    const bool selectionChange = (flags & kSelectionChange) != 0;
    const bool hoverChange = (flags & kHoverChange) != 0;
    auto landmarkScanExists = [this] {
        return m_source.GetScan(*this) != nullptr && m_source.GetLandmarkManager(*this) != nullptr;
    };
    auto selectAtlasScan = [this] {
        const int atlas = GetSelection(SelectionSet_OrbelleSource::FusionAtlas());
        if (atlas != -1)
            Select(SelectionSet_OrbelleSource::SelectedScan(), atlas, true).IsTrue();
    };
    // The landmark panel's own edits: values the source writes into these sets from the primitive carry no such
    // caller and stay out of the primitive.
    const bool panelEdit = selectionChange && set.GetCaller() == CallerID_MainWorkflow::FromEditUI();
    namespace LM = SelectionSet_OrbelleLandmarkManager;

    if (set == SelectionSet_OrbelleSource::FusionAtlas()) {
        m_source.GetFusion().OnFusionAtlasChanged(this);
        selectAtlasScan();
    }
    if (set == SelectionSet_MainWorkflow::Tab() && IsSelected(SelectionSet_MainWorkflow::Tab(), kFusionTab).IsTrue())
        selectAtlasScan();
    if (set == SelectionSet_LandmarkManager::LandmarkSize()) {
        // The size factor is the manager's: written by the holder of its lock, as every change of it.
        const OrbelleSource::LandmarkEdit edit(m_source, *this, "MainWorkflow::OnChange");
        if (OrbelleLandmarkManager* manager = edit.Manager())
            manager->UpdateLandmarkSizeFromSelection(*this);
    }
    if (set == LM::PrimitiveClass()) {
        Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), GetEditConfiguration(), true).IsTrue();
        UnSelectAll(SelectionSet_LandmarkManager::LandmarkPrimitive(), true, true).IsTrue();
    }
    if (set == SelectionSet_MainWorkflow::Tab() && IsSelected(SelectionSet_MainWorkflow::Tab(), kLandmarksTab).IsTrue()) {
        m_source.GetLandmarkEditing().OnPrimitiveChanged(this);
        Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), GetEditConfiguration(), true).IsTrue();
    }

    if (set == SelectionSet_LandmarkManager::Landmark()) {
        if (selectionChange) {
            m_source.GetLandmarkEditing().OnChangeLandmark(this, GetSlicingBehavior());
            const int landmark = GetSelection(SelectionSet_LandmarkManager::Landmark());
            const bool curveEntry = IsSelected(SelectionSet_MainWorkflow::LandmarkEditMode(), kAddCurveMode).IsTrue() &&
                                    GetSelection(LM::LandmarkToBeAdded()) != -1;
            if (curveEntry) {
                if (landmark != -1)
                    m_source.GetLandmarkEditing().AddToCurve(this, landmark);
            } else if (!OnLandmarkPicked(landmark) &&
                       IsSelected(SelectionSet_MainWorkflow::LandmarkEditMode(), kEditLandmarksMode).IsTrue()) {
                QueueLandmarkPick(landmark);
            }
            if (landmarkScanExists())
                UpdateLandmarkSelectionCache();
            return;
        }
        if (hoverChange) {
            if (landmarkScanExists())
                UpdateLandmarkSelectionCache();
            return;
        }
    }
    if (selectionChange && (set == LM::LandmarkRed() || set == LM::LandmarkWhite() || set == LM::LandmarkBlue() ||
                            set == LM::LandmarkGreen())) {
        if (!landmarkScanExists())
            return;
        UpdateLandmarkSelectionCache();
    }
    if (set == SelectionSet_LandmarkManager::LandmarkPrimitive() && (selectionChange || hoverChange)) {
        if (selectionChange) {
            m_source.GetLandmarkEditing().UpdatePrimitiveToUI(this);
            // A single point's row in the Landmarks list picks its landmark as a click on the landmark does. A
            // single point selected for its selected landmark (a click on it, or one just placed) is that
            // landmark's own pick, already taken.
            const int32_t point = m_source.GetLandmarkEditing().GetSinglePointLandmark(
                *this, GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()));
            if (point != -1 && point != GetSelection(SelectionSet_LandmarkManager::Landmark()) &&
                GetSelection(LM::LandmarkToBeAdded()) == -1)
                OnLandmarkPicked(point);
        }
        if (landmarkScanExists())
            UpdatePrimitiveSelectionCache();
        return;
    }
    if (set == SelectionSet_MainWorkflow::LandmarkEditMode() && selectionChange) {
        for (const SelectionSet& pick : {LM::LandmarkRed(), LM::LandmarkWhite(), LM::LandmarkBlue(), LM::LandmarkGreen()})
            UnSelectAll(pick, true, true).IsTrue();
        Select(SelectionSet_ViewOptions::ViewOptions(), kShowLandmarkPoints, true).IsTrue();
    }
    if (set == LM::MissingData() && panelEdit) {
        m_source.GetLandmarkEditing().UpdateLandmarkMissingFromUI(this);
        return;
    }
    if (set == SelectionSet_Scan::SelectedSurface() && selectionChange)
        m_source.UpdateIsosurfaceSliceIntersections(*this, GetSlicingBehavior());
    if ((set == LM::DensityX() || set == LM::DensityY()) && panelEdit) {
        m_source.GetLandmarkEditing().UpdateUIToPrimitive(*this);
        return;
    }
    if (set == SelectionSet_ViewOptions::PreferredLengthUnits()) {
        m_source.UpdatePreferredLengthUnits(*this);
        return;
    }
    if (set == SelectionSet_Scan::LengthUnits()) {
        m_source.UpdateSpecimenLengthUnits(*this);
        return;
    }
    if (set == SelectionSet_OrbelleSource::SelectedScan() && selectionChange) {
        ShowSelectedScan();
        return;
    }
    MainWorkflowBase::OnChange(set, flags);
}

// The landmark joins the four coloured picks: the first empty one takes it; with all four taken it becomes the
// green one and the others move up, red giving its landmark up.
void MainWorkflow::QueueLandmarkPick(int landmark)
{
    namespace LM = SelectionSet_OrbelleLandmarkManager;
    const SelectionSet red = LM::LandmarkRed(), white = LM::LandmarkWhite(), blue = LM::LandmarkBlue(),
                       green = LM::LandmarkGreen();
    for (const SelectionSet& pick : {red, white, blue})
        if (GetSelection(pick) == -1) {
            if (landmark != -1)
                Select(pick, landmark, true).IsTrue();
            return;
        }
    if (landmark == -1)
        return;
    if (GetNumberOfSelectedItems(green) > 0) {
        Select(red, GetSelection(white), true).IsTrue();
        Select(white, GetSelection(blue), true).IsTrue();
        Select(blue, GetSelection(green), true).IsTrue();
    }
    Select(green, landmark, true).IsTrue();
}

bool MainWorkflow::IsInColouredPicks(int32_t landmark)
{
    namespace LM = SelectionSet_OrbelleLandmarkManager;
    for (const SelectionSet& pick : {LM::LandmarkRed(), LM::LandmarkWhite(), LM::LandmarkBlue(), LM::LandmarkGreen()})
        if (GetSelection(pick) == landmark)
            return true;
    return false;
}

// Clicks that select a landmark are also how landmarks are picked for a length, an angle or a plane: Ctrl+click
// adds to the coloured picks in every tool, so no one has to find the Edit Landmarks tool first. A pick made
// while Shift is held is a landmark being placed, not picked.
bool MainWorkflow::OnLandmarkPicked(int32_t landmark)
{
    namespace LM = SelectionSet_OrbelleLandmarkManager;
    // A selection an undo or redo brings back (Ctrl+Z and Ctrl+Y hold Ctrl too) is no pick.
    const Tessarin::Zephrin::Script* script = m_source.GetScript();
    const bool replaying = script != nullptr && script->IsSuspended();
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int32_t before = m_plainPick;
    if (landmark == -1 || shift || !control || replaying) {
        const bool editing = IsSelected(SelectionSet_MainWorkflow::LandmarkEditMode(), kEditLandmarksMode).IsTrue();
        m_plainPick = (landmark == -1 || shift || editing || replaying) ? -1 : landmark;
        return false;
    }
    m_plainPick = -1;
    // The red pick is filled first and given up last: without it nothing is picked.
    const bool nonePicked = GetSelection(LM::LandmarkRed()) == -1;
    if (nonePicked && before != -1 && before != landmark && m_source.GetLandmarkEditing().HasLandmark(*this, before))
        QueueLandmarkPick(before);
    if (!IsInColouredPicks(landmark))
        QueueLandmarkPick(landmark);
    return true;
}

// Another scan is shown: the first surface, the views framed on its bounds from their default cameras, and its
// slice planes back on the axes. Without scans the application goes back to its specimen browser.
void MainWorkflow::ShowSelectedScan()
{
    if (m_source.GetNumberOfScans() == 0) {
        // Keys of closed scans keep nothing for a later specimen.
        {
            std::lock_guard<std::mutex> lock(m_scanViewStatesMutex);
            m_scanViewStates.clear();
        }
        Select(SelectionSet_Workflow::ApplicationTabs(), 0, true).IsTrue();
        return;
    }
    // Each specimen opens with the tool in which a Shift-click places a landmark; a tool left from the last one
    // (Edit Landmarks after a patch) would make Shift-clicks place nothing. A new specimen is selected while it
    // still loads, when the tools are not offered yet: the choice is not validated.
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), kAddSinglePointMode, false).IsTrue();
    Scan* scan = m_source.GetScan(*this);
    if (scan == nullptr)
        return;
    // The specimen shown after another was closed, or picked by its own tab, is not left on a tab greyed for it.
    const int tab = GetSelection(SelectionSet_Workflow::ApplicationTabs());
    const int fitting = TabFittingScan(tab, *scan);
    if (fitting != tab)
        Select(SelectionSet_Workflow::ApplicationTabs(), fitting, true).IsTrue();
    UnSelectAll(SelectionSet_Scan::SelectedSurface(), true, true).IsTrue();
    scan->SelectFirstSurface(*this);
    Tessarin::Tools::Box3D<float> bounds(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    scan->GetDataBounds(bounds);
    m_source.UpdateIsosurfaceSliceIntersections(*this, GetSlicingBehavior());
    Tessarin::UI::IGL* views[] = {&m_sliceXY, &m_sliceXZ, &m_sliceZY, &m_main};
    {
        const Tessarin::Tools::TraceTime timed("open: framing's regions");
        for (Tessarin::UI::IGL* view : views)
            view->SetRegion(bounds);
    }
    for (Tessarin::UI::IGL* view : views)
        view->ResetContext(false);
    m_source.ResetSliceAvatar(this, true);
    m_source.RefreshAvatars();
    for (const BaseID& id :
         {Datum_OrbelleSource::DataBounds(), Datum_OrbelleSource::Surface(), Datum_OrbelleSource::Volume()})
        m_source.UpdateListeners(id).IsTrue();
}

// After the views were reset for the newly selected scan: what was kept for it replaces the defaults.
void MainWorkflow::OnAfterChange(const SelectionSet& set, unsigned flags)
{
    MainWorkflowBase::OnAfterChange(set, flags);
    if (!(set == SelectionSet_OrbelleSource::SelectedScan()) || (flags & kSelectionChange) == 0)
        return;
    MultiSlicingBehavior* slicing = GetSlicingBehavior();
    MultiSlicingBehavior::AvatarData data;
    if (slicing == nullptr || !slicing->GetSelectedActiveData(data))
        return;
    ScanViewState entry;
    {
        std::lock_guard<std::mutex> lock(m_scanViewStatesMutex);
        auto found = m_scanViewStates.find(GetSelection(SelectionSet_OrbelleSource::SelectedScan()));
        if (found == m_scanViewStates.end())
            return;
        entry = found->second;
    }
    slicing->SetAvatarFrame(entry.frame, entry.point);
    if (m_source.GetScan(*this) == nullptr)
        return;
    // The calling thread's own GL work, if it is inside any, finds its matrix mode as it left it. A thread without
    // a current context has no matrix mode to read or restore.
    const bool contextCurrent = wglGetCurrentContext() != nullptr;
    GLint matrixMode = GL_MODELVIEW;
    if (contextCurrent)
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    TransferViewingStates(entry, kApplyViewingState);
    if (contextCurrent)
        glMatrixMode(static_cast<GLenum>(matrixMode));
}

void MainWorkflow::TransferViewingStates(ScanViewState& entry, int32_t mode)
{
    Tessarin::UI::IGLWindow* views[] = {&m_main, &m_sliceXY, &m_sliceXZ, &m_sliceZY};
    for (size_t i = 0; i < 4; ++i) {
        ViewStateRequest request;
        request.state = &entry.views[i];
        views[i]->RunInContext(&request, mode, &MainWorkflow::TransferViewingState, false,
                               mode == kCaptureViewingState);
        request.done.Wait();
        if (mode == kApplyViewingState)
            views[i]->ResetContext(true);
    }
}

void MainWorkflow::TransferViewingState(void* record, int32_t mode, bool skipped)
{
    auto* request = static_cast<ViewStateRequest*>(record);
    if (!skipped && request->state != nullptr) {
        if (mode == kApplyViewingState)
            request->state->Apply();
        else if (mode == kCaptureViewingState)
            request->state->Update();
    }
    request->done.Set();
}

int MainWorkflow::GetEditConfiguration()
{
    switch (GetSelection(SelectionSet_OrbelleLandmarkManager::PrimitiveClass())) {
    case 2:
        return kEditCurve;
    case 3:
        return kEditPatch;
    case 4:
    case 5:
    case 6:
        return kEditLengthOrAngle;
    default:
        return kEditLandmark;
    }
}

void MainWorkflow::UpdateLandmarkSelectionCache()
{
    LandmarkSelectionCache::Instance().Update(*this);
}

void MainWorkflow::UpdatePrimitiveSelectionCache()
{
    LandmarkSelectionCache::Instance().UpdatePrimitives(*this);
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
    // The warning is about the computer, not the specimen: once in a run is enough, however often it opens.
    if (NeedsVideoCardWarning(vendor, version))
        m_startupTipIds.push_back(
            add(&m_main, 0.05f, 0.05f, 1, 0, Idle::kAny, MakeVideoCardWarning(vendor, renderer, version)));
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

void MainWorkflow::Save()
{
    m_worker.AddSave(Work(nullptr, Work::kSave, nullptr, false));
}

void MainWorkflow::SaveAll()
{
    m_worker.AddSave(Work(nullptr, Work::kSaveAll, nullptr, false));
}

namespace {

// The milliseconds before a throttled request at the clock reading is taken, 0 when it is.
int32_t IsoRequestWait(int32_t now, int32_t last)
{
    const uint32_t since = static_cast<uint32_t>(now) - static_cast<uint32_t>(last);
    return since > kIsoRequestIntervalMilliseconds ? 0 : int32_t(kIsoRequestIntervalMilliseconds + 1 - since);
}

}  // namespace

int32_t MainWorkflow::GetIsoRequestWait() const
{
    return IsoRequestWait(g_clock(), m_lastIsoRequestTime.load());
}

size_t MainWorkflow::GetPostponedIsoRequestCount()
{
    std::lock_guard<std::mutex> lock(m_isoRequestMutex);
    return m_postponedIsoRequests.size();
}

void MainWorkflow::QueueIsosurfaceJob(const Work& job, int32_t now, bool ownValue)
{
    m_lastIsoRequestTime = now;
    m_lastQueuedIsoValue = ownValue ? job.m_isoValue : std::nullopt;
    m_worker.AddWork(job);
}

int32_t MainWorkflow::ServeKeptIsoRequest(int32_t now)
{
    if (m_postponedIsoRequests.empty())
        return 0;
    int32_t wait = IsoRequestWait(now, m_lastIsoRequestTime.load());
    if (wait == 0) {
        const PostponedIsoRequest first = m_postponedIsoRequests.front();
        m_postponedIsoRequests.pop_front();
        QueueIsosurfaceJob(first.job, now, first.ownValue);
        wait = IsoRequestWait(now, now);
    }
    return m_postponedIsoRequests.empty() ? 0 : wait;
}

bool MainWorkflow::SubmitIsosurfaceJob(const Work& job, bool throttled, bool ownValue)
{
    // A request from the histogram panel comes while the worker may still extract the surface of the one before
    // it, which holds the source's busy gate: it waits behind that job rather than being lost.
    if (!(throttled ? m_source.HasVolumeForQueuedJob(*this) : m_source.HasVolume(*this)))
        return false;
    std::lock_guard<std::mutex> lock(m_isoRequestMutex);
    const int32_t now = g_clock();
    if (!throttled) {
        QueueIsosurfaceJob(job, now, false);
        return true;
    }
    // The timer runs whenever a request is kept; it is set here only for the first one kept.
    const bool armed = !m_postponedIsoRequests.empty();
    if (ownValue) {
        // A second click at one value, within the wait, asks for the surface the first one asked for.
        const bool same = armed ? m_postponedIsoRequests.back().ownValue &&
                                      m_postponedIsoRequests.back().job.m_isoValue == job.m_isoValue
                                : m_lastQueuedIsoValue && m_lastQueuedIsoValue == job.m_isoValue &&
                                      IsoRequestWait(now, m_lastIsoRequestTime.load()) != 0;
        if (same)
            return true;
        m_postponedIsoRequests.push_back({job, true});
    } else if (armed && !m_postponedIsoRequests.back().ownValue) {
        // The later of two requests without a value of their own stands for both.
        m_postponedIsoRequests.back().job = job;
    } else {
        m_postponedIsoRequests.push_back({job, false});
    }
    const int32_t wait = ServeKeptIsoRequest(now);
    if (wait != 0 && !armed)
        m_isoRequestTimer.Start(uint32_t(wait), false);
    return true;
}

void MainWorkflow::OnIsoRequestDue()
{
    std::lock_guard<std::mutex> lock(m_isoRequestMutex);
    const int32_t wait = ServeKeptIsoRequest(g_clock());
    if (wait != 0)
        m_isoRequestTimer.Start(uint32_t(wait), false);
}

void MainWorkflow::QueueIsosurfaceExtraction(float isoValue, bool throttled, const IsoSurfaceSetting& setting)
{
    Work job(this, Work::kExtractIsosurface, m_localDatabase, true);
    job.m_setting = setting;
    if (SubmitIsosurfaceJob(job, throttled))
        m_source.SetIsoHoverValue(isoValue, *this);
}

MultiSlicingBehavior* MainWorkflow::GetSlicingBehavior()
{
    return dynamic_cast<MultiSlicingBehavior*>(GetBehavior(ClassID_MultiSlicingBehavior()));
}

// ---- the secondary interfaces ----

void MainWorkflow::OnDataChange(const BaseID& identifier)
{
    if (identifier == Datum_LandmarkManager::Landmark())
        m_source.GetLandmarkEditing().UpdateLandmarkDatum(this, GetSlicingBehavior());
    if (identifier == Datum_ISliceAvatar3D::AvatarPoint() || identifier == Datum_ISliceAvatar3D::AvatarFrame())
        m_source.UpdateIsosurfaceSliceIntersections(*this, GetSlicingBehavior());
    MainWorkflowBase::OnDataChange(identifier);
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
