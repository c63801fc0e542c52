// What the rest of the program does with a scan's surfaces: queries, the selected surface, drawing it and the
// polylines where it meets the slice planes, the landmark drawing of a scan without a volume, deleting a
// surface with the primitives placed on it, and exporting it as a mesh file.
#include "Scan/Scan.h"

#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Corlune/RenderingCompanion.h"
#include "GL/GLMaterials.h"
#include "Landmark/ScanLandmark.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "ToolsGL/ObjFile.h"
#include "ToolsGL/PlyFile.h"
#include "Tools/ReaderLock.h"
#include "ToolsGL/StlFile.h"
#include "UI/CommonDialogs.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"
#include "Zephrin/Script.h"

#include <GL/glew.h>

#include <cstdio>
#include <set>

using Tessarin::Tools::TriangleMesh;

namespace {

constexpr int kLandmarkDrawingMode = 3;
constexpr float kSurfaceSpecular = 0.2f;
constexpr float kSurfaceShininess = 50.0f;

// This is a printf format: it must keep exactly one %d for the int that
// AskToDeleteSurfaceWithPrimitives passes.
constexpr const char* kDeleteSurfaceText =
    "You have [%d] points, curves, and/or patches that were placed on this surface. Deleting the surface will also "
    "delete these primitives.\r\n\r\nDo you want to delete the surface and the associated points, curves, and/or "
    "patches?";

// The alpha of an opacity item of the view options; item 0 also makes the surface opaque.
float SurfaceAlphaOfOpacity(int opacity, bool& transparent)
{
    // Items 1 to 3 leave the transparent flag as the caller had it, and so does an unknown item,
    // although its alpha is 1.
    switch (opacity) {
    case 0:
        transparent = false;
        return 1.0f;
    case 1:
        return 0.75f;
    case 2:
        return 0.5f;
    case 3:
        return 0.25f;
    default:
        return 1.0f;
    }
}

// Several meshes as one, in order, with their vertex colours; false when memory ran out.
bool MergeSurfaceMeshes(const std::vector<TriangleMesh*>& meshes, TriangleMesh& merged)
{
    // The totals are kept in 64 bits so that a sum too large for the mesh's 32-bit counts is
    // noticed before it is narrowed.
    int64_t vertexCount = 0;
    int64_t triangleCount = 0;
    for (const TriangleMesh* mesh : meshes) {
        if (mesh == nullptr)
            continue;
        vertexCount += mesh->GetNumberOfVertices();
        triangleCount += mesh->GetNumberOfTriangles();
    }
    if (vertexCount > INT32_MAX || triangleCount > INT32_MAX)
        return false;
    TriangleMesh::Vertex* vertex = nullptr;
    TriangleMesh::Triangle* triangle = nullptr;
    // The blocks are sized by the counts above, and the loops below must fill them exactly. Both
    // passes therefore have to skip null meshes in the same way.
    if (!merged.AppendBlocks(int32_t(vertexCount), int32_t(triangleCount), vertex, triangle))
        return false;
    int32_t offset = 0;
    for (const TriangleMesh* mesh : meshes) {
        if (mesh == nullptr)
            continue;
        for (int32_t v = 0; v < mesh->GetNumberOfVertices(); ++v, ++vertex) {
            mesh->GetVertexPosition(v, vertex->position);
            mesh->GetVertexColor(v, vertex->colour);
        }
        for (int32_t t = 0; t < mesh->GetNumberOfTriangles(); ++t, ++triangle) {
            // Triangle corners are indices into their own mesh and have to be shifted past the
            // vertices already copied: after a first mesh of 100 vertices, triangle (0,1,2) of the
            // second becomes (100,101,102).
            mesh->GetTriangle(t, *triangle);
            for (int k = 0; k < 3; ++k)
                (*triangle)[k] += offset;
        }
        // The offset moves on once this mesh's triangles are written, since they still need the
        // number of vertices before it.
        offset += mesh->GetNumberOfVertices();
    }
    // Vertices and triangles were written straight into the blocks, so this work has to wait until
    // both are complete.
    merged.PerformWork(TriangleMesh::kDisplayWork, nullptr);
    return true;
}

// Formats 0, 1 and 2 are PLY, OBJ and STL. ExportSurface checks the same range before it touches
// the meshes, so a new format has to be added in both places.
bool WriteSurfaceFile(const Tessarin::Tools::FilePath& path, TriangleMesh& mesh, int format,
                      Tessarin::Tools::ProgressManager* progress)
{
    switch (format) {
    case 0:
        return Tessarin::Tools::PlyFile().SaveToFile(path, mesh, progress);
    case 1:
        return Tessarin::Tools::ObjFile().SaveToFile(path, mesh, progress);
    case 2:
        return Tessarin::Tools::StlFile().SaveToFile(path, mesh, progress);
    default:
        return false;
    }
}

}  // namespace

