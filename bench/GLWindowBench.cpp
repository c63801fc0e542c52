// Capturing a GL window: CaptureImage of a 1280x720 GL2D window, which reads the frame back as floats on the
// shared handler thread and turns it into an opaque top-down RGBA image. Peer: one bare
// glReadPixels(GL_RGBA, GL_UNSIGNED_BYTE) of the same frame in the same context on the same thread, the least any
// program does to get a window's pixels out of GL.

#include <GL/glew.h>

#include "Platform/Testing.h"
#include "Tools/Image2DRgba.h"
#include "Tools/ThreadEvent.h"
#include "GLUI/IGL/IGL2D.h"
#include "UI/IWindow.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class ClearedWindow : public Tessarin::UI::GL2D {
public:
    ~ClearedWindow() override { Destroy(); }
    void OnRender() override
    {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

struct Scene {
    HWND host = nullptr;
    ClearedWindow window;

    Scene()
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "GLWindowBench";
        RegisterClassA(&windowClass);
        host = CreateWindowExA(0, "GLWindowBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                               nullptr, nullptr);
        window.CreateWindowImp(nullptr, Tessarin::UI::IWindow::FromHandle(host), 0);
        window.SetPosition(Tessarin::Tools::Box2D<int>(0, 0, kWidth, kHeight));
        window.Show(true);
        Platform::Testing::RunUntilIdle();
    }
    ~Scene()
    {
        window.Destroy();
        DestroyWindow(host);
    }
};

struct Peer {
    std::vector<unsigned char> pixels = std::vector<unsigned char>(size_t(kWidth) * kHeight * 4);
    Tessarin::Tools::ThreadEvent done{false};
};

void ReadBytes(void* record, int32_t, bool notRun)
{
    auto* peer = static_cast<Peer*>(record);
    if (!notRun)
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, peer->pixels.data());
    peer->done.Set();
}

void BM_CaptureImage(benchmark::State& state)
{
    Scene scene;
    Tessarin::Tools::Image2DRgba image;
    for (auto _ : state) {
        scene.window.CaptureImage(image);
        benchmark::DoNotOptimize(image.GetRow(0));
    }
    if (image.GetWidth() != kWidth || image.GetHeight() != kHeight)
        state.SkipWithError("the capture has the wrong size");
}

void BM_PeerReadPixels(benchmark::State& state)
{
    Scene scene;
    Peer peer;
    for (auto _ : state) {
        peer.done.Reset();
        scene.window.RunInContext(&peer, 0, &ReadBytes, false, true);
        peer.done.Wait();
        benchmark::DoNotOptimize(peer.pixels.data());
    }
}

BENCHMARK(BM_CaptureImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerReadPixels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("LUMIVANE_HEADLESS", "1", 1);
    return LumivaneBench::RunWithRatios(argc, argv,
                                        {{"CaptureImage of a 1280x720 GL window vs bare glReadPixels",
                                          "BM_CaptureImage", "BM_PeerReadPixels", "glReadPixels", "at most 3x"}});
}
