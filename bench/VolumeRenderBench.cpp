// Drawing a volume: a 256^3 signed 16-bit phantom (a ball whose value falls from its centre outwards, inside a
// faint box) drawn by Insight3D::RenderVolume into an 1100x768 EGL pbuffer on llvmpipe, with the gradient lighting
// computed while drawing and with the constant gradient, milliseconds per frame after the upload (each frame
// cleared and finished). Colours are grey, the opacity a ramp from 0 to 0.85 over the whole 16-bit range, which the
// shader cubes: the peer is given the cube, per the same slice spacing.
// Peer: VTK's vtkGPUVolumeRayCastMapper (vtkFixedPointVolumeRayCastMapper where it cannot run) on the same voxels,
// colour and opacity, off screen on the same Mesa (python3-vtk9 under xvfb-run, the median of 20 frames after the
// first, each ended with WaitForCompletion, timed inside the Python process in the same run). Both views frame the
// volume the way vtkRenderer::ResetCamera does (30 degree view angle, a headlight).
#include <GL/glew.h>

#include "PeerTools.h"
#include "RatioReporter.h"

#include "Corlune/Volume/Insight3D.h"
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

constexpr int kWidth = 1100;
constexpr int kHeight = 768;
constexpr int kEdge = 256;

class VolumePBuffer : public UI::GLPBuffer {
public:
    void ResetContext(bool) override {}
};

VolumePBuffer& Surface()
{
    static VolumePBuffer* pbuffer = [] {
        auto* made = new VolumePBuffer;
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

short PhantomValue(int x, int y, int z)
{
    const float c = (kEdge - 1) / 2.0f;
    const float r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
    if (r < 110.0f)
        return static_cast<short>(30000.0f * (1.0f - r / 110.0f));
    return -20000;
}

const Tools::Array3DLarge<short>& Phantom()
{
    static Tools::Array3DLarge<short>* volume = [] {
        auto* made = new Tools::Array3DLarge<short>;
        if (!made->Allocate(kEdge, kEdge, kEdge))
            std::abort();
        for (int z = 0; z < kEdge; ++z)
            for (int y = 0; y < kEdge; ++y)
                for (int x = 0; x < kEdge; ++x)
                    (*made)[z][y][x] = PhantomValue(x, y, z);
        return made;
    }();
    return *volume;
}

// What vtkRenderer::ResetCamera sets up for the volume's box, and a headlight.
Tools::Point3D<float> SetUpView()
{
    const double c = (kEdge - 1) / 2.0;
    const double radius = std::sqrt(3.0) * c;
    const double distance = radius / std::sin(15.0 * M_PI / 180.0);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, double(kWidth) / kHeight, distance - 1.01 * radius, distance + 1.01 * radius);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat headlight[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, headlight);
    gluLookAt(c, c, c + distance, c, c, c, 0, 1, 0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    return Tools::Point3D<float>(float(c), float(c), float(c + distance));
}

Corlune::Insight3D& Renderer()
{
    static Corlune::Insight3D* renderer = [] {
        auto* made = new Corlune::Insight3D;
        if (!made->SetData(Phantom(), nullptr, 0, true))
            std::abort();
        made->SetBounds(Tools::Box3D<float>(0, 0, 0, kEdge - 1, kEdge - 1, kEdge - 1));
        return made;
    }();
    return *renderer;
}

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

void Draw(benchmark::State& state, bool dynamicGradient)
{
    UI::BaseGLContextImp* context = SurfaceContext();
    if (context == nullptr || !context->BeginContext()) {
        state.SkipWithError("no pbuffer context");
        return;
    }
    Corlune::Insight3D& renderer = Renderer();
    Corlune::Insight3D::VolumeRenderParams params;
    params.window = &Surface();
    // A record must carry a snapshot, which the volume pass never reads.
    static int snapshotStandIn = 0;
    params.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&snapshotStandIn);
    params.dynamicGradient = dynamicGradient;
    const Tools::Point3D<float> eye = SetUpView();
    params.viewRay = Tools::Ray3D<float>(eye, Tools::Vector3D<float>(0, 0, -1));
    // The first frame uploads the bricks and builds the program.
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.RenderVolume(params, false);
    glFinish();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.RenderVolume(params, false);
        glFinish();
    }
    state.counters["uploaded"] = renderer.IsUploaded() ? 1 : 0;
    state.counters["covered"] = CoveredFraction();
    context->EndContext();
}

void BM_RenderDynamicGradient(benchmark::State& state)
{
    Draw(state, true);
}

void BM_RenderConstantGradient(benchmark::State& state)
{
    Draw(state, false);
}