// ---- Queries ----

std::vector<TriangleMesh*>* Scan::FindSurfaceMeshes(int32_t id)
{
    // The pointer reaches into the surface's own entry, so it must not be used after
    // ConfirmDeleteSurface has erased that surface.
    auto found = m_surfaces.find(id);
    return found == m_surfaces.end() ? nullptr : &found->second.meshes;
}

void Scan::GetSurfaceIDs(std::vector<int32_t>& ids) const
{
    ids.clear();
    for (const auto& [id, surface] : m_surfaces)
        ids.push_back(id);
}

bool Scan::GetSurfaceIsoValue(int32_t id, int& isoValue) const
{
    auto found = m_surfaces.find(id);
    // An unknown surface gives 0, which can also be a real iso value, so the returned bool is what
    // tells them apart.
    isoValue = found == m_surfaces.end() ? 0 : found->second.GetIsoValue();
    return found != m_surfaces.end();
}

bool Scan::GetSurfaceName(int32_t id, std::string& name) const
{
    auto found = m_surfaces.find(id);
    name = found == m_surfaces.end() ? std::string() : found->second.name;
    return found != m_surfaces.end();
}

int64_t Scan::GetSurfaceTriangleCount(int32_t id) const
{
    auto found = m_surfaces.find(id);
    return found == m_surfaces.end() ? 0 : found->second.GetNumberOfTriangles();
}

int64_t Scan::GetSelectedSurfaceTriangleCount(Tessarin::Workflow::SelectionContextState& selection) const
{
    return GetSurfaceTriangleCount(selection.GetSelection(SelectionSet_Scan::SelectedSurface()));
}

void Scan::SelectFirstSurface(Tessarin::Workflow::SelectionContext& selection)
{
    // With no surface left, the selection is cleared rather than left naming one that is gone.
    if (m_surfaces.empty())
        selection.UnSelectAll(SelectionSet_Scan::SelectedSurface()).IsTrue();
    else
        selection.Select(SelectionSet_Scan::SelectedSurface(), m_surfaces.begin()->first, true).IsTrue();
}

// ---- Drawing ----

void Scan::RenderSurface3D(TriangleMesh::RenderParams& params)
{
    // Two-sided lighting lights a triangle seen from behind with its normal reversed, so the
    // inside of an open surface is not left dark. These two states are set before the early
    // returns and stay set afterwards.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glShadeModel(GL_SMOOTH);
    if (params.companion == nullptr)
        return;
    Tessarin::Workflow::SelectionContextSnapshot& snapshot = params.companion->GetSelectionSnapshot();
    auto found = m_surfaces.find(snapshot.GetSelection(SelectionSet_Scan::SelectedSurface()));
    if (found == m_surfaces.end())
        return;
    float alpha = 1.0f;
    // The flag is passed by reference: opacity item 0 clears it in params, and the meshes are then
    // rendered with the changed params. This must therefore come before the Render calls.
    if (params.transparent)
        alpha = SurfaceAlphaOfOpacity(snapshot.GetSelection(SelectionSet_ViewOptions::Opacity()), params.transparent);
    const Surface& surface = found->second;
    // Colour bytes are scaled to the range 0 to 1 that the material takes, so 51 becomes 0.2.
    Tessarin::GL::SetMaterialColor(Tessarin::Tools::ColorRgba<float>(surface.color.red / 255.0f,
                                                                     surface.color.green / 255.0f,
                                                                     surface.color.blue / 255.0f, alpha),
                                   kSurfaceSpecular, kSurfaceShininess);
    for (TriangleMesh* mesh : surface.meshes)
        if (mesh != nullptr)
            mesh->Render(params).IsTrue();
}

void Scan::RequestSurfaceUpload(int32_t id, Tessarin::UI::IGL* view, float priority)
{
    auto found = m_surfaces.find(id);
    if (view == nullptr || found == m_surfaces.end())
        return;
    for (TriangleMesh* mesh : found->second.meshes)
        if (mesh != nullptr)
            mesh->RequestBufferUpload(view, priority);
}

