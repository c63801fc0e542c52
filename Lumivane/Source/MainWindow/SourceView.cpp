/*
 * Ties a GL view to a data source and a workflow and runs the passes that draw them. SetSource
 * swaps the source under the exclusive guard, while frames, fits and keys hold that guard shared
 * and load the atomic workflow pointer. Data and selection changes end in a redraw request;
 * RenderScene then draws, and OnEndRender records whether the source was shown. A right click only
 * queues a menu, which OnAfterGLContextEnd shows later. The source has to be set before the
 * workflow is attached, because AttachWorkflow subscribes the drawn data only when a source is
 * there.
 */
#include "MainWindow/SourceView.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "MainWindow/MainWorkflowMenus.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "OrbelleSource/OrbelleSource.h"
#include "OrbelleSource/OrbelleSourceIdentifiers.h"
#include "Scan/ScanIdentifiers.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

#include "App/IApp.h"
#include "App/Resource.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/RenderingCompanionManager.h"
#include <GL/glew.h>
#include "GL/ISliceAvatar3D.h"
#include "Medical/Viewing/DicomWindowWidthLevelBehavior.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Tools/Box3D.h"
#include "Tools/Image2DRgba.h"
#include "Tools/ReaderLock.h"
#include "Workflow/IWorkflow.h"

namespace {

// The sets whose selections the drawing of every view reads.
std::set<Tessarin::Type::SelectionSet> DrawnSelections()
{
    // A change in one of these sets reaches OnSelectionUpdate, which asks for the redraw. Shared
    // drawing that starts to read another set needs it listed here, or a change of that set alone
    // leaves the old picture standing.
    return {SelectionSet_ISlicingAvatarBehavior::XYSlicePlane(),
            SelectionSet_ISlicingAvatarBehavior::XZSlicePlane(),
            SelectionSet_ISlicingAvatarBehavior::ZYSlicePlane(),
            SelectionSet_ISlicingAvatarBehavior::SelectedPlane(),
            SelectionSet_LandmarkManager::Landmark(),
            SelectionSet_LandmarkManager::LandmarkPrimitive(),
            SelectionSet_OrbelleLandmarkManager::LandmarkRed(),
            SelectionSet_OrbelleLandmarkManager::LandmarkWhite(),
            SelectionSet_OrbelleLandmarkManager::LandmarkBlue(),
            SelectionSet_OrbelleLandmarkManager::LandmarkGreen(),
            SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(),
            SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel(),
            SelectionSet_DicomWindowWidthLevelBehavior::WindowPreset(),
            SelectionSet_ViewOptions::ViewOptions(),
            SelectionSet_MainWorkflow::Tab(),
            SelectionSet_MainWorkflow::LandmarkEditMode(),
            SelectionSet_Scan::SelectedSurface(),
            SelectionSet_ViewOptions::PreferredLengthUnits(),
            SelectionSet_Scan::LengthUnits(),
            SelectionSet_LandmarkManager::LandmarkSize(),
            SelectionSet_OrbelleSource::SelectedScan(),
            SelectionSet_OrbelleSource::FusionAtlas(),
            SelectionSet_OrbelleSource::FusionFused(),
            SelectionSet_OrbelleSource::FusionType()};
}

// The data the drawing of every view reads besides the bounds, the volume and the surface, which SetSource subscribes.
std::vector<Tessarin::Type::BaseID> DrawnData()
{
    return {Datum_LandmarkManager::Landmark(),    Datum_LandmarkManager::LandmarkPrimitive(),
            Datum_ISliceAvatar3D::AvatarPoint(),  Datum_ISliceAvatar3D::AvatarFrame(),
            Datum_Scan::IsoSurfaceIntersection(), Datum_OrbelleSource::LandmarkX(),
            Datum_OrbelleSource::LandmarkY(),     Datum_OrbelleSource::LandmarkZ(),
            Datum_OrbelleSource::FusionState()};
}

}  // namespace

