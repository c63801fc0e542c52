#pragma once

#include "Corlune/RenderingCompanion.h"
#include "GL/ISliceAvatar3D.h"
#include "GL/ISlicing3D.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Frame3D.h"
#include "Tools/Mutex.h"
#include "Tools/Point3D.h"
#include "Tools/Ray3D.h"
#include "Tools/Vector2D.h"
#include "Tools/Vector3D.h"
#include "Type/BaseID.h"
#include "UI/IWindowBehavior.h"
#include "Workflow/Behavior.h"

#include <array>
#include <cstdint>
#include <set>
#include <vector>

// The slice index of each plane, the flag of the plane the user moved last (its hover and focus items name the
// frame parts under the pointer) and a counter that, while above 0, keeps plane changes from updating it.
TESSARIN_SELECTION_SET(ISlicingAvatarBehavior, XYSlicePlane)
TESSARIN_SELECTION_SET(ISlicingAvatarBehavior, XZSlicePlane)
TESSARIN_SELECTION_SET(ISlicingAvatarBehavior, ZYSlicePlane)
TESSARIN_SELECTION_SET(ISlicingAvatarBehavior, SelectedPlane)
TESSARIN_SELECTION_SET(ISlicingAvatarBehavior, TrackLastPlaneCounter)
// The selections the slicing avatar makes in answer to a new origin; its own change handler ignores them.
TESSARIN_CALLER_ID(ISlicingAvatarBehavior, OnSelectInternal)
TESSARIN_CLASS_ID(ISlicingAvatarBehavior)
// The product's multi-volume slicing avatar registers under this id; the cropping behaviour looks for it when the
// workflow holds no plain slicing avatar.
TESSARIN_CLASS_ID(MultiSlicingBehavior)

namespace Tessarin::GL {
class ViewingState;
}

namespace Tessarin::UI {
class IGLWindow;
}

namespace Tessarin::Medical {

// The three orthogonal slice planes through a volume: the XY plane (flag 1, index 0, normal along the frame's Z),
// the XZ plane (flag 2, index 1, normal Y) and the ZY plane (flag 4, index 2, normal X). The planes meet at the
// avatar origin. The avatar frame and spacing live in the subclass (OnGetInternal); the slice indices of the
// planes and the section that holds the origin live in the owner's selection sets, and each side follows the
// other: a new origin selects the indices, a selected index moves the origin. Selections made in answer to a new
// origin carry the caller OnSelectInternal, which the change handler ignores.
class ISlicingAvatarBehavior : public Workflow::Behavior, public GL::ISliceAvatar3D {
public:
    // The input side of the avatar in a slice window.
    class SlicingBehavior : public UI::IWindowBehavior {
    public:
        SlicingBehavior() = default;
        SlicingBehavior(const SlicingBehavior& other) = default;
        SlicingBehavior& operator=(const SlicingBehavior& other) = default;
        ~SlicingBehavior() override = default;

        // Clears the hover and the focus of the plane selection.
        void OnMouseLeave(const UI::MouseEvent& event, bool& redraw) override;

        void SetSlicingAvatar(ISlicingAvatarBehavior* avatar) { m_slicingAvatar = avatar; }
        ISlicingAvatarBehavior* GetSlicingAvatar() const { return m_slicingAvatar; }

    protected:
        // Not owned.
        ISlicingAvatarBehavior* m_slicingAvatar = nullptr;
    };

    // The behaviour of the slice window of one plane.
    class WindowBehavior2D : public SlicingBehavior {
    public:
        WindowBehavior2D() = default;
        WindowBehavior2D(const WindowBehavior2D& other) = default;
        WindowBehavior2D& operator=(const WindowBehavior2D& other) = default;
        ~WindowBehavior2D() override = default;

        bool WantsHoverMoves(UI::IWindow* window) override;
        // Steps the plane's slice index by one, within its range; not with Control or Shift held.
        void OnMouseWheel(const UI::MouseWheelEvent& event, bool& redraw) override;
        // Drags while this behaviour drags in the window, hovers otherwise.
        void OnMouseMove(const UI::MouseEvent& event, bool& redraw) override;
        // Takes the avatar frame as the working frame and the hovered item as selection and focus; refused
        // when the avatar has no frame.
        bool OnStartDrag(const UI::MouseEvent& event, bool& redraw) override;
        // After a turn, the working frame becomes the avatar's.
        void OnEndDrag(const UI::MouseEvent& event, bool& redraw) override;
        void OnPickScene(UI::IWindow* window, const Tools::Vector2D<int>& position,
                         UI::PickResults& results) override;