namespace {

// The polylines of one buffer in red, without lighting or depth test, the attributes restored after. A buffer
// that the calling thread already reads further up the stack is skipped when asked, rather than locked again.
void DrawIntersectionBuffer(Scan::IntersectionBuffer& buffer, Tessarin::UI::IGL* window, const char* lockName,
                            bool skipWhenReading)
{
    // The push must be matched by the pop at the end, so nothing between them may return early;
    // otherwise the red colour and the disabled tests would leak into later drawing.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glDisable(GL_LIGHTING);
    // Without the depth test the lines stay visible where they coincide with the slice image.
    glDisable(GL_DEPTH_TEST);
    if (!skipWhenReading || !buffer.IsReaderLocked()) {
        Tessarin::Tools::ReaderLock lock(&buffer, lockName);
        for (const auto& polygon : buffer)
            if (polygon != nullptr)
                polygon->Render(window);
    }
    glPopAttrib();
}

}  // namespace

// Two buffers exist per plane, and the lowest bit of the plane's counter picks the one shown: 6
// gives buffer 0 and 7 gives buffer 1. The plane is not checked here, so callers must keep it
// between 0 and 2.
Scan::IntersectionBuffer& Scan::ShownIntersections(int plane)
{
    return m_sliceIntersections[size_t(plane)][size_t(m_currentIntersection[size_t(plane)] & 1)];
}

void Scan::RenderSurface(Tessarin::UI::IGL* window, int slice)
{
    static const char* const kLockNames[3] = {"Scan::RenderSurface 1", "Scan::RenderSurface 2",
                                              "Scan::RenderSurface 3"};
    // A buffer already being read by this thread is skipped here, so its lines are not drawn by
    // this call.
    if (slice >= 0 && slice <= 2)
        DrawIntersectionBuffer(ShownIntersections(slice), window, kLockNames[slice], true);
}

void Scan::RenderSurfaceSlice(Tessarin::UI::IGL* window, Tessarin::Corlune::RenderingCompanion* companion)
{
    static const char* const kLockNames[3] = {"OrbelleSource::RenderSurfaceSlice 1",
                                              "OrbelleSource::RenderSurfaceSlice 2",
                                              "OrbelleSource::RenderSurfaceSlice 3"};
    int flag = -1;
    if (companion == nullptr ||
        !companion->GetSelectionSnapshot().GetSelection(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), &flag).IsTrue())
        return;
    // The selection holds a plane flag, not an index. It is converted here, and a result outside 0
    // to 2 draws nothing, which protects both the buffers and the lock names.
    const int32_t plane = Tessarin::Medical::SlicePlaneIndex(flag);
    // Unlike RenderSurface, this takes the reader lock without first asking whether the buffer is
    // being read.
    if (plane >= 0 && plane <= 2)
        DrawIntersectionBuffer(ShownIntersections(plane), window, kLockNames[plane], false);
}

void Scan::RenderLandmarksSlice(const Tessarin::Medical::DicomSection::SliceRenderParams& params)
{
    // With a volume the base class does the drawing; the rest serves a scan that has surfaces
    // alone, where the plane has to come from the render parameters.
    if (HasVolume()) {
        DicomScan::RenderLandmarksSlice(params);
        return;
    }
    if (!HasSurface())
        return;
    Tessarin::Tools::Point3D<float> point;
    Tessarin::Tools::Point3D<float> normal;
    float spacing = 0.0f;
    if (!params.GetSlicePlane(point, normal, spacing))
        return;
    Tessarin::Corlune::LandmarkManager3D* manager = GetLandmarkManager();
    if (manager == nullptr)
        return;
    // The slice plane is handed over as a ray, with a point on the plane as its origin and the
    // plane's normal as its direction.
    manager->RenderSlice(params.companion, Tessarin::Tools::Ray3D<float>(point, normal), manager->GetLandmarkRadius(),
                         params.selectionRequests, kLandmarkDrawingMode);
}

void Scan::RenderLandmarks3D(Tessarin::Corlune::RenderingCompanion* companion,
                             const std::vector<Tessarin::Workflow::SelectionRequest>& requests)
{
    if (Tessarin::Corlune::LandmarkManager3D* manager = GetLandmarkManager())
        manager->Render3D(companion, requests, kLandmarkDrawingMode);
}

// ---- Deletion ----

