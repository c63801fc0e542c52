// Picking and drawing of 10,000 landmarks placed at random in a 100^3 box. Pick3D of rays through random landmarks,
// against the floor of any landmark pick: a loop over a flat array of the same points with the same ray-sphere
// test. Render3D of the landmarks as cubes into a 1024 x 768 EGL pbuffer (finished with glFinish), against the same
// cubes drawn from one vertex array with one glDrawArrays.

#include <GL/glew.h>

#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Corlune/RenderingCompanion.h"
#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/GLContext.h"
#include "GL/BridgeToWin32/PixelFormatSettings.h"
#include "Platform/Gdi.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContextSnapshot.h"

#include "RatioReporter.h"

#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace Tessarin;
using Tools::Point3D;
using Tools::Ray3D;
using Tools::Vector3D;

constexpr int kLandmarks = 10000;
constexpr int kRays = 1024;
constexpr float kBox = 100.0f;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Stop() is called in the derived destructor, so it runs before the base class is torn down.
class BenchManager : public Corlune::LandmarkManager3D {
public:
    ~BenchManager() override { Stop(); }
};

// points[i] is the origin of the i-th landmark added to the manager, so the manager and the flat
// peers work on the same positions. The rays are shared by both pick benchmarks.
struct Scene {
    BenchManager manager;
    std::vector<Point3D<float>> points;
    std::vector<Ray3D<float>> rays;
};

// Built on the first call and never deleted, so the manager's destructor does not run during
// static destruction at exit. The fixed seed keeps landmarks and rays the same from run to run.
Scene& TheScene()
{
    static Scene* scene = [] {
        auto* made = new Scene;
        std::mt19937 random(76);
        std::uniform_real_distribution<float> inBox(0.0f, kBox);
        for (int i = 0; i < kLandmarks; ++i) {
            const Point3D<float> p(inBox(random), inBox(random), inBox(random));
            Corlune::Landmark3D landmark;
            // The landmark's place is the ray's origin p. The direction is the same for all of
            // them and plays no part in the peers, which use the points alone.
            landmark.AssignRay(Ray3D<float>(p, Vector3D<float>(0, 0, 1)));
            made->manager.AddLandmark(landmark);
            made->points.push_back(p);
        }
        std::uniform_int_distribution<int> anyLandmark(0, kLandmarks - 1);
        for (int i = 0; i < kRays; ++i) {
            // Rays start 50 units below the box and aim at the centre of a random landmark, so
            // each one passes through at least that sphere. From (10, 20, -50) to a landmark at
            // (40, 60, 70) the difference is (30, 40, 120), of length 130. Normalized, it makes
            // the ray parameter t a distance: the centre lies at t = 130.
            const Point3D<float> from(inBox(random), inBox(random), -50.0f);
            Vector3D<float> direction = made->points[size_t(anyLandmark(random))] - from;
            direction.Normalize();
            made->rays.emplace_back(from, direction);
        }
        return made;
    }();
    return *scene;
}

void BM_Pick3D(benchmark::State& state)
{
    Scene& scene = TheScene();
    Workflow::SelectionContextSnapshot snapshot;
    UI::PickRecord3D record;
    size_t hits = 0;
    size_t next = 0;
    for (auto _ : state) {
        // The counter wraps around the 1,024 rays, so iteration 1,024 takes ray 0 again.
        // BM_PeerFlatPick walks the same sequence, which keeps the two loads alike.
        record.ray = scene.rays[next++ % scene.rays.size()];
        // A fresh result for each ray, so the hit count below adds only the hits of this pick.
        UI::PickResults result;
        scene.manager.Pick3D(snapshot, record, result, {});
        hits += result.GetHits().size();
        benchmark::DoNotOptimize(result.GetHits().data());
    }
    state.counters["hits per ray"] = double(hits) / double(state.iterations());
}

void BM_PeerFlatPick(benchmark::State& state)
{
    Scene& scene = TheScene();
    // The manager's landmark size serves directly as the sphere radius here, while the drawing
    // peer takes half of it as the cube's edge.
    const float radius = scene.manager.GetLandmarkSize();
    struct Hit {
        size_t index;
        float t;
    };
    std::vector<Hit> found;
    size_t next = 0;
    for (auto _ : state) {
        const Ray3D<float>& ray = scene.rays[next++ % scene.rays.size()];
        // clear() keeps the vector's capacity, so after the first rays the peer hardly allocates
        // while it is timed.
        found.clear();
        for (size_t i = 0; i < scene.points.size(); ++i) {
            float t = 0.0f;
            // A sphere behind the ray's origin can still meet its line, at a negative t. Such hits
            // are dropped.
            if (ray.IntersectSphere(Tools::Sphere3D<float>(scene.points[i], radius), t) && t >= 0.0f)
                found.push_back({i, t});
        }
        benchmark::DoNotOptimize(found.data());
    }
}

