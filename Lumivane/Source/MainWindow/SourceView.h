#pragma once

#include "MainWindow/ViewSupport.h"
#include "Pivra/Specification2D.h"
#include "Tools/Box2D.h"
#include "Type/BaseID.h"
#include "GLUI/IGL/IGL3D.h"
#include "UI/Menu.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <utility>
#include <vector>

class OrbelleSource;

namespace Tessarin::GL {
class ISliceAvatar3D;
}
namespace Tessarin::Workflow {
class IWorkflow;
class SelectionContextState;
}  // namespace Tessarin::Workflow

// What the main screen's 3-D view and its slice views share besides their GL window: the data source they draw and
// the guard over it, the workflow whose selections they follow, the selections and data they listen to, their view
// and primitive menus shown once the GL context of the event has been released, the count of moves that tells a
// right click from a drag, and the bottom line and logo areas of the bundle's "OverlayLayouts" layout.
//
// The view keeps no specimen data and never frees its data source. Whoever destroys the source first hands the view
// null (SetSource), so that no frame or pick after that reads the freed source.
class SourceView : public Tessarin::UI::GL3D {
public:
    // A context menu to show once the GL context of the event that asked for it has been released.
    using AfterGLHelper = QueuedMenu;

    static constexpr int kOptionBlackBackground = 3;
    static constexpr int kTabVolume = 2;
    static constexpr int kTabSurface = 3;
    static constexpr int kTabFusion = 6;
    static constexpr int32_t kShiftKey = 16;
    // Any mouse button in an event's key mask.
    static constexpr int32_t kAnyButton = 0x70;
    // From this many moves with a button held between a right press and its release the release ends a drag.
    static constexpr int kDragMoves = 3;

    // Selections and data the view's drawing reads besides those every view of the source reads (the slice planes,
    // the landmarks, the window, the view options, the tab, the fusion, ...); the source's bounds, volume and
    // surface come with SetSource.
    struct Listening {
        std::set<Tessarin::Type::SelectionSet> selections;
        std::vector<Tessarin::Type::BaseID> data;
    };

    // The view menu holds the reset command and the capture submenu of the view (see
    // MainWorkflowMenus::AddCaptureSubmenu).
    SourceView(const Tessarin::Type::CommandID& reset, int captureView, Listening listening);
    ~SourceView() override;

    // The data source, or null to drop it before it is destroyed: this waits for the frame, pick or fit that
    // is using the old source. A source becomes the context of the data listener, which then hears the
    // bounds, the volume and the surface at once on the announcing thread.
    void SetSource(OrbelleSource* source);
    OrbelleSource* GetSource() const;
    // The workflow whose selections the view follows and draws; the source came with SetSource.
    virtual void AttachWorkflow(Tessarin::Workflow::IWorkflow* workflow, OrbelleSource* source);
    Tessarin::Workflow::IWorkflow* GetAttachedWorkflow() const { return m_workflow.load(); }

    // Whether the "Volume" or the "Surface" tab is selected.
    static bool IsOnVolumeOrSurfaceTab(Tessarin::Workflow::SelectionContextState& workflow);

    // The region becomes the selected scan's bounds; unchanged without a source, a scan or while busy.
    void FitToData();
    // The workflow's slicing behaviour, or null.
    Tessarin::GL::ISliceAvatar3D* GetSlicingBehavior();

    // Shift starts and ends curve entry; every key goes on to the data source (SendKeyDown). Nothing without a
    // data source or a workflow.
    void OnKeyDown(int32_t key) override;
    void OnKeyUp(int32_t key) override;
    void OnRightButtonDown(const Point& position, int32_t flags) override;
    // Queues the primitive menu over a hovered primitive, else the view menu, on the "Volume" and "Surface"
    // tabs only, unless the right button dragged.
    void OnRightButtonUp(const Point& position, int32_t flags) override;
    virtual void ResetMoveCount(const Point& position, int32_t keyMask);
    // Called first thing on a right-button release; nothing to do here.
    virtual void BeforeContextMenu();
    // Queues a menu for the next OnAfterGLContextEnd.
    void QueueMenu(const Tessarin::Tools::Vector2D<int>& position, Tessarin::UI::Menu* menu, const char* lockName);
    // Shows the queued menus, in queue order, each followed by a redraw.
    void OnAfterGLContextEnd() override;

