// The polylines where a scan's selected surface meets the slice planes: which buffer a cut fills, what a request
// for a missing surface leaves alone, and that a burst of requests is cut once, from its newest planes.
#include "MessagePump.h"
#include "RecordingListener.h"
#include "WaitUntil.h"

#include "Scan/Scan.h"
#include "Tools/ReaderLock.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::TriangleMesh;
using Tessarin::Tools::Vector3D;

namespace {

// The square 0..2 x 0..2 in the plane z = height.
TriangleMesh* CutSquare(float height)
{
    auto* mesh = new TriangleMesh();
    const int a = mesh->AddVertex(0, 0, height, false);
    const int b = mesh->AddVertex(2, 0, height, false);
    const int c = mesh->AddVertex(2, 2, height, false);
    const int d = mesh->AddVertex(0, 2, height, false);
    mesh->AddTriangle(a, b, c, false);
    mesh->AddTriangle(a, c, d, false);
    mesh->PerformWork(TriangleMesh::kAllWork, nullptr);
    return mesh;
}

class CutScan : public Scan {
public:
    ScanWorkerThread& Worker() { return m_worker; }
    IntersectionBuffer& Buffer(int plane, int index) { return m_sliceIntersections[size_t(plane)][size_t(index)]; }
    int32_t Current(int plane) const { return m_currentIntersection[size_t(plane)].load(); }
    std::atomic<int32_t>* CurrentEntry(int plane) { return &m_currentIntersection[size_t(plane)]; }
    size_t Pending() { return m_pendingWork.size(); }
    // The x of every vertex of the plane's shown polylines.
    std::vector<float> ShownXs(int plane)
    {
        IntersectionBuffer& shown = ShownIntersections(plane);
        Tessarin::Tools::ReaderLock lock(&shown, "CutScan::ShownXs");
        std::vector<float> xs;
        for (const auto& polygon : shown)
            for (int32_t v = 0; v < polygon->GetNumberOfVertices(); ++v) {
                Point3D<float> position;
                if (polygon->GetVertexPosition(v, position))
                    xs.push_back(position.x);
            }
        return xs;
    }
};

class IntersectionSelection : public Tessarin::Workflow::SelectionContext {
public:
    IntersectionSelection()
    {
        CreateSelectionSet(SelectionSet_Scan::SelectedSurface(), true, -1, true, true).IsTrue();
    }
    void SelectSurface(int id) { Select(SelectionSet_Scan::SelectedSurface(), id, false).IsTrue(); }
};

// Planes through the point: XY (normal z), XZ (normal y), ZY (normal x).
std::array<Ray3D<float>, 3> PlanesThrough(const Point3D<float>& p)
{
    return {Ray3D<float>(p, Vector3D<float>(0, 0, 1)), Ray3D<float>(p, Vector3D<float>(0, 1, 0)),
            Ray3D<float>(p, Vector3D<float>(1, 0, 0))};
}

class ScanIntersections : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scan::Surface surface(300, 2);
        surface.meshes = {CutSquare(0.0f), CutSquare(1.0f)};
        scan.AddSurface(surface);
        listener.SetContext(&scan);
        listener.ListenTo(Datum_Scan::IsoSurfaceIntersection(), 0, false, false).IsTrue();
    }
    void TearDown() override { listener.SetContext(nullptr); }

    // A request as the scan would queue it, cut at once on the calling thread.
    void CutNow(int32_t surfaceId, const Point3D<float>& through)
    {
        Scan::ScanWork work;
        work.kind = Scan::ScanWork::kIsoSurfaceIntersection;
        work.surfaceId = surfaceId;
        work.planes = PlanesThrough(through);
        for (int k = 0; k < 3; ++k) {
            work.generation[size_t(k)] = scan.Current(k);
            work.currentIndex[size_t(k)] = scan.CurrentEntry(k);
            work.target[size_t(k)] = &scan.Buffer(k, scan.Current(k) % 2 == 0 ? 1 : 0);
        }
        scan.Worker().IsoSurfaceIntersection(work);
    }

    CutScan scan;
    IntersectionSelection selection;
    LumivaneTest::RecordingListener listener;
};

}  // namespace