// The median frame of VTK's ray cast over the same voxels; 0 s when VTK or xvfb-run is missing.
double PeerSeconds()
{
    static const double seconds = [] {
        const Tools::Array3DLarge<short>& volume = Phantom();
        LumivaneBench::ScratchFolder folder;
        {
            std::ofstream out(folder.File("volume.raw"), std::ios::binary);
            for (int z = 0; z < kEdge; ++z)
                for (int y = 0; y < kEdge; ++y)
                    out.write(reinterpret_cast<const char*>(&volume[z][y][0]), kEdge * sizeof(short));
        }
        const std::string script = R"(
import time
from vtkmodules.vtkIOImage import vtkImageReader2
from vtkmodules.vtkCommonDataModel import vtkPiecewiseFunction
from vtkmodules.vtkRenderingCore import (vtkRenderWindow, vtkRenderer, vtkVolume, vtkVolumeProperty,
                                         vtkColorTransferFunction)
from vtkmodules.vtkRenderingVolumeOpenGL2 import vtkOpenGLGPUVolumeRayCastMapper
from vtkmodules.vtkRenderingVolume import vtkFixedPointVolumeRayCastMapper
import vtkmodules.vtkRenderingOpenGL2
reader = vtkImageReader2()
reader.SetFileName('volume.raw')
reader.SetDataScalarTypeToShort()
reader.SetDataByteOrderToLittleEndian()
reader.SetFileDimensionality(3)
reader.SetDataExtent(0, 255, 0, 255, 0, 255)
reader.SetNumberOfScalarComponents(1)
reader.Update()
colour = vtkColorTransferFunction()
colour.AddRGBPoint(-32768, 0, 0, 0)
colour.AddRGBPoint(32767, 1, 1, 1)
# Our shader cubes the table's alpha, a ramp from 0 to 0.85, and lays its slices the box's edge over 256 apart.
opacity = vtkPiecewiseFunction()
for i in range(65):
    t = i / 64.0
    opacity.AddPoint(-32768 + t * 65535, (0.85 * t) ** 3)
prop = vtkVolumeProperty()
prop.SetScalarOpacityUnitDistance(255.0 / 256.0)
prop.SetColor(colour)
prop.SetScalarOpacity(opacity)
prop.SetInterpolationTypeToLinear()
prop.ShadeOn()
window = vtkRenderWindow()
window.SetOffScreenRendering(1)
window.SetSize(1100, 768)
renderer = vtkRenderer()
renderer.SetBackground(0.1, 0.2, 0.3)
window.AddRenderer(renderer)
mapper = vtkOpenGLGPUVolumeRayCastMapper()
mapper.SetInputConnection(reader.GetOutputPort())
kind = 'gpu'
if not mapper.IsRenderSupported(window, prop):
    mapper = vtkFixedPointVolumeRayCastMapper()
    mapper.SetInputConnection(reader.GetOutputPort())
    kind = 'fixed'
volume = vtkVolume()
volume.SetMapper(mapper)
volume.SetProperty(prop)
renderer.AddVolume(volume)
renderer.ResetCamera()
window.Render()
window.WaitForCompletion()
times = []
for i in range(20):
    start = time.perf_counter()
    window.Render()
    window.WaitForCompletion()
    times.append(time.perf_counter() - start)
open('times.txt', 'w').write('%f %s\n' % (sorted(times)[len(times) // 2], kind))
)";
        folder.Write("peer.py", script.data(), script.size());
        double median = 0;
        if (LumivaneBench::RunPeer(folder, "xvfb-run -a /usr/bin/python3 peer.py")) {
            std::ifstream in(folder.File("times.txt"));
            std::string kind;
            in >> median >> kind;
            std::fprintf(stderr, "VTK peer mapper: %s\n", kind.c_str());
        }
        return median;
    }();
    return seconds;
}

void BM_PeerVtkVolumeRayCast(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(PeerSeconds());
    if (PeerSeconds() <= 0)
        state.SkipWithError("python3-vtk9 or xvfb-run is not installed");
}

}  // namespace

BENCHMARK(BM_RenderDynamicGradient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RenderConstantGradient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PeerVtkVolumeRayCast)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"volume frame, 256^3 16-bit, dynamic gradient, 1100x768", "BM_RenderDynamicGradient/min_time:2.000/real_time",
          "BM_PeerVtkVolumeRayCast/iterations:1/manual_time", "VTK volume ray cast", "at most 1.0x"},
         {"volume frame, constant gradient", "BM_RenderConstantGradient/min_time:2.000/real_time",
          "BM_PeerVtkVolumeRayCast/iterations:1/manual_time", "VTK volume ray cast", "at most 1.0x"}});
}