    // New bounds fit the region; every change redraws.
    void OnDataChange(const Tessarin::Type::BaseID& identifier) override;
    void OnSelectionUpdate(const Tessarin::Type::SelectionSet& set, int flags) override;
    // Lays out the overlay areas for the rectangle's size, then moves the window.
    void OnSetRectangle(const Rectangle& rectangle) override;

    // The overlay areas in window pixels, all zero until a rectangle was laid out with "Main3D".
    Tessarin::Tools::Box2D<float> GetBottomLineArea() const;
    Tessarin::Tools::Box2D<float> GetLogoArea() const;
    Tessarin::UI::Menu& GetViewMenu() { return m_viewMenu; }
    Tessarin::UI::Menu& GetPrimitiveMenu() { return m_primitiveMenu; }
    int GetMoveCount() const { return m_moveCount; }

    // Frames are numbered from 1 as their scene pass begins. A frame shows the source when its scene pass drew
    // the source (there was one, with a workflow, and it was not busy); it counts once the frame has ended.
    uint64_t GetFramesBegun() const { return m_framesBegun.load(); }
    // Whether a frame numbered above the given one has ended showing the source.
    bool HasShownSourceAfter(uint64_t frame) const { return m_lastFrameShown.load() > frame; }
    void OnEndRender() override;

protected:
    // Drawing of the live source and workflow within a frame pass.
    using SourceDrawing = std::function<void(OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow)>;
    // The scene pass: the background cleared, the decoration drawn (when given), then the drawing under the
    // source's read lock, with a source and a workflow and while the source is not busy. The source guard is held
    // for the whole frame: the transparent items drawn at its end may come from the source's layers.
    void RenderScene(const char* lockName, const std::function<void()>& decorate, const SourceDrawing& draw);
    // The overlay pass: the drawing with a source and a workflow.
    void RenderOverlays(const SourceDrawing& draw);
    // A key other than the release of Shift for the data source; the caller holds the source guard.
    virtual void SendKeyDown(OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow, int32_t key) = 0;
    // One more overlay area that the layout fills, by the name of its region; read it with ReadArea.
    void AddOverlayArea(const char* name, Tessarin::Tools::Box2D<float>& area);
    Tessarin::Tools::Box2D<float> ReadArea(const Tessarin::Tools::Box2D<float>& area) const;

    OrbelleSource* m_source = nullptr;
    // Held shared by everything that uses the source (frames, picks, fits, keys) for as long as it does, and
    // exclusively by SetSource, so that the source a caller is about to destroy is used by no one any more.
    mutable std::shared_mutex m_sourceGuard;
    // The frames and picks run on the GL threads while attachment happens on the window's thread.
    std::atomic<Tessarin::Workflow::IWorkflow*> m_workflow{nullptr};
    int m_moveCount = 0;

private:
    std::atomic<uint64_t> m_framesBegun{0};
    // The frame being drawn when its scene pass drew the source, else 0; the rendering thread's own.
    uint64_t m_frameShowing = 0;
    std::atomic<uint64_t> m_lastFrameShown{0};
    Listening m_listening;
    // The layout pass writes the areas on the window's thread while the overlay pass reads them.
    mutable std::mutex m_areasMutex;
    Tessarin::Tools::Box2D<float> m_rectBottomLine{0, 0, 0, 0};
    Tessarin::Tools::Box2D<float> m_rectLogo{0, 0, 0, 0};
    std::vector<std::pair<const char*, Tessarin::Tools::Box2D<float>*>> m_areas;
    Tessarin::Pivra::Specification2D m_overlayLayouts;
    Tessarin::UI::Menu m_viewMenu;
    Tessarin::UI::Menu m_primitiveMenu;
    MenuQueue m_afterGL;
};