SourceView::SourceView(const Tessarin::Type::CommandID& reset, int captureView, Listening listening)
    : m_listening{DrawnSelections(), DrawnData()},
      m_areas{{"BottomLine", &m_rectBottomLine}, {"Logo", &m_rectLogo}},
      m_overlayLayouts(Tessarin::Pivra::Attributes())
{
    // Without an application or the named layout the specification stays default-built.
    if (Tessarin::App::IApp* application = Tessarin::App::IApp::GetApplication())
        if (const Tessarin::Pivra::Specification2D* layouts =
                application->GetResources().FindGenericLayout("OverlayLayouts"))
            m_overlayLayouts = *layouts;
    // The merge moves over only sets not yet present, so one named in both lists is held once. The
    // data list is a vector and is simply appended, duplicates included.
    m_listening.selections.merge(listening.selections);
    m_listening.data.insert(m_listening.data.end(), listening.data.begin(), listening.data.end());
    m_viewMenu.AddCommand(0, reset, Tessarin::Tools::Image2DRgba());
    MainWorkflowMenus::AddCaptureSubmenu(m_viewMenu, captureView);
    MainWorkflowMenus::AddPrimitiveMenuItems(m_primitiveMenu);
}

SourceView::~SourceView()
{
    // When this body runs, the derived part of the object is already destroyed. A derived class
    // whose hooks use its own members must therefore leave the GL threads in its own destructor;
    // this call protects the members declared here.
    LeaveGLThreads();
}

// ---- Attachment ----

void SourceView::SetSource(OrbelleSource* source)
{
    {
        std::unique_lock guard(m_sourceGuard);
        m_source = source;
    }
    // Outside the guard: a delivery under way may be waiting for it.
    Tessarin::Workflow::DataContextListener::SetContext(source);
    if (source == nullptr)
        return;
    // These three need no workflow, so they are subscribed as soon as a source is there. The
    // remaining data waits for AttachWorkflow.
    for (const Tessarin::Type::BaseID& id :
         {Datum_OrbelleSource::DataBounds(), Datum_OrbelleSource::Volume(), Datum_OrbelleSource::Surface()})
        Tessarin::Workflow::DataContextListener::ListenTo(id, false, false).IsTrue();
}

OrbelleSource* SourceView::GetSource() const
{
    // The lock covers only the read of the pointer. Code that goes on to use the source holds the
    // guard itself and reads m_source directly.
    std::shared_lock guard(m_sourceGuard);
    return m_source;
}

void SourceView::AttachWorkflow(Tessarin::Workflow::IWorkflow* workflow, OrbelleSource*)
{
    SetWorkflow(workflow);
    m_workflow.store(workflow);
    if (workflow == nullptr)
        return;
    Tessarin::Workflow::SelectionContextListener::ListenToChannel1(m_listening.selections, false, false).IsTrue();
    // Data subscriptions need the listener context that SetSource provides. Without a source only
    // the selections are subscribed, and a later SetSource adds just its own three identifiers.
    if (GetSource() == nullptr)
        return;
    for (const Tessarin::Type::BaseID& id : m_listening.data)
        Tessarin::Workflow::DataContextListener::ListenTo(id, false, false).IsTrue();
}

void SourceView::FitToData()
{
    std::shared_lock guard(m_sourceGuard);
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    if (m_source == nullptr || workflow == nullptr)
        return;
    // The zero box is only a starting value: it becomes the region only if GetDataBounds succeeds,
    // otherwise the old region stays.
    Tessarin::Tools::Box3D<float> box(0, 0, 0, 0, 0, 0);
    if (m_source->GetDataBounds(box, *workflow))
        SetRegion(box);
}

bool SourceView::IsOnVolumeOrSurfaceTab(Tessarin::Workflow::SelectionContextState& workflow)
{
    return workflow.IsSelected(SelectionSet_MainWorkflow::Tab(), kTabSurface).IsTrue() ||
           workflow.IsSelected(SelectionSet_MainWorkflow::Tab(), kTabVolume).IsTrue();
}

