#pragma once

#include "MainWindow/ViewSupport.h"
#include "Medical/AnatomicalOrientation.h"
#include "Pivra/Specification2D.h"
#include "Tools/Box2D.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Point3D.h"
#include "Tools/Vector2D.h"
#include "GLUI/IGL/IGL3D.h"
#include "UI/Menu.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

class OrbelleSource;

namespace Tessarin::GL {
class ISliceAvatar3D;
}
namespace Tessarin::Workflow {
class IWorkflow;
class SelectionContextState;
}  // namespace Tessarin::Workflow

// The main screen's 3-D view of the open specimen. It keeps no specimen data: every frame and pick is asked of
// the data source with the attached workflow's selections. Besides the scene it draws its own bounding-box
// decorations (an axis tripod, edge lengths, an inflated frame box and direction letters) and, in the overlay
// pass, the primitive list, the logo, the status line and the histogram panel in the areas of the bundle's
// "OverlayLayouts" layout.
//
// The view never frees its data source. Whoever destroys the source first hands the view null (SetSource), so
// that no frame or pick after that reads the freed source; without a source a frame draws only its background
// and the decorations that need none.
class MainWindow : public Tessarin::UI::GL3D {
public:
    // A context menu to show once the GL context of the event that asked for it has been released.
    using AfterGLHelper = QueuedMenu;

    // The layers of the 3-D scene pass, each one entry point of the data source.
    enum class SceneLayer { FusedPlanes, FusedVolume, Planes, SurfaceSlice, Surfaces, Landmarks, Volume, Avatars };
    // The overlays, each in its own area.
    enum class OverlayLayer { PrimitiveList, Logo, BottomLine, Histogram };

    // One direction letter on a face of the frame box.
    struct DirectionLetter {
        Tessarin::Tools::Point3D<float> anchor;
        std::string text;
    };
    // Where the bounding-box decorations of a region go.
    struct Decorations {
        Tessarin::Tools::Point3D<float> tripodOrigin;
        float arrowLength = 0;
        float arrowThickness = 0;
        float markerEdge = 0;
        Tessarin::Tools::Box3D<float> frameBox;
        // Minimum X, maximum X, minimum Y, maximum Y, minimum Z, maximum Z; empty without an orientation.
        std::vector<DirectionLetter> letters;
    };

    // View options and tabs the frame reads.
    static constexpr int kOptionShowBoundingBox = 2;
    static constexpr int kOptionBlackBackground = 3;
    static constexpr int kOptionShowVolume = 101;
    static constexpr int kOptionShowSurface = 103;
    static constexpr int kTabVolume = 2;
    static constexpr int kTabSurface = 3;
    static constexpr int kTabFusion = 6;

    static const Tessarin::Tools::ColorRgba<float> kTripodX;
    static const Tessarin::Tools::ColorRgba<float> kTripodY;
    static const Tessarin::Tools::ColorRgba<float> kTripodZ;
    static const Tessarin::Tools::ColorRgba<float> kTripodOrigin;

    MainWindow();
    // Leaves the GL threads before the members the hooks use go; the data source is not touched.
    ~MainWindow() override;

    // The data source, or null to drop it before it is destroyed: this waits for the frame, pick or fit that
    // is using the old source. A source becomes the context of the data listener, which then hears the
    // bounds, the volume and the surface at once on the announcing thread.
    void SetSource(OrbelleSource* source);
    OrbelleSource* GetSource() const;
    // The workflow whose selections the view follows and draws; the source came with SetSource.
    virtual void AttachWorkflow(Tessarin::Workflow::IWorkflow* workflow, OrbelleSource* source);
    Tessarin::Workflow::IWorkflow* GetAttachedWorkflow() const { return m_workflow.load(); }

    // A turn of -90 degrees about X before the fit of the region: data +Z points up, +Y into the screen.
    void SetupModelView() override;
    void OnRender() override;
    void OnRenderOverlay() override;
    // Nothing without a source or a workflow, or while the source is busy.
    void OnPick(const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results) override;
    Tessarin::UI::IGLTrackball* CreateTrackball() override;
    // Shows the queued menus, in queue order, each followed by a redraw.
    void OnAfterGLContextEnd() override;
    virtual void ResetMoveCount(const Point& position, int32_t keyMask);
    // Called first thing on a right-button release; nothing to do in the 3-D view.
    virtual void BeforeContextMenu();

    // ---- Keys, mouse and context menus (MainWindowInput.cpp) ----
    static constexpr int32_t kKeyShift = 16;
    // The window layer's key mask: Control, and any mouse button held.
    static constexpr int32_t kMaskControl = 1;
    static constexpr int32_t kMaskAnyButton = 0x70;
    // A right click after this many moves with a button held was a drag: no menu.
    static constexpr int kDragMoves = 3;
    // The histogram panel's edges: the minimum ones inside, the maximum ones outside.
    static constexpr int kHistogramEdges = 21;

