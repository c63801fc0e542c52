// The view-aligned slice stack of a 256x256x256-voxel box (one world unit per voxel) at spacing 0.5, seen along its
// body diagonal: about 890 slices built into triangles, without drawing. Peer: a plain box-plane clip of the same
// planes, each cut through all 12 edges and sorted by angle (Texture3D::ComputeSlicePolygon, as the single slices
// are cut). The drawing of the stack into a 512x512 pbuffer is printed too (no peer).

#include <GL/glew.h>
#include <GL/glu.h>

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/BridgeToWin32/GLPBufferImp.h"
#include "GL/ISliceAvatar3D.h"
#include "GL/Texture3D.h"
#include "GLUI/IGL/IGLPBuffer.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace Tessarin;

constexpr int kSide = 256;
constexpr float kSpacing = 0.5f;

// The plane of each slice in turn.
class MovingPlaneAvatar : public GL::ISliceAvatar3D {
public:
    using Point = Tools::Point3D<float>;
    // The five points are ignored: the plane changes only when the benchmark writes to the frame
    // field.
    int32_t OnSetInternal(const Point*, const Point*, const Point*, const Point*, const Point*) override { return 0; }
    // Hands out the frame as it stands at the moment of the call, so one avatar can serve all the
    // slices in turn.
    bool OnGetInternal(Tools::Frame3D<float>& f, Point& s) override
    {
        f = frame;
        s = Point(kSpacing, kSpacing, kSpacing);
        return true;
    }
    // The peer loop sets the z axis once, as the plane's normal, and moves the origin for each
    // slice.
    Tools::Frame3D<float> frame;
};

// Built on the first call and then shared, so the stack, the peer and the drawing work on the same
// box. A failed allocation or a refused volume ends the program, as no result would mean anything
// without it.
GL::Texture3D& Volume()
{
    static GL::Texture3D* texture = [] {
        auto* made = new GL::Texture3D(8);
        Tools::Array3DLarge<unsigned char> voxels;
        if (!voxels.Allocate(kSide, kSide, kSide))
            std::abort();
        for (int z = 0; z < kSide; ++z)
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    voxels.GetSlice(z)[y][x] = (unsigned char)((x ^ y ^ z) & 0x3f);
        if (!made->SetData(voxels, Tools::Box3D<int>(0, 0, 0, kSide, kSide, kSide), GL_LUMINANCE, GL_LUMINANCE,
                           GL_UNSIGNED_BYTE, 0, 1, nullptr))
            std::abort();
        // The bounds run from 0 to 256 on each axis, which makes a voxel one world unit wide.
        made->SetBounds(Tools::Box3D<float>(0, 0, 0, kSide, kSide, kSide));
        return made;
    }();
    return *texture;
}

// Seen from beyond the origin corner along the body diagonal, a little off it so that no slice meets a corner.
GL::Texture3D::VolumeRenderParams DiagonalView()
{
    static int snapshotStandIn = 0;
    GL::Texture3D::VolumeRenderParams params;
    params.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&snapshotStandIn);
    // Of unit length, so that a dot product with it is a distance in world units and the slice
    // spacing can be applied to it directly.
    const Tools::Point3D<float> direction(0.5773503f, 0.5773503f, 0.5773503f);
    // The near corner lies about 520.13 from the eye and the far one about 963.54. Neither is a
    // multiple of 0.5, so no slice plane falls on them.
    const Tools::Point3D<float> eye = Tools::Point3D<float>(-300.3f, -300.3f, -300.3f);
    params.viewRay = Tools::Ray3D<float>(eye, Tools::Vector3D<float>(direction));
    return params;
}

void BM_BuildStack(benchmark::State& state)
{
    GL::Texture3D& texture = Volume();
    const GL::Texture3D::VolumeRenderParams params = DiagonalView();
    for (auto _ : state) {
        texture.BuildSliceStack(params, kSpacing);
        benchmark::DoNotOptimize(texture.GetSliceGeometry().GetTriangles());
    }
    state.counters["triangles"] = texture.GetSliceGeometry().GetTriangleCount();
}