Tessarin::GL::ISliceAvatar3D* SourceView::GetSlicingBehavior()
{
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    Tessarin::GL::ISliceAvatar3D* behavior = nullptr;
    if (workflow != nullptr)
        workflow->GetBehaviorAs(ClassID_MultiSlicingBehavior(), behavior);
    return behavior;
}

// ---- Keys and context menus ----

void SourceView::OnKeyDown(int32_t key)
{
    std::shared_lock guard(m_sourceGuard);
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    if (m_source == nullptr || workflow == nullptr)
        return;
    if (key == kShiftKey)
        m_source->GetLandmarkEditing().ShiftKeyDownForAddPrimitive(workflow);
    // The override runs with the guard already held shared. It must use the reference it is given
    // and not call GetSource, since locking a std::shared_mutex twice on one thread is undefined.
    SendKeyDown(*m_source, *workflow, key);
}

void SourceView::OnKeyUp(int32_t key)
{
    std::shared_lock guard(m_sourceGuard);
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    if (m_source != nullptr && workflow != nullptr && key == kShiftKey)
        m_source->GetLandmarkEditing().ShiftKeyUpForAddPrimitive(workflow);
}

void SourceView::OnRightButtonDown(const Point& position, int32_t flags)
{
    ResetMoveCount(position, flags);
}

void SourceView::OnRightButtonUp(const Point& position, int32_t)
{
    // Runs even when the release ends a drag or no workflow is attached, so an override cannot
    // take the call as a sign that a menu follows.
    BeforeContextMenu();
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    // With kDragMoves at 3, two counted moves since the press still open a menu and the third
    // turns the release into a drag.
    if (m_moveCount >= kDragMoves || workflow == nullptr || !IsOnVolumeOrSurfaceTab(*workflow))
        return;
    const int hovered = workflow->GetHoverSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    // Only the menu's address is queued; both menus are members, so they last as long as the view.
    QueueMenu(position, hovered != -1 ? &m_primitiveMenu : &m_viewMenu, "SourceView::OnRightButtonUp()");
}

void SourceView::ResetMoveCount(const Point&, int32_t)
{
    m_moveCount = 0;
}

void SourceView::BeforeContextMenu() {}

void SourceView::QueueMenu(const Tessarin::Tools::Vector2D<int>& position, Tessarin::UI::Menu* menu,
                           const char* lockName)
{
    m_afterGL.Push(position, menu, lockName);
}

void SourceView::OnAfterGLContextEnd()
{
    m_afterGL.ShowAll(*this, "SourceView::OnAfterGLContextEnd()");
}

// ---- Listening and layout ----

void SourceView::OnDataChange(const Tessarin::Type::BaseID& identifier)
{
    // The fit comes before the redraw request so that the frame asked for can use the new region.
    // FitToData takes the source guard shared, which is why SetSource must not hold it while
    // changing the listener's context.
    if (identifier == Datum_OrbelleSource::DataBounds())
        FitToData();
    RequestRedraw(nullptr);
}

void SourceView::OnSelectionUpdate(const Tessarin::Type::SelectionSet&, int)
{
    // A hidden view drops the request, whereas OnDataChange asks for a redraw regardless of
    // visibility.
    if (IsVisible())
        RequestRedraw(nullptr);
}

void SourceView::OnSetRectangle(const Rectangle& rectangle)
{
    // Without this configuration the areas keep their previous values and only the window's
    // rectangle changes.
    if (Tessarin::Pivra::Configuration2D* configuration = m_overlayLayouts.FindConfiguration("Main3D")) {
        configuration->Finalize();
        // Only the size counts: a rectangle 800 wide and 600 high is laid out as 0, 0, 800, 600
        // wherever it stands, so the areas are relative to the window's own corner.
        configuration->Layout(
            Tessarin::Tools::Box2D<float>(0, 0, float(rectangle.GetWidth()), float(rectangle.GetHeight())),
            GetFontScale());
        // Taken after the layout is computed, so the overlay pass waits only while the results are
        // copied. An area whose name has no region keeps its old value.
        std::lock_guard<std::mutex> lock(m_areasMutex);
        for (const auto& [name, area] : m_areas)
            if (const Tessarin::Pivra::Region2D* region = configuration->FindRegionByName(name))
                *area = region->GetTable().GetTableRectangle();
    }
    GL3D::OnSetRectangle(rectangle);
}