std::set<int32_t> Scan::GetPrimitivesOnSurface(int32_t id)
{
    // A set counts a primitive once however many of its landmarks lie on the surface: if landmarks
    // 4 and 5 both belong to primitive 9, the result is {9} and the user is told of one.
    std::set<int32_t> primitives;
    Tessarin::Corlune::LandmarkManager3D* manager = GetLandmarkManager();
    if (manager == nullptr)
        return primitives;
    std::vector<int32_t> landmarks;
    manager->GetLandmarkIDs(landmarks, 0);
    for (int32_t landmark : landmarks) {
        const auto* placed = dynamic_cast<const ScanLandmark*>(manager->GetLandmark(landmark));
        std::set<int32_t> users;
        // A landmark on the surface that no primitive uses adds nothing, so on its own it does not
        // lead to a question.
        if (placed != nullptr && placed->GetSurfaceID() == id && manager->GetPrimitivesUsingLandmark(landmark, users))
            primitives.insert(users.begin(), users.end());
    }
    return primitives;
}

bool Scan::AskToDeleteSurfaceWithPrimitives(int count)
{
    char text[512];
    // The text is cut to the buffer's size if it should ever grow beyond it, and is still
    // terminated.
    std::snprintf(text, sizeof(text), kDeleteSurfaceText, count);
    const int answer = Tessarin::UI::ShowMessageBox(
        text, nullptr, Tessarin::UI::kButtonYes | Tessarin::UI::kButtonNo | Tessarin::UI::kButtonCancel);
    // No, Cancel and any other answer mean that the surface is kept.
    return answer == Tessarin::UI::kButtonYes;
}

// False leaves everything as it was: either the id is unknown or the user declined. Primitives and
// surface are removed once that is settled.
bool Scan::ConfirmDeleteSurface(int32_t id, bool agreed)
{
    auto found = m_surfaces.find(id);
    if (found == m_surfaces.end())
        return false;
    const std::set<int32_t> primitives = GetPrimitivesOnSurface(id);
    if (!primitives.empty()) {
        Tessarin::Zephrin::Script* script = GetScript();
        // While the script is suspended the question is not asked and the deletion goes ahead, as
        // if it had been agreed to.
        const bool replaying = script != nullptr && script->IsSuspended();
        if (!agreed && !replaying && !AskToDeleteSurfaceWithPrimitives(int(primitives.size())))
            return false;
        Tessarin::Corlune::LandmarkManager3D* manager = GetLandmarkManager();
        // The manager needs no null check here, because GetPrimitivesOnSurface returns an empty
        // set without one.
        for (int32_t primitive : primitives)
            manager->RemovePrimitive(primitive, true);
    }
    // The meshes are freed through the iterator, which the erase on the next line makes invalid.
    found->second.FreeMeshes();
    m_surfaces.erase(found);
    // Listeners are told after the entry is gone, so one that looks the surface up in response no
    // longer finds it.
    UpdateAllListeners().IsTrue();
    return true;
}

// ---- Export ----

bool Scan::ExportSurface(Tessarin::Workflow::SelectionContextState& selection, Tessarin::Tools::FilePath path,
                         int format, Tessarin::Tools::ProgressManager* progress)
{
    auto found = m_surfaces.find(selection.GetSelection(SelectionSet_Scan::SelectedSurface()));
    // A surface without triangles is refused, so no empty file is written for it.
    if (found == m_surfaces.end() || found->second.GetNumberOfTriangles() == 0 || format < 0 || format > 2)
        return false;
    Surface& surface = found->second;
    // With a volume the surface has one colour, which is written into its vertices so that the
    // file can carry it; the meshes keep it after the export. Without a volume the vertex colours
    // are left as they are.
    if (HasVolume()) {
        const Tessarin::Tools::ColorRgba<unsigned char> paint = MakeColor(surface.color, 255);
        for (TriangleMesh* mesh : surface.meshes)
            if (mesh != nullptr)
                mesh->SetColor(paint);
    }
    // A single mesh is written directly, which spares the memory of a merged copy.
    if (surface.meshes.size() == 1)
        return surface.meshes.front() != nullptr && WriteSurfaceFile(path, *surface.meshes.front(), format, progress);
    // The sections' meshes of an isosurface are written together, in section order, as one file.
    TriangleMesh merged;
    // If the merge fails, for lack of memory or too many vertices, the writer is not called and no
    // file is started.
    return MergeSurfaceMeshes(surface.meshes, merged) && WriteSurfaceFile(path, merged, format, progress);
}