    // Shift starts and ends curve entry; every key goes on to the data source with the window's key mask.
    // Nothing without a data source or a workflow.
    void OnKeyDown(int32_t key) override;
    void OnKeyUp(int32_t key) override;
    // Counts the moves with a button held and redraws while the mouse is over the histogram panel, and once
    // more when it leaves it.
    void OnMouseMove(const Point& position, int32_t flags) override;
    // A click in the histogram panel: its delete icon deletes the hovered isosurface, a surface row selects
    // that surface, Control elsewhere in it asks for a new isosurface at the hovered value.
    void OnLeftButtonDown(const Point& position, int32_t flags) override;
    void OnRightButtonDown(const Point& position, int32_t flags) override;
    // Queues the primitive menu over a hovered primitive, else the view menu, on the "Volume" and "Surface"
    // tabs only, unless the right button dragged.
    void OnRightButtonUp(const Point& position, int32_t flags) override;

    void OnShow() override;
    using Tessarin::UI::IWindow::OnShow;
    void OnDataChange(const Tessarin::Type::BaseID& identifier) override;
    void OnSelectionUpdate(const Tessarin::Type::SelectionSet& set, int flags) override;
    // Lays out the overlay areas for the rectangle's size, then moves the window.
    void OnSetRectangle(const Rectangle& rectangle) override;

    // The region becomes the selected scan's bounds; unchanged without a source, a scan or while busy.
    void FitToData();
    // The workflow's slicing behaviour, or null.
    Tessarin::GL::ISliceAvatar3D* GetSlicingBehavior();
    void RenderBoundingBox(Tessarin::Corlune::RenderingCompanion& companion);
    // Queues a menu for the next OnAfterGLContextEnd.
    void QueueMenu(const Tessarin::Tools::Vector2D<int>& position, Tessarin::UI::Menu* menu, const char* lockName);

    // The scene layers in drawing order for the live selections (none without the workflow).
    static std::vector<SceneLayer> GetSceneLayers(Tessarin::Workflow::SelectionContextState& workflow);
    // The overlays in drawing order for the live selections.
    static std::vector<OverlayLayer> GetOverlayLayers(Tessarin::Workflow::SelectionContextState& workflow);
    // The decorations of a region with the frame's unit; letters only with an orientation.
    static Decorations ComputeDecorations(const Tessarin::Tools::Box3D<float>& region, float unit,
                                          const Tessarin::Medical::AnatomicalOrientation* orientation);

    // The overlay areas in window pixels, all zero until a rectangle was laid out with "Main3D".
    Tessarin::Tools::Box2D<float> GetBottomLineArea() const;
    Tessarin::Tools::Box2D<float> GetLogoArea() const;
    Tessarin::Tools::Box2D<float> GetHistogramArea() const;
    Tessarin::UI::Menu& GetViewMenu() { return m_viewMenu; }
    Tessarin::UI::Menu& GetPrimitiveMenu() { return m_primitiveMenu; }
    int GetMoveCount() const { return m_moveCount; }

protected:
    // One scene layer through the data source; the caller holds the source's read lock.
    virtual void DrawSceneLayer(SceneLayer layer, OrbelleSource& source,
                                Tessarin::Corlune::RenderingCompanion& companion);
    virtual void DrawOverlayLayer(OverlayLayer layer, OrbelleSource& source,
                                  Tessarin::Corlune::RenderingCompanion& companion);

private:
    void BuildMenus();

    // The layout pass writes the areas on the window's thread while the overlay pass reads them.
    mutable std::mutex m_areasMutex;
    Tessarin::Tools::Box2D<float> m_rectBottomLine{0, 0, 0, 0};
    Tessarin::Tools::Box2D<float> m_rectLogo{0, 0, 0, 0};
    Tessarin::Tools::Box2D<float> m_rectHistogram{0, 0, 0, 0};
    int m_overHistogram = -1;
    Tessarin::Pivra::Specification2D m_overlayLayouts;
    Tessarin::UI::Menu m_viewMenu;
    Tessarin::UI::Menu m_primitiveMenu;
    int m_moveCount = 0;
    OrbelleSource* m_source = nullptr;
    // Held shared by everything that uses the source (frames, picks, fits) for as long as it does, and
    // exclusively by SetSource, so that the source a caller is about to destroy is used by no one any more.
    mutable std::shared_mutex m_sourceGuard;
    // The frames and picks run on the GL threads while attachment happens on the window's thread.
    std::atomic<Tessarin::Workflow::IWorkflow*> m_workflow{nullptr};
    MenuQueue m_afterGL;
};
