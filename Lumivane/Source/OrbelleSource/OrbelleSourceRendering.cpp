// The layers the views draw through the data source, the picks they ask of it, and the placements of fused
// scans over their atlas scans.
#include "OrbelleSource.h"

#include "Scan/Scan.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/FontStyle.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/Tessarin_Internal_GLObjectsSingleton.h"
#include "GL/ViewingState.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/WriterLock.h"
#include "GLUI/IGL/IGLWindow.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContext.h"

#include <GL/glew.h>

using Tessarin::Corlune::RenderingCompanion;
using Tessarin::Medical::DicomSection;
using Tessarin::Math::Matrix4x4;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::FormatToString;
using Tessarin::Tools::ReaderLock;
using Tessarin::Tools::TriangleMesh;
using Tessarin::Workflow::SelectionContext;
using Tessarin::Workflow::SelectionContextSnapshot;
using Tessarin::Workflow::SelectionContextState;

namespace {

// These option numbers are items of the ViewOptions set and must match the items defined there.
// The value for the black background is repeated in the overlay list's code.
constexpr int kOptionBlackBackground = 3;
constexpr int kOptionUseLighting = 102;
constexpr int kOptionShowLandmarkPoints = 105;
constexpr int kOptionNaturalColor = 109;
// The first item of the opacity set, "100%": the only one drawn without the transparent pass.
constexpr int kOpacityFull = 0;
constexpr float kSurfaceUploadPriority = 0.5f;
constexpr int kOptionAnonymous = ViewOptions::kAnonymous;
constexpr const char* kBuildText = "2012.07.12.1335";
// Printed after an "x" in the bottom line, giving "x64". It is a fixed number and does not follow
// the build.
constexpr int kBuildWordSize = 64;
constexpr float kLogoUploadPriority = 0.5f;
constexpr float kBottomLinePointSize = 8.0f;
constexpr float kBottomLineMargin = 5.0f;
// Wide enough that the bottom line stays on one line.
constexpr float kNoWrapWidth = 8192.0f;

// A name between double quotes with a blank on either side; an empty name only when asked.
std::string QuotedName(const std::string& name) { return " \"" + name + "\" "; }

// Keeps every GL attribute for one scope, with lighting off meanwhile when asked.
class SavedGLAttributes {
public:
    // Needs a current GL context. The push comes before lighting is switched off, so the pop
    // brings back the caller's lighting as well.
    explicit SavedGLAttributes(bool lightingOff)
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        if (lightingOff)
            glDisable(GL_LIGHTING);
    }
    // A copy would pop the attribute stack a second time for one push and upset the state of the
    // code around it.
    SavedGLAttributes(const SavedGLAttributes&) = delete;
    SavedGLAttributes& operator=(const SavedGLAttributes&) = delete;
    ~SavedGLAttributes() { glPopAttrib(); }
};

// What every slice layer hands the scan: the view's plane cut by the slicing behaviour's planes, in the
// snapshot's window.
DicomSection::SliceRenderParams MakeSliceRenderParams(SelectionContextSnapshot& snapshot, Tessarin::UI::IGL* window,
                                                      RenderingCompanion* companion, int plane,
                                                      Tessarin::GL::ISliceAvatar3D* avatar, bool drawLandmarks)
{
    DicomSection::SliceRenderParams params;
    // The address is kept, not a copy, so the parameters must not outlive the snapshot. The
    // callers here build them as a temporary for one draw call.
    params.selectionSnapshot = &snapshot;
    params.window = window;
    params.companion = companion;
    params.planeKind = plane;
    params.avatar = avatar;
    params.drawLandmarks = drawLandmarks;
    // Comes after the snapshot is set, as the window and level applied are the snapshot's.
    params.ApplyWindowWidthLevel();
    return params;
}

// The plane of the axial slice view.
constexpr int kAxialPlane = 0;

// The plane index of the slice plane selected in the 3-D view; -1 when none is or the question fails.
int SelectedSlicePlane(SelectionContextSnapshot& snapshot)
{
    int flag = -1;
    // A failed question may leave anything in the flag, so its result decides first. Callers take
    // a negative plane as nothing to draw.
    if (!snapshot.GetSelection(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), &flag).IsTrue())
        return -1;
    // The selection holds a flag for the plane, not the index the slice drawing works with, hence
    // the conversion.
    return Tessarin::Medical::SlicePlaneIndex(flag);
}

