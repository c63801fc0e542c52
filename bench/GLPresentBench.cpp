// Presenting GL frames: a 1280x720 GL child window clears and swaps, which reads the frame back and writes it into
// the window's place on its top-level surface (headless). Peer: the same clear followed by a bare glReadPixels of
// the frame into one buffer, the least any program does to get its pixels out of GL.

#include "Platform/Gdi.h"
#include "Platform/Wgl.h"

#include "RatioReporter.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct GLWindow {
    HWND parent = nullptr;
    HWND child = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;

    GLWindow()
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "GLPresentBench";
        RegisterClassA(&windowClass);
        parent = CreateWindowExA(0, "GLPresentBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth + 40, kHeight + 40,
                                 nullptr, nullptr, nullptr, nullptr);
        child = CreateWindowExA(0, "GLPresentBench", "", WS_CHILD | WS_VISIBLE, 20, 20, kWidth, kHeight, parent,
                                nullptr, nullptr, nullptr);
        dc = GetDC(child);
        PIXELFORMATDESCRIPTOR request{};
        request.nSize = sizeof(request);
        request.nVersion = 1;
        request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        request.cColorBits = 24;
        request.cAlphaBits = 8;
        request.cDepthBits = 24;
        SetPixelFormat(dc, ChoosePixelFormat(dc, &request), &request);
        context = wglCreateContext(dc);
        wglMakeCurrent(dc, context);
    }
    ~GLWindow()
    {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        ReleaseDC(child, dc);
        DestroyWindow(parent);
    }
};

void Clear(int frame)
{
    glClearColor(static_cast<float>(frame % 256) / 255.0f, 0.5f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BM_SwapBuffersIntoSurface(benchmark::State& state)
{
    GLWindow window;
    int frame = 0;
    for (auto _ : state) {
        Clear(frame++);
        benchmark::DoNotOptimize(SwapBuffers(window.dc));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PeerReadPixels(benchmark::State& state)
{
    GLWindow window;
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    int frame = 0;
    for (auto _ : state) {
        Clear(frame++);
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SwapBuffersIntoSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerReadPixels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("LUMIVANE_HEADLESS", "1", 1);
    return LumivaneBench::RunWithRatios(
        argc, argv, {{"SwapBuffers into the surface vs bare glReadPixels", "BM_SwapBuffersIntoSurface",
                      "BM_PeerReadPixels"}});
}
