// One frame of the main 3-D view: the 256^3 ball phantom of VolumeRenderBench loaded as a scan (a NIfTI file
// through the scan's own loading) and shown in a headless 1100x768 MainWindow on llvmpipe with "Show Volume" only,
// milliseconds per frame (OnRender and OnRenderOverlay, finished) after the upload; beside it the full frame with
// the bounding box, the overlay list of 50 single points and the status line (no peer).
// Peer: the volume layer alone (Insight3D::RenderVolume of the scan's section with the parameters the data source
// hands it: the same voxels, grey colours and opacity) with the same camera in the same window in the same run,
// where the section's bricks were uploaded. Each figure is the median of 20 frames.
#include <GL/glew.h>

#include "RatioReporter.h"

#include "../tests/Lumivane/NiftiFixtures.h"
#include "../tests/Lumivane/Support/SourceTestWorkflow.h"

#include "ScreenBases/MainWorkflowBase.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "MainWindow/MainWindow.h"
#include "OrbelleSource/OrbelleSource.h"

#include "Corlune/RenderingCompanionManager.h"
#include "Platform/Testing.h"
#include "UI/Dialog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using namespace Tessarin;

constexpr int kWidth = 1100;
constexpr int kHeight = 768;
constexpr int kEdge = 256;
constexpr int kListPoints = 50;

int16_t PhantomValue(int x, int y, int z)
{
    const float c = (kEdge - 1) / 2.0f;
    const float r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
    if (r < 110.0f)
        return static_cast<int16_t>(30000.0f * (1.0f - r / 110.0f));
    return -20000;
}

// The scan, its workflow and the view in a headless window, made once.
struct Scene {
    Scene()
    {
        NiftiFixtures::NiftiFile file;
        file.dims[1] = file.dims[2] = file.dims[3] = kEdge;
        file.pixdim[0] = file.pixdim[1] = file.pixdim[2] = 1.0f;
        file.sclSlope = 0.0f;
        file.samples.resize(size_t(kEdge) * kEdge * kEdge);
        size_t k = 0;
        for (int z = 0; z < kEdge; ++z)
            for (int y = 0; y < kEdge; ++y)
                for (int x = 0; x < kEdge; ++x)
                    file.samples[k++] = PhantomValue(x, y, z);
        files.folder.Write("ball.nii", file.Header() + std::string(size_t(file.voxOffset) - 348, '\0') + file.Voxels());
        workflow.CreateSelectionSet(SelectionSet_MainWorkflowBase::ActiveConfiguration(), true, 0, true, true).IsTrue();
        if (workflow.OpenSpecimen(source, files.SeriesOf({"ball.nii"})) != 0)
            std::abort();
        workflow.Select(SelectionSet_ViewOptions::ViewOptions(), MainWindow::kOptionShowVolume, false).IsTrue();
        view.SetSource(&source);
        view.AttachWorkflow(&workflow, &source);
        if (!parent.ShowModeless(nullptr, "View", nullptr, UI::IWindow::Point(kWidth + 20, kHeight + 20),
                                 UI::IWindow::Point(0, 0)) ||
            !view.CreateWindowImp(&workflow, &parent, 0))
            std::abort();
        view.SetPosition(UI::IWindow::Rectangle(0, 0, kWidth, kHeight));
        view.Show(true);
        view.FitToData();
        Platform::Testing::RunUntilIdle();
    }

    // The list's single points: landmarks on the ball's centre line.
    void AddListPoints()
    {
        workflow.WithSelectedScan(source, [&](Scan& scan) {
            OrbelleLandmarkManager* manager = scan.GetOrbelleLandmarkManager();
            for (int i = 0; i < kListPoints; ++i) {
                ScanLandmark landmark;
                landmark.AssignRay(Tools::Ray3D<float>(Tools::Point3D<float>(128, 128, float(i) * 4),
                                                       Tools::Vector3D<float>(0, 0, 1)));
                SinglePoint point;
                point.SetMark(0, manager->AddLandmark(landmark));
                manager->AddPrimitive(point);
            }
        });
    }

    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    UI::Dialog parent;
    MainWindow view;
};

Scene& TheScene()
{
    static Scene* scene = new Scene;
    return *scene;
}

// The median of 20 frames after a first one, which uploads the bricks and builds the programs.
template <typename Frame>
void MedianFrames(benchmark::State& state, Frame frame)
{
    frame();
    for (auto _ : state) {
        std::vector<double> seconds;
        for (int i = 0; i < 20; ++i) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(seconds.begin(), seconds.end());
        state.SetIterationTime(seconds[seconds.size() / 2]);
    }
}

// The window's camera as its frame sets it up.
void SetUpCamera(MainWindow& view)
{
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view.SetProjection(double(kWidth) / kHeight);
    view.ApplyViewTransform();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view.SetupModelView();
}

void ViewFrames(benchmark::State& state, bool full)
{
    Scene& scene = TheScene();
    MainWindow& view = scene.view;
    if (full) {
        scene.workflow.Select(SelectionSet_ViewOptions::ViewOptions(), MainWindow::kOptionShowBoundingBox, false).IsTrue();
        scene.workflow.Select(SelectionSet_MainWorkflow::Tab(), MainWindow::kTabVolume, false).IsTrue();
        static bool added = false;
        if (!added) {
            scene.AddListPoints();
            added = true;
        }
    }
    view.OnSetRectangle(UI::IWindow::Rectangle(0, 0, kWidth, kHeight));
    if (!view.BeginWindowContext()) {
        state.SkipWithError("no window context");
        return;
    }
    auto frame = [&] {
        SetUpCamera(view);
        view.OnRender();
        view.OnRenderOverlay();
        glFinish();
    };
    MedianFrames(state, frame);
    view.EndWindowContext();
    if (full) {
        scene.workflow.UnSelect(SelectionSet_ViewOptions::ViewOptions(), MainWindow::kOptionShowBoundingBox).IsTrue();
        scene.workflow.Select(SelectionSet_MainWorkflow::Tab(), 0, false).IsTrue();
    }
}

void BM_ViewVolumeFrame(benchmark::State& state)
{
    ViewFrames(state, false);
}

void BM_ViewFullFrame(benchmark::State& state)
{
    ViewFrames(state, true);
}

// The volume layer alone, as the data source draws it for the view (Insight3D::RenderVolume of the scan's
// section with its grey colours and opacity), in the same window and context with the same camera.
void BM_PeerVolumeLayer(benchmark::State& state)
{
    Scene& scene = TheScene();
    MainWindow& view = scene.view;
    if (!view.BeginWindowContext()) {
        state.SkipWithError("no window context");
        return;
    }
    auto frame = [&] {
        SetUpCamera(view);
        glClearColor(1, 1, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        {
            Corlune::RenderingCompanionManager scope(&view);
            scene.source.RenderVolume(&view, &view.GetRenderingCompanion());
        }
        glFinish();
    };
    MedianFrames(state, frame);
    view.EndWindowContext();
}

}  // namespace

BENCHMARK(BM_ViewVolumeFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVolumeLayer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ViewFullFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"3-D view frame, 256^3 volume only, 1100x768", "BM_ViewVolumeFrame/iterations:1/manual_time",
          "BM_PeerVolumeLayer/iterations:1/manual_time", "the volume layer alone", "at most 1.15x"},
         {"3-D view full frame (box, letters, 50-entry list, status line)", "BM_ViewFullFrame/iterations:1/manual_time",
          "BM_PeerVolumeLayer/iterations:1/manual_time", "the volume layer alone", "none"}});
}
