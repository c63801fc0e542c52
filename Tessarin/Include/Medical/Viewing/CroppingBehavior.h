#pragma once

#include "Corlune/RenderingCompanion.h"
#include "GL/ISliceAvatar3D.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Tools/Box3D.h"
#include "Tools/Vector2D.h"
#include "Type/BaseID.h"
#include "UI/IWindowBehavior.h"
#include "Workflow/Behavior.h"

#include <array>
#include <cstdint>
#include <set>

// The crop box: the first and last voxel index kept along each axis, and the crop faces 0 to 5 (XMin, XMax, YMin,
// YMax, ZMin, ZMax) whose line is under the mouse (hover) or worked on (focus).
TESSARIN_SELECTION_SET(CroppingBehavior, CropXMin)
TESSARIN_SELECTION_SET(CroppingBehavior, CropXMax)
TESSARIN_SELECTION_SET(CroppingBehavior, CropYMin)
TESSARIN_SELECTION_SET(CroppingBehavior, CropYMax)
TESSARIN_SELECTION_SET(CroppingBehavior, CropZMin)
TESSARIN_SELECTION_SET(CroppingBehavior, CropZMax)
TESSARIN_SELECTION_SET(CroppingBehavior, CropLine)
TESSARIN_CLASS_ID(CroppingBehavior)

namespace Tessarin::GL {
class ViewingState;
}

namespace Tessarin::UI {
class IGLWindow;
}

namespace Tessarin::Medical {

// An axis-aligned crop box over a voxel volume, kept in seven selection sets of the owner: the six bound indices
// and the crop line under the mouse. It turns the bounds into a box in scene coordinates and into six clip planes,
// draws where each slice view's plane cuts the box, and lets a slice view drag a face of the box to the voxel under
// the mouse. A bound index i along an axis of n + 1 voxels stands for region position + region size * i / n.
class CroppingBehavior : public Workflow::Behavior {
public:
    // The input of one slice view (plane 0 XY, 1 XZ, 2 ZY), handed to the cropping behaviour that holds it.
    class SliceBehavior : public UI::IWindowBehavior {
    public:
        SliceBehavior() = default;
        SliceBehavior(const SliceBehavior& other) = default;
        SliceBehavior& operator=(const SliceBehavior& other) = default;
        ~SliceBehavior() override = default;

        // Until bound, a drag start and the selection state answer false and the rest is ignored.
        void Bind(CroppingBehavior* owner, int32_t plane)
        {
            m_owner = owner;
            m_plane = plane;
        }
        CroppingBehavior* GetCroppingBehavior() const { return m_owner; }
        int32_t GetPlane() const { return m_plane; }

        void OnMouseMove(const UI::MouseEvent& event, bool& handled) override;
        bool OnStartDrag(const UI::MouseEvent& event, bool& redraw) override;
        void OnEndDrag(const UI::MouseEvent& event, bool& redraw) override;
        // A window that is not a GL window reaches the pick as none: the pick registers its set and finds nothing.
        void OnPickScene(UI::IWindow* window, const Tools::Vector2D<int>& position,
                         UI::PickResults& results) override;
        virtual bool GetSelectionState(const Type::BaseID& set, int item, bool& selected);

    private:
        // Not owned: the cropping behaviour holds this object.
        CroppingBehavior* m_owner = nullptr;
        int32_t m_plane = -1;
    };

    CroppingBehavior();
    CroppingBehavior(const CroppingBehavior&) = delete;
    CroppingBehavior& operator=(const CroppingBehavior&) = delete;
    ~CroppingBehavior() override = default;

    Type::BaseID& GetClassID(Type::BaseID& out) override;
    // Creates the six bound sets and the crop-line set; false without an owner or at the first that fails.
    bool Initialize() override;

