// Drawing a large surface: the 1,045,556-triangle height field of the mesh benchmarks, vertex-coloured and lit,
// drawn opaque into an 1100x768 EGL pbuffer on llvmpipe through the buffer-object path, milliseconds per frame
// after the upload (each frame cleared and finished); beside it the transparent frame (the depth sort and both
// passes through the rendering companion). Peer: VTK's vtkPolyDataMapper drawing the same triangles, colours and
// normals off screen on the same Mesa (python3-vtk9 under xvfb-run, read from a binary PLY of our vertices and
// triangles; the median of 20 frames after the first, each ended with WaitForCompletion, timed inside the Python
// process in the same run). Both views frame the
// surface the way vtkRenderer::ResetCamera does (30 degree view angle, a headlight, two-sided lighting).
#include <GL/glew.h>

#include "HeightFieldSurface.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Corlune/RenderingCompanion.h"
#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/BridgeToWin32/GLPBufferImp.h"
#include "GLUI/IGL/IGLPBuffer.h"

#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Tessarin;
using Tools::TriangleMesh;

constexpr int kWidth = 1100;
constexpr int kHeight = 768;

class MeshPBuffer : public UI::GLPBuffer {
public:
    void ResetContext(bool) override {}
};

MeshPBuffer& Surface()
{
    static MeshPBuffer* pbuffer = [] {
        auto* made = new MeshPBuffer;
        Tools::Vector2D<int> size(kWidth, kHeight);
        if (!made->Create(size))
            std::abort();
        return made;
    }();
    return *pbuffer;
}

UI::BaseGLContextImp* SurfaceContext()
{
    auto* implementation = dynamic_cast<UI::GLPBufferImp*>(Surface().GetBridge());
    return implementation != nullptr ? implementation->GetContextImp() : nullptr;
}

// The height field with a colour per vertex that changes across it, its normals computed.
TriangleMesh& Mesh()
{
    static TriangleMesh* mesh = [] {
        auto* made = new TriangleMesh;
        LumivaneBench::MergeHeightField(*made);
        for (int v = 0; v < made->GetNumberOfVertices(); ++v) {
            Tools::Point3D<float> p;
            made->GetVertexPosition(v, p);
            made->SetVertexColor(v, Tools::ColorRgba<float>(0.5f + 0.5f * std::sin(p.x), 0.6f,
                                                            0.5f + 0.5f * std::cos(p.y), 0.5f));
        }
        made->PerformWork(31, nullptr);
        return made;
    }();
    return *mesh;
}

// What vtkRenderer::ResetCamera sets up for the mesh's box, a headlight and two-sided lighting.
void SetUpView()
{
    Tools::Box3D<float> box;
    Mesh().GetBoundingBox(box);
    const Tools::Point3D<float> c = box.GetCenter();
    const double radius = double((c - box.position).Length());
    const double distance = radius / std::sin(15.0 * M_PI / 180.0);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, double(kWidth) / kHeight, distance - 1.01 * radius, distance + 1.01 * radius);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat headlight[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, headlight);
    gluLookAt(c.x, c.y, c.z + distance, c.x, c.y, c.z, 0, 1, 0);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
}

TriangleMesh::RenderParams Params(Corlune::RenderingCompanion* companion)
{
    TriangleMesh::RenderParams params;
    params.window = &Surface();
    params.companion = companion;
    params.transparent = companion != nullptr;
    params.uploadOnWorker = false;
    params.colorMode = 1;
    return params;
}

// The share of the frame's pixels that are not the background, to see that the surface fills the view.
double CoveredFraction()
{
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t covered = 0;
    for (size_t k = 0; k < pixels.size(); k += 4)
        covered += std::abs(int(pixels[k + 2]) - 77) > 2 ? 1 : 0;
    return double(covered) / double(size_t(kWidth) * kHeight);
}

void Draw(benchmark::State& state, bool transparent)
{
    TriangleMesh& mesh = Mesh();
    UI::BaseGLContextImp* context = SurfaceContext();
    if (context == nullptr || !context->BeginContext()) {
        state.SkipWithError("no pbuffer context");
        return;
    }
    SetUpView();
    Corlune::RenderingCompanion companion;
    // The first frame uploads the buffers.
    mesh.Render(Params(nullptr)).IsTrue();
    glFinish();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (transparent) {
            companion.BeginRendering(nullptr, nullptr, 1, 1, {}, 1, 1, false);
            mesh.Render(Params(&companion)).IsTrue();
            companion.EndRendering(nullptr);
        } else {
            mesh.Render(Params(nullptr)).IsTrue();
        }
        glFinish();
    }
    state.counters["triangles"] = mesh.GetNumberOfTriangles();
    state.counters["uploaded"] = mesh.IsUploaded() ? 1 : 0;
    state.counters["covered"] = CoveredFraction();
    context->EndContext();
}

