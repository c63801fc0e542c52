// The polylines where the selected surface meets the three slice planes: requests are gathered and only the
// newest one made before a pause is cut, on the scan's own worker, into the buffers the views do not show.
#include "Scan/Scan.h"

#include "Tools/MutexLock.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"
#include "Workflow/SelectionContextState.h"

#include <optional>

namespace {

// How long the slice planes must rest before their intersections are computed.
constexpr uint32_t kIntersectionPauseMs = 500;
// Every preparation step of a polygon: normals, links, tree, components, bounds and outline.
constexpr int32_t kPolygonWork = 63;

}  // namespace

void Scan::QueueIsoSurfaceIntersections(Tessarin::Workflow::SelectionContextState& selection,
                                        const Tessarin::Tools::Ray3D<float>& xy,
                                        const Tessarin::Tools::Ray3D<float>& xz,
                                        const Tessarin::Tools::Ray3D<float>& zy)
{
    ScanWork work;
    work.kind = ScanWork::kIsoSurfaceIntersection;
    work.surfaceId = selection.GetSelection(SelectionSet_Scan::SelectedSurface());
    work.planes = {xy, xz, zy};
    for (size_t k = 0; k < 3; ++k) {
        const int32_t shown = m_currentIntersection[k].load(std::memory_order_relaxed);
        work.currentIndex[k] = &m_currentIntersection[k];
        work.generation[k] = shown;
        work.target[k] = &m_sliceIntersections[k][(shown & 1) == 0 ? 1 : 0];
    }
    {
        Tessarin::Tools::WriterLock lock(&m_pendingWork, "Scan::OnTimer");
        m_pendingWork.push_back(work);
    }
    Timer::Start(kIntersectionPauseMs, false);
}

// The tick comes on the shared timer thread. The pending list is emptied before the newest request goes to the
// worker, so no one who hears of the cut still finds its request pending.
void Scan::OnTimer()
{
    std::optional<ScanWork> newest;
    {
        Tessarin::Tools::WriterLock lock(&m_pendingWork, "Scan::OnTimer");
        if (!m_pendingWork.empty())
            newest = m_pendingWork.back();
        m_pendingWork.clear();
    }
    if (newest)
        m_worker.AddWork(*newest);
}

bool Scan::HasWorkerTakenItsWork()
{
    Tessarin::Tools::MutexLock lock(&m_worker.GetWorkQueue(), "Scan::HasWorkerTakenItsWork");
    return m_worker.GetWorkQueue().empty();
}

void Scan::ScanWorkerThread::OnWork(void*, ScanWork& work)
{
    if (work.kind == ScanWork::kIsoSurfaceIntersection)
        IsoSurfaceIntersection(work);
}

void Scan::ScanWorkerThread::IsoSurfaceIntersection(ScanWork& work)
{
    if (m_scan == nullptr)
        return;
    Tessarin::Tools::NullProgressManager& quiet = Tessarin::Tools::NullProgressManager::GetInstance();
    {
        Tessarin::Tools::ReaderLock lock(m_scan->GetScanLock(), "Scan::ScanWorkerThread::IsoSurfaceIntersection");
        std::vector<Tessarin::Tools::TriangleMesh*>* meshes = m_scan->FindSurfaceMeshes(work.surfaceId);
        if (meshes == nullptr)
            return;
        for (size_t k = 0; k < 3; ++k) {
            std::vector<std::unique_ptr<Tessarin::Tools::Polygon>> cut;
            cut.reserve(meshes->size());
            for (Tessarin::Tools::TriangleMesh* mesh : *meshes) {
                if (mesh == nullptr)
                    continue;
                auto polygon = std::make_unique<Tessarin::Tools::Polygon>();
                mesh->IntersectPlane(work.planes[k], polygon.get(), &quiet);
                if (polygon->GetNumberOfVertices() == 0)
                    continue;
                polygon->PerformWork(kPolygonWork, &quiet);
                cut.push_back(std::move(polygon));
            }
            IntersectionBuffer* target = work.target[k];
            Tessarin::Tools::WriterLock bufferLock(target, "Scan::ScanWorkerThread::IsoSurfaceIntersection");
            target->swap(cut);
            work.currentIndex[k]->store((work.generation[k] & 1) == 0 ? 1 : 0, std::memory_order_relaxed);
        }
    }
    m_scan->UpdateListeners(Datum_Scan::IsoSurfaceIntersection()).IsTrue();
}
