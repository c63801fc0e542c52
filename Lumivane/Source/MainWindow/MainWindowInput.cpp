// The 3-D view's own input: the keys the data source handles, and clicks and hover redraws of the histogram
// panel. Turning, panning, zooming and placing landmarks are the window's input behaviours, which see every event
// first.
#include "MainWindow/MainWindow.h"

#include "Identifiers/MainWorkflowIdentifiers.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/ScanIdentifiers.h"

#include "Workflow/IWorkflow.h"

#include <mutex>
#include <shared_mutex>

namespace {

// The click takes what lies under its own point: the frame before it may have been drawn while a tip held the
// pointer, without the mouse over the panel.
void ClickHistogram(OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow,
                    const OrbelleSource::HistogramHit& hit, bool control)
{
    if (hit.overDelete) {
        source.DeleteIsoSurface(&workflow);
        return;
    }
    if (hit.surface != -1) {
        if (!workflow.IsSelected(SelectionSet_Scan::SelectedSurface(), hit.surface).IsTrue())
            workflow.Select(SelectionSet_Scan::SelectedSurface(), hit.surface, true).IsTrue();
        return;
    }
    if (!control || !hit.offersSurface)
        return;
    source.AskIsoSurfaceAt(hit.isoValue);
    workflow.SubmitCommand(Command_MainWorkflow::ExtractIsoSurface());
}

}  // namespace

void MainWindow::SendKeyDown(OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow, int32_t key)
{
    source.GetLandmarkEditing().OnKeyDown(&workflow, key, GetKeyMask());
}

void MainWindow::OnMouseMove(const Point& position, int32_t flags)
{
    if (m_workflow.load() == nullptr)
        return;
    if ((flags & kAnyButton) != 0)
        ++m_moveCount;
    const bool over =
        GetHistogramArea().Contains(Tessarin::Tools::Vector2D<float>(float(position.x), float(position.y)),
                                    kHistogramEdges);
    // The panel follows the hovered value, so every move over it redraws.
    if (over)
        RequestRedraw(nullptr);
    if (int(over) != m_overHistogram) {
        RequestRedraw(nullptr);
        m_overHistogram = int(over);
    }
}

void MainWindow::OnLeftButtonDown(const Point& position, int32_t flags)
{
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    std::shared_lock guard(m_sourceGuard);
    OrbelleSource::HistogramHit hit;
    const bool inside = GetHistogramArea().Contains(
        Tessarin::Tools::Vector2D<float>(float(position.x), float(position.y)), kHistogramEdges);
    // The delete icon of a surface whose marker is the panel's top line stands above the panel: a click on it
    // counts there too.
    if (m_source != nullptr && workflow != nullptr &&
        m_source->HitHistogram(workflow, GetHistogramArea(), position.x, position.y, hit) &&
        (inside || hit.overDelete))
        ClickHistogram(*m_source, *workflow, hit, (flags & kMaskControl) != 0);
    guard.unlock();
    GL3D::OnLeftButtonDown(position, flags);
}