// The fusion's slice: the atlas scan's, with the fused scan's over it at the source's blend, placed by the pair's
// transform (an identity without a fused scan). Nothing without an atlas scan.
void RenderFusedSlice(OrbelleSource& source, Tessarin::UI::IGL* window, RenderingCompanion& companion, int plane)
{
    SelectionContextSnapshot& snapshot = companion.GetSelectionSnapshot();
    // Taken here, so the two callers do not hold it themselves. It covers the lookup of both scans
    // and the drawing, which keeps the two pointers and their transform belonging together.
    const OrbelleSource::ScansRead lock(source, "OrbelleSource::RenderVolumeSliceFused");
    Scan* atlas = source.GetFusionAtlasScan(snapshot);
    if (atlas == nullptr)
        return;
    // May be null while no fused scan is chosen. It is handed on as it is, and the atlas is drawn
    // alone.
    Scan* fused = source.GetFusionFusedScan(snapshot);
    MultiSlicingBehavior& slicing = source.GetSlicingBehavior();
    atlas->RenderVolumeSliceFused(MakeSliceRenderParams(snapshot, window, &companion, plane, &slicing, false), fused,
                                  source.GetFusion().CopyFusionTransform(atlas, fused), slicing,
                                  source.GetFusion().GetFusionBlend());
}

bool HasBlackBackground(Tessarin::Workflow::IWorkflow* workflow)
{
    // Without a workflow the answer is no, so the logo and the bottom line are drawn as for a
    // light background.
    return workflow != nullptr &&
           workflow->IsSelected(SelectionSet_ViewOptions::ViewOptions(), kOptionBlackBackground).IsTrue();
}

}  // namespace

// ---- Surfaces and landmarks ----

TriangleMesh::RenderParams OrbelleSource::MakeSurfaceRenderParams(SelectionContextState& snapshot,
                                                                  bool hasNaturalColor, Tessarin::UI::IGL* window,
                                                                  RenderingCompanion* companion)
{
    TriangleMesh::RenderParams params;
    params.window = window;
    params.companion = companion;
    params.priority = kSurfaceUploadPriority;
    params.uploadOnWorker = true;
    // Both are needed: the option alone changes nothing on a scan without natural color, which
    // then keeps color mode 0.
    const bool natural =
        hasNaturalColor && snapshot.IsSelected(SelectionSet_ViewOptions::ViewOptions(), kOptionNaturalColor).IsTrue();
    params.colorMode = natural ? 1 : 0;
    // With no opacity chosen the surface is drawn solid, as with "100%".
    const int opacity = snapshot.GetSelection(SelectionSet_ViewOptions::Opacity());
    // An opacity selection of -1 (none) or 0 gives a solid surface; any other item, such as 2,
    // asks for the transparent pass.
    params.transparent = opacity != -1 && opacity != kOpacityFull;
    return params;
}

// Draws the selected scan's surface in the 3-D view. The selections come from the companion's
// snapshot, so one frame works with one set of choices even if the user changes them meanwhile.
void OrbelleSource::RenderSurface(Tessarin::UI::IGL* window, RenderingCompanion* companion)
{
    if (companion == nullptr || IsBusy())
        return;
    SelectionContextState& snapshot = companion->GetSelectionSnapshot();
    if (!HasSurface(snapshot))
        return;
    // Lighting is left as the caller set it, unlike in the overload for a slice plane, which
    // switches it off.
    SavedGLAttributes saved(false);
    const ScansRead lock(*this, "OrbelleSource::RenderSurface");
    // Looked up again under the lock: the selection's scan may have gone since HasSurface was
    // asked.
    Scan* scan = GetSelectedScan(snapshot);
    if (scan == nullptr)
        return;
    TriangleMesh::RenderParams params = MakeSurfaceRenderParams(snapshot, scan->HasNaturalColor(), window, companion);
    scan->RenderSurface3D(params);
}

void OrbelleSource::RenderSurfaceSlice(Tessarin::UI::IGL* window, RenderingCompanion* companion)
{
    if (companion == nullptr || IsBusy() || !HasSurface(companion->GetSelectionSnapshot()))
        return;
    const ScansRead lock(*this, "OrbelleSource::RenderSurfaceSlice");
    if (Scan* scan = GetSelectedScan(companion->GetSelectionSnapshot()))
        scan->RenderSurfaceSlice(window, companion);
}

