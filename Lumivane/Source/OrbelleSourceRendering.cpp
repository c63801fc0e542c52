// The layers the views draw through the data source, the picks they ask of it, and the placements of fused
// scans over their atlas scans.
#include "OrbelleSource.h"

#include "Scan/Scan.h"
#include "ViewOptions/ViewOptionsIdentifiers.h"

#include "Corlune/RenderingCompanion.h"
#include "GL/Tessarin_Internal_GLObjectsSingleton.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "UI/IGLWindow.h"
#include "UI/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContext.h"

#include <GL/glew.h>

using Tessarin::Corlune::RenderingCompanion;
using Tessarin::Math::Matrix4x4;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::FormatToString;
using Tessarin::Tools::ReaderLock;
using Tessarin::Tools::TriangleMesh;
using Tessarin::Workflow::SelectionContext;
using Tessarin::Workflow::SelectionContextState;

namespace {

// Item numbers within the ViewOptions set. They have to match the items the views select, since
// the code below only asks whether a number is selected.
constexpr int kOptionShowLandmarkPoints = 105;
constexpr int kOptionNaturalColor = 109;
// The first item of the opacity set, "100%": the only one drawn without the transparent pass.
constexpr int kOpacityFull = 0;
constexpr float kSurfaceUploadPriority = 0.5f;
constexpr int kOptionAnonymous = 110;
constexpr const char* kBuildText = "2012.07.12.1335";
constexpr int kBuildWordSize = 64;

// A name between double quotes with a blank on either side; an empty name only when asked.
std::string QuotedName(const std::string& name) { return " \"" + name + "\" "; }

// Keeps every GL attribute for one scope, with lighting off meanwhile when asked.
class SavedGLAttributes {
public:
    // The push here and the pop in the destructor form a pair, so an early return in a drawing
    // method still restores the state. Lighting needs no separate restore: its enable flag is
    // among the pushed attributes.
    explicit SavedGLAttributes(bool lightingOff)
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        if (lightingOff)
            glDisable(GL_LIGHTING);
    }
    // A copy would pop a second time for a single push and upset the attribute stack of the
    // enclosing code.
    SavedGLAttributes(const SavedGLAttributes&) = delete;
    SavedGLAttributes& operator=(const SavedGLAttributes&) = delete;
    ~SavedGLAttributes() { glPopAttrib(); }
};

}  // namespace

// ---- Surfaces and landmarks ----

TriangleMesh::RenderParams OrbelleSource::MakeSurfaceRenderParams(SelectionContextState& snapshot,
                                                                  bool hasNaturalColor, Tessarin::UI::IGL* window,
                                                                  RenderingCompanion* companion)
{
    // Gathers the choices for one 3D surface draw from the view's selection; the mesh itself is
    // not touched, and only the caller's HasNaturalColor answer is needed from the scan.
    TriangleMesh::RenderParams params;
    params.window = window;
    params.companion = companion;
    params.priority = kSurfaceUploadPriority;
    params.uploadOnWorker = true;
    // Both are required: the option may stay selected while the user moves to a scan without
    // natural colour, which then falls back to mode 0.
    const bool natural =
        hasNaturalColor && snapshot.IsSelected(SelectionSet_ViewOptions::ViewOptions(), kOptionNaturalColor).IsTrue();
    params.colorMode = natural ? 1 : 0;
    // With no opacity chosen the surface is drawn solid, as with "100%".
    const int opacity = snapshot.GetSelection(SelectionSet_ViewOptions::Opacity());
    // Selections -1 and 0 both give an opaque surface; any other item, such as 2, asks for the
    // transparent pass.
    params.transparent = opacity != -1 && opacity != kOpacityFull;
    return params;
}

void OrbelleSource::RenderSurface(Tessarin::UI::IGL* window, RenderingCompanion* companion)
{
    // The null test comes first because the selection is read from the companion. A busy source
    // draws nothing in this pass and does not go on to wait for the scans lock.
    if (companion == nullptr || IsBusy())
        return;
    SelectionContextState& snapshot = companion->GetSelectionSnapshot();
    if (!HasSurface(snapshot))
        return;
    // Declared before the lock, so on leaving, the lock is released first and the GL state is
    // restored after it. Lighting stays as it was for the shaded surface; the overload that takes
    // a plane turns it off.
    SavedGLAttributes saved(false);
    ReaderLock lock(&m_scans, "OrbelleSource::RenderSurface");
    Scan* scan = GetSelectedScan(snapshot);
    if (scan == nullptr)
        return;
    TriangleMesh::RenderParams params = MakeSurfaceRenderParams(snapshot, scan->HasNaturalColor(), window, companion);
    scan->RenderSurface3D(params);
}

