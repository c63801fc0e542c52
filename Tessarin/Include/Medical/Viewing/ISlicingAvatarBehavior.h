#pragma once

#include "Corlune/RenderingCompanion.h"
#include "GL/ISliceAvatar3D.h"
#include "GL/ISlicing3D.h"
#include "Medical/WindowWidthLevel.h"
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
TESSARIN_CLASS_ID(SectionedSlicingAvatarBehavior)
TESSARIN_CLASS_ID(DicomWindowWidthLevelBehavior)
// The product's multi-volume slicing avatar registers under this id; the cropping behaviour looks for it when the
// workflow holds no plain slicing avatar.
TESSARIN_CLASS_ID(MultiSlicingBehavior)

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

    // Guards the slice counts, the volume bounds and the index conversions; recursive.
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
    // The avatar frame with its origin at the centre of the volume bounds and its axes one voxel step long; false
    // without an avatar.
    bool GetSlicingFrame(Tools::Frame3D<float>& frame);
    // One frame (the avatar's, or the turned one as a ghost, which shows only hovered grips and no ring).
    bool DrawSliceFrame(bool highlight, int32_t planeIndex, const Tools::Frame3D<float>& frame,
                        const Tools::Box3D<float>& box, const FrameStyle& style,
                        Corlune::RenderingCompanion& companion, const Tools::Vector2D<int>& size);
    FramePainter& GetFramePainter();
    // An owner, and the counts of all three planes; under the mutex.
    bool HasSliceCounts();
    // The first section whose box holds the point, lower faces in and upper faces out; -1 when none does.
    int32_t FindSection(GL::ISlicing3D* volume, const Tools::Point3D<float>& point);
    // Selects the section handle (unless -1 or already selected) and the three slice indices as the avatar's own
    // selections, with plane tracking suspended; the index of the plane skipped (0 to 2) is left as it is.
    void SelectAvatarSlices(int32_t handle, int32_t xy, int32_t xz, int32_t zy, int32_t skippedPlane = -1);
    // The slice, among count slices centred on local 0, that holds a local coordinate (one voxel step a unit);
    // clamped to the slices, and 0 for a coordinate that is not a number.
    static int32_t SliceOfLocal(float local, int32_t count);

    bool m_visible = true;
    Tools::Mutex m_mutex;
    std::array<std::vector<int32_t>, 3> m_sliceCounts;
    float m_handleScale = 0.1f;
    Tools::Frame3D<float> m_dragFrame;
    bool m_snapToVoxels = false;
    Tools::Box3D<float> m_volumeBounds;
    std::array<WindowBehavior2D*, 3> m_windowBehaviors{};
    std::array<Corlune::RenderingCompanion::RenderingParams, 3> m_renderingParams;
    FramePainter* m_framePainter = nullptr;
};

// The slicing avatar of a volume of several sections (stacks acquired apart). Each section counts its own
// slices; the plane indices run through the sections one after the other, and a plane stepped past the end of a
// section moves onto the first slice of the neighbouring one. A point in a section also has parameters u, v, w in
// [0, 1] along the frame's X, Y and Z axes, 0.5 at the section's centre. Abstract, as its base.
class SectionedSlicingAvatarBehavior : public ISlicingAvatarBehavior {
public:
    SectionedSlicingAvatarBehavior() = default;
    ~SectionedSlicingAvatarBehavior() override = default;

    Type::BaseID& GetClassID(Type::BaseID& out) override;
    // Lets a single-step change of a plane index cross into the next section; vetoes only when the avatar has no
    // frame.
    bool OnValidate(const Type::SelectionSet& set, const Type::Selection& current,
                    const std::set<int>& items) override;
    // A selected section moves the avatar to its centre; a plane changed by the user becomes the selected plane.
    void OnChange(const Type::SelectionSet& set, int flags) override;
    // Selects the section of a new origin and its slice indices counted through the sections.
    int32_t OnSetInternal(const Tools::Point3D<float>* origin, const Tools::Point3D<float>* xAxis,
                          const Tools::Point3D<float>* yAxis, const Tools::Point3D<float>* zAxis,
                          const Tools::Point3D<float>* spacing) override;
    // One count per section and plane; each plane's range covers the slices of all sections.
    void UpdateSliceCount() override;