        void Attach(ISlicingAvatarBehavior* avatar, int32_t planeIndex)
        {
            SetSlicingAvatar(avatar);
            m_planeIndex = planeIndex;
        }
        int32_t GetPlaneIndex() const { return m_planeIndex; }

    private:
        int32_t m_planeIndex = 0;
    };

    // The frame drawn around one plane in its slice window: two lines through the origin along the plane's axes,
    // their long extensions, and a grip on each side of each line a third of the window's smaller side away.
    // Line k is named by lineFlags[k] (the plane that meets this one along it), its grips by lineFlags[k] ORed
    // with endFlags[2k] (start side) and endFlags[2k + 1] (end side).
    struct PlaneHandles {
        PlaneHandles();

        // The plane's normal axis; its origin is the user's.
        Tools::Ray3D<float> normalRay;
        Tools::Point3D<float> lineStart[2];
        Tools::Point3D<float> lineEnd[2];
        Tools::Point3D<float> guideStart[2];
        Tools::Point3D<float> guideEnd[2];
        int32_t lineFlags[2];
        int32_t endFlags[4];
        Tools::Point3D<float> extensionStart[2];
        Tools::Point3D<float> extensionEnd[2];
    };

    // How DrawInSliceView draws a frame; the defaults are the product's.
    struct FrameStyle {
        int32_t reserved = 0;
        // Lines and grips not under the pointer.
        Tools::ColorRgba<float> normalColor{1.0f, 1.0f, 1.0f, 0.25f};
        // Lines and grips under the pointer, and the ring about a hovered grip.
        Tools::ColorRgba<float> highlightColor{1.0f, 1.0f, 0.0f, 0.9f};
        // The wider outline behind every line and grip.
        Tools::ColorRgba<float> outlineColor{0.0f, 0.0f, 0.0f, 0.25f};
        // Of the solid parts; 0xFFFF is solid.
        uint16_t stipplePattern = 0xFFFF;
        // In pixels, used within [1, 4].
        float lineWidth = 1.0f;
    };

    // How DrawIn3DView draws: the selected plane's lines, or the avatar axes with hatched quadrants.
    struct FrameStyle3D : FrameStyle {
        bool drawAxesGrid = false;
        Tools::ColorRgba<float> gridColor{0.25f, 0.45f, 1.0f, 0.5f};
    };

    // What the frame drawing draws with: the GL line, disk and point helpers. Tests put their own in.
    class FramePainter {
    public:
        virtual ~FramePainter() = default;
        // An outline under a line, each pass skipped when its colour has no alpha.
        virtual void Line(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b,
                          const Tools::ColorRgba<float>& outline, const Tools::ColorRgba<float>& line,
                          float outlineWidth, float lineWidth, uint16_t stipple);
        virtual void PlainLine(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b,
                               const Tools::ColorRgba<float>& color, float width, uint16_t stipple);
        // A ring about the ray's origin, facing along its direction.
        virtual void Disk(const Tools::Ray3D<float>& at, const Tools::ColorRgba<float>& color, float innerRadius,
                          float outerRadius);
        // Blended, so that colours without alpha leave nothing.
        virtual void PointMarker(const Tools::Point3D<float>& point, const Tools::ColorRgba<float>& fill,
                                 const Tools::ColorRgba<float>& outline, float size);
    };

    ISlicingAvatarBehavior();
    // Nothing copies an avatar: its window behaviours are bound to it and its owner holds it by address.
    ISlicingAvatarBehavior(const ISlicingAvatarBehavior&) = delete;
    ISlicingAvatarBehavior& operator=(const ISlicingAvatarBehavior&) = delete;
    ~ISlicingAvatarBehavior() override;

    Type::BaseID& GetClassID(Type::BaseID& out) override;
    // Creates the plane, counter and section sets; false without an owner or at the first creation that fails.
    bool Initialize() override;
    void OnChange(const Type::SelectionSet& set, int flags) override;

