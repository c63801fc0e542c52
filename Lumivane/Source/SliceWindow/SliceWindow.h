#pragma once

#include "MainWindow/ViewSupport.h"
#include "Medical/AnatomicalOrientation.h"
#include "Pivra/Specification2D.h"
#include "Tools/Box2D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Frame3D.h"
#include "GLUI/IGL/IGL3D.h"
#include "UI/Menu.h"

#include <array>
#include <atomic>
#include <cstdint>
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

// One of the main screen's three slice views, showing one plane of the selected scan: 0 XY (axial), 1 XZ
// (coronal), 2 ZY (sagittal), fixed when the view is made. It keeps no specimen data: the slice, the landmarks
// near it, the plane outlines and the surface cut are asked of the data source. Around that picture it draws,
// only while it is the enlarged view of the layout, the primitive index, the orientation letters in grey bands
// along its edges, the logo and the status line.
//
// The picture is turned so that the plane is seen as a radiologist would see it, then the frame of the slice
// planes is undone, so that turned planes are still shown upright; the larger in-plane side of the data spans
// one unit. Panning and zooming belong to the 2-D trackball the window makes for itself.
//
// As for the 3-D view, the view never frees its data source: whoever destroys the source first hands the view
// null (SetSource), and without a source a frame draws only its background.
class SliceWindow : public Tessarin::UI::GL3D {
public:
    // A context menu to show once the GL context of the event that asked for it has been released.
    using AfterGLHelper = QueuedMenu;

    // The layers of the picture, each one entry point of the data source.
    enum class SceneLayer { Slice, Landmarks, Avatars, SurfaceCut, FusedSlice };
    // The overlays, in drawing order.
    enum class OverlayLayer { PrimitiveIndex, OrientationLetters, Logo, BottomLine };

    static constexpr int kOptionBlackBackground = 3;
    static constexpr int kTabVolume = 2;
    static constexpr int kTabSurface = 3;
    static constexpr int kTabFusion = 6;
    static constexpr int32_t kShiftKey = 16;
    // Any mouse button in an event's key mask.
    static constexpr int32_t kAnyButton = 0x70;
    // From this many moves with a button held between a right press and its release the release ends a drag.
    static constexpr int kDragMoves = 3;
    static constexpr double kNearPlane = -100.0;
    static constexpr double kFarPlane = 100.0;
    static const Tessarin::Tools::ColorRgba<float> kBandColour;

    explicit SliceWindow(int32_t planeKind);
    // Leaves the GL threads before the members the hooks use go; the data source is not touched.
    ~SliceWindow() override;

    int32_t GetPlane() const { return m_planeKind; }

    // The data source, or null to drop it before it is destroyed: this waits for the frame, pick or fit that
    // is using the old source. A source becomes the context of the data listener, which then hears the
    // bounds, the volume and the surface at once on the announcing thread.
    void SetSource(OrbelleSource* source);
    OrbelleSource* GetSource() const;
    // The workflow whose selections the view follows and draws; the source came with SetSource.
    virtual void AttachWorkflow(Tessarin::Workflow::IWorkflow* workflow, OrbelleSource* source);
    Tessarin::Workflow::IWorkflow* GetAttachedWorkflow() const { return m_workflow.load(); }

    // ---- Matrices ----
    // An orthographic box about the plane's data, deep enough for any slice.
    void SetProjection(double aspect) override;
    void SetupModelView() override;
    // The plane's fixed turn, then the slice frame's turn undone (without a frame only the fixed turn).
    void RotateToAxis(int axis) override;
    // The larger in-plane side of the region to one unit, the region's centre to the origin. Nothing while that
    // side is not a positive number (before any data bounds), so the matrix stays usable.
    virtual void FitToSection();
    // The matrix that carries the frame's axes back onto the world's, as RotateToAxis multiplies it on;
    // column-major, as GL takes it.
    static std::array<double, 16> ComputeFrameAlignment(const Tessarin::Tools::Frame3D<float>& frame);