    // Sets the ranges to the voxel counts and repairs the bounds: fresh or no longer fitting bounds become the
    // first and last voxel, bounds that still fit stay, and an axis of one voxel has none.
    virtual void SetVolumeDimensions(int32_t nx, int32_t ny, int32_t nz);
    // Enables GL_CLIP_PLANE0 to + 5 so that only the crop box of the window's region is kept; the caller disables
    // them after drawing. The two further arguments are not used.
    virtual void EnableClipPlanes(UI::IGLWindow* window, int32_t unused = 0, int32_t unused2 = 0);
    // The crop box in the coordinates of the region, not reordered (a minimum above its maximum gives a negative
    // size); false with the empty box when an axis has no range, false and out untouched without an owner.
    virtual bool GetCropBox(const Tools::Box3D<float>& region, Tools::Box3D<float>& out);
    // The lines where the plane's slice cuts the crop box, with handles and guides; records the view's rendering
    // parameters for its pick.
    virtual void DrawInSliceView(UI::IGLWindow* window, int32_t plane,
                                 const ISlicingAvatarBehavior::FrameStyle& style);
    // While a crop line has hover and focus: the outline of that face of the box, with handles and guides.
    virtual void DrawIn3DView(UI::IGLWindow* window, const ISlicingAvatarBehavior::FrameStyle& style);
    // How far the guides reach beyond the region, as a fraction of its mean edge; kept within [-1, 2].
    virtual void SetHandleScale(float scale);
    virtual float GetHandleScale() { return m_handleScale; }
    // Adds the plane's window behaviour to the window; false for no window or a plane outside 0..2.
    virtual bool AttachToSliceWindow(UI::IWindow* window, int32_t plane);
    // The slicing avatar of the window's workflow (the plain one, else the multi-volume one), or null.
    virtual GL::ISliceAvatar3D* GetSlicingAvatar(UI::IWindow* window);
    // Offers the crop line nearest the mouse, within five pixels, of the slice view.
    virtual void Pick(UI::IGLWindow* window, int32_t plane, const Tools::Vector2D<int>& position,
                      UI::PickResults& results);
    // Moves the hovered face to the voxel under the window point (y up) in the plane's slice, keeping each
    // minimum below its maximum.
    virtual void Drag(const Tools::Box3D<float>& region, int32_t plane, const Tools::Vector2D<float>& position,
                      const GL::ViewingState& viewing, GL::ISliceAvatar3D* avatar);
    // A move with a button and no key drags; anything else leaves handled as it was.
    virtual void OnMouseMove(const UI::MouseEvent& event, bool& handled, int32_t plane);
    // Whether the item is selected in one of the seven crop sets; false without an owner or for another set.
    virtual bool GetSelectionState(const Type::BaseID& set, int item, bool& selected, int32_t plane);
    virtual void GetRegion(UI::IGLWindow* window, Tools::Box3D<float>& out);
    // A drag needs a button and no key.
    virtual bool OnStartDrag(const UI::MouseEvent& event, bool& redraw, int32_t plane);
    // The bounds are in the selection sets already.
    virtual void OnEndDrag(const UI::MouseEvent& event, bool& redraw, int32_t plane);

    // Null draws through GL again; not owned.
    void SetFramePainter(ISlicingAvatarBehavior::FramePainter* painter) { m_framePainter = painter; }
    SliceBehavior& GetSliceBehavior(int32_t plane) { return m_sliceBehaviors[size_t(PlaneOrFirst(plane))]; }

    static void AppendCropItems(std::set<Type::BaseID>& ids);

protected:
    // The viewing state of the current GL context, under which a pick or a move happens.
    virtual void ReadViewingState(GL::ViewingState& viewing);
    ISlicingAvatarBehavior::FramePainter& GetFramePainter();
    static int32_t PlaneOrFirst(int32_t plane) { return plane == 1 || plane == 2 ? plane : 0; }

    std::array<SliceBehavior, 3> m_sliceBehaviors;
    std::array<Corlune::RenderingCompanion::RenderingParams, 3> m_renderingParams;
    float m_handleScale = 0.2f;
    ISlicingAvatarBehavior::FramePainter* m_framePainter = nullptr;
};

}  // namespace Tessarin::Medical