void SourceView::AddOverlayArea(const char* name, Tessarin::Tools::Box2D<float>& area)
{
    std::lock_guard<std::mutex> lock(m_areasMutex);
    // Only the addresses are stored, so both the name and the area must stay alive for as long as
    // rectangles are laid out.
    m_areas.emplace_back(name, &area);
}

Tessarin::Tools::Box2D<float> SourceView::ReadArea(const Tessarin::Tools::Box2D<float>& area) const
{
    // The copy is made under the lock, so a reader never gets a half-written rectangle.
    std::lock_guard<std::mutex> lock(m_areasMutex);
    return area;
}

Tessarin::Tools::Box2D<float> SourceView::GetBottomLineArea() const
{
    return ReadArea(m_rectBottomLine);
}

Tessarin::Tools::Box2D<float> SourceView::GetLogoArea() const
{
    return ReadArea(m_rectLogo);
}

// ---- The frame ----

void SourceView::RenderScene(const char* lockName, const std::function<void()>& decorate, const SourceDrawing& draw)
{
    // Must be declared before the companion manager: locals are destroyed in reverse order, so the
    // manager finishes the frame while the source is still guarded.
    std::shared_lock guard(m_sourceGuard);
    // fetch_add returns the old count, so the first frame is number 1 and 0 stays free to mean
    // that no source was shown.
    const uint64_t number = m_framesBegun.fetch_add(1) + 1;
    m_frameShowing = 0;
    Tessarin::Corlune::RenderingCompanionManager frame(this, 1.0f, false);
    const bool black = GetRenderingCompanion()
                           .GetSelectionSnapshot()
                           .IsSelected(SelectionSet_ViewOptions::ViewOptions(), kOptionBlackBackground)
                           .IsTrue();
    const float white = black ? 0.0f : 1.0f;
    glClearColor(white, white, white, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Drawn ahead of the source checks, so the decoration also appears in a frame that finds no
    // source or a busy one.
    if (decorate)
        decorate();
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    if (m_source == nullptr || workflow == nullptr)
        return;
    // A frame that finds the source busy (a pick on another thread, a load, a save) shows an empty scene. The view
    // draws again a little later, or that empty picture would stay until something else asks for one.
    if (m_source->IsBusy()) {
        RequestRedraw(nullptr);
        return;
    }
    Tessarin::Tools::ReaderLock lock(static_cast<Tessarin::Workflow::DataContext*>(m_source), lockName);
    draw(*m_source, *workflow);
    // Set only after the drawing has returned; each earlier exit leaves the 0 stored at the start.
    m_frameShowing = number;
}

void SourceView::OnEndRender()
{
    Tessarin::UI::GL3D::OnEndRender();
    // Published after the base class has ended the frame. Once frame 7 has shown the source,
    // HasShownSourceAfter(6) is true and HasShownSourceAfter(7) false; a busy frame 8 leaves the
    // stored 7 unchanged.
    if (m_frameShowing != 0)
        m_lastFrameShown.store(m_frameShowing);
    m_frameShowing = 0;
}

void SourceView::RenderOverlays(const SourceDrawing& draw)
{
    // This pass clears no buffers and takes no frame number, so the overlays add to the picture
    // without affecting HasShownSourceAfter.
    std::shared_lock guard(m_sourceGuard);
    if (m_source == nullptr)
        return;
    Tessarin::Corlune::RenderingCompanionManager frame(this, 1.0f, false);
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    if (workflow == nullptr)
        return;
    draw(*m_source, *workflow);
}