    // ---- The frame ----
    void OnRender() override;
    void OnRenderOverlay() override;
    // The picture's layers for the live selections.
    static std::vector<SceneLayer> GetSceneLayers(Tessarin::Workflow::SelectionContextState& workflow);
    // The overlays of a view of the plane kind for the live selections: none unless the active layout
    // configuration enlarges that view.
    static std::vector<OverlayLayer> GetOverlayLayers(Tessarin::Workflow::SelectionContextState& workflow,
                                                      int planeKind);
    // 10 x the shorter side / 200, within 8 and 20.
    static float GetLetterSize(int width, int height);
    // The letters of the plane kind's left, right, top and bottom bands for the orientation.
    static std::array<std::string, 4> GetOrientationLetters(int planeKind,
                                                            const Tessarin::Medical::AnatomicalOrientation& orientation);
    // The left, right, top and bottom bands of a view of the size, in window pixels.
    static std::array<Tessarin::Tools::Box2D<float>, 4> ComputeBands(int width, int height, float thickness);

    // ---- Input ----
    void OnKeyDown(int32_t key) override;
    void OnKeyUp(int32_t key) override;
    void OnMouseMove(const Point& position, int32_t flags) override;
    void OnRightButtonDown(const Point& position, int32_t flags) override;
    void OnRightButtonUp(const Point& position, int32_t flags) override;
    // Nothing when hidden, without a source or a workflow, or while the source is busy.
    void OnPick(const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results) override;
    Tessarin::UI::IGLTrackball* CreateTrackball() override;
    // Shows the queued menus, in queue order, each followed by a redraw.
    void OnAfterGLContextEnd() override;
    virtual void ResetMoveCount(const Point& position, int32_t keyMask);
    // Called first thing on a right-button release; nothing to do in a slice view.
    virtual void BeforeContextMenu();

    // ---- Listening and layout ----
    void OnDataChange(const Tessarin::Type::BaseID& identifier) override;
    void OnSelectionUpdate(const Tessarin::Type::SelectionSet& set, int flags) override;
    // Lays out the overlay areas for the rectangle's size, then moves the window.
    void OnSetRectangle(const Rectangle& rectangle) override;

    // The region becomes the selected scan's bounds; unchanged without a source, a scan or while busy.
    void FitToData();
    // The workflow's slicing behaviour, or null.
    Tessarin::GL::ISliceAvatar3D* GetSlicingBehavior();
    // The frame of the slicing behaviour's selected avatar; false without a workflow, a behaviour or a frame.
    bool GetSliceFrame(Tessarin::Tools::Frame3D<float>& frame);

    // The overlay areas in window pixels, all zero until a rectangle was laid out with "Main3D".
    Tessarin::Tools::Box2D<float> GetBottomLineArea() const;
    Tessarin::Tools::Box2D<float> GetLogoArea() const;
    Tessarin::UI::Menu& GetViewMenu() { return m_viewMenu; }
    Tessarin::UI::Menu& GetPrimitiveMenu() { return m_primitiveMenu; }
    int GetMoveCount() const { return m_moveCount; }

protected:
    // One layer through the data source; the caller holds the source's read lock.
    virtual void DrawSceneLayer(SceneLayer layer, OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow);
    virtual void DrawOverlayLayer(OverlayLayer layer, OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow);
    // The grey bands and their letters of the selected scan's orientation; nothing without one.
    virtual void RenderOrientationLetters(OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow);

private:
    void BuildMenus();

    // The layout pass writes the areas on the window's thread while the overlay pass reads them.
    mutable std::mutex m_areasMutex;
    Tessarin::Tools::Box2D<float> m_rectBottomLine{0, 0, 0, 0};
    Tessarin::Tools::Box2D<float> m_rectLogo{0, 0, 0, 0};
    Tessarin::Pivra::Specification2D m_overlayLayouts;
    Tessarin::UI::Menu m_viewMenu;
    Tessarin::UI::Menu m_primitiveMenu;
    int m_moveCount = 0;
    OrbelleSource* m_source = nullptr;
    // Held shared by everything that uses the source (frames, picks, fits, keys) for as long as it does, and
    // exclusively by SetSource, so that the source a caller is about to destroy is used by no one any more.
    mutable std::shared_mutex m_sourceGuard;
    const int32_t m_planeKind;
    // The frames and picks run on the GL threads while attachment happens on the window's thread.
    std::atomic<Tessarin::Workflow::IWorkflow*> m_workflow{nullptr};
    MenuQueue m_afterGL;
};