void BM_PeerPlaneClips(benchmark::State& state)
{
    GL::Texture3D& texture = Volume();
    const GL::Texture3D::VolumeRenderParams params = DiagonalView();
    const Tools::Box3D<float> bounds = texture.GetBounds();
    const Tools::Point3D<float> direction = params.viewRay.direction;
    const Tools::Point3D<float> eye = params.viewRay.origin;
    // Starting from zero works because the eye lies outside the box and looks towards it, which
    // makes the distances of all eight corners positive.
    float farthest = 0.0f;
    float nearest = 1e30f;
    for (int k = 0; k < 8; ++k) {
        const float d = (bounds.GetCorner(k) - eye).Dot(direction);
        farthest = std::max(farthest, d);
        nearest = std::min(nearest, d);
    }
    MovingPlaneAvatar avatar;
    avatar.frame.zAxis = direction;
    GL::Texture3D::SliceAvatarParams plane;
    // The plane only points to the avatar, so the avatar has to outlive the loop.
    plane.avatar = &avatar;
    GL::SlicePolygon polygon;
    int64_t corners = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter shows the corners of one stack however often the
        // library repeats the loop.
        corners = 0;
        // Goes from the far end to the near one in multiples of the spacing measured from the eye:
        // trunc(963.54 / 0.5) = 1927 down to 1041, the last level beyond 520.13, which makes 887
        // planes.
        for (int level = int(std::trunc(farthest / kSpacing)); float(level) * kSpacing > nearest; --level) {
            avatar.frame.origin = eye + direction * (float(level) * kSpacing);
            if (GL::Texture3D::ComputeSlicePolygon(plane, bounds, texture.GetSubRegion().size,
                                                   texture.GetDimensions(), polygon)
                    .IsTrue())
                corners += int64_t(polygon.size());
        }
        benchmark::DoNotOptimize(corners);
    }
    state.counters["corners"] = double(corners);
}

// The overrides do nothing, because the benchmark sets its own state and draws directly into the
// context.
class StackPBuffer : public UI::GLPBuffer {
public:
    void ResetContext(bool) override {}
    void OnRender() override {}
};

void BM_DrawStackInto512Pbuffer(benchmark::State& state)
{
    static StackPBuffer* pbuffer = [] {
        auto* made = new StackPBuffer;
        Tools::Vector2D<int> size(512, 512);
        if (!made->Create(size))
            std::abort();
        return made;
    }();
    auto* implementation = dynamic_cast<UI::GLPBufferImp*>(pbuffer->GetBridge());
    UI::BaseGLContextImp* context = implementation != nullptr ? implementation->GetContextImp() : nullptr;
    // Leaving here is possible without EndContext() because no context has been begun; past this
    // point each path has to reach the EndContext() at the end.
    if (context == nullptr || !context->BeginContext()) {
        state.SkipWithError("no pbuffer context");
        return;
    }
    GL::Texture3D& texture = Volume();
    const GL::Texture3D::VolumeRenderParams params = DiagonalView();
    glViewport(0, 0, 512, 512);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The box reaches about 209 units to the side of its diagonal and lies between 520 and 964 in
    // front of the eye, so this view holds all of it. A larger box or a farther eye needs new
    // limits.
    glOrtho(-230, 230, -230, 230, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const Tools::Point3D<float> eye = params.viewRay.origin;
    gluLookAt(eye.x, eye.y, eye.z, 128, 128, 128, 0, 0, 1);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        int handle = 0;
        texture.Bind(pbuffer, &handle, 0, 0.5f, false);
        texture.RenderSlice(params, kSpacing);
        texture.Unbind(&handle);
        // Waits until OpenGL has carried out the drawing; otherwise the loop could time little
        // more than the issuing of commands.
        glFinish();
    }
    // Asked after the loop, once the texture has been bound, so that a time taken without the
    // volume is reported as an error.
    if (!texture.IsUploaded())
        state.SkipWithError("the volume was not uploaded");
    context->EndContext();
}

// No fixed iteration count here, so the printed names carry no suffix and main can use them as
// they are.
BENCHMARK(BM_BuildStack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerPlaneClips)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawStackInto512Pbuffer)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    // Set before any benchmark runs, so that the code that makes the context already finds it.
    setenv("LUMIVANE_HEADLESS", "1", 1);
    // Only the building of the stack is compared; the drawing has no entry here as it has no peer.
    return LumivaneBench::RunWithRatios(argc, argv,
                                        {{"View-aligned stack of a 256^3 box at spacing 0.5 along its diagonal",
                                          "BM_BuildStack", "BM_PeerPlaneClips", "plain box-plane clips",
                                          "at most 0.5x"}});
}