// The overload for one plane takes its selections from the state it is given instead of a
// companion's snapshot.
void OrbelleSource::RenderSurface(SelectionContextState& state, Tessarin::UI::IGL* window, int plane)
{
    if (IsBusy() || !HasSurface(state))
        return;
    SavedGLAttributes saved(true);
    const ScansRead lock(*this, "OrbelleSource::RenderSurface");
    if (Scan* scan = GetSelectedScan(state))
        scan->RenderSurface(window, plane);
}

// Draws the landmarks only; volume and surface have their own layers. Either kind of data is
// enough, since landmarks can stand on a scan that has just one of them.
void OrbelleSource::Render3D(RenderingCompanion* companion)
{
    if (companion == nullptr || IsBusy())
        return;
    SelectionContextState& snapshot = companion->GetSelectionSnapshot();
    if (!HasVolume(snapshot) && !HasSurface(snapshot))
        return;
    const ScansRead lock(*this, "OrbelleSource::Render3D");
    if (Scan* scan = GetSelectedScan(snapshot))
        scan->RenderLandmarks3D(companion, {});
}

// ---- Slicing frames ----

void OrbelleSource::RenderAvatarsInSlice(Tessarin::UI::IGLWindow* window, int plane)
{
    // The frames belong to the source's slicing behaviour and not to a scan, so no scan lock is
    // taken here.
    if (window == nullptr || IsBusy())
        return;
    Box3D<float> region;
    window->GetRegion(region);
    m_slicingBehavior.DrawInSliceView(window, region, plane, Tessarin::Medical::ISlicingAvatarBehavior::FrameStyle());
}

void OrbelleSource::RenderAvatarsIn3D(Tessarin::UI::IGLWindow* window, RenderingCompanion* companion)
{
    if (window == nullptr || companion == nullptr)
        return;
    SavedGLAttributes saved(true);
    Box3D<float> bounds;
    // Without data the bounds are set back to an empty box, so that nothing a failed question left
    // in them reaches the drawing. The frames are still handed on for drawing.
    if (!GetDataBounds(bounds, companion->GetSelectionSnapshot()))
        bounds = Box3D<float>();
    m_slicingBehavior.DrawIn3DView(window, bounds, Tessarin::Medical::ISlicingAvatarBehavior::FrameStyle3D());
}

// ---- Picks ----

void OrbelleSource::Pick_Main(SelectionContext& selection, const Tessarin::UI::PickRecord3D& record,
                              Tessarin::UI::PickResults& results)
{
    if (IsBusy() || (!HasVolume(selection) && !HasSurface(selection)))
        return;
    // With the landmark points switched off the 3-D view picks nothing here. Pick_Slice does not
    // ask for this option.
    if (!selection.IsSelected(SelectionSet_ViewOptions::ViewOptions(), kOptionShowLandmarkPoints).IsTrue())
        return;
    const ScansRead lock(*this, "OrbelleSource::Pick_Main");
    Scan* scan = GetSelectedScan(selection);
    if (scan == nullptr)
        return;
    // Marks the source busy for the length of the pick, so that calls which ask IsBusy, such as
    // GetScan and the layers, turn back meanwhile. It has to follow the busy test above, or the
    // pick would refuse itself.
    BusyScope busy(*this);
    scan->Pick_Main(selection, record, results);
}

void OrbelleSource::Pick_Slice(SelectionContext& selection, int plane, Tessarin::GL::ISliceAvatar3D* avatar,
                               const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results)
{
    // Either a volume or a surface is enough for a pick in a slice view, as in the 3-D view.
    if (IsBusy() || (!HasVolume(selection) && !HasSurface(selection)))
        return;
    const ScansRead lock(*this, "OrbelleSource::Pick_Slice");
    Scan* scan = GetSelectedScan(selection);
    if (scan == nullptr)
        return;
    BusyScope busy(*this);
    scan->Pick_Slice(selection, plane, avatar, record, results, {});
}

// ---- Bottom status line ----

