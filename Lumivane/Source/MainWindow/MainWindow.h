#pragma once

#include "MainWindow/SourceView.h"
#include "Medical/Dicom/AnatomicalOrientation.h"
#include "Tools/Box2D.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Point3D.h"

#include <string>
#include <vector>

class OrbelleSource;

namespace Tessarin::Workflow {
class IWorkflow;
class SelectionContextState;
}  // namespace Tessarin::Workflow

// The main screen's 3-D view of the open specimen. It keeps no specimen data: every frame and pick is asked of
// the data source with the attached workflow's selections. Besides the scene it draws its own bounding-box
// decorations (an axis tripod, edge lengths, an inflated frame box and direction letters) and, in the overlay
// pass, the primitive list, the logo, the status line and the histogram panel in the areas of the bundle's
// "OverlayLayouts" layout. Without a source a frame draws only its background and the decorations that need none.
class MainWindow : public SourceView {
public:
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
    static constexpr int kOptionShowVolume = 101;
    static constexpr int kOptionShowSurface = 103;

    static const Tessarin::Tools::ColorRgba<float> kTripodX;
    static const Tessarin::Tools::ColorRgba<float> kTripodY;
    static const Tessarin::Tools::ColorRgba<float> kTripodZ;
    static const Tessarin::Tools::ColorRgba<float> kTripodOrigin;

    MainWindow();
    // Leaves the GL threads before the members the hooks use go; the data source is not touched.
    ~MainWindow() override;

    // The first view of a specimen: a turn of -90 degrees about X before the fit of the region (data +Z points up,
    // +Y into the screen), unless the region is flat across X or Z, whose plane is then faced (FacedAxis).
    void SetupModelView() override;
    // The axis a region is flat across, whose plane the first view faces: 0 for X, 2 for Z, -1 when it is not
    // flat across either. Flat means shorter than a twentieth of its longest side; a region flat across Y (a
    // coronal plane) is faced by the usual turn.
    static int FacedAxis(const Tessarin::Tools::Box3D<float>& region);
    void OnRender() override;
    void OnRenderOverlay() override;
    // Nothing without a source or a workflow, or while the source is busy.
    void OnPick(const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results) override;
    Tessarin::UI::IGLTrackball* CreateTrackball() override;

    // ---- Mouse (MainWindowInput.cpp) ----
    // The window layer's key mask: Control.
    static constexpr int32_t kMaskControl = 1;
    // The histogram panel's edges: the minimum ones inside, the maximum ones outside.
    static constexpr int kHistogramEdges = 21;

    // Counts the moves with a button held and redraws while the mouse is over the histogram panel, and once
    // more when it leaves it.
    void OnMouseMove(const Point& position, int32_t flags) override;
    // A click in the histogram panel: its delete icon deletes the hovered isosurface, a surface row selects
    // that surface, Control elsewhere in it asks for a new isosurface at the hovered value.
    void OnLeftButtonDown(const Point& position, int32_t flags) override;

    void OnShow() override;
    using Tessarin::UI::IWindow::OnShow;

    void RenderBoundingBox(Tessarin::Corlune::RenderingCompanion& companion);

    // The scene layers in drawing order for the live selections (none without the workflow).
    static std::vector<SceneLayer> GetSceneLayers(Tessarin::Workflow::SelectionContextState& workflow);
    // The overlays in drawing order for the live selections.
    static std::vector<OverlayLayer> GetOverlayLayers(Tessarin::Workflow::SelectionContextState& workflow);
    // The decorations of a region with the frame's unit; letters only with an orientation.
    static Decorations ComputeDecorations(const Tessarin::Tools::Box3D<float>& region, float unit,
                                          const Tessarin::Medical::AnatomicalOrientation* orientation);

    // The histogram panel's area in window pixels, zero until a rectangle was laid out with "Main3D".
    Tessarin::Tools::Box2D<float> GetHistogramArea() const;

protected:
    // One scene layer through the data source; the caller holds the source's read lock.
    virtual void DrawSceneLayer(SceneLayer layer, OrbelleSource& source,
                                Tessarin::Corlune::RenderingCompanion& companion);
    virtual void DrawOverlayLayer(OverlayLayer layer, OrbelleSource& source,
                                  Tessarin::Corlune::RenderingCompanion& companion);
    // Every key with the window's key mask.
    void SendKeyDown(OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow, int32_t key) override;

private:
    Tessarin::Tools::Box2D<float> m_rectHistogram{0, 0, 0, 0};
    int m_overHistogram = -1;
};
