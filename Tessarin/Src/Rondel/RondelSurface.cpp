/*
 * Turns the current level's press values into a preview mesh and draws, cuts or copies that mesh.
 * SurfaceGrid presents the level to the isosurface extractor, with bounds one voxel wider than the
 * stamped region and values from GridValue. TryExtractSurface lets one extraction through at a
 * time, and ExtractSurface builds the mesh privately before storing it in renderMesh. Whatever
 * touches renderMesh holds renderMeshMutex, because pressing threads replace the mesh while others
 * use it. OnFinish empties it at the end of a run.
 */
#include "Rondel/Rondel.h"

#include "Corlune/RenderingCompanion.h"
#include "Corlune/TextToken.h"
#include "RondelSupport.h"
#include "Tools/MutexLock.h"
#include "ToolsGL/Polygon.h"
#include "Tools/Templates.h"

#include <cstdio>

namespace Tessarin::Tools {

using namespace RondelSupport;

// One voxel below the region, down to -1: a region that starts at 0 gets a layer outside the
// array, where GridValue reads 0 and the surface can close.
Point3D<int> Rondel::GetMinimumIndex()
{
    Level* level = GetCurrent();
    if (level == nullptr)
        return Point3D<int>();
    // Loaded atomically because Stamp may be widening the region on another thread.
    Point3D<int> low(std::atomic_ref<int>(level->regionMin.x).load(), std::atomic_ref<int>(level->regionMin.y).load(),
                     std::atomic_ref<int>(level->regionMin.z).load());
    return Point3D<int>(Max(-1, low.x - 1), Max(-1, low.y - 1), Max(-1, low.z - 1));
}

// The counterpart at the high end may reach n, one past the last voxel. Without a level it gives
// -1 against a minimum of 0, which is an empty range.
Point3D<int> Rondel::GetMaximumIndex()
{
    Level* level = GetCurrent();
    if (level == nullptr)
        return Point3D<int>(-1, -1, -1);
    Point3D<int> high(std::atomic_ref<int>(level->regionMax.x).load(),
                      std::atomic_ref<int>(level->regionMax.y).load(),
                      std::atomic_ref<int>(level->regionMax.z).load());
    const Point3D<int>& n = level->size;
    return Point3D<int>(Min(n.x, high.x + 1), Min(n.y, high.y + 1), Min(n.z, high.z + 1));
}

Point3D<float> Rondel::GetOrigin()
{
    return subVolumeBox.position;
}

Point3D<float> Rondel::GetSpacing()
{
    const Level* level = GetCurrent();
    return level != nullptr ? level->spacing : Point3D<float>();
}

// Outside the arrays the grid reads 0, so a region touching the border still gives a closed surface. Press
// values are attenuated by the marks, both taken in [0, 1].
float Rondel::GridValue(Level& level, const Point3D<int>& v)
{
    if (!IsInside(v, level.press.GetSize()) || !IsInside(v, level.marks.GetSize()))
        return 0.0f;
    // The clamps bring special values into range: a pressed centre of 10 counts as 1 and a
    // negative barrier as 0. With a mark of 0.25 and a press of 0.8 the result is 0.75 * 0.8 =
    // 0.6.
    const float w = Clamp(AtomicLoad(level.marks.GetSlice(v.z).GetRow(v.y)[v.x]), 0.0f, 1.0f);
    const float a = Clamp(AtomicLoad(level.press.GetSlice(v.z).GetRow(v.y)[v.x]), 0.0f, 1.0f);
    return IsZeroValue(w) ? a : (1.0f - w) * a;
}

void Rondel::GetCubeValues(int i, int j, int k, float values[8])
{
    // The corners run around the lower face and then around the upper one in the same order. The
    // order is part of what the extractor is given, so it must not be changed here alone.
    static constexpr int kCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    Level* level = GetCurrent();
    for (int c = 0; c < 8; ++c)
        values[c] = level == nullptr ? 0.0f
                                     : GridValue(*level, Point3D<int>(i + kCorners[c][0], j + kCorners[c][1],
                                                                      k + kCorners[c][2]));
}

// Fixes level, bounds, origin and spacing when it is built, so the extractor sees one grid size
// even if presses widen the region meanwhile. The voxel values are still read live.
class Rondel::SurfaceGrid : public Isosurface::IGrid {
public:
    explicit SurfaceGrid(Rondel& rondel)
        : m_rondel(rondel), m_level(rondel.GetCurrent()), m_first(rondel.GetMinimumIndex()),
          m_last(rondel.GetMaximumIndex()), m_origin(rondel.GetOrigin()), m_spacing(rondel.GetSpacing())
    {
    }
    Point3D<int> GetMinimumIndex() override { return m_first; }
    Point3D<int> GetMaximumIndex() override { return m_last; }
    Point3D<float> GetOrigin() override { return m_origin; }
    Point3D<float> GetSpacing() override { return m_spacing; }
    void GetCubeValues(int i, int j, int k, float values[8]) override { m_rondel.GetCubeValues(i, j, k, values); }
    void GetRowValues(int j, int k, float* values) override
    {
        // The buffer starts at m_first.x, which may be -1, hence the shift. It needs m_last.x -
        // m_first.x + 1 entries.
        for (int x = m_first.x; x <= m_last.x; ++x)
            values[x - m_first.x] = m_level == nullptr ? 0.0f : m_rondel.GridValue(*m_level, Point3D<int>(x, j, k));
    }

private:
    Rondel& m_rondel;
    Level* m_level;
    Point3D<int> m_first;
    Point3D<int> m_last;
    Point3D<float> m_origin;
    Point3D<float> m_spacing;
};

bool Rondel::ExtractSurface(float isoValue)
{
    TriangleMesh mesh;
    SurfaceGrid grid(*this);
    // One thread: the other processors are pressing.
    Isosurface::ExtractSurface(isoValue, grid, mesh, NullProgressManager::GetInstance(), 1);
    surfaceVolume = mesh.ComputeSignedVolume();
    // Locked only once the mesh is complete, so drawing waits for the assignment and not for the
    // whole extraction.
    MutexLock lock(&renderMeshMutex, "Rondel::ExtractSurface()2");
    renderMesh = mesh;
    return true;
}

// At most one extraction runs at a time: a refresh asked for while another runs is skipped.
bool Rondel::TryExtractSurface(float isoValue)
{
    if (suppressExtraction)
        return false;
    {
        // The mutex guards just the test and the count. It is released before the extraction, so a
        // second caller returns false at once instead of waiting.
        MutexLock lock(&extractMutex, "Rondel::ExtractSurface1");
        if (extractBusy.load() > 0)
            return false;
        ++extractBusy;
    }
    const bool result = ExtractSurface(isoValue);
    MutexLock lock(&extractMutex, "Rondel::ExtractSurface3");
    --extractBusy;
    return result;
}

void Rondel::Render(UI::IGL* window, Corlune::RenderingCompanion& companion)
{
    // Held for the whole call, since both the drawing and the bounding box read the mesh.
    MutexLock lock(&renderMeshMutex, "Rondel::Render()");
    TriangleMesh::RenderParams params;
    params.window = window;
    params.companion = &companion;
    params.priority = 0.5f;
    params.uploadOnWorker = false;
    params.transparent = false;
    params.colorMode = 0;
    params.noCache = 0;
    renderMesh.Render(params);
    Corlune::TextToken token;
    token.format.pointSize = 24.0f;
    token.format.alignment = 2;
    token.mode = 4;
    Box3D<float> bounds;
    renderMesh.GetBoundingBox(bounds);
    // Half the smallest side of the box sets the label's distance: sides of 8, 6 and 4 give 2, so
    // a box starting at y = 10 puts the label at y = 8.
    const float radius = 0.5f * Min(bounds.size.x, Min(bounds.size.y, bounds.size.z));
    const float volume = surfaceVolume.load();
    // Without a volume there is nothing to label, so only the mesh is drawn.
    if (IsZeroValue(volume))
        return;
    token.direction = Vector3D<float>(0.0f, -1.0f, 0.0f);
    const Point3D<float> centre = bounds.GetCenter();
    token.anchor = Point3D<float>(centre.x, bounds.position.y - radius, centre.z);
    char text[64];
    // Divided by 1000 for cubic centimetres, which takes the mesh to be in millimetres: 2500
    // prints as "2.50 cc".
    std::snprintf(text, sizeof(text), "%1.2f cc", double(volume / 1000.0f));
    token.text = text;
    companion.AddTransparentItem(token);
}

// Answers true even if the plane misses the mesh, so the caller has to look at the polygon itself.
bool Rondel::Intersect(const Ray3D<float>& plane, Polygon& out)
{
    MutexLock lock(&renderMeshMutex, "Rondel::Intersect()");
    renderMesh.IntersectPlane(plane, &out, &NullProgressManager::GetInstance());
    return true;
}

void Rondel::CopyRenderMesh(TriangleMesh& target)
{
    MutexLock lock(&renderMeshMutex, "Rondel::CopyRenderMesh()");
    target = renderMesh;
}

// The hook runs first, so a derived tool can take the final surface there before the preview is emptied.
void Rondel::OnFinish()
{
    // Called before the lock is taken, so a hook can use CopyRenderMesh, which locks the same
    // mutex.
    OnBeforeFinish();
    MutexLock lock(&renderMeshMutex, "Rondel::OnFinish()");
    renderMesh.FreeMemory();
}

}  // namespace Tessarin::Tools