std::string OrbelleSource::FormatTriangleCount(int64_t triangles)
{
    // The limits themselves still fall into the smaller unit: 1000 gives "Tris: 1000 ", 1500 gives
    // "Tris: 1.5K ", 1000000 gives "Tris: 1000.0K " and 2500000 gives "Tris: 2.5M ". The blank at
    // the end parts the count from the text that follows.
    if (triangles > 1000000)
        return FormatToString("Tris: %1.1fM ", double(triangles) / 1000000.0);
    if (triangles > 1000)
        return FormatToString("Tris: %1.1fK ", double(triangles) / 1000.0);
    return FormatToString("Tris: %lld ", static_cast<long long>(triangles));
}

// Puts the line together from left to right: the curve hint, the label with the volume's size and
// spacing, the triangle count, then build, memory and frame rate. While the source is busy the
// volume and surface parts are left out but the rest still shows. Without a selected scan the text
// is empty.
std::string OrbelleSource::GetBottomLineText(SelectionContextState& state, float frameRate, int64_t vramBytes)
{
    // RenderBottomLine already holds this lock on the same thread when it calls here, so the read
    // lock has to allow being taken twice by one thread.
    ReaderLock lock(&m_scans, "OrbelleSource::RenderBottomLine");
    const int scanId = GetSelectedScanId(state);
    Scan* scan = FindScan(scanId);
    if (scan == nullptr)
        return "";
    const bool anonymous = state.IsSelected(SelectionSet_ViewOptions::ViewOptions(), kOptionAnonymous).IsTrue();
    // Stands in for the file name or status label when the anonymous option is on, so that neither
    // shows. Scan 3 is labelled "Anon 3 ", quotes included.
    const std::string anonymousLabel = FormatToString(" \"Anon %i \"", scanId);
    std::string line = m_landmarks.GetCurveHint();
    // Remembers that the volume part wrote the label, so that a scan with both a volume and a
    // surface is not labelled twice.
    bool labelled = false;
    if (!IsBusy() && scan->HasVolume()) {
        // The size and spacing of the section the slice planes stand in: the selected one, else the one they
        // open in (the middle one).
        const int32_t sections = scan->GetNumberOfSections();
        int handle = -1;
        if (!state.GetSelection(SelectionSet_ISlicing3D::SelectedSection(), &handle).IsTrue())
            handle = -1;
        // The selection holds a handle, not a position in the list of sections, so it is mapped
        // before it is compared with the count.
        int32_t shown = handle < 0 ? -1 : scan->MapHandleToIndex(state, handle);
        // Covers no selection, a handle that maps to nothing and an index past the end. With 7
        // sections the fallback is index 3; with none it is 0, which the tests on the count below
        // keep from being used.
        if (shown < 0 || shown >= sections)
            shown = sections / 2;
        const int64_t width = sections > 0 ? scan->GetSectionWidth(shown) : 0;
        const int64_t height = sections > 0 ? scan->GetSectionHeight(shown) : 0;
        const int64_t depth = sections > 0 ? scan->GetSectionDepth(shown) : 0;
        Tessarin::Tools::Vector3D<float> spacing;
        // Without a section the spacing keeps its initial value and is printed as such.
        if (const Tessarin::Medical::DicomSection* section = sections > 0 ? scan->GetSection(shown) : nullptr)
            section->GetVoxelSpacing(spacing);
        // The status label goes first; the name of the first file is used when there is none.
        std::string name = scan->GetStatusLabel();
        if (name.empty())
            name = scan->GetFirstFileName();
        // Tested before the name, so an anonymous scan gets its label even when it has no name to
        // hide.
        if (anonymous) {
            line += anonymousLabel;
            labelled = true;
        } else if (!name.empty()) {
            line += QuotedName(name);
            labelled = true;
        }
        line += FormatToString(" [%lld x %lld x %lld] [%1.2f x %1.2f x %1.2f] ", static_cast<long long>(width),
                        static_cast<long long>(height), static_cast<long long>(depth), double(spacing.x),
                        double(spacing.y), double(spacing.z));
    }
    if (!IsBusy() && scan->HasSurface()) {
        // Reached without a label when the scan has a surface only, or when its volume had no name
        // to show.
        if (!labelled)
            line += anonymous ? anonymousLabel : QuotedName(scan->GetFirstFileName());
        line += FormatTriangleCount(scan->GetSelectedSurfaceTriangleCount(state));
    }
    // The bytes are divided as whole numbers, so the remainder is dropped: 300000000 bytes show as
    // 286MB.
    line += FormatToString("Version: %s x%d  VRAM: %lldMB  FPS: %1.1f ", kBuildText, kBuildWordSize,
                    static_cast<long long>(vramBytes / 1048576), double(frameRate));
    return line;
}