TEST_F(ScanIntersections, ACutFillsTheHiddenBufferOfEachPlaneAndShowsIt)
{
    // Through x = 1, y = 1, z = 0.5: the XY plane misses both squares, the others cut each once.
    CutNow(2, Point3D<float>(1.0f, 1.0f, 0.5f));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(scan.Current(k), 1) << k;
    EXPECT_TRUE(scan.Buffer(0, 1).empty());
    EXPECT_EQ(scan.Buffer(1, 1).size(), 2u);
    EXPECT_EQ(scan.Buffer(2, 1).size(), 2u);
    EXPECT_TRUE(scan.Buffer(1, 0).empty());
    ASSERT_TRUE(listener.WaitFor(1));
    EXPECT_EQ(listener.Ids(), std::vector<std::string>{Datum_Scan::IsoSurfaceIntersection().GetName()});

    // The second cut goes into the first buffers and every plane is back where it started.
    CutNow(2, Point3D<float>(1.5f, 0.5f, 0.0f));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(scan.Current(k), 0) << k;
    EXPECT_EQ(scan.Buffer(0, 0).size(), 1u);
    EXPECT_EQ(scan.Buffer(2, 0).size(), 2u);
    for (float x : scan.ShownXs(2))
        EXPECT_FLOAT_EQ(x, 1.5f);
}

TEST_F(ScanIntersections, ASurfaceThatIsNotThereChangesNothing)
{
    CutNow(2, Point3D<float>(1.0f, 1.0f, 0.5f));
    ASSERT_TRUE(listener.WaitFor(1));
    listener.Clear();
    for (int32_t id : {-1, 7}) {
        CutNow(id, Point3D<float>(0.5f, 0.5f, 0.0f));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(scan.Current(k), 1) << k;
        EXPECT_EQ(scan.Buffer(1, 1).size(), 2u);
        EXPECT_TRUE(scan.Buffer(1, 0).empty());
    }
    EXPECT_EQ(listener.Count(), 0u);
}

TEST_F(ScanIntersections, ABurstOfRequestsIsCutOnceFromTheNewest)
{
    selection.SelectSurface(2);
    for (float x : {0.25f, 0.5f, 1.75f}) {
        const std::array<Ray3D<float>, 3> planes = PlanesThrough(Point3D<float>(x, 1.0f, 0.0f));
        scan.QueueIsoSurfaceIntersections(selection, planes[0], planes[1], planes[2]);
    }
    // The scan's timer window ticks through this thread's message loop and hands the tick to the timer thread.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return listener.Count() >= 1; }));
    EXPECT_EQ(scan.Pending(), 0u);
    EXPECT_EQ(scan.Current(2), 1);
    const std::vector<float> xs = scan.ShownXs(2);
    ASSERT_FALSE(xs.empty());
    for (float x : xs)
        EXPECT_FLOAT_EQ(x, 1.75f);
    // The pending list was emptied when the newest went to the worker, so nothing else can come.
    EXPECT_TRUE(LumivaneTest::WaitUntil([&] { return !scan.IsRunning() && scan.Worker().GetWorkQueue().empty(); }));
    EXPECT_EQ(listener.Count(), 1u);
}

TEST(ScanIntersectionLifetime, AScanDestroyedWhileItsWorkerCutsWaitsForIt)
{
    IntersectionSelection selection;
    selection.SelectSurface(0);
    for (int round = 0; round < 3; ++round) {
        auto scan = std::make_unique<CutScan>();
        Scan::Surface surface(300, 0);
        for (int i = 0; i < 40; ++i)
            surface.meshes.push_back(CutSquare(float(i) / 40.0f));
        scan->AddSurface(surface);
        const std::array<Ray3D<float>, 3> planes = PlanesThrough(Point3D<float>(1.0f, 1.0f, 0.5f));
        scan->QueueIsoSurfaceIntersections(selection, planes[0], planes[1], planes[2]);
        scan->OnTimer();
        scan.reset();
    }
}