void BM_RenderOpaque(benchmark::State& state)
{
    Draw(state, false);
}

void BM_RenderTransparent(benchmark::State& state)
{
    Draw(state, true);
}

// The median frame of vtkPolyDataMapper over the same data; 0 s when VTK or xvfb-run is missing.
double PeerSeconds()
{
    static const double seconds = [] {
        // The same vertices (position, normal, RGBA) and triangles as a binary PLY, which VTK reads as they are.
        TriangleMesh& mesh = Mesh();
        const int nv = mesh.GetNumberOfVertices();
        const int nt = mesh.GetNumberOfTriangles();
        std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(nv) +
                          "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\n"
                          "property float ny\nproperty float nz\nproperty uchar red\nproperty uchar green\n"
                          "property uchar blue\nproperty uchar alpha\nelement face " + std::to_string(nt) +
                          "\nproperty list uchar int vertex_indices\nend_header\n";
        auto append = [&ply](const void* data, size_t n) { ply.append(static_cast<const char*>(data), n); };
        for (int v = 0; v < nv; ++v) {
            Tools::Point3D<float> p;
            Tools::Vector3D<float> n;
            Tools::ColorRgba<unsigned char> c;
            mesh.GetVertexPosition(v, p);
            mesh.GetVertexNormal(v, n);
            mesh.GetVertexColor(v, c);
            const float values[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
            const unsigned char rgba[4] = {c.red, c.green, c.blue, c.alpha};
            append(values, sizeof(values));
            append(rgba, sizeof(rgba));
        }
        for (int t = 0; t < nt; ++t) {
            TriangleMesh::Triangle tri;
            mesh.GetTriangle(t, tri);
            const unsigned char three = 3;
            append(&three, 1);
            append(tri.corner, sizeof(tri.corner));
        }
        LumivaneBench::ScratchFolder folder;
        folder.Write("surface.ply", ply.data(), ply.size());
        const std::string script = R"(
import time
from vtkmodules.vtkIOPLY import vtkPLYReader
from vtkmodules.vtkRenderingCore import vtkRenderWindow, vtkRenderer, vtkActor, vtkPolyDataMapper
import vtkmodules.vtkRenderingOpenGL2
reader = vtkPLYReader()
reader.SetFileName('surface.ply')
reader.Update()
poly = reader.GetOutput()
assert poly.GetPointData().GetNormals() is not None and poly.GetPointData().GetScalars() is not None
mapper = vtkPolyDataMapper()
mapper.SetInputData(poly)
mapper.SetColorModeToDirectScalars()
mapper.ScalarVisibilityOn()
actor = vtkActor()
actor.SetMapper(mapper)
renderer = vtkRenderer()
renderer.AddActor(actor)
renderer.SetBackground(0.1, 0.2, 0.3)
window = vtkRenderWindow()
window.SetOffScreenRendering(1)
window.SetSize(1100, 768)
window.AddRenderer(renderer)
renderer.ResetCamera()
window.Render()
window.WaitForCompletion()
times = []
for i in range(20):
    start = time.perf_counter()
    window.Render()
    window.WaitForCompletion()
    times.append(time.perf_counter() - start)
open('times.txt', 'w').write('%f %d\n' % (sorted(times)[len(times) // 2], poly.GetNumberOfCells()))
)";
        folder.Write("peer.py", script.data(), script.size());
        double median = 0;
        if (LumivaneBench::RunPeer(folder, "xvfb-run -a /usr/bin/python3 peer.py")) {
            std::ifstream in(folder.File("times.txt"));
            long cells = 0;
            in >> median >> cells;
            if (cells != nt)
                median = 0;
        }
        return median;
    }();
    return seconds;
}

void BM_PeerVtkPolyDataMapper(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(PeerSeconds());
    if (PeerSeconds() <= 0)
        state.SkipWithError("python3-vtk9 or xvfb-run is not installed");
}

}  // namespace

BENCHMARK(BM_RenderOpaque)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RenderTransparent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PeerVtkPolyDataMapper)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"opaque frame, 1,045,556 triangles, 1100x768", "BM_RenderOpaque/min_time:2.000/real_time",
          "BM_PeerVtkPolyDataMapper/iterations:1/manual_time", "vtkPolyDataMapper", "at most 1.0x"},
         {"transparent frame (sort and both passes)", "BM_RenderTransparent/min_time:2.000/real_time",
          "BM_PeerVtkPolyDataMapper/iterations:1/manual_time", "vtkPolyDataMapper (opaque)"}});
}