std::string OrbelleSource::GetBottomLineText(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IWindow* window)
{
    if (workflow == nullptr)
        return "";
    // A missing window is allowed and shows a frame rate of 0.
    const float frameRate = window == nullptr ? 0.0f : window->GetFrameRate();
    return GetBottomLineText(*workflow, frameRate, Tessarin::GL::GetTotalVRAMFootprint());
}

// ---- Volume layers ----

DicomSection::VolumeRenderParams OrbelleSource::MakeVolumeRenderParams(SelectionContextSnapshot& snapshot,
                                                                       Tessarin::UI::IGL* window,
                                                                       RenderingCompanion* companion)
{
    Tessarin::GL::ViewingState viewing;
    // The viewing state has to be brought up to date before the frame is read from it.
    viewing.Update();
    DicomSection::VolumeRenderParams params;
    params.selectionSnapshot = &snapshot;
    params.companion = companion;
    params.window = window;
    // The lighting option reaches the volume drawing as the dynamic gradient.
    params.dynamicGradient = snapshot.IsSelected(SelectionSet_ViewOptions::ViewOptions(), kOptionUseLighting).IsTrue();
    params.viewFrame = viewing.GetViewFrame();
    // The ray starts at the origin of the view frame set just above and runs along its z axis.
    params.viewRay = Tessarin::Tools::Ray3D<float>(params.viewFrame.origin, params.viewFrame.zAxis);
    // Render3D draws the landmarks as a layer of its own; drawing them here too would show them
    // twice.
    params.drawLandmarks = false;
    params.ApplyWindowWidthLevel();
    return params;
}

void OrbelleSource::RenderVolumeSlice(Tessarin::UI::IGLWindow* window, int plane)
{
    if (window == nullptr || IsBusy())
        return;
    RenderingCompanion& companion = window->GetRenderingCompanion();
    SelectionContextSnapshot& snapshot = companion.GetSelectionSnapshot();
    if (!HasVolume(snapshot))
        return;
    SavedGLAttributes saved(true);
    const ScansRead lock(*this, "OrbelleSource::RenderVolumeSlice");
    // The last argument leaves the landmarks out, as RenderLandmarksSlice draws them in a separate
    // layer.
    if (Scan* scan = GetSelectedScan(snapshot))
        scan->RenderVolumeSlice(MakeSliceRenderParams(snapshot, window, &companion, plane, &m_slicingBehavior, false));
}

void OrbelleSource::RenderLandmarksSlice(Tessarin::UI::IGLWindow* window, int plane)
{
    if (window == nullptr || IsBusy())
        return;
    RenderingCompanion& companion = window->GetRenderingCompanion();
    SelectionContextSnapshot& snapshot = companion.GetSelectionSnapshot();
    // Unlike the volume layer, this one also serves a scan that has a surface but no volume.
    if (!HasVolume(snapshot) && !HasSurface(snapshot))
        return;
    SavedGLAttributes saved(true);
    const ScansRead lock(*this, "OrbelleSource::RenderLandmarksSlice");
    if (Scan* scan = GetSelectedScan(snapshot))
        scan->RenderLandmarksSlice(MakeSliceRenderParams(snapshot, window, &companion, plane, &m_slicingBehavior, true));
}

void OrbelleSource::RenderVolumeSlice(Tessarin::UI::IGL* window, RenderingCompanion* companion)
{
    if (companion == nullptr || IsBusy())
        return;
    SelectionContextSnapshot& snapshot = companion->GetSelectionSnapshot();
    if (!HasVolume(snapshot))
        return;
    // May be -1. That does not end the method yet, because a volume of one slice is drawn without
    // a selected plane.
    const int selected = SelectedSlicePlane(snapshot);
    const ScansRead lock(*this, "OrbelleSource::RenderVolumeSlice");
    Scan* scan = GetSelectedScan(snapshot);
    if (scan == nullptr)
        return;
    // A volume of one slice has nothing for the volume rendering to show: its slice stands in the 3-D view as
    // the axial view draws it, whichever plane is selected (the other two cut it in a line only).
    const int plane = scan->IsOneSliceDeep() ? kAxialPlane : selected;
    if (plane >= 0)
        scan->RenderVolumeSlice(MakeSliceRenderParams(snapshot, window, companion, plane, &m_slicingBehavior, false));
}