UI::GLContext& DrawingContext()
{
    // Never given back: Mesa loses memory of a context that drew when it is destroyed.
    static UI::GLContext* context = [] {
        // The pbuffer needs no window. The screen's device context is borrowed for the set-up
        // alone and released straight after it.
        auto* made = new UI::GLContext;
        UI::PixelFormatSettings settings;
        settings.kind = UI::PixelFormatSettings::PBuffer;
        Tools::Vector2D<int> size(kWidth, kHeight);
        HDC screen = GetDC(nullptr);
        made->GetImp()->SetupOpenGL(nullptr, screen, nullptr, settings, size);
        ReleaseDC(nullptr, screen);
        return made;
    }();
    return *context;
}

// The box seen from outside one corner, lit flat cubes with the depth test on.
void SetUpView()
{
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The eye is about 220 units from the box's centre and the box reaches at most 87 from there,
    // so its depths run from about 134 to 307, well inside the clip range of 1 to 1,000.
    gluPerspective(45.0, double(kWidth) / kHeight, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(-80, -90, 160, 50, 50, 50, 0, 0, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glColor4f(1, 1, 1, 1);
}

// Runs one drawing callable for both render benchmarks, so that view, clearing and finishing are
// the same for each. The view is set once, before the timing, so draw must leave the matrices,
// lights and depth test as it found them for the next frame.
template <typename Draw>
void DrawFrames(benchmark::State& state, Draw draw)
{
    // A failed BeginContext leaves nothing to end, so the function returns without EndContext and
    // the run is reported as skipped.
    if (!DrawingContext().GetImp()->BeginContext()) {
        state.SkipWithError("no pbuffer context");
        return;
    }
    SetUpView();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        // glFinish returns once the drawing is complete. Without it the time would cover little
        // more than queuing the commands.
        glFinish();
    }
    DrawingContext().GetImp()->EndContext();
}

void BM_Render3D(benchmark::State& state)
{
    Scene& scene = TheScene();
    Corlune::RenderingCompanion companion;
    DrawFrames(state, [&] { scene.manager.Render3D(&companion, {}, 0); });
    companion.Stop();
}

// The arrays are built before the timing, so the peer is timed on drawing alone. Each cube takes 6
// faces x 4 corners x 3 coordinates = 72 floats in each array.
void BM_PeerOneDrawArrays(benchmark::State& state)
{
    Scene& scene = TheScene();
    const float edge = scene.manager.GetLandmarkSize() * 0.5f;
    // In each face the first triple is the normal and the other four are corners of the unit cube,
    // which is why the corner loop below starts at 1.
    static const float kFaces[6][5][3] = {
        {{0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}},
        {{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, -1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}};
    std::vector<float> vertices, normals;
    vertices.reserve(scene.points.size() * 72);
    normals.reserve(scene.points.size() * 72);
    for (const Point3D<float>& point : scene.points) {
        const float p[3] = {point.x, point.y, point.z};
        for (const auto& face : kFaces)
            for (int corner = 1; corner < 5; ++corner)
                for (int axis = 0; axis < 3; ++axis) {
                    // Centres the cube on the landmark. With edge 2 and a coordinate of 10, corner
                    // value 0 gives 9 and corner value 1 gives 11.
                    vertices.push_back(p[axis] - edge / 2 + face[corner][axis] * edge);
                    normals.push_back(face[0][axis]);
                }
    }
    DrawFrames(state, [&] {
        glShadeModel(GL_FLAT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        // OpenGL reads these client arrays when glDrawArrays runs, so vertices and normals must
        // stay alive and unchanged until DrawFrames returns.
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        // The count is in vertices, not floats: 720,000 floats / 3 = 240,000 vertices, or 60,000
        // quads.
        glDrawArrays(GL_QUADS, 0, GLsizei(vertices.size() / 3));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    });
}

BENCHMARK(BM_Pick3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerFlatPick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Render3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerOneDrawArrays)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The last argument 1 overwrites a value already in the environment. It is set before the
    // benchmarks run, since they create the context on first use.
    setenv("LUMIVANE_HEADLESS", "1", 1);
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"Pick3D among 10,000 landmarks", "BM_Pick3D", "BM_PeerFlatPick", "flat-array ray-sphere loop", "at most 4x"},
         {"Render3D of 10,000 landmark cubes into 1024x768", "BM_Render3D", "BM_PeerOneDrawArrays",
          "one glDrawArrays", "at most 4x"}});
}
