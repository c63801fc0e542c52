#pragma once

#include "MainWindow/SourceView.h"
#include "Medical/Dicom/AnatomicalOrientation.h"
#include "Tools/Box2D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Frame3D.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class OrbelleSource;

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
// Without a source a frame draws only its background.
class SliceWindow : public SourceView {
public:
    // The layers of the picture, each one entry point of the data source.
    enum class SceneLayer { Slice, Landmarks, Avatars, SurfaceCut, FusedSlice };
    // The overlays, in drawing order.
    enum class OverlayLayer { PrimitiveIndex, OrientationLetters, Logo, BottomLine };

    static constexpr double kNearPlane = -100.0;
    static constexpr double kFarPlane = 100.0;
    static const Tessarin::Tools::ColorRgba<float> kBandColour;

    explicit SliceWindow(int32_t planeKind);
    // Leaves the GL threads before the members the hooks use go; the data source is not touched.
    ~SliceWindow() override;

    int32_t GetPlane() const { return m_planeKind; }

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
    void OnMouseMove(const Point& position, int32_t flags) override;
    // Nothing when hidden, without a source or a workflow, or while the source is busy.
    void OnPick(const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results) override;
    Tessarin::UI::IGLTrackball* CreateTrackball() override;

    // ---- Listening ----
    // A new frame of the slice planes also resets the context, keeping the view.
    void OnDataChange(const Tessarin::Type::BaseID& identifier) override;

    // The frame of the slicing behaviour's selected avatar; false without a workflow, a behaviour or a frame.
    bool GetSliceFrame(Tessarin::Tools::Frame3D<float>& frame);

protected:
    // One layer through the data source; the caller holds the source's read lock.
    virtual void DrawSceneLayer(SceneLayer layer, OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow);
    virtual void DrawOverlayLayer(OverlayLayer layer, OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow);
    // The grey bands and their letters of the selected scan's orientation; nothing without one.
    virtual void RenderOrientationLetters(OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow);

    // The key with the window's key mask and the view's plane.
    void SendKeyDown(OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow, int32_t key) override;

private:
    const int32_t m_planeKind;
};