void OrbelleSource::RenderVolumeSliceFused(Tessarin::UI::IGLWindow* window, int plane)
{
    if (window == nullptr || IsBusy())
        return;
    RenderingCompanion& companion = window->GetRenderingCompanion();
    if (!HasVolume(companion.GetSelectionSnapshot()))
        return;
    SavedGLAttributes saved(true);
    // RenderFusedSlice takes the scan lock and looks up both scans, so this method only checks the
    // window and the data and saves the GL state.
    RenderFusedSlice(*this, window, companion, plane);
}

void OrbelleSource::RenderVolumeSliceFused(Tessarin::UI::IGL* window, RenderingCompanion* companion)
{
    if (companion == nullptr || IsBusy() || !HasVolume(companion->GetSelectionSnapshot()))
        return;
    const int plane = SelectedSlicePlane(companion->GetSelectionSnapshot());
    // With no plane selected nothing is drawn; the fused layer has no fallback to the axial plane.
    if (plane >= 0)
        RenderFusedSlice(*this, window, *companion, plane);
}

void OrbelleSource::RenderVolume(Tessarin::UI::IGL* window, RenderingCompanion* companion)
{
    if (companion == nullptr || IsBusy())
        return;
    SelectionContextSnapshot& snapshot = companion->GetSelectionSnapshot();
    if (!HasVolume(snapshot))
        return;
    const ScansRead lock(*this, "OrbelleSource::RenderVolume");
    // The parameters are made under the lock and used up by this one call.
    if (Scan* scan = GetSelectedScan(snapshot))
        scan->RenderVolume(MakeVolumeRenderParams(snapshot, window, companion));
}

void OrbelleSource::RenderVolumeFused(Tessarin::UI::IGL* window, RenderingCompanion* companion)
{
    if (companion == nullptr || IsBusy())
        return;
    SelectionContextSnapshot& snapshot = companion->GetSelectionSnapshot();
    if (!HasVolume(snapshot))
        return;
    const ScansRead lock(*this, "OrbelleSource::RenderVolumeFused");
    Scan* atlas = GetFusionAtlasScan(snapshot);
    if (atlas == nullptr)
        return;
    // May be null, as in the fused slice. Here the pair's transform is handed over but no blend
    // value.
    Scan* fused = GetFusionFusedScan(snapshot);
    atlas->RenderVolumeFused(MakeVolumeRenderParams(snapshot, window, companion), fused,
                             m_fusion.CopyFusionTransform(atlas, fused));
}

// ---- Logo, bottom line and histogram panel ----

void OrbelleSource::RenderLogo(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IGLWindow* window,
                               const Tessarin::Tools::Box2D<float>& box)
{
    glPushMatrix();
    glTranslatef(box.GetX(), box.GetY(), 0.0f);
    // The background decides which logo is drawn. The matrix is moved to the box's corner first
    // and restored after, so later drawing is not shifted.
    GetLogo(HasBlackBackground(workflow)).Render(window, 1.0f, 0, kLogoUploadPriority, false);
    glPopMatrix();
}

void OrbelleSource::RenderBottomLine(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IGLWindow* window,
                                     const Tessarin::Tools::Box2D<float>& box)
{
    if (workflow == nullptr)
        return;
    // Held over the text and the drawing. GetBottomLineText takes the same lock again inside it.
    ReaderLock lock(&m_scans, "OrbelleSource::RenderBottomLine");
    const std::string text = GetBottomLineText(workflow, window);
    // No selected scan means no text, and then no font is set up either.
    if (text.empty())
        return;
    Tessarin::Corlune::FontFormat format;
    format.pointSize = kBottomLinePointSize;
    format.alignment = Tessarin::Corlune::FontFormat::kLeft | Tessarin::Corlune::FontFormat::kTop;
    // White text on a black background and black text otherwise, with a clear background behind
    // the letters.
    const float ink = HasBlackBackground(workflow) ? 1.0f : 0.0f;
    format.textColor = Tessarin::Tools::ColorRgba<float>(ink, ink, ink, 1.0f);
    format.backgroundColor = Tessarin::Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 0.0f);
    const Tessarin::Corlune::FontFormat formats[2] = {format, format};
    Tessarin::Corlune::TextureFont font;
    font.Create(window, Tessarin::Corlune::FontStyle(), 0.0f);
    glPushMatrix();
    // Sets the text 5 in from the left edge of the box and 1 from its top.
    glTranslatef(box.GetX() + kBottomLineMargin, box.GetY() + 1.0f, 0.0f);
    font.RenderText(text, 1.0f, formats, 0.0f, kNoWrapWidth);
    glPopMatrix();
}