void OrbelleSource::RenderSurfaceSlice(Tessarin::UI::IGL* window, RenderingCompanion* companion)
{
    // HasSurface is asked before this method takes its own lock; the scan is then looked up again
    // under the lock, as the selection may no longer lead to one.
    if (companion == nullptr || IsBusy() || !HasSurface(companion->GetSelectionSnapshot()))
        return;
    ReaderLock lock(&m_scans, "OrbelleSource::RenderSurfaceSlice");
    if (Scan* scan = GetSelectedScan(companion->GetSelectionSnapshot()))
        scan->RenderSurfaceSlice(window, companion);
}

void OrbelleSource::RenderSurface(SelectionContextState& state, Tessarin::UI::IGL* window, int plane)
{
    if (IsBusy() || !HasSurface(state))
        return;
    SavedGLAttributes saved(true);
    ReaderLock lock(&m_scans, "OrbelleSource::RenderSurface");
    if (Scan* scan = GetSelectedScan(state))
        scan->RenderSurface(window, plane);
}

void OrbelleSource::Render3D(RenderingCompanion* companion)
{
    if (companion == nullptr || IsBusy())
        return;
    SelectionContextState& snapshot = companion->GetSelectionSnapshot();
    // Landmarks can lie on either kind of data, so the method gives up only when the scan has
    // neither volume nor surface.
    if (!HasVolume(snapshot) && !HasSurface(snapshot))
        return;
    ReaderLock lock(&m_scans, "OrbelleSource::Render3D");
    if (Scan* scan = GetSelectedScan(snapshot))
        scan->RenderLandmarks3D(companion, {});
}

// ---- Slicing frames ----

void OrbelleSource::RenderAvatarsInSlice(Tessarin::UI::IGLWindow* window, int plane)
{
    if (window == nullptr || IsBusy())
        return;
    // The frames come from m_slicingBehavior and the window's own region, not from a scan, which
    // is why no scans lock is taken here.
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
    // Without data the frames are still drawn, over a default box; the reset also discards
    // anything a failed call may have left in the bounds.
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
    // In the main view landmarks can be picked only while their points are shown. Pick_Slice has
    // no such condition.
    if (!selection.IsSelected(SelectionSet_ViewOptions::ViewOptions(), kOptionShowLandmarkPoints).IsTrue())
        return;
    ReaderLock lock(&m_scans, "OrbelleSource::Pick_Main");
    Scan* scan = GetSelectedScan(selection);
    if (scan == nullptr)
        return;
    // Entered only once a scan is found, and declared after the lock, so the busy scope ends
    // before the lock is released.
    BusyScope busy(*this);
    scan->Pick_Main(selection, record, results);
}

void OrbelleSource::Pick_Slice(SelectionContext& selection, int plane, Tessarin::GL::ISliceAvatar3D* avatar,
                               const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results)
{
    if (IsBusy() || (!HasVolume(selection) && !HasSurface(selection)))
        return;
    ReaderLock lock(&m_scans, "OrbelleSource::Pick_Slice");
    Scan* scan = GetSelectedScan(selection);
    if (scan == nullptr)
        return;
    BusyScope busy(*this);
    scan->Pick_Slice(selection, plane, avatar, record, results, {});
}

// ---- Bottom status line ----

std::string OrbelleSource::FormatTriangleCount(int64_t triangles)
{
    // The comparisons are strict, so a round limit stays in the smaller unit: 1000 gives "Tris:
    // 1000 ", 1500 gives "Tris: 1.5K ", 1000000 gives "Tris: 1000.0K " and 2500000 gives "Tris:
    // 2.5M ".
    if (triangles > 1000000)
        return FormatToString("Tris: %1.1fM ", double(triangles) / 1000000.0);
    if (triangles > 1000)
        return FormatToString("Tris: %1.1fK ", double(triangles) / 1000.0);
    return FormatToString("Tris: %lld ", static_cast<long long>(triangles));
}