    // The section holding the avatar origin (moved into the nearest section first) and its slice indices
    // counted through the sections.
    virtual bool GetAvatarSelection(int32_t& section, int32_t& xy, int32_t& xz, int32_t& zy);
    // The section whose box holds the avatar origin; an origin outside every box is moved into the box whose
    // centre is nearest. Left as it is when there are no boxes.
    virtual void PrepareFrame(int32_t& section);
    // False for a point outside the selected section's box (lower faces in, upper faces out).
    virtual bool IsInSelectedSection(const Tools::Point3D<float>& point);
    // The parameters of a point in a section, each clamped to [0, 1]; false for a section without box or counts.
    virtual bool GetParameterSpace(const Tools::Point3D<float>& point, int32_t section, float& u, float& v,
                                   float& w);
    // The point of the parameters in a section; false as GetParameterSpace.
    virtual bool SetParameterSpace(Tools::Point3D<float>& out, int32_t section, float u, float v, float w);

private:
    // The avatar frame and spacing; false without them.
    bool GetFrame(Tools::Frame3D<float>& frame, Tools::Point3D<float>& spacing);
    // The section boxes of the active volume for the frame.
    std::vector<Tools::Box3D<float>> GetSectionBoxes(GL::ISlicing3D& volume, const Tools::Frame3D<float>& frame);
    // The three counts of a section with a box; false when the section has no box or counts, or a count is 0.
    bool GetSectionCounts(size_t boxes, int32_t section, int32_t counts[3]);

    // Set while PrepareFrame moves the avatar, so that the move's own section search does not move it again.
    bool m_movingIntoSection = false;
    // The plane whose index change is being validated: the avatar moves for it but leaves the index to the
    // change itself, which thereby names the plane the user moved.
    int32_t m_validatedPlane = -1;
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

// Keeps the display window of a workflow in three selection sets of its selection context, changes it while the
// left button drags in a slice window and applies a preset when a preset number is selected.
class DicomWindowWidthLevelBehavior : public UI::IWindowBehavior, public Workflow::Behavior {
public:
    DicomWindowWidthLevelBehavior() = default;
    ~DicomWindowWidthLevelBehavior() override = default;

    // The enabled state is the workflow behaviour's.
    using Workflow::Behavior::Disable;
    using Workflow::Behavior::IsEnabled;
    using Workflow::Behavior::SetEnabled;

    // Input: a drag with the left button alone moves the width with x and the level with y.
    bool IsDefaultBehavior() override;
    void OnMouseMove(const UI::MouseEvent& event, bool& redraw) override;
    bool OnStartDrag(const UI::MouseEvent& event, bool& redraw) override;
    void OnEndDrag(const UI::MouseEvent& event, bool& redraw) override;

    Type::BaseID& GetClassID(Type::BaseID& out) override;
    bool Initialize() override;
    void OnChange(const Type::SelectionSet& set, int flags) override;
    bool CanDoSelectionBehavior(const Type::SelectionSet& set, int item, bool* flag) override;

    // The selected window, clamped to the sets' ranges ((0, 0) where the sets are missing).
    static WindowWidthLevel GetWindowWidthLevel(Workflow::SelectionContextState& state);
    // Selects width and level, and the first preset equal to them (0 when none is).
    static void SetWindowWidthLevel(Workflow::SelectionContext* context, const WindowWidthLevel& value);
    static void AppendWindowWidthLevelItems(std::set<Type::BaseID>& ids);

    const WindowWidthLevel& GetDragStartValue() const { return m_dragStartValue; }

private:
    static bool IsLeftButtonAlone(int32_t flags);

    WindowWidthLevel m_dragStartValue;
};

// The context's window-level behaviour; false and null when it holds none.
bool GetWindowWidthLevelBehavior(Workflow::SelectionContext* context, const Type::BaseID& classID,
                                 DicomWindowWidthLevelBehavior*& behavior);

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