void OrbelleSource::RenderHistogram(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IGLWindow* window,
                                    const Tessarin::Tools::Box2D<float>& box)
{
    if (workflow == nullptr)
        return;
    ReaderLock lock(&m_scans, "OrbelleSource::RenderHistogram");
    Scan* scan = GetSelectedScan(*workflow);
    // The panel shows voxel values, so a scan with a surface only gets none. The delete image
    // belongs to the source and is lent for the call.
    if (scan != nullptr && scan->HasVolume())
        scan->RenderHistogram(*workflow, window, box, &m_imgDeleteIsoSurface);
}

void OrbelleSource::ComputeHistogram(SelectionContextState& state)
{
    // Keeps the map of scans from changing while the selected one works through its voxels.
    ReaderLock lock(&m_scans, "OrbelleSource::ComputeHistogram");
    if (Scan* scan = GetSelectedScan(state))
        scan->ComputeHistogram();
}

void OrbelleSource::ResetDefaultWidthAndLevel(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    ReaderLock lock(&m_scans, "OrbelleSource::ResetDefaultWidthAndLevel");
    Scan* scan = GetSelectedScan(*workflow);
    // Window and level mean something for voxels only, so a scan without a volume is left as it
    // is.
    if (scan != nullptr && scan->HasVolume())
        scan->ResetDefaultWidthAndLevel(workflow);
}

void OrbelleSource::SetIsoHoverValue(float value, SelectionContextState& state)
{
    ReaderLock lock(&m_scans, "OrbelleSource::SetIsoHoverValue");
    // ExtractIsosurface falls back on this value when it is given neither a setting to replay nor
    // an asked value.
    if (Scan* scan = GetSelectedScan(state))
        scan->SetIsoHoverValue(value);
}

// Works in two rounds: the first counts the primitives on the surface under read locks, the second
// deletes under a write lock. The question to the user stands between them, so the second round
// may not rely on anything the first one found.
void OrbelleSource::DeleteIsoSurface(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    // Remembered so that the second round can tell whether the same surface is still selected.
    const int32_t surface = workflow->GetSelection(SelectionSet_Scan::SelectedSurface());
    size_t placed = 0;
    {
        ReaderLock lock(&m_scans, "OrbelleSource::DeleteIsoSurface 1");
        Scan* scan = GetSelectedScan(*workflow);
        if (scan == nullptr || !scan->HasVolume())
            return;
        // The map's lock goes first and the scan's own second, the same order as in the deletion
        // below. Keeping to one order is what stops two threads from waiting on each other.
        ReaderLock scanLock(static_cast<Tessarin::Workflow::DataContext*>(scan), "OrbelleSource::DeleteIsoSurface 1");
        // Just the number leaves the locked block; pointers to the primitives could be out of date
        // by the time the user answers.
        placed = scan->GetPrimitivesOnSurface(surface).size();
    }
    // The landmarks placed on the surface would go with it: the user is told so and decides, with no lock held
    // while the question waits.
    if (placed > 0 && !Scan::AskToDeleteSurfaceWithPrimitives(int(placed)))
        return;
    ReaderLock lock(&m_scans, "OrbelleSource::DeleteIsoSurface");
    // The scan is looked up anew, since it may have been closed or another one selected while the
    // question was open. If the selected surface has changed as well, nothing is deleted, because
    // the answer was given for the earlier one.
    Scan* scan = GetSelectedScan(*workflow);
    if (scan == nullptr || !scan->HasVolume() || workflow->GetSelection(SelectionSet_Scan::SelectedSurface()) != surface)
        return;
    Tessarin::Tools::WriterLock scanLock(static_cast<Tessarin::Workflow::DataContext*>(scan),
                                         "OrbelleSource::DeleteIsoSurface");
    // The deletion stands between BeginEdit and EndEdit so that it is recorded as one named edit.
    // An early return added between the two would leave the edit open.
    scan->BeginEdit("Delete Iso Surface", workflow);
    scan->DeleteIsoSurface(workflow, true);
    scan->EndEdit(workflow);
}