    // Guards the slice counts, the volume bounds and the index conversions; recursive. A leaf: what the volume
    // and the owner answer is read before it is taken.
    virtual Tools::Mutex& GetMutex() { return m_mutex; }
    // The volume the planes cut; null when there is none.
    virtual GL::ISlicing3D* GetActiveVolume() = 0;
    // Offers the frame parts of a slice window to its pick.
    virtual void Pick(UI::IGLWindow* window, int32_t planeIndex, const Tools::Vector2D<int>& position,
                      UI::PickResults& results);
    virtual WindowBehavior2D* CreateWindowBehavior2D();
    // One drag step in a slice view at a window point (y up): a line or the centre moves the planes through the
    // mouse point, a grip turns the working frame about the view's normal.
    virtual void Drag(int32_t planeIndex, const Tools::Vector2D<float>& point, const GL::ViewingState& viewing);
    virtual void Hover(int32_t planeIndex, const Tools::Vector2D<float>& point, const GL::ViewingState& viewing);
    // Asked before a dragged origin is applied; every point is.
    virtual bool IsValidDragPoint(const Tools::Point3D<float>& point);

    // Draws the plane's frame in its slice window inside the window's render pass, the turned frame as a dashed
    // ghost while this view drags a grip, and keeps the window's rendering parameters for the pick. Nothing for a
    // plane outside 0..2.
    void DrawInSliceView(UI::IGLWindow* window, const Tools::Box3D<float>& box, int32_t planeIndex,
                         const FrameStyle& style);
    // In the 3-D window: the selected plane's two lines, or the viewer-facing half axes with hatched quadrants.
    void DrawIn3DView(UI::IGLWindow* window, const Tools::Box3D<float>& box, const FrameStyle3D& style);
    // The size of the frame relative to the mean extent of the volume, kept within [-1, 2].
    void SetHandleScale(float scale);
    // Null draws through GL again; not owned.
    void SetFramePainter(FramePainter* painter) { m_framePainter = painter; }

    // Adds the behaviour of the plane to its slice window; false for no window or a plane outside 0..2.
    bool AttachToSliceWindow(UI::IWindow* window, int32_t planeIndex);

    // Fills the frame of a plane (another index counts as 0) for a box around the volume and the window's client
    // size, with the pixel size of the current GL matrices, or of the given viewing state.
    static void BuildPlaneHandles(PlaneHandles& handles, int32_t planeIndex, const Tools::Frame3D<float>& frame,
                                  const Tools::Box3D<float>& box, const Tools::Vector2D<int>& size);
    static void BuildPlaneHandles(PlaneHandles& handles, int32_t planeIndex, const Tools::Frame3D<float>& frame,
                                  const Tools::Box3D<float>& box, const Tools::Vector2D<int>& size,
                                  const GL::ViewingState& viewing);
    // A GL point of size + 2 in the outline colour under one of the size in the fill colour.
    static void DrawPointMarker(const Tools::Point3D<float>& point, const void* ignored, const float fill[4],
                                const float outline[4], float size);

    // Brings the counts up to date, and with snapping on puts a given origin on the voxel grid.
    bool UpdateAvatar(Tools::Point3D<float>* origin, Tools::Point3D<float>* xAxis, Tools::Point3D<float>* yAxis,
                      Tools::Point3D<float>* zAxis, Tools::Point3D<float>* spacing) override;
    // Selects the section and the three slice indices of a new origin, in one consolidation; answers 0, since
    // the change travels through the selection sets. Subclasses store their values first, then call this.
    int32_t OnSetInternal(const Tools::Point3D<float>* origin, const Tools::Point3D<float>* xAxis,
                          const Tools::Point3D<float>* yAxis, const Tools::Point3D<float>* zAxis,
                          const Tools::Point3D<float>* spacing) override;

    // The slice indices whose slices hold the point, each clamped to its plane's range.
    bool ToAvatar(const Tools::Point3D<float>& point, int32_t& xy, int32_t& xz, int32_t& zy);
    // The point at the centre of the three slices; the indices are clamped first.
    bool FromAvatar(int32_t xy, int32_t xz, int32_t zy, Tools::Point3D<float>& out);
    // Counts the slices of each plane through the union of the active volume's sections and sets the ranges.
    virtual void UpdateSliceCount();