// Builds the line from left to right: label, volume figures, triangle count, then version, memory
// and frame rate. The middle parts depend on what the scan holds; without a selected scan the
// whole line is empty, the frame rate included.
std::string OrbelleSource::GetBottomLineText(SelectionContextState& state, float frameRate, int64_t vramBytes)
{
    ReaderLock lock(&m_scans, "OrbelleSource::RenderBottomLine");
    // The identifier is kept beside the scan because the anonymous label is made from it: scan 3
    // is shown as "Anon 3 " in place of its name.
    const int scanId = GetSelectedScanId(state);
    Scan* scan = FindScan(scanId);
    if (scan == nullptr)
        return "";
    const bool anonymous = state.IsSelected(SelectionSet_ViewOptions::ViewOptions(), kOptionAnonymous).IsTrue();
    const std::string anonymousLabel = FormatToString(" \"Anon %i \"", scanId);
    std::string line;
    // Set once the volume part has written a label, so that a scan with both a volume and a
    // surface is named once.
    bool labelled = false;
    if (!IsBusy() && scan->HasVolume()) {
        int64_t width = 0, height = 0, depth = 0;
        const int32_t sections = scan->GetNumberOfSections();
        for (int32_t i = 0; i < sections; ++i) {
            width += scan->GetSectionWidth(i);
            height += scan->GetSectionHeight(i);
            depth += scan->GetSectionDepth(i);
        }
        Tessarin::Tools::Vector3D<float> spacing;
        // The spacing shown is that of the first section alone; the count is tested first so that
        // section 0 is not asked for when there are none.
        if (const Tessarin::Medical::DicomSection* first = sections > 0 ? scan->GetSection(0) : nullptr)
            first->GetVoxelSpacing(spacing);
        // The status label is preferred and the first file name is the fallback. Both are passed
        // over in anonymous mode, so neither reaches the line.
        std::string name = scan->GetStatusLabel();
        if (name.empty())
            name = scan->GetFirstFileName();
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
        // Reached without a label when there is no volume part or its name was empty.
        if (!labelled)
            line += anonymous ? anonymousLabel : QuotedName(scan->GetFirstFileName());
        line += FormatTriangleCount(scan->GetSelectedSurfaceTriangleCount(state));
    }
    // The division drops the fraction: 3000000 bytes are shown as 2MB.
    line += FormatToString("Version: %s x%d  VRAM: %lldMB  FPS: %1.1f ", kBuildText, kBuildWordSize,
                    static_cast<long long>(vramBytes / 1048576), double(frameRate));
    return line;
}

std::string OrbelleSource::GetBottomLineText(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IWindow* window)
{
    if (workflow == nullptr)
        return "";
    // A missing window only costs the frame rate, shown as 0.0; a missing workflow leaves no
    // selection to read and gives an empty line.
    const float frameRate = window == nullptr ? 0.0f : window->GetFrameRate();
    return GetBottomLineText(*workflow, frameRate, Tessarin::GL::GetTotalVRAMFootprint());
}

// ---- Fusion transforms ----

Matrix4x4<float>& OrbelleSource::GetFusionTransform(const Scan* atlas, const Scan* fused)
{
    // The method returns a reference, so a pair with a null scan needs an identity that outlives
    // the call.
    static Tessarin::Math::Identity4x4<float> noPair;
    if (atlas == nullptr || fused == nullptr)
        return noPair;
    // A scan not found in m_scans keeps -1, which the overload below answers with an identity
    // instead of storing a pair for it.
    int atlasId = -1, fusedId = -1;
    {
        // The inner block releases the scans lock before the overload takes the transforms mutex,
        // so this method does not hold both at once.
        ReaderLock lock(&m_scans, "OrbelleSource::GetFusionTransform");
        for (const auto& [id, scan] : m_scans) {
            if (scan.get() == atlas)
                atlasId = id;
            // Tested separately rather than as an else, since the same scan may be given on both
            // sides.
            if (scan.get() == fused)
                fusedId = id;
        }
    }
    return GetFusionTransform(atlasId, fusedId);
}

Matrix4x4<float>& OrbelleSource::GetFusionTransform(int atlasId, int fusedId)
{
    static Tessarin::Math::Identity4x4<float> noScan;
    if (atlasId == -1 || fusedId == -1)
        return noScan;
    std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
    // Pairs are ordered: atlas 2 with fused 5 is a different entry from atlas 5 with fused 2. The
    // first request for a pair stores an identity, so later calls find the same matrix.
    auto& pairs = m_fusionTransforms[atlasId];
    auto found = pairs.find(fusedId);
    if (found == pairs.end())
        found = pairs.emplace(fusedId, Tessarin::Math::Identity4x4<float>()).first;
    return found->second;
}

Matrix4x4<float> OrbelleSource::CopyFusionTransform(int atlasId, int fusedId)
{
    // Has to come before the guard: GetFusionTransform locks the same mutex itself, and a
    // std::mutex cannot be locked twice by one thread. The guard then covers the copy, so it
    // cannot mix with a write by SetFusionTransform.
    Matrix4x4<float>& stored = GetFusionTransform(atlasId, fusedId);
    std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
    return stored;
}

void OrbelleSource::SetFusionTransform(int atlasId, int fusedId, const Matrix4x4<float>& transform)
{
    Matrix4x4<float>& stored = GetFusionTransform(atlasId, fusedId);
    // Must stay ahead of the assignment: for these identifiers the reference is the shared
    // identity, and writing to it would change the answer for every later request without a scan.
    if (atlasId == -1 || fusedId == -1)
        return;
    std::lock_guard<std::mutex> guard(m_fusionTransformsMutex);
    stored = transform;
}