    void IncrementTrackLastPlaneCounter();
    void DecrementTrackLastPlaneCounter();
    bool IsTrackingLastPlane();
    void SetSnapToVoxels(bool snap) { m_snapToVoxels = snap; }
    bool GetSnapToVoxels() const { return m_snapToVoxels; }
    bool IsVisible() const { return m_visible; }
    // The number of slices of a plane (index 0 XY, 1 XZ, 2 ZY); -1 before they were counted.
    int32_t GetSliceCount(int32_t planeIndex);
    Tools::Box3D<float> GetVolumeBounds();
    WindowBehavior2D* GetWindowBehavior(int32_t planeIndex) const;

    static void AppendSlicePlaneItems(std::set<Type::BaseID>& ids);

protected:
    // What the avatar reads of its active volume: the volume (null when there is none) and each section's box,
    // with whether the section answered.
    struct VolumeSections {
        GL::ISlicing3D* volume = nullptr;
        std::vector<Tools::Box3D<float>> boxes;
        std::vector<bool> answered;
    };
    // Reads the active volume's sections. The volume takes its own lock, which the thread that holds it for
    // writing may hold while it waits for the avatar's mutex: read before the mutex is taken, never under it.
    VolumeSections ReadVolumeSections();
    // The counts per plane, and per section within a plane.
    using SliceCounts = std::array<std::vector<int32_t>, 3>;
    SliceCounts CopySliceCounts();
    // The avatar frame with its origin at the centre of the volume bounds and its axes one voxel step long; under
    // the mutex.
    Tools::Frame3D<float> SlicingFrame(const Tools::Frame3D<float>& avatar, const Tools::Point3D<float>& spacing) const;
    // One frame (the avatar's, or the turned one as a ghost, which shows only hovered grips and no ring).
    bool DrawSliceFrame(bool highlight, int32_t planeIndex, const Tools::Frame3D<float>& frame,
                        const Tools::Box3D<float>& box, const FrameStyle& style,
                        Corlune::RenderingCompanion& companion, const Tools::Vector2D<int>& size);
    FramePainter& GetFramePainter();
    // An owner, and the counts of all three planes; under the mutex.
    bool HasSliceCounts();
    // The first section whose box holds the point, lower faces in and upper faces out; -1 when none does.
    static int32_t FindSection(const VolumeSections& sections, const Tools::Point3D<float>& point);
    // Selects the section handle (unless -1 or already selected) and the three slice indices as the avatar's own
    // selections, with plane tracking suspended; the index of the plane skipped (0 to 2) is left as it is.
    void SelectAvatarSlices(int32_t handle, int32_t xy, int32_t xz, int32_t zy, int32_t skippedPlane = -1);
    // The slice, among count slices centred on local 0, that holds a local coordinate (one voxel step a unit);
    // clamped to the slices, and 0 for a coordinate that is not a number.
    static int32_t SliceOfLocal(float local, int32_t count);

    bool m_visible = true;
    Tools::Mutex m_mutex;
    SliceCounts m_sliceCounts;
    float m_handleScale = 0.1f;
    Tools::Frame3D<float> m_dragFrame;
    bool m_snapToVoxels = false;
    Tools::Box3D<float> m_volumeBounds;
    std::array<WindowBehavior2D*, 3> m_windowBehaviors{};
    std::array<Corlune::RenderingCompanion::RenderingParams, 3> m_renderingParams;
    FramePainter* m_framePainter = nullptr;
};

// Lines from the segment's start along its vector, stepped spacing apart along step for the length of step; the
// first is left out when skipFirst is set. Dotted, in the colour, through the painter (GL when null).
void DrawHatching(const Tools::Ray3D<float>& segment, const Tools::Vector3D<float>& step, float spacing,
                  bool skipFirst, const Tools::ColorRgba<float>& color,
                  ISlicingAvatarBehavior::FramePainter* painter = nullptr);
// 0, 1 and 2 for the plane flags 1, 2 and 4; -1 for anything else.
int32_t SlicePlaneIndex(int32_t flag);
// The workflow a window is attached to (the context its selection listener listens to); null for no window.
Workflow::SelectionContext* GetWindowWorkflow(UI::IWindow* window);

}  // namespace Tessarin::Medical
